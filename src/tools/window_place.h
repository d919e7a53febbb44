#pragma once
// Where a tool window opens over the main window: centred across it, and down by a share of the
// height the main window leaves over it. Sizes are the windows' outer sizes, once laid out.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tools {

// Left: the main window's left + (its width - the window's width) / 2; top: its top + (its
// height - the window's height) / `share` (2 the middle, 4 the upper part). Counted from the
// main window's own corner, so the window stays over it wherever it stands.
QPoint place_over(const QRect& main_frame, const QSize& own_frame, int share);

}  // namespace tools

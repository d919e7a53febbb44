#pragma once
// The windows of the program a person sees, and which one takes input.

#include <QList>
#include <QWidget>

class ProgrammerApp;

namespace explorer {

// The shown top-level windows other than the main window and the splash, in the order they
// first showed (boxes stack in that order), however many showed since the last look.
QList<QWidget*> open_windows(ProgrammerApp& app);
// The window that takes input now: the blocking window on top, Qt's modal window, else the
// main window.
QWidget* top_window(ProgrammerApp& app);
// Whether a person can act on window `w` now: nothing takes input above it (a box, a dialog or
// an open popup), or it is that window, a window inside it or one it opened.
bool within_reach(ProgrammerApp& app, const QWidget* w);
// The shown, enabled buttons of window `w` itself (not of windows inside it), in a fixed order.
QList<QWidget*> clickables(QWidget* w);

}  // namespace explorer

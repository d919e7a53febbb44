#pragma once
// A window placed beside or centred over another may reach past the screen's edge: on a small
// screen a window wider than the screen, centred, would hide its toolbar and first fields.

class QWidget;

// Moves the top-level window `w` so that it lies on its screen's available area; a window
// larger than that area keeps its top-left corner on it.
void keep_on_screen(QWidget& w);

#pragma once
// A tool window placed over the window that owns it (the main window), from the size its
// controls give it and its frame, and kept on the screen.

class QWidget;

// `share` as in tools::place_over: 2 half-way down the room the owner leaves, 4 a quarter.
void place_over_owner(QWidget& window, int share);

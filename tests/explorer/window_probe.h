#pragma once
// What the real window shows, read from its widgets as a person reads it: the title, the
// parameter panel (caption and colour of every shown control), the message boxes in the order
// they stack with their texts and buttons, the other windows and the value pickers with their
// lists. One JSON object, one line, for the explorer's parent process.

#include <QJsonObject>

class ProgrammerApp;

namespace explorer {

// Each window and box gets a number as it first shows (window_order.cpp numbers them then), so
// the parent can tell a box that went from another one that came in its place, and which of two
// boxes stands above the other.
int window_number(QObject* w);

QJsonObject probe_window(ProgrammerApp& app);

}  // namespace explorer

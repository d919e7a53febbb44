#pragma once
// A one-line text box (the toolkit's input dialog) blocking the rest of the program by hand
// (blocking_windows.h): the toolbar's Urgent still takes a click, and ends the box as Cancel.

#include <QPointer>
#include <QString>
#include <optional>

class QInputDialog;
class QWidget;

// The text confirmed with OK; nullopt when the box ended otherwise (Cancel, Escape, closed, the
// urgent call). `open`, when given, points at the box while it is open (so that it can be
// closed from outside, which answers as Cancel).
std::optional<QString> ask_in_text_box(QWidget* parent, const QString& title, const QString& label,
                                       const QString& text,
                                       QPointer<QInputDialog>* open = nullptr);

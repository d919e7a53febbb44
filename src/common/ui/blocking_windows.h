#pragma once
// Boxes and windows that block the rest of the program while they are open (the message box,
// the patient report opened from the toolbar, the follow-up sheet). They are shown without Qt's
// application modality, which would block the main window's Urgent too: a click on the one
// control let through (the toolbar's Urgent) still goes to it, and every other input to a window
// below the one on top (mouse, keys, wheel, shortcuts, a close from the window manager) is
// dropped, as the modality dropped it. Nothing is disabled, so nothing has to be restored: the
// windows below keep the enabled states their own code gives them. Nested windows count: only
// the one opened last takes input, and the one below it again once it closes.

class QDialog;
class QWidget;

namespace blocking {

// What the toolbar's Urgent does to a blocking window on top when it is clicked: a box or a
// dialog that asks for something (a file name, a printer, a text) ends as its Cancel ends it;
// a window the clinician works in (the report, the follow-up sheet) stays open under the urgent
// call.
enum class OnUrgent { stays, cancels };

// Shows `dialog` and runs its own event loop until it hides (QDialog::exec without the
// modality). Returns the dialog's result; Rejected when it was deleted while open.
int run(QDialog& dialog, OnUrgent on_urgent = OnUrgent::stays);

// Whether the blocking window on top is one the urgent call ends as Cancel.
bool urgent_cancels_top();
// Ends the blocking window on top as its Cancel would (rejected), when it is one the urgent
// call ends; false when there is none such.
bool cancel_top_for_urgent();

// The control (the main window's Urgent button) that still takes a click while a blocking
// window is open; nullptr: none.
void let_through(QWidget* control);

// The blocking window on top (the one that takes input), nullptr when none is open.
QWidget* top();

// Whether input to `widget` is dropped now (a blocking window above it is open). The control
// let through is not blocked for the mouse.
bool blocked(const QWidget* widget);

}  // namespace blocking

#pragma once
// Boxes and windows that block the rest of the program while they are open (the message box,
// the patient report opened from the toolbar, the follow-up sheet). They are shown without Qt's
// application modality, which would block the main window's Urgent too: a click on the one
// control let through (the toolbar's Urgent) still goes to it, and every other input to a window
// below the one on top (mouse, keys, wheel, shortcuts, a close from the window manager) is
// dropped, as the modality dropped it. Nothing is disabled, so nothing has to be restored: the
// windows below keep the enabled states their own code gives them. Nested windows count: only
// the one opened last takes input, and the one below it again once it closes. A dialog the
// toolkit itself runs modal from inside one of these (a print dialog's page properties, a
// warning) is enrolled as it shows: modeless, on top, and counted as a box loop until it hides.

#include <functional>

class QDialog;
class QObject;
class QString;
class QWidget;

namespace blocking {

// What the toolbar's Urgent does to a blocking window on top when it is clicked: a box or a
// dialog that asks for something (a file name, a printer, a text) ends as its Cancel ends it;
// a window the clinician works in (the report, the follow-up sheet) stays open under the urgent
// call, and so does a question, which only the clinician answers. Boxes, dialogs and questions
// hold back what is deferred (`defer`); a window the clinician works in does not.
enum class OnUrgent { stays, cancels, question };

// Shows `dialog` and runs its own event loop until it hides (QDialog::exec without the
// modality). Returns the dialog's result; Rejected when it was deleted while open. While the
// loop runs, no window it lies in is destroyed: a deleteLater or a close of a window deleted on
// close waits until the loop has returned.
int run(QDialog& dialog, OnUrgent on_urgent = OnUrgent::stays);

// How many box, dialog and question loops run now (nested ones each count; the loops of the
// windows the clinician works in do not).
int loops_running();

// Whether a box, dialog or question loop runs in `window`: one inside it, or one nested in the
// window's own loop (a box opened over it, whoever owns the box).
bool loop_runs_in(const QWidget* window);

// Runs `task` from the event loop once no box, dialog or question loop runs: a command, a read, a session end
// or a window close asked for while boxes are open never runs inside a box's loop, where it
// could end the window or the question the box stands in. Tasks run one at a time, in the order
// they were deferred; each runs only after the one before has returned. Dropped when `context`
// is destroyed first.
void defer(QObject* context, std::function<void()> task);

// Runs `task` (a close of `window`, or what ends it) now when no box loop runs in `window`,
// else from the event loop once the last of them has returned: the question or dialog the window
// holds is never taken away from under the clinician. Dropped when the window goes first.
void when_free(QWidget* window, std::function<void()> task);

// Whether the blocking window on top is one the urgent call ends as Cancel.
bool urgent_cancels_top();
// Ends the blocking window on top as its Cancel would (rejected), when it is one the urgent
// call ends; false when there is none such.
bool cancel_top_for_urgent();

// The control (the main window's Urgent button) that still takes a click while a blocking
// window is open; nullptr: none.
void let_through(QWidget* control);

// Nothing opens inside an urgent call (the clinician's, or the read after the interface's own
// set): a dialog's loop there would hold the call until the dialog was closed. The application
// says when such a call runs or is owed (`held`), where an action that asked for a dialog
// meanwhile waits (`put_off`: it runs again from the top once the call has ended and nothing holds
// it back; dropped when its context goes first), and how a dialog that did not open is told
// (`tell`, with dialog_refused_text; shown once the call has ended). Unset: nothing is held.
struct DialogHold {
  std::function<bool()> held;
  std::function<void(QObject* context, std::function<void()> again)> put_off;
  std::function<void(const QString& text)> tell;
};
void set_dialog_hold(DialogHold hold);

// A clinician's action that opens a dialog (Print): while an urgent call runs or is owed it waits
// and is taken again from the top once the call has ended. True when it waits: the caller does
// nothing more now.
bool put_off_for_urgent(QObject* context, std::function<void()> again);

// Whether a dialog (`what`: "The print dialog") may not open now, an urgent call running or owed;
// when so it is told, and the dialog ends as its Cancel would end it.
bool dialog_held_for_urgent(const QString& what);
QString dialog_refused_text(const QString& what);

// The blocking window on top (the one that takes input), nullptr when none is open.
QWidget* top();

// Whether input to `widget` is dropped now (a blocking window above it is open). The control
// let through is not blocked for the mouse.
bool blocked(const QWidget* widget);

}  // namespace blocking

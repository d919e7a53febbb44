// Whose a programming in one event was, over a run of events: a Program press with the test open
// sends the test's End first, and a box of that End holds the press across events; the values that
// go out once it is answered are the clinician's (seed 77404: they were counted as the End's, and
// the implant's one "Programming OK" entry as one too many). Over an implant that owes an End
// (a step's values, the wand moved before the End), the press's close of the window sends that
// End, logged as the test's: a programming of that event may be either's (seed 97027: it was
// counted as the clinician's, with no "Programming OK" entry to match). The wand's Program key
// pressed under a dialog waits for it to close; the close starts the key's command, and the End's
// box it raises holds that command as a press's (seed 95008: the values sent on its Retry were
// counted as the End's, and the implant's "Programming OK" entry as one too many). The interface's
// link trouble with the test window open: Retry runs a new first step, whatever the test sent
// before, a test started or not (seed 94024: the step was counted as the clinician's, its
// "Threshold OK" entry as a step the implant never took). The program closed with an End owed
// sends it before asking about unsaved values; the question holds the close, so the event does not
// report it (seed 94044: with the test window gone with the link, the End was counted as the
// clinician's).
#include <gtest/gtest.h>

#include <vector>

#include "programming_writer.h"

namespace {

using explorer::programming_writer;
using explorer::next_press_state;
using explorer::PressState;
using explorer::Writer;
using explorer::WriterClues;

const QString kEndRefusedBox = QStringLiteral("Threshold Error");
const QString kEndNotTakenBox = QStringLiteral(
    "The threshold test could not be ended: the end was refused, and the implant may still hold test values.");
const QString kEndNotSentBox = QStringLiteral(
    "The interface did not say which pacemaker is under the wand: the end of the threshold test was not sent, and the "
    "pacemaker may still hold test values.");
const QString kLinkTroubleBox = QStringLiteral("Communication Lost");

struct WriterEvent {
  WriterClues clues;
  bool busy_after = false;       // a command holds the program after the event
  int requests = 1;              // programming requests the event put on the wire
  bool key_waits_after = false;  // a wand key's command is held after the event
};

WriterEvent test_button(const char* button, int requests) {
  WriterEvent e;
  e.clues.test_open = true;
  e.clues.did = QStringLiteral("clicked QPushButton  '%1'").arg(button);
  e.requests = requests;
  return e;
}

WriterEvent program_pressed() {
  WriterEvent e;
  e.clues.test_open = true;
  e.clues.program_press = true;
  e.clues.did = "clicked FlatButton program_button 'Program'";
  e.busy_after = true;
  return e;
}

WriterEvent program_over_an_owed_end(const char* did, bool held = false) {
  WriterEvent e;
  e.clues.test_open = true;
  e.clues.program_press = !held;
  e.clues.program_key_held = held;
  e.clues.end_owed = true;
  e.clues.did = did;
  return e;
}

// The wand's Program key pressed while a dialog stands over the test window: its command waits.
WriterEvent key_under_a_dialog() {
  WriterEvent e;
  e.clues.test_open = true;
  e.clues.program_press = true;
  e.clues.did = "sim key program";
  e.key_waits_after = true;
  e.requests = 0;
  return e;
}

// The dialog shut: the key's command starts, and the End it sends first meets a box.
WriterEvent dialog_shut_key_let_go() {
  WriterEvent e;
  e.clues.test_open = true;
  e.clues.end_owed = true;
  e.clues.did = "shut QInputDialog: closed QInputDialog";
  e.busy_after = true;
  e.requests = 0;
  return e;
}

WriterEvent box_answered(const QString& box, const char* button, bool busy_after) {
  WriterEvent e;
  e.clues.test_open = true;
  e.clues.answers = true;
  e.clues.box = box;
  e.clues.did = QStringLiteral("clicked QPushButton '%1'").arg(button);
  e.busy_after = busy_after;
  return e;
}

// Enter on the box: it presses the box's default button.
WriterEvent enter_on_box(const QString& box, const char* default_button, int requests) {
  WriterEvent e;
  e.clues.test_open = true;
  e.clues.answers = true;
  e.clues.box = box;
  e.clues.box_default = QString::fromLatin1(default_button);
  e.clues.did = QStringLiteral("key enter: enter to MessageBoxDialog");
  e.requests = requests;
  return e;
}

// The program closed: its question about unsaved values may hold the close past the event.
WriterEvent closing_main(bool test_open, const char* did) {
  WriterEvent e;
  e.clues.test_open = test_open;
  e.clues.closes_main = true;
  e.clues.did = QString::fromLatin1(did);
  return e;
}

struct WriterCase {
  const char* name;
  std::vector<WriterEvent> events;  // the last one's programmings are judged
  Writer by;
  bool either;
};

class ProgrammingWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(ProgrammingWriter, LastEventsProgrammings) {
  const WriterCase& k = GetParam();
  PressState press;
  Writer last_test_action = Writer::step;
  explorer::WriterVerdict v;
  for (WriterEvent e : k.events) {
    e.clues.program_runs = press.runs;
    e.clues.program_key_held = e.clues.program_key_held || press.key_held;
    e.clues.last_test_action = last_test_action;
    v = programming_writer(e.clues);
    const bool key_event = e.clues.did.contains("key program");
    press = next_press_state(press, {e.clues.program_press, key_event, e.key_waits_after, e.busy_after});
    last_test_action = explorer::next_test_action(last_test_action, e.clues.test_open, v.by, e.requests);
  }
  EXPECT_EQ(v.by, k.by);
  EXPECT_EQ(v.either, k.either);
}

INSTANTIATE_TEST_SUITE_P(
    Explorer, ProgrammingWriter,
    ::testing::Values(
        // Seed 77404: the End refused, Cancel, OK on the box saying so: the press's own set follows.
        WriterCase{"program_after_its_refused_end",
             {program_pressed(), box_answered(kEndRefusedBox, "Cancel", true), box_answered(kEndNotTakenBox, "OK", false)},
             Writer::clinician, false},
        // Retry sends the End again, and the press's set after it once taken.
        WriterCase{"program_behind_its_ends_retry", {program_pressed(), box_answered(kEndRefusedBox, "Retry", false)}, Writer::clinician, true},
        // No Program waits: the answer to the test's box ends the test, its Retry sends again what
        // the test last sent.
        WriterCase{"test_box_answered", {box_answered(kEndRefusedBox, "Cancel", false)}, Writer::end, false},
        WriterCase{"test_box_retried", {box_answered(kEndRefusedBox, "Retry", false)}, Writer::step, false},
        // Seed 99015: Start's step refused, End clicked in the window under the box (nothing sent),
        // Retry: the step goes again, and it is the step's; after an End that went out, the End's.
        WriterCase{"end_clicked_under_the_steps_refusal",
                   {test_button("Start", 1), test_button("End", 0), box_answered(kEndRefusedBox, "Retry", false)},
                   Writer::step, false},
        WriterCase{"end_refused_then_retried",
                   {test_button("Start", 1), test_button("End", 1), box_answered(kEndRefusedBox, "Retry", false)},
                   Writer::end, false},
        // Seed 95001: Start's step refused (the wand away), Enter on its box presses Retry, the
        // default: the step goes again, refused again; Retry with the wand back is the step's.
        WriterCase{"enter_retries_the_refused_step",
                   {test_button("Start", 1), enter_on_box(kEndRefusedBox, "Retry", 1),
                    box_answered(kEndRefusedBox, "Retry", false)},
                   Writer::step, false},
        WriterCase{"enter_on_the_steps_refusal", {test_button("Start", 1), enter_on_box(kEndRefusedBox, "&Retry", 1)},
                   Writer::step, false},
        // A box whose default is Cancel: Enter ends the test.
        WriterCase{"enter_where_cancel_is_the_default",
                   {test_button("Start", 1), enter_on_box(kEndRefusedBox, "Cancel", 1)}, Writer::end, false},
        // Seed 94024: the window opened, no Start, the interface's link trouble, Retry: a first
        // step, as after a step or an End that went out; Enter presses Retry; Cancel ends the test.
        WriterCase{"link_trouble_retried_before_any_start", {box_answered(kLinkTroubleBox, "Retry", false)}, Writer::step,
                   false},
        WriterCase{"link_trouble_retried_after_a_step", {test_button("Start", 1), box_answered(kLinkTroubleBox, "Retry", false)},
                   Writer::step, false},
        WriterCase{"link_trouble_retried_after_an_end",
                   {test_button("Start", 1), test_button("End", 1), box_answered(kLinkTroubleBox, "Retry", false)},
                   Writer::step, false},
        WriterCase{"enter_on_the_link_trouble", {enter_on_box(kLinkTroubleBox, "Retry", 1)}, Writer::step, false},
        WriterCase{"link_trouble_cancelled", {test_button("Start", 1), box_answered(kLinkTroubleBox, "Cancel", false)},
                   Writer::end, false},
        // Seed 94044: a step lost with the interface, the window gone with the link, the End owed:
        // closing the program sends that End before its question, which holds the close, so the
        // event never says the window closed. The End is the test's, open window or not.
        WriterCase{"close_held_by_its_question_sends_the_owed_end",
                   {test_button("Start", 1), closing_main(false, "close-main: ...")}, Writer::end, false},
        WriterCase{"close_held_by_its_question_over_the_open_test",
                   {test_button("Start", 1), closing_main(true, "close-main: ...")}, Writer::end, false},
        WriterCase{"close_done", {test_button("Start", 1), closing_main(false, "main window closed")}, Writer::end, false},
        // The press's command over before the test's box stood: the answer is the test's again.
        WriterCase{"program_over_before_the_box",
             {[] { WriterEvent e = program_pressed(); e.busy_after = false; return e; }(), box_answered(kEndRefusedBox, "Cancel", false)},
             Writer::end, false},
        // Seed 95008: the wand's Program key under a dialog, the dialog shut, the End's box
        // answered: Retry sends the End again and the key's values after it.
        WriterCase{"wands_key_let_go_behind_its_ends_retry",
                   {key_under_a_dialog(), dialog_shut_key_let_go(), box_answered(kEndNotSentBox, "Retry", false)},
                   Writer::clinician, true},
        WriterCase{"wands_key_let_go_behind_its_ends_cancel",
                   {key_under_a_dialog(), dialog_shut_key_let_go(), box_answered(kEndNotSentBox, "Cancel", false)},
                   Writer::clinician, false},
        // Seed 97027: the wand's Program key, the toolbar's Program, a key held from before, with
        // the window open over an implant owing an End: the End goes first.
        WriterCase{"wands_key_over_an_owed_end", {program_over_an_owed_end("sim key program")}, Writer::clinician, true},
        WriterCase{"toolbars_program_over_an_owed_end", {program_over_an_owed_end("clicked QToolButton  'Program'")},
                   Writer::clinician, true},
        WriterCase{"key_held_over_an_owed_end", {program_over_an_owed_end("looked", true)}, Writer::clinician, true},
        // Nothing owed: the press's programmings are the clinician's alone, counted exactly.
        WriterCase{"program_with_nothing_owed",
                   {[] { WriterEvent e = program_over_an_owed_end("sim key program"); e.clues.end_owed = false; return e; }()},
                   Writer::clinician, false},
        // The window closed: no End goes first, whatever is owed.
        WriterCase{"program_window_shut_end_owed",
                   {[] { WriterEvent e = program_over_an_owed_end("sim key program"); e.clues.test_open = false; return e; }()},
                   Writer::clinician, false}),
    [](const ::testing::TestParamInfo<WriterCase>& i) { return std::string(i.param.name); });

}  // namespace

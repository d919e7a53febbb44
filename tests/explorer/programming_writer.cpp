#include "programming_writer.h"

namespace explorer {

WriterVerdict programming_writer(const WriterClues& c) {
  // Enter on a box presses its default button: on a failure's Retry/Cancel box that is Retry.
  const bool enter = c.did.contains(QLatin1String(": enter to MessageBoxDialog"));
  const bool enter_retries =
      enter && QString(c.box_default).remove('&').compare(QLatin1String("Retry"), Qt::CaseInsensitive) == 0;
  const bool retry = c.did.contains("'Retry'") || enter_retries;
  // The interface's link trouble over the open test window (a test started or not): its Retry
  // runs a new first step, whatever the test sent before; Cancel closes the window, with its End.
  if (c.test_open && c.answers && c.box.trimmed() == QLatin1String("Communication Lost"))
    return {retry ? Writer::step : Writer::end};
  // A box about the test: its Retry sends again what the test last sent; any other answer ends it.
  if (c.answers && (c.box.contains("test", Qt::CaseInsensitive) || c.box.contains("Threshold"))) {
    // The box of the End a Program press sent first: the press's own values follow the answer
    // (after the End again, on a Retry).
    if (c.program_runs) return {Writer::clinician, retry};
    return {c.test_open && retry ? c.last_test_action : Writer::end};
  }
  // Retry on another box (a programming's) sends again what went out last.
  if (c.answers && !c.box.isEmpty() && retry) return {c.last_sender};
  // Closing the program sends the End owed first (the window perhaps gone with the link); its
  // question about unsaved values may hold the close past the event, which then says nothing.
  if (c.closes_main || c.did.contains("main window closed")) return {Writer::end};
  // A Program press (in an event inside another's command too) sends the clinician's values,
  // whatever else the event did; with the test window open over an implant owing an End, the
  // window's close sends that End first, logged as the test's.
  if (c.test_open && !c.program_press && !c.program_key_held) {
    if (c.did.contains("'End'") || c.did.contains("'Cancel'") || c.did.contains("closed ThresholdWindow") ||
        c.did.contains("escape to ThresholdWindow"))
      return {Writer::end};
    return {Writer::step};
  }
  if (c.test_open && (c.program_press || c.program_key_held) && c.end_owed) return {Writer::clinician, true};
  return {Writer::clinician};
}

Writer next_test_action(Writer last, bool test_open, Writer by, int requests_sent) {
  return test_open && (by == Writer::step || by == Writer::end) && requests_sent > 0 ? by : last;
}

PressState next_press_state(PressState s, const PressEvent& e) {
  PressState n;
  n.key_held = e.key_event ? e.key_waits_after : s.key_held && e.key_waits_after;
  // A held key is let go once the dialog, box or command over it is done: its command starts in
  // that event, and a box of the End it sends first holds it as a press's.
  const bool let_go = s.key_held && !e.key_waits_after;
  n.runs = e.busy_after && (s.runs || e.pressed || let_go);
  return n;
}

}  // namespace explorer

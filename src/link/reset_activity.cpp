#include "link/reset_activity.h"

#include <algorithm>
#include <optional>

#include "link/bound_question.h"
#include "link/implant_history.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/owed_changes.h"
#include "link/unknown_outcome.h"

namespace {

constexpr int kNineBlanks = 9;
constexpr int kActivityReplyLength = 2;

// LinkLostDone: a nested interrogation has already run the link-lost exit.
// Unanswered: the confirmation went out without a whole, positive reply; the implant may have
// been reset.
enum class Next { Retry, Done, Failed, Unanswered, LinkLost, LinkLostDone, Confirm };

constexpr int kAcceptLength = 1;  // an acceptance carries the echo only
const QString kResetName = owed_change_name(OwedChange::Kind::pacemaker_reset);

// Last reply position of the scan: n_rx - 2, inside rx_buf.
int last_position(const CommandContext& c) { return std::min(c.st.n_rx - 2, 100); }

ReadOutcome read_command_reply(CommandContext& c) {
  // n_rx is the byte count here; the scan bound depends on it, so read first.
  ReadOutcome r = read_reply(c, false, 100);
  const int last = last_position(c);
  std::erase_if(r.frames, [&](const RxFrame& f) { return f.pos > last; });
  return r;
}

// The reset error box. A damaged reply and a refusal are logged; a missing reply is only
// reported.
Next reset_error(CommandContext& c, bool log_it) {
  release_port(c);
  const QString t = text(c, 190);
  if (log_it) write_log_entry(c, t, 0, true, c.st.model_code);
  return ask(t, "Retry", "Cancel") == 1 ? Next::Retry : Next::Failed;
}

// The confirmation went out and no whole, positive reply came back while the interface streams:
// the implant may have been reset.
Next reset_unknown(CommandContext& c, std::optional<ChangeOnWire>& on_wire) {
  note_unknown_outcome(c.st, c.log, kResetName);
  if (on_wire) on_wire->settle();
  release_port(c);
  return ask_retry_change(unknown_outcome_text(text(c, 190), MayHaveHappened::ImplantReset)) == 1
             ? Next::Retry
             : Next::Unanswered;
}

// Sends the request in tx_buf and acts on the answer: Confirm means the reset request was taken
// and the user said Ok (tx_buf then holds the confirmation). The reset request itself changes
// nothing; only the confirmation resets the implant, so only its missing answer leaves the
// outcome unknown.
Next reset_exchange(CommandContext& c) {
  ProgramState& st = c.st;
  const bool confirming = st.tx_buf[0] == kReqResetConfirm;
  complete_request_frame(st);
  // Written before sent: from the confirmation on the implant may have reset, until its answer
  // says what it did (or its outcome is filed as unknown).
  std::optional<ChangeOnWire> on_wire;
  if (confirming) on_wire.emplace(st, OwedChange::Kind::pacemaker_reset);
  if (confirming) note_set(st, kResetName);
  if (!send_request(c)) return Next::LinkLost;
  if (wait_for_reply(c, {kReqReset, kReqResetConfirm}, kReplyWaitMs) == WaitOutcome::Nothing) {
    if (!confirming) return c.port.is_open() ? reset_error(c, false) : Next::LinkLost;
    if (c.port.is_open() && interface_heard(c.port)) return reset_unknown(c, on_wire);
    note_unknown_outcome(st, c.log, kResetName);
    return Next::LinkLost;
  }
  const ReadOutcome r = read_command_reply(c);
  if (!r.crc_ok) return confirming ? reset_unknown(c, on_wire) : reset_error(c, true);
  for (const RxFrame& f : r.frames) {
    if (f.status == kStatusRefused && (f.echo == kReqReset || f.echo == kReqResetConfirm)) {
      // Refused: the implant did not reset.
      if (on_wire) on_wire->settle();
      // Refused by another implant than the one addressed: nothing confirms who is under the
      // wand, so neither this refusal nor anything after it is filed under the implant in hand
      // until a read names it.
      if (f.data(0) == kRefusedNotIdentified) {
        st.answered_implant.reset();
      }
      return reset_error(c, true);
    }
    if (f.status == kStatusAccepted && f.echo == kReqReset) {
      release_port(c);
      // The confirmation is built and addressed before it is asked for: Ok sends it to the
      // implant it was asked for, whatever was read above the question meanwhile.
      build_reset_confirmation(st);
      const auto confirmation = st.tx_buf;
      MessageRequest q;
      q.text = text(c, 152).toStdString();
      q.button1 = "Ok";
      q.button2 = "Cancel";
      q.confirms_change = true;
      if (ask_for_implant_in_hand(st, q, kResetName) != BoundAnswer::first) return Next::Failed;
      c.port.set_receive_threshold(0);
      st.tx_buf = confirmation;
      return Next::Confirm;
    }
    if (f.status == kStatusAccepted && f.echo == kReqResetConfirm) {
      if (f.length != kAcceptLength) return reset_unknown(c, on_wire);
      release_port(c);
      const QString t = text(c, 153);
      c.fx.show_billboard(t);
      c.fx.start_billboard_close_timer();
      write_log_entry(c, t, 0, false, st.model_code);
      if (on_wire) on_wire->settle();
      // The implant has reset: nothing from before is shown as its values until the read below
      // has read them.
      st.implant_unconfirmed = true;
      wait_billboard_closed(c);
      return run_interrogation(c) == CommandEnd::LinkLost ? Next::LinkLostDone : Next::Done;
    }
  }
  if (confirming) return reset_unknown(c, on_wire);
  c.port.set_receive_threshold(kReceiveThreshold);
  return Next::Failed;
}

Next activity_error(CommandContext& c, bool log_on_retry) {
  release_port(c);
  const QString t = text(c, 188);
  if (ask(t, "Retry", "Cancel") != 1) return Next::Failed;
  if (log_on_retry) write_log_entry(c, t, 0, true, c.st.model_code);
  return Next::Retry;
}

Next activity_attempt(CommandContext& c) {
  ProgramState& st = c.st;
  stop_marker_stream(c);  // stays off afterwards
  c.fx.stop_watchdog();
  c.port.set_receive_threshold(0);
  st.tx_str.clear();
  build_activity(st);
  complete_request_frame(st);
  if (!send_request(c)) return Next::LinkLost;
  if (wait_for_reply(c, {kReqActivity}, kReplyWaitMs) == WaitOutcome::Nothing)
    return c.port.is_open() ? activity_error(c, false) : Next::LinkLost;
  const ReadOutcome r = read_command_reply(c);
  if (!r.crc_ok) return activity_error(c, true);
  for (const RxFrame& f : r.frames) {
    if (f.status == kStatusRefused && f.echo == kReqActivity) return activity_error(c, false);
    // The accepted reply is the echo and the one activity byte; any other length is no value.
    if (f.status == kStatusAccepted && f.echo == kReqActivity && f.length != kActivityReplyLength)
      return activity_error(c, true);
    if (f.status == kStatusAccepted && f.echo == kReqActivity) {
      release_port(c);
      const QString value =
          QStringLiteral(" = ") + QStringLiteral(" ") + QString::number(f.data(0));
      write_log_entry(c, text(c, 109) + value, 0, false, st.model_code);
      const QString blanks(kNineBlanks, QLatin1Char(' '));
      return ask(blanks + text(c, 139) + value + blanks, "Retry", "Cancel") == 1 ? Next::Retry
                                                                                 : Next::Done;
    }
  }
  c.port.set_receive_threshold(kReceiveThreshold);
  return Next::Failed;
}

CommandEnd end_with(CommandContext& c, Next next) {
  if (next == Next::LinkLost || next == Next::LinkLostDone) {
    if (next == Next::LinkLost) c.fx.link_lost();
    return CommandEnd::LinkLost;
  }
  // What the implant holds has to be read before anything else is offered.
  if (next == Next::Unanswered) c.fx.but_stat(false, true);
  c.fx.start_watchdog(kWatchdogCommandMs);
  return next == Next::Done ? CommandEnd::Done : CommandEnd::Failed;
}

}  // namespace

CommandEnd on_reset_activity_clicked(CommandContext& c) {
  CommandGuard guard(c.st, "reset");
  if (!guard.acquired()) return CommandEnd::Busy;
  ProgramState& st = c.st;
  if (!reset_defined(st.model_code)) {
    // No reset request exists for this family: say so, send nothing.
    ask(text(c, 190), "OK", "");
    return CommandEnd::NotAllowed;
  }
  Next next = Next::Retry;
  while (next == Next::Retry) {
    c.fx.stop_watchdog();
    c.port.set_receive_threshold(0);
    st.tx_str.clear();
    build_reset(st);
    next = reset_exchange(c);
    while (next == Next::Confirm) next = reset_exchange(c);
  }
  return end_with(c, next);
}

CommandEnd on_read_activity_clicked(CommandContext& c) {
  CommandGuard guard(c.st, "activity read");
  if (!guard.acquired()) return CommandEnd::Busy;
  Next next = Next::Retry;
  while (next == Next::Retry) next = activity_attempt(c);
  return end_with(c, next);
}

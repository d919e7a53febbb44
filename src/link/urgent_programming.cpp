#include "link/urgent_programming.h"

#include "common/families.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/owed_urgent_entries.h"
#include "link/unknown_outcome.h"
#include "models/nominal_sets.h"

#include <optional>

namespace {

constexpr int kLastReplyPosition = 97;

constexpr int kAcceptLength = 1;  // the acceptance carries the echo only

// LinkLostDone: a nested interrogation has already run the link-lost exit.
// Unanswered: ended by the user after a request without a whole, positive reply; the implant
// may hold the urgent set.
enum class Next {
  Retry, Accepted, GaveUp, Unanswered, Interrogated, LinkLost, LinkLostDone, LocalError
};

const QString kCommandName = QStringLiteral("Urgent Programming");

// An entry of what an unaddressed set did to the implant under the wand when that is another one
// than the implant in hand, named by the interface and not read: it goes into that implant's own
// log, never the log of the implant in hand. Nothing is known of an implant never named, and
// nothing is written. Returns the sentence that tells the user where the entry went ("" when it
// was not stored).
QString log_for_unread(CommandContext& c, const std::optional<NamedImplant>& who,
                       const QString& msg, int plus_kind, bool is_err) {
  if (!who) return {};
  return store_urgent_for_named(c.st, c.log, *who, msg, is_err, plus_kind);
}

// A refusal: the implant is unchanged. Logged; Retry sends again. An unaddressed set refused by
// another implant under the wand is that implant's refusal; otherwise whichever implant is
// under the wand refused it (an addressed set's address is only its family byte), and the entry
// waits for a read to say which.
Next urgent_error(CommandContext& c, bool to_unread) {
  QString t = text(c, 202);
  if (to_unread)
    t += log_for_unread(c, c.st.unread_implant_named, t, 0, true);
  else
    owe_urgent_entry(c.st, t, true, 0);
  release_port(c);
  return ask_retry_change(t) == 1 ? Next::Retry : Next::GaveUp;
}

// The implant may hold the urgent set: its error entry, in the log of the implant under the wand
// (see log_for_unread), or owed as urgent_error's. Returns the sentence that says where it went
// when not owed.
QString note_unknown(CommandContext& c, bool to_unread) {
  c.st.implant_unconfirmed = true;
  if (!to_unread) {
    owe_urgent_entry(c.st, unknown_outcome_entry(kCommandName), true, 0);
    return {};
  }
  return log_for_unread(c, c.st.unread_implant_named, unknown_outcome_entry(kCommandName), 0, true);
}

// The request went out and no whole, positive reply came back while the interface streams.
Next outcome_unknown(CommandContext& c, bool to_unread) {
  const QString told = note_unknown(c, to_unread);
  release_port(c);
  return ask_retry_change(unknown_outcome_text(text(c, 202), MayHaveHappened::UrgentValues) +
                          told) == 1
             ? Next::Retry
             : Next::Unanswered;
}

Next attempt(CommandContext& c, const ModelState& before) {
  ProgramState& st = c.st;
  CommandEffects& fx = c.fx;
  c.port.set_receive_threshold(0);
  fx.stop_watchdog();
  fx.show_billboard(text(c, 103));
  fx.start_billboard_close_timer();

  const int n = urgent_byte_count(st.model_code);
  if (n > 0) {
    // A retry starts again from the set in force before the command.
    static_cast<ModelState&>(st) = before;
    if (!apply_nominal_no_presets(st, st.model_code) || !build_urgent_addressed(st, n))
      return Next::LocalError;
  } else {
    build_urgent_unaddressed(st);
  }
  complete_request_frame(st);  // at most L 45
  // An unaddressed set goes to whatever implant is under the wand: when that is another one
  // nobody has read, what it does is that implant's, not the one in hand's. Otherwise nothing in
  // the exchange names the implant that took, refused or left unanswered the set (an addressed
  // set's address is only the family byte): its entry waits for a read to say which.
  const bool to_unread = n == 0 && st.other_implant_unread;
  const auto unknown = [&] { return outcome_unknown(c, to_unread); };
  if (!send_request(c)) return Next::LinkLost;

  if (wait_for_reply(c, {kReqUrgent}, kReplyWaitMs) == WaitOutcome::Nothing) {
    if (!c.port.is_open() || !interface_heard(c.port)) {
      note_unknown(c, to_unread);  // owed, it waits for a read once the link is back
      return Next::LinkLost;
    }
    return unknown();
  }
  const ReadOutcome r = read_reply(c, false, kLastReplyPosition);
  if (!r.crc_ok) return unknown();
  for (const RxFrame& f : r.frames) {
    if (f.status == kStatusAccepted && f.echo == kReqUrgent) {
      if (f.length != kAcceptLength) return unknown();
      // Taken by whatever implant is under the wand, now: its entry (after any owed by an earlier
      // attempt) waits until a read has said which, the one below or, when that fails, a later
      // one.
      owe_urgent_entry(st, text(c, 159), false, 3);
      fx.show_billboard(text(c, 159));
      fx.start_billboard_close_timer();
      wait_billboard_closed(c);
      const CommandEnd nested = run_interrogation(c);
      if (nested == CommandEnd::LinkLost) return Next::LinkLostDone;
      if (st.owed_urgent_entries.empty() && !st.other_implant_unread) {
        fx.show_billboard(text(c, 159));
        fx.start_billboard_close_timer();
      }
      return Next::Accepted;
    }
    if (f.status == kStatusRefused && f.echo == kReqUrgent) {
      if (f.data(0) == kRefusedNotIdentified) {
        release_port(c);
        static_cast<ModelState&>(st) = before;
        fx.update_screen();
        if (ask(not_the_implant_shown_text(st), "Yes", "Cancel") != 1) return Next::GaveUp;
        const CommandEnd nested = run_interrogation(c);
        return nested == CommandEnd::LinkLost ? Next::LinkLostDone : Next::Interrogated;
      }
      return urgent_error(c, to_unread);
    }
  }
  return unknown();
}

}  // namespace

CommandEnd on_urgent_program_clicked(CommandContext& c) {
  CommandGuard guard(c.st, "urgent programming");
  if (!guard.acquired()) return CommandEnd::Busy;
  ProgramState& st = c.st;
  CommandEffects& fx = c.fx;
  fx.but_stat(false, false);
  fx.unload_threshold_window();
  stop_marker_stream(c);  // stays off afterwards

  const ModelState before = st;
  const std::size_t owed_before = st.owed_urgent_entries.size();
  Next next = Next::Retry;
  while (next == Next::Retry) next = attempt(c, before);
  if (st.owed_urgent_entries.size() > owed_before &&
      (next == Next::GaveUp || next == Next::Unanswered)) {
    // A set refused or left unanswered by an implant nobody identified: the read files the
    // entries under the implant it identifies, and shows what that implant holds. A refused set
    // changed nothing: the values before it are the implant's while the read is tried.
    if (next == Next::GaveUp) static_cast<ModelState&>(st) = before;
    if (run_interrogation(c) == CommandEnd::LinkLost) return CommandEnd::LinkLost;
    next = Next::Interrogated;
  }
  // Without a whole reply the urgent set the implant may hold is what the window shows, marked
  // as not confirmed.
  if (next == Next::Unanswered || (next == Next::LinkLost && st.implant_unconfirmed))
    fx.update_screen();
  if (next == Next::LinkLost || next == Next::LinkLostDone) {
    if (next == Next::LinkLost) fx.link_lost();
    return CommandEnd::LinkLost;
  }
  if (next == Next::GaveUp || next == Next::LocalError) {
    // The implant did not take the urgent set: the values on screen stay the implant's.
    static_cast<ModelState&>(st) = before;
    fx.update_screen();
  }
  if (next == Next::LocalError) ask(text(c, 202), "OK", "");
  // After a nested interrogation its own ending has set the commands. Without a whole reply the
  // urgent set stays in force on screen, not confirmed: only Interrogate and Urgent are offered.
  if (next == Next::Unanswered)
    fx.but_stat(false, true);
  else if (next != Next::Accepted && next != Next::Interrogated)
    fx.but_stat(true, true);
  restore_link(c);
  switch (next) {
    case Next::Accepted: return CommandEnd::Done;
    case Next::LocalError: return CommandEnd::LocalError;
    default: return CommandEnd::Failed;
  }
}

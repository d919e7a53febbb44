#include "link/urgent_programming.h"

#include "common/families.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/unknown_outcome.h"
#include "models/nominal_sets.h"

#include <optional>
#include <vector>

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
  ProgramState& st = c.st;
  st.log_msg = msg;
  st.is_err_entry = is_err;
  st.log_rec_type = 0;  // the kind of the older families' entries; the writer takes its family's
  st.log_rec_type_n = plus_kind;
  if (!c.log.store_for_named(st, *who)) return {};
  return stored_for_named_text(*who);
}

// An entry of this command that waits for the read after it to say whose it is.
struct OwedEntry {
  QString text;
  bool is_err;
  int plus_kind;
};
using Owed = std::vector<OwedEntry>;

// The read after the urgent set, and the implant its own reply identified (none when no reply
// did). A failed read keeps the implant in hand as any failed read does, but confirms nobody.
std::optional<ImplantIdentity> read_who_is_there(CommandContext& c, CommandEnd& nested) {
  ProgramState& st = c.st;
  const int identified = st.replies_identified;
  nested = run_interrogation(c);
  if (nested == CommandEnd::LinkLost || st.other_implant_unread ||
      st.replies_identified == identified)
    return std::nullopt;
  return st.answered_implant;
}

// Files the owed entries as the read after the set found things: the implant its reply
// identified; when the interface named one it cannot read, that implant's own log (the latest
// naming, or the one the set went out under; a lost link has cleared it); with nobody
// identified, no implant's. Returns the sentence that tells where they went when stored for an
// unread implant ("" otherwise).
QString file_owed(CommandContext& c, const std::optional<ImplantIdentity>& who,
                  const std::optional<NamedImplant>& named_before, const Owed& owed) {
  ProgramState& st = c.st;
  if (who) {
    const bool plus = is_plus_family(who->model_code);
    for (const OwedEntry& e : owed)
      write_log_entry(c, e.text, plus ? e.plus_kind : 0, e.is_err, who->model_code);
    return {};
  }
  if (!st.other_implant_unread) return {};
  QString told;
  for (const OwedEntry& e : owed)
    told = log_for_unread(c, st.unread_implant_named ? st.unread_implant_named : named_before,
                          e.text, e.plus_kind, e.is_err);
  return told;
}

// A refusal: the implant is unchanged. Logged; Retry sends again. An unaddressed set refused by
// another implant under the wand is that implant's refusal; one refused by whatever implant is
// under the wand, nobody named, is owed until a read says which (`owed` given).
Next urgent_error(CommandContext& c, bool to_unread, Owed* owed) {
  QString t = text(c, 202);
  if (to_unread)
    t += log_for_unread(c, c.st.unread_implant_named, t, 0, true);
  else if (owed)
    owed->push_back({t, true, 0});
  else
    write_log_entry(c, t, 0, true, c.st.model_code);
  release_port(c);
  return ask_retry_change(t) == 1 ? Next::Retry : Next::GaveUp;
}

// The implant may hold the urgent set: its error entry, in the log of the implant under the wand
// (see log_for_unread), or owed as urgent_error's. Returns the sentence that says where it went
// when not in the usual log.
QString note_unknown(CommandContext& c, bool to_unread, Owed* owed) {
  if (!to_unread && !owed) {
    note_unknown_outcome(c.st, c.log, kCommandName);
    return {};
  }
  c.st.implant_unconfirmed = true;
  if (owed) {
    owed->push_back({unknown_outcome_entry(kCommandName), true, 0});
    return {};
  }
  return log_for_unread(c, c.st.unread_implant_named, unknown_outcome_entry(kCommandName), 0, true);
}

// The request went out and no whole, positive reply came back while the interface streams.
Next outcome_unknown(CommandContext& c, bool to_unread, Owed* owed) {
  const QString told = note_unknown(c, to_unread, owed);
  release_port(c);
  return ask_retry_change(unknown_outcome_text(text(c, 202), MayHaveHappened::UrgentValues) +
                          told) == 1
             ? Next::Retry
             : Next::Unanswered;
}

Next attempt(CommandContext& c, const ModelState& before, Owed& owed) {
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
  // nobody has read, what it does is that implant's, not the one in hand's.
  const bool to_unread = n == 0 && st.other_implant_unread;
  // Nobody named: whatever implant is under the wand took it, refused it or left it unanswered,
  // and only a read after it can say which.
  Owed* const defer = n == 0 && !to_unread ? &owed : nullptr;
  const auto unknown = [&] { return outcome_unknown(c, to_unread, defer); };
  if (!send_request(c)) return Next::LinkLost;

  if (wait_for_reply(c, {kReqUrgent}, kReplyWaitMs) == WaitOutcome::Nothing) {
    if (!c.port.is_open() || !interface_heard(c.port)) {
      note_unknown(c, to_unread, defer);  // with no read after it, an owed entry blames nobody
      return Next::LinkLost;
    }
    return unknown();
  }
  const ReadOutcome r = read_reply(c, false, kLastReplyPosition);
  if (!r.crc_ok) return unknown();
  for (const RxFrame& f : r.frames) {
    if (f.status == kStatusAccepted && f.echo == kReqUrgent) {
      if (f.length != kAcceptLength) return unknown();
      // Taken by whatever implant is under the wand: its entry (after any owed by an earlier
      // attempt) waits until the interrogation below has said which (see file_owed).
      const std::optional<NamedImplant> named_before = st.unread_implant_named;
      fx.show_billboard(text(c, 159));
      fx.start_billboard_close_timer();
      wait_billboard_closed(c);
      owed.push_back({text(c, 159), false, 3});
      CommandEnd nested = CommandEnd::Done;
      const std::optional<ImplantIdentity> who = read_who_is_there(c, nested);
      const QString told = file_owed(c, who, named_before, owed);
      owed.clear();
      if (who || !told.isEmpty()) {
        fx.show_billboard(text(c, 159) + told);
        fx.start_billboard_close_timer();
      }
      return nested == CommandEnd::LinkLost ? Next::LinkLostDone : Next::Accepted;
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
      return urgent_error(c, to_unread, defer);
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
  const std::optional<NamedImplant> named_before = st.unread_implant_named;
  Owed owed;
  Next next = Next::Retry;
  while (next == Next::Retry) next = attempt(c, before, owed);
  if (!owed.empty() && (next == Next::GaveUp || next == Next::Unanswered)) {
    // An unaddressed set refused or left unanswered by an implant nobody identified: the
    // entries go under the implant a read now identifies, which also shows what it holds.
    CommandEnd nested = CommandEnd::Done;
    const std::optional<ImplantIdentity> who = read_who_is_there(c, nested);
    const QString told = file_owed(c, who, named_before, owed);
    if (!told.isEmpty()) {
      fx.show_billboard(owed.back().text + told);
      fx.start_billboard_close_timer();
    }
    if (nested == CommandEnd::LinkLost) return CommandEnd::LinkLost;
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

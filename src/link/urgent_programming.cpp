#include "link/urgent_programming.h"

#include "common/diagnostics.h"
#include "common/families.h"
#include "common/owed_threshold_end.h"
#include "link/implant_history.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/owed_pacing_end.h"
#include "link/owed_urgent_entries.h"
#include "link/under_wand.h"
#include "link/unknown_outcome.h"
#include "link/urgent_marker_off.h"
#include "link/urgent_reach.h"
#include "models/identification.h"
#include "models/implant_session.h"
#include "models/nominal_sets.h"

#include <algorithm>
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

// Where the urgent set goes: the implant the interface named under the wand just before it, or,
// when nothing answered, whatever is there (the set of the family in hand, as without asking).
struct Aim {
  std::optional<NamedImplant> who;
  int family = 0;        // who's family by the identification rule (0: none takes it)
  bool in_hand = false;  // who is the implant in hand
  ImplantIdentity identity() const { return {family, who->model_id, who->serial_no()}; }
};

Aim aim_at(const ProgramState& st, const std::optional<NamedImplant>& who) {
  Aim aim;
  aim.who = who;
  if (!who) return aim;
  aim.family = identify_interrogated(who->model_id, who->serial_no()).model_code;
  aim.in_hand = is_in_hand(st, *who);
  return aim;
}

// The implant the identification named has taken the set: on 5..8 and 10 the End a threshold
// test owes it would give back the values before the test over it, so it is owed no more. Only a
// set that implant is known to have taken settles it; nobody named, a read of what it holds does.
// Returns the End it settled, if any.
std::optional<OwedThresholdEnd> urgent_set_replaces_test(ProgramState& st, const Aim& aim) {
  if (!aim.who || !is_dual_family(aim.family)) return std::nullopt;
  const auto at = std::find_if(st.thr_ends_owed.begin(), st.thr_ends_owed.end(), [&](const OwedThresholdEnd& o) {
    return o.model_id == aim.who->model_id && o.serial_no == aim.who->serial_no();
  });
  if (at == st.thr_ends_owed.end()) return std::nullopt;
  const OwedThresholdEnd settled = *at;
  settle_threshold_end_of(st, settled.model_id, settled.serial_no);
  if (aim.in_hand) st.thr_left_unconfirmed = false;
  return settled;
}

// The identification has named another implant than the one whose values the panel shows: that
// one is out of hand from here, as after a read that named another and failed.
void named_another(CommandContext& c, const Aim& aim) {
  ProgramState& st = c.st;
  if (!aim.who || aim.in_hand || st.no_implant()) return;
  if (aim.who->model_id == st.model_id && aim.who->serial_no() == st.serial_no) return;
  implant_named_not_read(st, *aim.who);
  c.fx.update_screen();
}

// The entry of what the set did, under the implant the identification named, now; otherwise owed
// to the read that says who it was (an implant named before this set and not read may no longer
// be under the wand). Returns the sentence that tells the user where it went when that is not the
// implant in hand's log ("" otherwise).
QString record(CommandContext& c, const Aim& aim, const QString& msg, bool is_err, int plus_kind) {
  ProgramState& st = c.st;
  if (aim.who) {
    st.log_msg = msg;
    st.is_err_entry = is_err;
    st.log_rec_type = 0;
    st.log_rec_type_n = plus_kind;
    // The entry's parameter bytes are its own implant's: for another implant than the one in
    // hand, the safe set it took (its family's nominal bytes), none for a set it did not take.
    const auto in_hand_image = st.param_buf;
    if (!aim.in_hand) {
      ModelState own;
      const bool took = !is_err && apply_family_nominal(own, aim.family);
      for (std::size_t k = 19; k < st.param_buf.size(); ++k) st.param_buf[k] = took ? own.param_buf[k] : 0;
    }
    const bool filed = c.log.file_for(st, aim.identity(), is_plus_family(aim.family));
    st.param_buf = in_hand_image;
    return filed && !aim.in_hand ? stored_for_named_text(*aim.who) : QString();
  }
  owe_urgent_entry(st, msg, is_err, plus_kind);
  return {};
}

// Some implant owes the End of a threshold test the interface runs (every family but 5..8 and 10,
// whose test is programmed): the interface may still run it.
bool interface_test_owed(const ProgramState& st) {
  return std::any_of(st.thr_ends_owed.begin(), st.thr_ends_owed.end(), [](const OwedThresholdEnd& o) {
    return !is_dual_family(identify_interrogated(o.model_id, o.serial_no).model_code);
  });
}

// The interface runs its threshold test whichever implant is under the wand now (a read, a
// restart or a wand move since its start changes nothing there), and its end names no implant:
// while any implant owes the End of such a test, the interface's end goes out before the urgent
// set, so no test runs on over it. The implant named under the wand, when it is the one that owes
// it, has its End settled: it gives nothing back over the urgent set on these families. Any other
// keeps its End owed (nothing says what it holds) for its own read to ask.
// Returns false when the link went with the end (not written, or the port closed before an
// answer): nothing is settled, and the end is owed again once the interface is found.
bool end_interface_test(CommandContext& c, const Aim& aim) {
  ProgramState& st = c.st;
  const bool owed_under_wand = aim.who && !is_dual_family(aim.family) &&
                               owes_threshold_end(st, aim.who->model_id, aim.who->serial_no());
  if (!interface_test_owed(st)) return true;
  if (!send_fixed(c, kInterfaceTestEndFrame)) return false;
  if (wait_for_reply(c, {kReqInterfaceControl}, kUrgentIdentifyWaitMs) == WaitOutcome::Nothing)
    return c.port.is_open();
  const ReadOutcome r = read_reply(c, false, kLastReplyPosition);
  if (r.crc_ok && find_frame(r, kStatusAccepted, kReqInterfaceControl)) {
    qCInfo(lcCommands) << "the interface's threshold test ended before the urgent set";
    if (!owed_under_wand) return true;
    const int id = aim.who->model_id, serial = aim.who->serial_no();
    settle_threshold_end_of(st, id, serial);
    if (aim.in_hand) st.thr_left_unconfirmed = false;
    record(c, aim, ended_before_urgent_entry(), false, 0);
  }
  return true;
}

// A refusal: the implant is unchanged (the set written before it went out is dropped). Logged;
// Retry sends again.
Next urgent_error(CommandContext& c, const Aim& aim, int intent) {
  take_owed_urgent_entry(c.st, intent);
  QString t = text(c, 202);
  t += record(c, aim, t, true, 0);
  release_port(c);
  return ask_retry_change(t) == 1 ? Next::Retry : Next::GaveUp;
}

// The implant may hold the urgent set, and the question asked again after it named the implant
// it was aimed at: the set written before it went out (`intent`) is owed no more, and its error
// entry goes under that implant. Returns the sentence that says where it went when that is not
// the log of the implant in hand.
QString note_unknown(CommandContext& c, const Aim& aim, int intent) {
  c.st.implant_unconfirmed = true;
  if (!aim.who) return {};
  take_owed_urgent_entry(c.st, intent);
  return record(c, aim, unknown_outcome_entry(urgent_command_name()), true, 0);
}

// The request went out and no whole, positive reply came back while the interface streams. As
// for a set taken, the interface is asked again at once which implant is under the wand: named
// again, that implant may hold the set, and its error entry goes under it. Another one or nobody
// named: the wand may have moved before the set as well as after it, so it stays owed as one no
// reply confirmed the taker of, and the read after the box asks the clinician.
Next outcome_unknown(CommandContext& c, const Aim& aim, int intent) {
  c.st.implant_unconfirmed = true;
  QString told;
  if (aim.who) {
    const WandAnswer after = ask_under_wand(c);
    if (after.port_gone) return Next::LinkLost;  // still owed: nothing says who took it
    if (after.who && taker_by_evidence(aim.who, *after.who)) told = note_unknown(c, aim, intent);
  }
  release_port(c);
  return ask_retry_change(unknown_outcome_text(text(c, 202), MayHaveHappened::UrgentValues) +
                          told) == 1
             ? Next::Retry
             : Next::Unanswered;
}

// The set of an implant the identification named that is not the implant in hand: its own
// family's stored nominal bytes, addressed to it, when its family takes an addressed set; the
// unaddressed set otherwise. The working set of the implant in hand is not touched: the read
// after the set shows what the named implant holds.
bool build_for_named(ProgramState& st, const Aim& aim) {
  const int n = urgent_byte_count(aim.family);
  if (n == 0) {
    build_urgent_unaddressed(st);
    return true;
  }
  // The stored bytes as the Models menu applies them (a byte the stored image leaves out is 0).
  ModelState own;
  if (!apply_family_nominal(own, aim.family)) return false;
  return build_urgent_set(st, aim.who->model_id,
                          std::span<const int>(own.param_buf).subspan(19, std::size_t(n)));
}

// The entry of a set the implant `taker` took (named under the wand right before the set and right
// after it), under it, stamped `taken_at`: its End is replaced by the set.
void file_taken(CommandContext& c, const Aim& taker, const QDateTime& taken_at) {
  ProgramState& st = c.st;
  const std::optional<OwedThresholdEnd> replaced = urgent_set_replaces_test(st, taker);
  st.log_msg_time = taken_at;
  if (replaced) record(c, taker, ended_for_urgent_entry(), false, 0);
  st.log_msg_time = taken_at;
  if (const QString told = record(c, taker, text(c, 159), false, 3); !told.isEmpty()) {
    c.fx.show_billboard(text(c, 159) + told);
    c.fx.start_billboard_close_timer();
  }
  st.log_msg_time = QDateTime();
}

// The implant under the wand took the set (`intent`, owed since before it went out). Aimed at an
// implant the identification named, the interface is asked again at once which implant is under
// the wand: named again, that implant took it, and its entry is filed now, before the read that
// follows, so that nothing is lost whatever becomes of the read. Another one named then says who
// is under the wand now, not who took the set: it stays owed as not confirmed, nothing of it is
// settled, and the read's box asks the clinician. Otherwise (nobody named after it) the read that
// follows with nothing between files it, unless it names another implant than the one named
// before; when that read names nobody it stays owed as not confirmed, and the window shows nothing
// of what the implant held before as its values.
Next taken(CommandContext& c, const Aim& aim, int intent) {
  ProgramState& st = c.st;
  CommandEffects& fx = c.fx;
  const QDateTime at = QDateTime::currentDateTime();
  if (OwedUrgentEntry* e = owed_urgent_entry(st, intent)) {
    e->text = text(c, 159);
    e->is_err = false;
    e->plus_kind = 3;
    e->at = at;
    keep_owed_urgent_entries(st);
  }
  // The implant in hand may hold the set: nothing from before it is shown as its values until
  // the read below has read them.
  st.implant_unconfirmed = true;
  fx.show_billboard(text(c, 159));
  fx.start_billboard_close_timer();
  std::optional<NamedImplant> named_after;
  if (aim.who) {
    const WandAnswer after = ask_under_wand(c);
    if (after.port_gone) {
      fx.link_lost();
      return Next::LinkLostDone;
    }
    named_after = after.who;
    if (after.who && taker_by_evidence(aim.who, *after.who)) {
      take_owed_urgent_entry(st, intent);
      file_taken(c, aim, at);
    }
  }
  // Named right before it and nobody named right after it: the read that follows files it when it
  // names the same implant. With nobody named before it, a read after it says only who is under
  // the wand now: it stays owed as not confirmed, and the read's box asks.
  if (OwedUrgentEntry* e = owed_urgent_entry(st, intent); e && aim.who && !named_after) e->next_read_files = true;
  wait_billboard_closed(c);
  const int identified_before = st.replies_identified;
  const CommandEnd nested = run_interrogation(c);
  // Named before the set and another named or read after it, and the clinician has not said which
  // took it: the box says that it stays owed, and where to look.
  if (aim.who && owed_urgent_entry(st, intent)) {
    std::optional<NamedImplant> other = named_after;
    if (!other && st.answered_implant && st.replies_identified != identified_before)
      other = NamedImplant{st.answered_implant->model_id, st.answered_implant->serial_no / 256,
                           st.answered_implant->serial_no % 256};
    if (other && !(*other == *aim.who))
      ask(urgent_wand_moved_text(aim.who->serial_no(), other->serial_no()), "OK", "", "crit");
  }
  if (nested == CommandEnd::LinkLost) return Next::LinkLostDone;
  if (st.owed_urgent_entries.empty() && !st.other_implant_unread) {
    fx.show_billboard(text(c, 159));
    fx.start_billboard_close_timer();
  }
  return Next::Accepted;
}

// `set_sent`: the urgent request went out whole in this attempt.
Next attempt(CommandContext& c, const ModelState& before, bool& set_sent) {
  ProgramState& st = c.st;
  CommandEffects& fx = c.fx;
  c.port.set_receive_threshold(0);
  fx.stop_watchdog();
  fx.show_billboard(text(c, 103));
  fx.start_billboard_close_timer();

  // Which implant is under the wand, asked again at every attempt: the wand may have moved.
  const WandAnswer answer = ask_under_wand(c);
  if (answer.port_gone) {
    static_cast<ModelState&>(st) = before;
    return Next::LinkLost;  // nothing went out that could change an implant
  }
  const Aim aim = aim_at(st, answer.who);
  named_another(c, aim);
  if (!end_interface_test(c, aim)) {
    static_cast<ModelState&>(st) = before;
    return Next::LinkLost;  // nothing of the set went out
  }
  // Temporary pacing the implant under the wand may still run (started before a crash, say) ends
  // before the set goes out under it. The implant in hand's has had its end, with its own boxes,
  // before this call.
  if (aim.who && !aim.in_hand && end_pacing_owed_by(c, *aim.who, false) == PacingEnd::PortGone) {
    static_cast<ModelState&>(st) = before;
    return Next::LinkLost;
  }
  // Nobody named: the interface may pace all the same; it stays owed until an implant is named.
  if (!aim.who && !st.temp_pacing_owed.empty() && end_pacing_owed_by_anyone(c) == PacingEnd::PortGone) {
    static_cast<ModelState&>(st) = before;
    return Next::LinkLost;
  }

  // A retry starts again from the set in force before the command.
  static_cast<ModelState&>(st) = before;
  int n = 0;
  std::optional<int> address;  // none: unaddressed, any implant under the wand takes it
  if (aim.who && !aim.in_hand) {
    n = urgent_byte_count(aim.family);
    if (!build_for_named(st, aim)) return Next::LocalError;
    if (n > 0) address = aim.who->model_id;
  } else {
    n = urgent_byte_count(st.model_code);
    if (n > 0) {
      if (!apply_nominal_no_presets(st, st.model_code) || !build_urgent_addressed(st, n))
        return Next::LocalError;
      address = st.model_id_var;
    } else {
      build_urgent_unaddressed(st);
    }
  }
  complete_request_frame(st);  // at most L 45
  // Written before sent: from here whichever implant is under the wand may hold the set. Owed on
  // disk as a set no reply has confirmed the taker of, until its reply and what follows say more.
  const int intent = owe_unconfirmed_set(st, unknown_outcome_entry(urgent_command_name()), true, 0,
                                         aim.who, false);
  note_set(st, urgent_command_name());
  // And no End of an implant it can reach gives back a value of it; a refusal puts that back.
  const UrgentReach reach = urgent_set_may_reach(st, address);
  const auto unknown = [&] { return outcome_unknown(c, aim, intent); };
  if (!send_request(c)) {
    take_owed_urgent_entry(st, intent);  // nothing went out
    put_back_urgent_reach(st, reach);
    return Next::LinkLost;
  }
  set_sent = true;

  if (wait_for_reply(c, {kReqUrgent}, kReplyWaitMs) == WaitOutcome::Nothing) {
    if (!c.port.is_open() || !interface_heard(c.port)) {
      // The link went with the set: nothing can ask again who is under the wand, so nothing names
      // its taker. It stays owed as not confirmed; the read once the link is back asks.
      st.implant_unconfirmed = true;
      return Next::LinkLost;
    }
    return unknown();
  }
  const ReadOutcome r = read_reply(c, false, kLastReplyPosition);
  if (!r.crc_ok) return unknown();
  for (const RxFrame& f : r.frames) {
    if (f.status == kStatusAccepted && f.echo == kReqUrgent) {
      if (f.length != kAcceptLength) return unknown();
      return taken(c, aim, intent);
    }
    if (f.status == kStatusRefused && f.echo == kReqUrgent) {
      put_back_urgent_reach(st, reach);
      if (f.data(0) == kRefusedNotIdentified && !aim.who) {
        take_owed_urgent_entry(st, intent);
        release_port(c);
        static_cast<ModelState&>(st) = before;
        fx.update_screen();
        if (ask(not_the_implant_shown_text(st), "Yes", "No") != 1) return Next::GaveUp;
        const CommandEnd nested = run_interrogation(c);
        return nested == CommandEnd::LinkLost ? Next::LinkLostDone : Next::Interrogated;
      }
      return urgent_error(c, aim, intent);
    }
  }
  return unknown();
}

}  // namespace

UrgentLeftTest::UrgentLeftTest(const ProgramState& st)
    : id_(st.model_id), serial_(st.serial_no), family_(st.model_code), identified_(st.replies_identified) {
  const bool in_hand = !st.no_implant() && !st.in_hand_ended_by && !st.other_implant_unread;
  owed_ = in_hand && owes_threshold_end(st, id_, serial_);
}

void UrgentLeftTest::tell_if_still_owed(const ProgramState& st) const {
  if (!owed_ || !owes_threshold_end(st, id_, serial_)) return;
  // A read of that implant since has asked for its End in its own box.
  const bool read_told = st.replies_identified != identified_ && st.answered_implant &&
                         st.answered_implant->model_id == id_ && st.answered_implant->serial_no == serial_;
  if (read_told) return;
  ask(urgent_left_test_text(serial_, is_dual_family(family_)), "OK", "", "crit");
}

QString urgent_left_test_text(int serial, bool programmed_test) {
  return QStringLiteral(
             "The threshold test of the pacemaker with serial number %1 was not ended: %2, and it "
             "may still run at its test value. Put the wand over it and read it, then open the "
             "threshold test and press End.")
      .arg(serial)
      .arg(programmed_test ? QStringLiteral("nothing shows that the urgent set reached it")
                           : QStringLiteral("the end of its test did not reach it"));
}

QString urgent_wand_moved_text(int named, int after) {
  return QStringLiteral(
             "The pacemaker under the wand changed while the urgent set went out: serial number %1 "
             "was named just before the set, and serial number %2 after it. Nothing shows which of "
             "them took the urgent set: it is kept as not confirmed, in no pacemaker's log. Put the "
             "wand over serial number %1 and read it to see what it holds.")
      .arg(named)
      .arg(after);
}

QString urgent_not_made_text(bool set_sent) {
  if (set_sent)
    return QStringLiteral(
        "Urgent Programming was sent, but the connection to the interface was lost before its "
        "answer: the pacemaker may not hold the urgent programming values. Connect the interface "
        "and press Urgent again.");
  return QStringLiteral(
      "Urgent Programming was not sent: the connection to the interface was lost. Connect the "
      "interface and press Urgent again.");
}

bool interface_test_may_run(const ProgramState& st) { return interface_test_owed(st); }

CommandEnd end_interface_test_after_urgent_result(CommandContext& c) {
  ProgramState& st = c.st;
  if (!interface_test_owed(st)) return CommandEnd::Done;
  CommandGuard guard(st, "end of the interface's threshold test");
  if (!guard.acquired()) return CommandEnd::Busy;
  c.port.set_receive_threshold(0);
  c.fx.stop_watchdog();
  const WandAnswer answer = ask_under_wand(c);
  if (answer.port_gone) {
    c.fx.link_lost();
    return CommandEnd::LinkLost;
  }
  if (!end_interface_test(c, aim_at(st, answer.who))) {
    c.fx.link_lost();
    return CommandEnd::LinkLost;
  }
  restore_link(c);
  return CommandEnd::Done;
}

CommandEnd on_urgent_program_clicked(CommandContext& c) {
  CommandGuard guard(c.st, "urgent programming");
  if (!guard.acquired()) return CommandEnd::Busy;
  ProgramState& st = c.st;
  CommandEffects& fx = c.fx;
  // The implant in hand, when it owes a threshold test's End: told below when nothing settled it.
  const UrgentLeftTest left_test(st);
  fx.but_stat(false, false);
  fx.unload_threshold_window();
  {
    const UrgentMarkerOff unasked;
    stop_marker_stream(c);  // stays off afterwards
  }

  const ModelState before = st;
  const std::size_t owed_before = st.owed_urgent_entries.size();
  Next next = Next::Retry;
  for (;;) {
    bool set_sent = false;
    while (next == Next::Retry) next = attempt(c, before, set_sent);
    if (next != Next::LinkLost) break;
    // A press that met a lost link is on the wire or told as not made: once the link-lost exit's
    // Retry has found the interface again it goes out again, aimed afresh at the implant under
    // the wand. A second press meanwhile owes a call of its own, which follows this one.
    if (st.implant_unconfirmed) fx.update_screen();
    const int found_before = st.interface_found;
    fx.link_lost();
    if (st.urgent_waits) return CommandEnd::LinkLost;
    if (st.interface_found == found_before || !c.port.is_open()) {
      ask(urgent_not_made_text(set_sent), "OK", "", "crit");
      return CommandEnd::LinkLost;
    }
    next = Next::Retry;
  }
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
  if (next == Next::Unanswered) fx.update_screen();
  if (next == Next::LinkLostDone) return CommandEnd::LinkLost;
  if (next == Next::GaveUp || next == Next::LocalError) {
    // The implant did not take the urgent set: the values on screen stay the implant's.
    static_cast<ModelState&>(st) = before;
    fx.update_screen();
  }
  if (next == Next::LocalError) ask(text(c, 202), "OK", "");
  left_test.tell_if_still_owed(st);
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

#include "link/interrogation.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "common/families.h"
#include "common/message_box.h"
#include "common/owed_temp_pacing.h"
#include "common/owed_threshold_end.h"

#include "link/entry_room.h"
#include "link/implant_history.h"
#include "link/implant_requests.h"
#include "link/interrogation_entry.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/owed_end_read.h"
#include "link/urgent_reach.h"
#include "link/owed_urgent_entries.h"
#include "link/programming.h"
#include "link/unknown_outcome.h"
#include "models/decode_dispatch.h"
#include "models/identification.h"
#include "models/implant_session.h"
#include "models/model_family.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

namespace {

constexpr int kLastReplyPosition = 90;
constexpr int kRecoveryTimerMs = 10000;
constexpr int kImageBytes = 25;  // param_buf elements 19..43
constexpr int kIdentifyReplyLength = 4;  // echo, identification byte, serial high and low

enum class Next { Wait, NewAttempt, Retry, End, Success, LinkLost };

// The implant in hand when the interrogation began: the one the values on screen belong to.
struct InHand {
  int model_id, model_id_var, sn_hi, sn_lo, serial_no;
};

InHand in_hand(const ProgramState& st) {
  return {st.model_id, st.model_id_var, st.sn_hi, st.sn_lo, st.serial_no};
}

// The interface has named another implant under the wand (the identification sequence) than
// the one in hand.
bool another_named(const ProgramState& st, const InHand& before) {
  return st.model_id != before.model_id || st.serial_no != before.serial_no;
}

// An interrogation that failed after the interface named another implant: that implant was not
// read, so it has no family, no log and no values here. Its failure is not the previous
// implant's and goes into no log. The identity changed at the naming: the session of the implant
// before ends there, and no implant is in hand until a read confirms one. The panel keeps the
// values of the one before only as a view (only Interrogate and Urgent until a read). Returns
// the sentence the box adds.
QString end_implant_before(CommandContext& c, const InHand& before) {
  ProgramState& st = c.st;
  const NamedImplant named{st.model_id, st.sn_hi, st.sn_lo};
  qCWarning(lcCommands).noquote() << "interrogation of another pacemaker failed: identification byte"
                                  << st.model_id << "serial number" << st.serial_no;
  // The values the panel goes on showing, greyed, are the ones of the implant before.
  st.model_id = before.model_id;
  st.model_id_var = before.model_id_var;
  st.sn_hi = before.sn_hi;
  st.sn_lo = before.sn_lo;
  st.serial_no = before.serial_no;
  implant_named_not_read(st, named);
  return QStringLiteral("\n") + unread_implant_notice(st);
}

bool is(const RxFrame& f, std::uint8_t status, std::uint8_t echo) {
  return f.status == status && f.echo == echo;
}

// The port could not take the request or went away: the link-lost exit and its one box.
CommandEnd port_gone(CommandContext& c) {
  c.fx.stop_recovery_timer();  // the link-lost exit shows the main window again
  c.fx.link_lost();
  return CommandEnd::LinkLost;
}

// A failure with text t, and the box. No reply identified the implant under the wand (the wand
// may have moved since the last read): the failure goes into no implant's log. When the
// interface has named another implant, the box says so. Retry starts a new attempt.
Next fail_attempt(CommandContext& c, const InHand& before, int text_no) {
  QString t = text(c, text_no);
  if (another_named(c.st, before)) {
    t += end_implant_before(c, before);
    c.fx.update_screen();
  }
  // While the box stands the wand may move: what this read has named since an urgent set files it
  // now, and the read a Retry starts no longer follows the set with nothing between, so only the
  // clinician's answer to a box naming the implant files what is left.
  if (const QString told = file_owed_urgent_entries(c.st, c.log, c.st.replies_identified); !told.isEmpty())
    t += QStringLiteral("\n") + told;
  // An urgent set's entry that this read was to file: the clinician learns it is not lost.
  if (urgent_entries_wait(c.st)) t += urgent_entries_wait_text(c.st);
  if (ask(t, "Retry", "Cancel") == 1) return Next::Retry;
  c.fx.but_stat(false, true);
  return Next::End;
}

// Step 8: a failure with text t. Retry starts a new attempt.
Next failure(CommandContext& c, const InHand& before, int text_no) {
  if (!c.fx.main_window_visible()) c.fx.set_main_window_visible(true);
  return fail_attempt(c, before, text_no);
}

// No reply to the request: the telemetry error; a port that has gone is the lost link, not the
// implant's failure.
Next no_reply(CommandContext& c, const InHand& before) {
  if (!c.port.is_open()) return Next::LinkLost;
  release_port(c);
  return fail_attempt(c, before, 199);
}

// Case C: the interface names the implant under the wand.
Next identified(CommandContext& c, const RxFrame& f) {
  ProgramState& st = c.st;
  const int id_byte = f.data(0);
  st.model_id = id_byte;
  st.sn_hi = f.data(1);
  st.sn_lo = f.data(2);
  // Who is under the wand now: a set this read is to file keeps the first implant named after it.
  identification_heard(st, NamedImplant{id_byte, st.sn_hi, st.sn_lo});
  st.serial_no = 256 * st.sn_hi + st.sn_lo;
  if (!switch_reply_accepts(id_byte)) {
    // The implant under the wand is the one in hand now, though no family takes it.
    st.model_code = 0;
    st.other_implant_unread = false;
    st.unread_implant_named.reset();
    // The reply named it: its entries go into its own files, and nothing of the implant before
    // stays in hand.
    st.answered_implant = implant_identity(st);
    confirm_implant_in_hand(st);
    implant_in_hand_named(st);
    ++st.replies_identified;
    take_up_owed_threshold_end(st);
    st.batt_volts = 0;  // nothing of it was read, its battery neither
    c.fx.update_screen();
    c.fx.but_stat(false, true);
    return Next::End;
  }
  st.model_id_var = id_byte;
  c.fx.show_billboard(text(c, 148));
  c.fx.start_recovery_timer(kRecoveryTimerMs);
  if (!send_fixed(c, kHandshakeStep1Frame)) return Next::LinkLost;
  c.fx.set_main_window_visible(false);
  return Next::Wait;
}

// Case F: the interrogation reply.
Next interrogated(CommandContext& c, const RxFrame& f) {
  ProgramState& st = c.st;
  st.model_code = 0;
  // Bytes the reply does not carry (the shorter images) are 0, not whatever follows the frame.
  for (int k = 0; k < kImageBytes; ++k) st.param_buf[19 + k] = std::max(f.data(3 + k), 0);
  const Identification id = apply_interrogation_identity(st, f.data(0), f.data(1), f.data(2));
  st.other_implant_unread = false;  // what is under the wand has been read
  st.unread_implant_named.reset();
  // Every entry and recording from here on is this implant's, whichever family takes it; a
  // reply naming another implant than the one in hand ends all of the one before.
  st.answered_implant = implant_identity(st);
  confirm_implant_in_hand(st);
  implant_in_hand_named(st);
  ++st.replies_identified;
  // An end a threshold test owes this implant comes back with it; one owed to another stays
  // with that one.
  bool owes_end = take_up_owed_threshold_end(st);
  // So does temporary pacing started on it and never ended.
  const bool owes_pacing = take_up_owed_temp_pacing(st);
  // No battery reading of the implant before stands for this one: a family's display update
  // reads its own; the unknown model and an implant no family takes have none.
  st.batt_volts = 0;

  // The identification hid the main window while the families switched; every outcome shows
  // it again, the unknown model's too.
  if (!c.fx.main_window_visible()) c.fx.set_main_window_visible(true);
  if (id.outcome == IdOutcome::unknown_model) {
    ask(text(c, 189), "OK", "");
    c.fx.show_unknown_model();
    c.fx.but_stat(false, true);
    c.fx.blank_para();
    return Next::End;
  }
  if (id.outcome == IdOutcome::wuno) c.fx.show_wuno_label();

  if (id.outcome != IdOutcome::family) {
    // No family takes the implant: the display update shows the unknown pacemaker and leaves
    // only Interrogate enabled. Nothing is decoded, no twin is overwritten, and the reading is
    // no success to log.
    c.fx.update_screen();
    return Next::End;
  }
  // Nothing of the implant or family read before goes into this implant's values.
  start_read_clean(st);
  const DecodeOutcome decoded = decode_params(st, ImageSource::implant, UnreadNotice::caller_asks);
  save_para(st);
  // What it holds settles its End value by value: one that holds no test value any more (a set
  // it took since, the interface's own urgent set) is given nothing back. Nothing is taken on
  // trust from a set no reply named: whether it holds an urgent set that may have reached it is
  // the read's to say.
  judge_urgent_set_by_read(st);
  const bool test_values_gone = owes_end && settle_by_values_held(st, st.model_code, st.pm);
  owes_end = owes_end && !test_values_gone;
  // What is shown is what was just read.
  st.implant_unconfirmed = false;
  c.fx.update_screen();
  // Asked over the implant's own values, now on the screen.
  if (decoded.decoded) unread_notice(st, decoded.result, ImageSource::implant);
  // The family screen may have left a note in log_msg during the display update.
  const QString msg = interrogation_entry(st, st.log_msg, entry_message_room(st.model_code));
  c.fx.show_billboard(text(c, 160));
  // The display update's rule check has set the commands: all of them, or only the panel and
  // Interrogate when a rule is broken. Enabling everything here would offer Program for values
  // the rule check has just held back.
  c.fx.chk_model_menu();
  write_log_entry(c, msg, 1, false, st.model_code);
  if (test_values_gone) write_log_entry(c, test_values_gone_entry(), 0, false, st.model_code);
  // What was read may be a test value: the clinician learns that the test was not ended, and
  // which values are still the test's.
  if (owes_end) ask(owed_end_read_text(st.serial_no, values_on_test_texts(c)), "OK", "", "crit");
  // Pacing may still run at the temporary rate: the clinician may end it from here.
  if (owes_pacing && ask(owed_temp_pacing_read_text(st.serial_no), "Yes", "No", "crit") == 1)
    c.fx.end_owed_temp_pacing();
  return Next::Success;
}

// An interrogation reply carries the identification byte, the serial number and exactly the
// image bytes the request asked for, which is the count of the family the reply names. A reply
// one byte short would decode the bytes that are not there.
bool whole_interrogation_reply(const RxFrame& f, int asked) {
  const int image = int(f.length) - 4;
  if (image != asked) return false;
  const int family_count = interrogation_op(f.data(0), 0).count;
  return family_count == 0 || family_count == image;
}

// Steps 5 and 6 once: wait, read, check, scan and act. `asked` is the image count requested.
Next exchange_step(CommandContext& c, int asked, const InHand& before) {
  if (wait_for_reply(c, {kReqInterrogate, kReqIdentify, kReqHandshake1, kReqHandshake2},
                     kInterrogationWaitMs) == WaitOutcome::Nothing)
    return no_reply(c, before);
  const ReadOutcome r = read_reply(c, true, kLastReplyPosition);
  if (!r.crc_ok) {
    c.port.set_receive_threshold(kReceiveThreshold);
    return failure(c, before, 201);
  }
  for (const RxFrame& f : r.frames) {
    if (is(f, kStatusRefused, kReqInterrogate) && f.data(0) == kRefusedNotIdentified) {
      // A: the implant is of another model; ask the interface which.
      return send_fixed(c, kIdentifyFrame) ? Next::Wait : Next::LinkLost;
    }
    if (is(f, kStatusRefused, kReqInterrogate) || is(f, kStatusRefused, kReqIdentify)) {
      release_port(c);
      c.st.marker_paused = false;  // the stream stays off after a refusal
      return failure(c, before, f.data(0) == kRefusedWand ? 216 : 201);
    }
    if (is(f, kStatusAccepted, kReqIdentify)) {
      if (f.length == kIdentifyReplyLength) return identified(c, f);
      qCWarning(lcCommands) << "identification reply of length" << f.length;
      c.port.set_receive_threshold(kReceiveThreshold);
      return failure(c, before, 201);
    }
    if (is(f, kStatusAccepted, kReqHandshake1))
      return send_fixed(c, kHandshakeStep2Frame) ? Next::Wait : Next::LinkLost;
    if (is(f, kStatusAccepted, kReqHandshake2)) return Next::NewAttempt;
    if (is(f, kStatusAccepted, kReqInterrogate)) {
      if (whole_interrogation_reply(f, asked)) return interrogated(c, f);
      qCWarning(lcCommands) << "interrogation reply with" << int(f.length) - 4
                            << "image bytes, asked for" << asked;
      c.port.set_receive_threshold(kReceiveThreshold);
      return failure(c, before, 201);
    }
  }
  return no_reply(c, before);
}

// Step 9. The recovery timer armed for a change of implant belongs to this exchange only: once
// it ends it must not fire into another's result.
void finish(CommandContext& c) {
  c.fx.stop_recovery_timer();
  c.fx.start_billboard_close_timer();
  if (c.st.marker_paused) {
    c.st.marker_paused = false;
    wait_billboard_closed(c);
    c.fx.toggle_marker_stream();
  }
  restore_link(c);
}

// Step 1's Cancel, without its redraw: the edits are dropped, the panel is drawn again over the
// implant in hand's values with no rule check and no box of a family screen (they would ask
// about values, and an implant, that the read is about to replace, before anything is sent).
void drop_pending_edits(CommandContext& c) {
  c.fx.clear_button_states(CommandButton::Cancel);
  restore_from_twins(c.st);
  c.fx.set_mri_menu_checked(c.st.par.mri_on == -1);
  c.fx.unload_active_form();
  if (has_implant_files(c.st.model_code)) c.fx.redraw_quietly();
}

}  // namespace

namespace {

class UnansweredBoxes : public MessageBoxService {
 public:
  int ask(const MessageRequest&) override { return 0; }
};

}  // namespace

void CommandEffects::redraw_quietly() {
  struct Quiet {
    MessageBoxService* before = &message_box();
    UnansweredBoxes none;
    Quiet() { set_message_box(&none); }
    ~Quiet() { set_message_box(before); }
  } quiet;
  update_screen();
}

CommandEnd run_interrogation(CommandContext& c) {
  ProgramState& st = c.st;
  CommandEffects& fx = c.fx;
  st.is_log_chosen = false;
  fx.maximise_main_window();
  fx.unload_temp_pacing_window();
  fx.unload_threshold_window();
  drop_pending_edits(c);
  fx.highlight_command_button(CommandButton::Interrogate);

  const InHand before = in_hand(st);
  const int identified_before = st.replies_identified;
  // A set heard while this read runs (the interface's own key under its box) came after what it
  // read: the read that set owes asks about it, over what the implant holds after it.
  const HistoryMark sets_before = history_mark(st);
  // A lost link leaves the implant in hand too, not one the interface named and nobody read.
  const auto link_gone = [&] {
    if (another_named(st, before)) end_implant_before(c, before);
    return port_gone(c);
  };
  int previous_count = 0;
  bool failed = false;
  // The byte the request is addressed to. One that names no family's read (an implant no family
  // takes is in hand) would ask for no bytes at all: the request goes out as the day's first
  // does, to the start-up family with its count, and the identification sequence names the
  // implant under the wand. A byte the interface has named in this interrogation is asked as named.
  bool named_here = false;
  const auto address = [&] {
    return named_here || interrogation_read(st.model_id) ? st.model_id : startup_model_id();
  };
  for (;;) {
    fx.show_billboard(text(c, 148));
    fx.but_stat(false, false);
    if (stop_marker_stream(c)) st.marker_paused = true;
    fx.stop_watchdog();
    fx.show_billboard(text(c, 148));
    c.port.set_receive_threshold(0);
    c.port.clear_input();
    c.port.clear_output();

    previous_count = build_interrogation(st, address(), previous_count);
    complete_request_frame(st);  // L 13 always fits
    if (!send_request(c)) return link_gone();

    Next next = Next::Wait;
    while (next == Next::Wait) next = exchange_step(c, previous_count, before);
    if (next == Next::LinkLost) return link_gone();
    if (next == Next::NewAttempt) named_here = true;
    if (next == Next::NewAttempt || next == Next::Retry) continue;
    failed = next != Next::Success;
    break;
  }
  // Urgent entries owed to the implant under the wand go into its log once this read says who it
  // is (after its own entry); with nobody identified they wait for the next read.
  if (const QString told = file_owed_urgent_entries(st, c.log, identified_before); !told.isEmpty())
    fx.show_billboard(told);
  // A set no read confirmed the taker of: the clinician is asked whether this implant took it.
  if (!failed && !set_since(st, sets_before)) ask_about_unconfirmed_sets(c, identified_before);
  finish(c);
  return failed ? CommandEnd::Failed : CommandEnd::Done;
}

CommandEnd on_interrogate_clicked(CommandContext& c) {
  CommandGuard guard(c.st, "interrogation");
  if (!guard.acquired()) return CommandEnd::Busy;
  return run_interrogation(c);
}

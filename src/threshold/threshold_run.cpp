#include "threshold/threshold_run.h"

#include <algorithm>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/owed_threshold_end.h"
#include "ecg/ecg_stream.h"
#include "link/implant_history.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/link_timeouts.h"
#include "link/programming.h"
#include "link/receive_event.h"
#include "link/unknown_outcome.h"
#include "logs/threshold_entries.h"
#include "models/codecs.h"
#include "models/field_labels.h"
#include "models/identification.h"
#include "models/param_twins.h"
#include "link/owed_urgent_entries.h"
#include "pickers/value_lists.h"
#include "threshold/step_frame.h"
#include "threshold/step_image.h"
#include "threshold/threshold_row.h"

namespace {

constexpr int kLastReplyPosition = 97;  // rx_buf holds 0..100; a frame there needs 4 bytes

// Texts of the string table.
constexpr int kTxtStart = 86, kTxtEnd = 87, kTxtNext = 88, kTxtAutomatic = 89;
constexpr int kTxtInProgress = 148, kTxtEndOk = 163, kTxtStepOk = 164;
constexpr int kTxtAutoMeasure = 172, kTxtSelectOption = 173, kTxtFound = 181;
constexpr int kTxtEndOfLimit = 182, kTxtNotInterrogated = 193, kTxtError = 206;
constexpr int kTxtInitialValuesError = 207;
const QString kTestName = QStringLiteral("Threshold Test");
// The entry in the log of the implant whose test another implant under the wand interrupted.
const QString kNotEndedEntry = QStringLiteral("Threshold Test not ended");

bool encode(ProgramState& st, const ThresholdWindowModel& w, StepSet set, std::string& what,
            ParamSet* encoded = nullptr) {
  const CodecResult r = encode_step_image(st, w, set, encoded);
  if (!r.ok()) what = issues_text(r, st.model_code);
  return r.ok();
}

// The implant in hand owes an End that an urgent set may have reached since the test's steps,
// and no read of it has said since whether it holds that set (a read settles the End, or clears
// what the urgent set may have written).
bool urgent_set_unread(const ProgramState& st) {
  const OwedThresholdEnd* o = owed_threshold_end(st);
  return o && urgent_set_may_be_held(*o);
}

}  // namespace

QString ended_for_urgent_text() {
  return QStringLiteral("Threshold Test ended: Urgent Programming replaces the test values");
}

QString test_values_kept_text(bool refused) {
  // A refusal is an answer: the interface is there, and the end can be sent again at once.
  if (refused)
    return QStringLiteral(
        "The threshold test could not be ended: the end was refused, and the implant may still "
        "hold test values. Put the wand over the pacemaker, open the threshold test and press "
        "End to restore the programmed values.");
  return QStringLiteral(
      "The threshold test could not be ended: the implant may still hold test values. When the "
      "interface answers again, open the threshold test and press End to restore the "
      "programmed values.");
}

QString urgent_set_unread_text() {
  return QStringLiteral(
      "The pacemaker may hold the urgent programming values: no answer said whether it took them, "
      "and the end of the threshold test would program the values from before the urgent set over "
      "them. Nothing was sent. Interrogate to read what it holds; the End is then given only if "
      "the test still owes it.");
}

QString under_wand_unknown_text(bool for_end) {
  if (for_end)
    return QStringLiteral(
        "The interface did not say which pacemaker is under the wand: the end of the threshold "
        "test was not sent, and the pacemaker may still hold test values. Retry asks again.");
  return QStringLiteral(
      "The interface did not say which pacemaker is under the wand: the step was not sent, and "
      "the pacemaker holds the value of the last step. Retry asks again.");
}

QString step_refused_by_another_text(int id_byte, int serial, int serial_in_hand,
                                    bool test_values) {
  if (!test_values)
    return QStringLiteral(
               "The step was refused by another pacemaker under the wand (identification byte "
               "%1, serial number %2). No step of the threshold test of the pacemaker in hand "
               "(serial number %3) was taken: put the wand back over it to test it.")
        .arg(id_byte)
        .arg(serial)
        .arg(serial_in_hand);
  return QStringLiteral(
             "The step was refused by another pacemaker under the wand (identification byte %1, "
             "serial number %2). The threshold test of the pacemaker in hand (serial number %3) "
             "was not ended on it, which may still hold test values: put the wand back over it "
             "and press End.")
      .arg(id_byte)
      .arg(serial)
      .arg(serial_in_hand);
}

QString step_taker_unknown_text(int serial_in_hand) {
  return QStringLiteral(
             "The step was taken, but the interface did not say which pacemaker was under the wand "
             "after it: the wand may have moved. Its entry is kept as not confirmed until a read of "
             "the pacemaker that took it. The threshold test of the pacemaker in hand (serial "
             "number %1) may still hold test values: put the wand back over it and press End.")
      .arg(serial_in_hand);
}

QString step_taken_by_another_text(int id_byte, int serial, int serial_in_hand) {
  return QStringLiteral(
             "The step was taken by another pacemaker under the wand (identification byte %1, "
             "serial number %2): the wand moved after the question which pacemaker is there. That "
             "pacemaker may now run at the test value: read it and end its threshold test. The "
             "threshold test of the pacemaker in hand (serial number %3) was not ended on it, "
             "which may still hold test values: put the wand back over it and press End.")
      .arg(id_byte)
      .arg(serial)
      .arg(serial_in_hand);
}

QString end_meets_another_text(int id_byte, int serial, int serial_in_hand) {
  return QStringLiteral(
             "Another pacemaker is under the wand (identification byte %1, serial number %2): the "
             "end of the threshold test was not taken. The threshold test of the pacemaker in hand "
             "(serial number %3) was not ended on it, which may still hold test values: put the "
             "wand back over it, open the threshold test and press End.")
      .arg(id_byte)
      .arg(serial)
      .arg(serial_in_hand);
}

QString owed_end_not_taken_at_close_text(const QString& implant, int serial,
                                         std::optional<std::pair<int, int>> other) {
  const QString which = QStringLiteral("the pacemaker %1 (serial number %2)").arg(implant).arg(serial);
  const QString what =
      other ? QStringLiteral("Another pacemaker is under the wand (identification byte %1, serial "
                             "number %2): the threshold test of %3 was not ended.")
                  .arg(other->first)
                  .arg(other->second)
                  .arg(which)
            : QStringLiteral("The threshold test of %1 could not be ended: the end was refused "
                             "or not answered.")
                  .arg(which);
  return what + QStringLiteral(
                    " It may still run at its test value. The program stays open: put the wand "
                    "over %1 and press Close again, or open the threshold test and press End.")
                    .arg(which);
}

QString key_not_taken_during_test_text(const QString& serial_caption, const QString& key) {
  return QStringLiteral(
             "The threshold test of the pacemaker %1 is running: the wand's %2 key is "
             "not taken. If the wand is over another pacemaker now, the test was not ended on %1: "
             "put the wand back over it and press End, then interrogate the other pacemaker.")
      .arg(serial_caption.trimmed(), key);
}

ThresholdRun::ThresholdRun(ProgramState& st, PortIo& port, CommandEffects& fx, CommandLog& log,
                           ThresholdHost& host, ThresholdWindowModel& w)
    : st_(st), port_(port), fx_(fx), log_(log), c_{st, port, fx, log}, host_(host), w_(w) {}

QString ThresholdRun::text(int n) const { return load_lang_string(st_, n); }


// ---------------------------------------------------------------- set-up and choices

void ThresholdRun::load() {
  if (host_.is_closing() || !st_.thr_test_open) return;
  st_.thr.auto_count = 3;
  // The strip and the records name this test's steps only: nothing of an earlier test (or
  // implant) until the first step names its value.
  st_.thr.step_text.clear();
  st_.thr.implant = st_.session_implant;
  // The clinician's edits not yet programmed are kept aside: the test starts from what the implant
  // holds, so the row shows the programmed values and no step carries a value the implant never
  // held. The end gives these edits back, still pending.
  pending_edits_ = PendingEdits{WorkingEdits::of(st_), {}, st_.pm, st_.model_code, st_.serial_no};
  if (st_.params_changed == 1 || !st_.screen_changes.empty()) {
    restore_from_twins(st_);
    fx_.set_mri_menu_checked(st_.par.mri_on == -1);
    fx_.update_screen();
  }
  pending_edits_->implants = WorkingEdits::of(st_);
  during_.begin(st_);
  // The implant's values as this test begins. A value an earlier test left on a test value (which
  // a read since may show as its own) keeps, in the End owed, the value before that test.
  start_ = st_.pm;
  const Writes writes(*this);
  host_.start_threshold_recording();
  w_.chamber_items.clear();
  // 5..8 and 10 offer no amplitude test (their row hides it): the pulse width is the first test.
  if (thr_group(st_.model_code) == ThrGroup::Dual) w_.select_option(ThrOption::PulseWidth);
  if (thr_has_chamber(st_.model_code)) {
    w_[ThrCtl::chamber_list].visible = true;
    w_.chamber_items << QStringLiteral("Atrium") << QStringLiteral("Ventricle");
    if (is_plus_crt_family(st_.model_code) && st_.par.biv_on == -1)
      w_.chamber_items << QStringLiteral("Left Ventricle");
    w_.chamber = 1;
    st_.par.lv_only_on = 0;
  } else {
    w_[ThrCtl::chamber_list].visible = false;
    w_.chamber = -1;
  }
  // The captions of the resize handler.
  const int labels[][2] = {{1, 5}, {2, 4}, {3, 7}, {4, 6}, {5, 8}, {8, 13}};
  for (const auto& l : labels) w_[ThresholdWindowModel::label(l[0])].caption = text(l[1]);
  w_[ThrCtl::start_button].caption = text(kTxtStart);
  w_[ThrCtl::end_button].caption = text(kTxtEnd);
  w_[ThrCtl::automatic_box].caption = text(kTxtAutomatic);
  Form_update();
}

void ThresholdRun::Form_update() {
  w_[ThrCtl::automatic_box].visible = false;
  for (ThrCtl c : {ThrCtl::amplitude_option, ThrCtl::pulse_width_option, ThrCtl::sensitivity_option}) w_[c].enabled = true;
  if (thr_group(st_.model_code) == ThrGroup::Dual) {
    st_.thr_saved_pw_a = st_.par.pw_a_idx;
    st_.thr_saved_sens_a = st_.par.sens_a_idx;
    st_.thr_saved_pw_v = st_.par.pw_v_idx;
    st_.thr_saved_sens_v = st_.par.sens_v_idx;
  }
  ::update_test_rows(st_, fx_, host_, w_);
  w_[ThrCtl::rate_row].caption = host_.main_caption("rate_bpm_button");
  w_[ThrCtl::mode_row].caption = host_.main_caption("mode_button");
  // On 5..8, 10 the test runs in the implant's programmed mode: a mode picked on the screen and
  // not yet programmed is not what the window may name.
  if (thr_group(st_.model_code) == ThrGroup::Dual && st_.par.mode_idx != st_.pm.mode_idx)
    if (const auto name = pickers::mode_name(st_.pm.mode_idx))
      w_[ThrCtl::mode_row].caption = QString::fromUtf8(name->data(), qsizetype(name->size()));
  w_[ThrCtl::start_button].caption = text(kTxtStart);
}

void ThresholdRun::update_test_rows(bool screen_current) {
  // After a value was picked: in a picker the row opened, or on the main window.
  if (screen_current) during_.picked(st_, st_.thr_grid_refresh == -1);
  const Writes writes(*this);
  ::update_test_rows(st_, fx_, host_, w_, screen_current);
}

void ThresholdRun::option_clicked(ThrOption o) {
  if (busy()) return;
  const Writes writes(*this);
  w_.select_option(o);
  if (o == ThrOption::Sensitivity) set_starting_sensitivity(st_, w_.chamber);
  ::update_test_rows(st_, fx_, host_, w_);
}

void ThresholdRun::chamber_clicked(int index) {
  if (busy()) return;
  const Writes writes(*this);
  if (index >= -1 && index < w_.chamber_items.size()) w_.chamber = index;
  ::update_test_rows(st_, fx_, host_, w_);
}

void ThresholdRun::auto_clicked(bool checked) {
  if (busy()) return;
  w_[ThrCtl::automatic_box].value = checked;
  st_.thr.auto_on = checked;
  st_.thr.found_txt = QStringLiteral("NO");
}

void ThresholdRun::disable_buttons() {
  for (ThrCtl c : {ThrCtl::rate_row, ThrCtl::mode_row, ThrCtl::pulse_width_row, ThrCtl::amplitude_row,
                   ThrCtl::sensitivity_row, ThrCtl::paced_av_delay_row, ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row,
                   ThrCtl::amplitude_option, ThrCtl::pulse_width_option, ThrCtl::sensitivity_option, ThrCtl::chamber_list})
    w_[c].enabled = false;
}

void ThresholdRun::edits_cancelled() {
  if (!pending_edits_) return;
  // The Cancel drops the clinician's kept edits and those made since: the end gives back the
  // implant's values. The values the test set stay.
  pending_edits_->edits = WorkingEdits::of(st_);
  during_.cancelled(st_);
}

// ---------------------------------------------------------------- a step

StepEnd ThresholdRun::on_start_step_clicked() {
  if (ended_) return StepEnd::Refused;
  // An urgent programming waits for the gate: no further step goes out before it.
  if (st_.urgent_waits) return StepEnd::Busy;
  CommandGuard guard(st_);
  if (!guard.acquired()) return StepEnd::Busy;
  ReentryCount::Scope busy(reentry_);
  const Writes writes(*this);
  return step();
}

StepEnd ThresholdRun::step() {
  before_step_.reset();
  // A set that breaks a rule is never sent, whatever asks for the step (Start, an automatic step,
  // a retry): its box has been shown, and the step waits until the set passes.
  if (st_.rules_refuse) return StepEnd::Refused;
  stop_marker_stream(c_);
  fx_.stop_watchdog();
  if (st_.pm.am_on == -1 && is_single_am_family(st_.model_code)) {
    ask(text(kTxtAutoMeasure), "OK", "", "info");
    fx_.start_watchdog(kWatchdogCommandMs);
    return StepEnd::Refused;
  }
  if (!w_.any_option_counts()) {
    ask(text(kTxtSelectOption), "OK", "", "info");
    fx_.start_watchdog(kWatchdogCommandMs);
    return StepEnd::Refused;
  }
  const bool dual = thr_group(st_.model_code) == ThrGroup::Dual;
  // The value this step lowered, and what it was: the implant's value of the last accepted step.
  lowered_ = nullptr;
  last_accepted_ = 0;
  // Start, End and Automatic as they were: a step the rules refuse leaves them so.
  const ThrControl start_before = w_[ThrCtl::start_button], end_before = w_[ThrCtl::end_button],
                   auto_before = w_[ThrCtl::automatic_box];
  const bool start_pending_before = st_.thr.start_pending;
  for (;;) {
    w_[ThrCtl::start_button].caption = text(kTxtNext);
    for (ThrCtl c : {ThrCtl::end_button, ThrCtl::start_button, ThrCtl::automatic_box}) w_[c].enabled = false;
    st_.thr.start_pending = true;

    bool send_frame = true;
    if (st_.thr.running) {
      if (int* idx = lowered_index(st_, w_.selected_option(), w_.chamber)) {
        if (*idx <= 0) return end_of_limit();
        lowered_ = idx;
        last_accepted_ = *idx;
        --*idx;
        test_wrote();
      }
      send_frame = dual;
    }
    Exchange ex = Exchange::NextAccepted;
    if (!send_frame) {
      port_.set_receive_threshold(0);
      // The interface's next step names no implant: whichever is under the wand would take it.
      // Asked first; another one is told as a refusal of the addressed steps is.
      // No whole answer says nothing: the step is not sent to whichever implant is there.
      const UnderWand u = ask_under_wand();
      if (u.is == UnderWand::Is::PortGone) break;
      if (u.is == UnderWand::Is::Other) {
        ex = another_implant_there(u.other);
      } else if (u.is == UnderWand::Is::Unknown) {
        ex = unknown_under_wand_retry(false) ? Exchange::AskAgain : Exchange::Refused;
      } else if (u.is == UnderWand::Is::Refused) {
        // No implant is reached: the step would be refused as well, and is told as such.
        ex = step_error(false);
      } else {
        step_went_out_ = true;
        note_set(st_, kTestName);
        if (!send_fixed(c_, kThrNextRequest)) break;
        ex = await_step_reply(kReqInterfaceControl);
      }
    }
    // After the interface accepted ThrNextRequest, the step frame follows.
    while (ex == Exchange::NextAccepted) {
      bool local_error = false;
      fx_.update_screen();
      ::update_test_rows(st_, fx_, host_, w_, true);
      test_wrote();
      // The display update's rule check refused the set (its box is answered, perhaps by a wand
      // key): nothing is sent, and a lowered value goes back to the one the implant holds.
      if (st_.rules_refuse) {
        if (lowered_) {
          *lowered_ = last_accepted_;
          fx_.update_screen();
          ::update_test_rows(st_, fx_, host_, w_, true);
          test_wrote();
        }
        w_[ThrCtl::start_button] = start_before;
        w_[ThrCtl::end_button] = end_before;
        w_[ThrCtl::automatic_box] = auto_before;
        st_.thr.start_pending = start_pending_before;
        release_port(c_);
        fx_.start_watchdog(kWatchdogCommandMs);
        return StepEnd::Refused;
      }
      std::string what;
      StepFrameResult built;
      if (encode(st_, w_, StepSet::Test, what, &step_sent_)) {
        built = crcheck(st_, w_.selected_option(), w_.chamber);
        what = built.error;
      }
      if (!built.ok) local_error = true;
      if (local_error) {
        // A value outside its list: nothing is sent, the link stays.
        ask(text(kTxtError) + QStringLiteral(": ") + QString::fromStdString(what), "OK", "",
                "crit");
        finish_step();
        return StepEnd::LocalError;
      }
      step_text_from_caption(st_, host_, w_);
      const std::uint8_t code = st_.tx_buf[0];
      port_.set_receive_threshold(0);
      step_went_out_ = true;
      // Written before sent: from here the implant may hold the step's values, and owes the End
      // with them, until a refusal says it did not take them.
      before_step_ = owed_end_before_step(st_);
      owe_step();
      note_set(st_, kTestName);
      if (!send_request(c_)) {
        ex = Exchange::LinkLost;
        break;
      }
      ex = await_step_reply(code);
    }
    switch (ex) {
      case Exchange::Retry:
        continue;  // again, as a first step
      case Exchange::AskAgain:
        // The value this step lowers is lowered again at the top: it goes back first.
        if (lowered_) *lowered_ = last_accepted_;
        test_wrote();
        continue;
      case Exchange::LinkLost:
        break;
      case Exchange::Accepted:
        finish_step();
        return StepEnd::Accepted;
      case Exchange::Interrogated:
        return StepEnd::Interrogated;
      case Exchange::Refused:
        // The implant did not take the step: the screens show the value it holds, and the next
        // step lowers that one.
        if (lowered_) show_lowered(last_accepted_);
        finish_step();
        return StepEnd::Failed;
      default:
        finish_step();
        return StepEnd::Failed;
    }
    break;
  }
  if (!link_lost_) {
    link_lost_ = true;
    fx_.link_lost();
  }
  return StepEnd::LinkLost;
}

ThresholdRun::Exchange ThresholdRun::await_step_reply(std::uint8_t code) {
  fx_.but_stat(false, false);
  const bool answered = wait_for_reply(c_, {code}, kReplyWaitMs) == WaitOutcome::Reply;
  const ReadOutcome r = read_reply(c_, true, kLastReplyPosition);
  fx_.but_stat(false, false);
  disable_buttons();
  if (!answered && !port_.is_open()) {
    // The interface went away with the step: it may have taken it, so the end is owed and the
    // values are unknown; the link-lost exit says the rest, with no Retry that cannot work.
    owe_step();
    outcome_noted_ = true;
    note_unknown_outcome(st_, log_, unknown_step_name());
    st_.thr_left_unconfirmed = true;
    // The boxes that follow ask over the row: it shows the value the step sent, as after a lost
    // reply, the one the implant holds if it took it.
    before_step_box(true);
    return Exchange::LinkLost;
  }
  // No answer within the bound is handled like a damaged one: the user decides.
  if (!answered || !r.crc_ok) return step_error(true);

  for (const RxFrame& f : r.frames) {
    if (f.echo != code) continue;  // only the reply to this request counts
    // Refused: the step left nothing in the implant; what it owed before the step stands.
    if (f.status == kStatusRefused && before_step_) {
      put_back_owed_end(st_, *before_step_);
      before_step_.reset();
    }
    if (f.status == kStatusRefused && f.data(0) == kRefusedNotIdentified) {
      // Addressed to the implant in hand and refused as unknown: perhaps another implant is
      // under the wand now (the programmed steps of 5..8 and 10 are addressed, and so is every
      // first step). The interface names it; only the implant in hand itself is offered the
      // interrogation.
      if (const Exchange other = refused_by_another_implant(); other != Exchange::NoDecision)
        return other;
      fx_.but_stat(true, true);
      before_step_box(false);
      if (ask(text(kTxtNotInterrogated), "Yes", "No", "info") != 1) return Exchange::Refused;
      if (run_interrogation(c_) == CommandEnd::LinkLost) {
        link_lost_ = true;  // the interrogation has run the link-lost exit
        return Exchange::LinkLost;
      }
      host_.close_window();
      release_port(c_);
      return Exchange::Interrogated;
    }
    if (f.status == kStatusReport) continue;
    if (f.status == kStatusRefused) {
      const Exchange other = refused_by_another_implant();
      return other != Exchange::NoDecision ? other : step_error(false);
    }
    if (f.status != kStatusAccepted) continue;
    if (code == kReqInterfaceControl) return Exchange::NextAccepted;
    release_port(c_);
    if (code == kReqThresholdStep) {
      QString prefix;
      if (is_dual_rr_family(st_.model_code))
        prefix = w_.chamber == 0 ? QStringLiteral("A ") : QStringLiteral("V ");
      else if (thr_group(st_.model_code) == ThrGroup::Plus)
        prefix = plus_chamber_letter();
      switch (w_.selected_option()) {
        case ThrOption::PulseWidth:
          prefix += QStringLiteral("Pace(PW) ");
          break;
        case ThrOption::Sensitivity:
          prefix += QStringLiteral("Sens ");
          break;
        default:
          prefix += QStringLiteral("Pace(Amplitude) ");
          break;
      }
      // A follow-up step names no implant: whichever was under the wand took it, and the wand may
      // have moved since the question before it. Asked again before anything is logged.
      bool taker_unknown = false;
      if (st_.thr.running) {
        port_.set_receive_threshold(0);
        const UnderWand after = ask_under_wand();
        release_port(c_);
        if (after.is == UnderWand::Is::Other) return step_taken_by_another(after.other, prefix + text(kTxtStepOk));
        // No whole answer: the wand may have moved to another implant since the question before
        // the step. Its entry goes under no implant by a guess: it stays owed until evidence
        // names the one that took it.
        taker_unknown = after.is != UnderWand::Is::InHand;
      } else {
        // The first step is addressed to the implant in hand, and taken: it is under the wand.
        implant_in_hand_named(st_);
      }
      fx_.show_billboard(text(kTxtStepOk));
      fx_.but_stat(false, false);
      fx_.start_billboard_close_timer();
      if (taker_unknown)
        step_taker_unknown(prefix + text(kTxtStepOk));
      else
        write_log_entry(c_, prefix + text(kTxtStepOk), 8, false, st_.model_code);
    } else {
      w_[ThrCtl::end_button].enabled = true;
      w_[ThrCtl::start_button].enabled = !st_.thr.auto_on;
      w_[ThrCtl::automatic_box].enabled = false;
      fx_.show_billboard(text(kTxtStepOk));
      fx_.start_billboard_close_timer();
      write_log_entry(c_, text(kTxtStepOk), 8, false, st_.model_code);
      fx_.but_stat(false, false);
      // Addressed with the whole serial number and taken: the implant in hand is under the wand.
      implant_in_hand_named(st_);
    }
    const bool began = !st_.thr.running;
    st_.thr.running = true;
    owe_step();
    before_step_.reset();  // taken: nothing to put back
    outcome_noted_ = false;
    not_ended_noted_ = false;
    if (st_.thr.auto_on) automatic_outcome_owed_ = true;
    // From here the test holds the panel: a picker left open shows it, as every held control.
    if (began) fx_.update_screen();
    return Exchange::Accepted;
  }
  return Exchange::NoDecision;
}

// A plus family's step entry keeps the text without a chamber letter where what the entry stores
// names the chamber: its image carries the test mode (AAI the atrium, VVI the ventricle), and 16
// and 19 have one channel. In DDD and VDD on the two-chamber families only the chamber box says
// which chamber the step tested; nothing stored with the entry does, so there the letter is the
// only record of it.
QString ThresholdRun::plus_chamber_letter() const {
  const int mode = st_.par.mode_idx;
  if (is_plus_single_family(st_.model_code) || mode == kModeAAI || mode == kModeVVI) return {};
  switch (w_.chamber) {
    case 0: return QStringLiteral("A ");
    case 1: return QStringLiteral("V ");
    case 2: return QStringLiteral("LV ");
    default: return {};
  }
}

void ThresholdRun::owe_step() {
  // A step of 5..8 and 10 programs the implant: the values it sent may be what it holds now.
  const bool programs = thr_group(st_.model_code) == ThrGroup::Dual;
  const ParamSet sent = twins_of(step_sent_);
  owe_threshold_end(st_, start_, programs ? &sent : nullptr);
}

void ThresholdRun::step_taker_unknown(const QString& entry) {
  const NamedImplant in_hand{st_.model_id, st_.serial_no / 256, st_.serial_no % 256};
  const int id = owe_unconfirmed_set(st_, entry, false, 8, in_hand, false);
  if (OwedUrgentEntry* e = owed_urgent_entry(st_, id)) {
    e->threshold_step = true;
    keep_owed_urgent_entries(st_);
  }
  st_.thr_left_unconfirmed = true;
  before_step_box(true);
  ask(step_taker_unknown_text(st_.serial_no), "OK", "", "crit");
}

QString ThresholdRun::unknown_step_name() const {
  if (is_dual_rr_family(st_.model_code))
    return (w_.chamber == 0 ? QStringLiteral("A ") : QStringLiteral("V ")) + kTestName;
  return kTestName;
}

void ThresholdRun::show_lowered(int value) {
  *lowered_ = value;
  fx_.update_screen();
  ::update_test_rows(st_, fx_, host_, w_);
  step_text_from_caption(st_, host_, w_);
  test_wrote();
}

void ThresholdRun::before_step_box(bool step_in_implant) {
  // Not in the implant in hand (refused, taken by another, never sent): the screens and the strip
  // show the value it holds; in it, or perhaps in it, they keep the step's.
  if (!step_in_implant && lowered_) show_lowered(last_accepted_);
  // The test window is drawn from its model once the step's handler returns: drawn now, or the
  // box opens over the row of the step before.
  host_.show_test_window();
}

ThresholdRun::Exchange ThresholdRun::step_error(bool damaged) {
  // A damaged or missing reply says nothing of what the interface did with the step: it may
  // have started the test (or, on 5..8 and 10, programmed the step), so the end is owed.
  if (damaged) owe_step();
  fx_.but_stat(true, true);
  host_.enable_main_window();
  release_port(c_);
  w_[ThrCtl::start_button].enabled = true;
  w_[ThrCtl::end_button].enabled = true;
  w_[ThrCtl::automatic_box].enabled = !damaged;
  if (damaged) {
    // The implant may be on the step's test values or not.
    outcome_noted_ = true;
    note_unknown_outcome(st_, log_, unknown_step_name());
    st_.thr_left_unconfirmed = true;
  } else {
    write_log_entry(c_, text(kTxtError), 0, true, st_.model_code);
  }
  const QString box = damaged
                          ? unknown_outcome_text(text(kTxtError), MayHaveHappened::ThresholdStep)
                          : text(kTxtError);
  // Refused, a Retry sends the lowered value again; damaged, the row keeps the value the step
  // sent: the one the implant holds if it took it.
  int* const lowered = damaged ? nullptr : lowered_;
  const int refused_value = lowered ? *lowered : 0;
  before_step_box(damaged);
  if (ask_retry_change(box, "crit") != 1) return damaged ? Exchange::Cancel : Exchange::Refused;
  if (lowered) show_lowered(refused_value);
  for (ThrCtl c : {ThrCtl::start_button, ThrCtl::end_button, ThrCtl::automatic_box}) w_[c].enabled = true;
  st_.thr.running = false;
  return Exchange::Retry;
}

ThresholdRun::UnderWand ThresholdRun::ask_under_wand() {
  UnderWand u;
  if (!send_fixed(c_, kIdentifyFrame)) {
    u.is = UnderWand::Is::PortGone;
    return u;
  }
  if (wait_for_reply(c_, {kReqIdentify}, kReplyWaitMs) == WaitOutcome::Nothing) {
    u.is = port_.is_open() ? UnderWand::Is::Unknown : UnderWand::Is::PortGone;
    if (u.is == UnderWand::Is::Unknown) identification_unanswered(st_);
    return u;
  }
  const ReadOutcome r = read_reply(c_, false, kLastReplyPosition);
  const RxFrame* named = r.crc_ok ? find_frame(r, kStatusAccepted, kReqIdentify) : nullptr;
  constexpr int kIdentifyReplyLength = 4;  // echo, identification byte, serial high and low
  if (!named || named->length != kIdentifyReplyLength) {
    // Nobody named: the wand may have moved unseen since an interface's set its read was to file.
    identification_unanswered(st_);
    if (!named && r.crc_ok && find_frame(r, kStatusRefused, kReqIdentify)) u.is = UnderWand::Is::Refused;
    return u;  // unknown, or refused
  }
  u.other = OtherImplant{named->data(0), 256 * named->data(1) + named->data(2)};
  // Who is under the wand now: the first naming after an interface's set its read is to file (this
  // end goes out before that read) is the one right after the set.
  identification_heard(st_, NamedImplant{named->data(0), named->data(1), named->data(2)});
  if (u.other.id_byte == st_.model_id && u.other.serial == st_.serial_no) {
    u.is = UnderWand::Is::InHand;
    implant_in_hand_named(st_);
    return u;
  }
  u.is = UnderWand::Is::Other;
  another_seen_ = true;
  // The test's recording and labels are of the implant in hand: not of this one's stream.
  refused_as_another_implant(st_);
  return u;
}

std::optional<ThresholdRun::OtherImplant> ThresholdRun::other_implant_under_wand() {
  const UnderWand u = ask_under_wand();
  if (u.is != UnderWand::Is::Other) return std::nullopt;
  return u.other;
}

bool ThresholdRun::unknown_under_wand_retry(bool for_end) {
  release_port(c_);
  for (ThrCtl b : {ThrCtl::start_button, ThrCtl::end_button}) w_[b].enabled = true;
  if (!for_end) before_step_box(false);
  return ask_retry_change(under_wand_unknown_text(for_end), "crit") == 1;
}

void ThresholdRun::note_not_ended() {
  if (not_ended_noted_) return;
  not_ended_noted_ = true;
  write_log_entry(c_, kNotEndedEntry, 0, true, st_.model_code);
}

ThresholdRun::Exchange ThresholdRun::refused_by_another_implant() {
  const std::optional<OtherImplant> other = other_implant_under_wand();
  if (!other) return Exchange::NoDecision;
  return another_implant_there(*other);
}

ThresholdRun::Exchange ThresholdRun::another_implant_there(const OtherImplant& other) {
  release_port(c_);
  for (ThrCtl b : {ThrCtl::start_button, ThrCtl::end_button, ThrCtl::automatic_box}) w_[b].enabled = true;
  // The implant in hand may be on test values only once a step of it was (or may have been)
  // taken; then its own log says that its test was not ended, and End stays owed and offered.
  const bool test_values = st_.thr.running || st_.thr_end_outstanding;
  if (test_values) {
    note_not_ended();
    st_.thr_left_unconfirmed = true;
  } else {
    // Nothing of the test is in any implant: the main window offers what it offered before.
    fx_.but_stat(true, true);
    host_.enable_main_window();
  }
  // While the implant in hand holds test values the main window's commands stay as the test
  // set them: Program would send its values to the implant under the wand.
  before_step_box(false);
  ask(step_refused_by_another_text(other.id_byte, other.serial, st_.serial_no, test_values),
      "OK", "", "crit");
  return Exchange::Refused;
}

ThresholdRun::Exchange ThresholdRun::step_taken_by_another(const OtherImplant& other,
                                                          const QString& entry) {
  // The implant that took the step gets its entry (with none of the implant in hand's values)
  // and owes the End; nothing of it goes into the log of the implant in hand.
  const ImplantIdentity who{identify_interrogated(other.id_byte, other.serial).model_code,
                            other.id_byte, other.serial};
  const auto in_hand_image = st_.param_buf;
  std::fill(st_.param_buf.begin() + 19, st_.param_buf.end(), 0);
  st_.log_msg = entry;
  st_.is_err_entry = false;
  st_.log_rec_type = 8;
  st_.log_rec_type_n = 8;
  log_.file_for(st_, who, is_plus_family(who.model_code));
  st_.param_buf = in_hand_image;
  const bool programs = thr_group(st_.model_code) == ThrGroup::Dual;
  const ParamSet sent = twins_of(step_sent_);
  owe_threshold_end_to(st_, other.id_byte, other.serial, start_, programs ? &sent : nullptr);
  // The implant in hand did not take it.
  if (before_step_) {
    put_back_owed_end(st_, *before_step_);
    before_step_.reset();
  }
  // For the implant in hand the step went elsewhere: as a step another implant refused.
  release_port(c_);
  for (ThrCtl b : {ThrCtl::start_button, ThrCtl::end_button, ThrCtl::automatic_box}) w_[b].enabled = true;
  note_not_ended();
  st_.thr_left_unconfirmed = true;
  before_step_box(false);
  ask(step_taken_by_another_text(other.id_byte, other.serial, st_.serial_no), "OK", "", "crit");
  return Exchange::Refused;
}

void ThresholdRun::finish_step() {
  w_[ThrCtl::end_button].enabled = true;
  w_[ThrCtl::start_button].enabled = !st_.thr.auto_on;
  release_port(c_);
  // The step stopped the watchdog; a link that dies before the stream's next packet must still
  // be noticed, or the implant would be left in the test unnoticed.
  fx_.start_watchdog(kWatchdogCommandMs);
}

StepEnd ThresholdRun::end_of_limit() {
  const QString msg = end_of_limit_text(text(kTxtEndOfLimit), st_.thr.auto_on, st_.thr.found_txt);
  // The log says the test ended without a threshold: its last step is no result.
  write_log_entry(c_, msg, 0, true, st_.model_code);
  automatic_outcome_owed_ = false;
  host_.enable_ecg_off();
  on_end_test_clicked();
  release_port(c_);
  ask(msg, "OK", "", "info");
  fx_.start_watchdog(kWatchdogCommandMs);
  return StepEnd::EndOfLimit;
}

void ThresholdRun::on_end_test_clicked() {
  st_.thr.auto_on = false;
  host_.close_window();
}

// ---------------------------------------------------------------- automatic stepping

void ThresholdRun::feed_automatic() {
  if (ended_ || !threshold_step_due(st_)) return;
  on_start_step_clicked();
  // No click draws the window after a step the test takes by itself: drawn here, or the row keeps
  // the value of the step clicked last while the implant steps on.
  host_.show_test_window();
}

StepEnd ThresholdRun::restart_after_link_trouble() {
  if (ended_) return StepEnd::Refused;
  st_.thr.running = false;
  const StepEnd end = on_start_step_clicked();
  host_.show_test_window();
  return end;
}

// ---------------------------------------------------------------- the end

void ThresholdRun::query_unload() {
  if (!host_.is_closing()) host_.enable_main_window();
}

void ThresholdRun::unload() {
  if (!st_.thr_test_open) return;
  st_.thr_test_open = false;
  ended_ = true;
  ReentryCount::Scope busy(reentry_);
  // No other command may start during the end's exchange; a command that closes this window
  // (programming, interrogation, a step of this test) already holds the guard.
  CommandGuard guard(st_);
  finish_test();
}

void ThresholdRun::end_for_urgent() {
  if (!st_.thr_test_open) return;
  const bool dual = thr_group(st_.model_code) == ThrGroup::Dual;
  const bool owed = st_.thr.running || st_.thr_end_outstanding;
  if (!dual || !owed) {
    // The interface's own end (or no end at all) takes nothing of the implant's values: the test
    // ends as End ends it, before the urgent set goes out. One try, the implant under the wand
    // asked for first, no Retry and no box of its own: the urgent call says what became of it,
    // and another implant under the wand leaves nothing in the log of the implant in hand.
    end_at_close();
    for_urgent_ = true;
    on_end_test_clicked();
    if (!owed || owes_threshold_end(st_, st_.model_id, st_.serial_no)) return;
    write_log_entry(c_, ended_before_urgent_entry(), 0, false, st_.model_code);
    fx_.show_billboard(ended_for_urgent_text());
    fx_.start_billboard_close_timer();
    return;
  }
  // The end of 5..8 and 10 programs the values from before the test: sent now it would undo the
  // urgent set that is about to go out (or that the interface has already put in). The window
  // closes without it; the End stays owed until the implant is known to have taken the urgent
  // set (the urgent call settles it then) or a read of it finds no test value.
  st_.thr_test_open = false;
  ended_ = true;
  ReentryCount::Scope busy(reentry_);
  CommandGuard guard(st_);
  st_.thr_grid_refresh = 0;
  st_.thr.auto_on = false;
  st_.thr.running = false;
  note_automatic_outcome();
  // The working set leaves the test's values; the urgent programming sets what follows.
  restore_saved_values();
  pending_edits_.reset();
  leave_test();
  host_.close_window();
}

void ThresholdRun::leave_test() {
  fx_.start_billboard_close_timer();
  fx_.but_stat(true, true);
  release_port(c_);
  st_.atrial_interval_text = QStringLiteral("0");
  st_.ventricular_interval_text = QStringLiteral("0");
  st_.av_interval_text = QStringLiteral("0");
  host_.zero_interval_labels();
}

void ThresholdRun::warn_test_values_kept() {
  if (at_close_) return;
  ask(test_values_kept_text(end_refused_), "OK", "", "crit");
}

void ThresholdRun::note_automatic_outcome() {
  if (!automatic_outcome_owed_) return;
  automatic_outcome_owed_ = false;
  // The automatic test's own finding, or that it ended (End, the window closed) before one.
  const QString& found = st_.thr.found_txt;
  write_log_entry(c_,
                  found != QStringLiteral("NO")
                      ? text(kTxtFound) + QStringLiteral("(") + found + QStringLiteral(")")
                      : automatic_not_found_text(found),
                  0, true, st_.model_code);
}

void ThresholdRun::note_unknown() {
  outcome_noted_ = true;
  note_unknown_outcome(st_, log_, kTestName);
  st_.thr_left_unconfirmed = true;
}

void ThresholdRun::end_unreachable() {
  // The end did not reach the implant (refused, or never sent): it stays on the test's values,
  // which the screen does not show as its own; the log says the end was not taken (unless a lost
  // reply said more already).
  if (outcome_noted_) return;
  outcome_noted_ = true;
  st_.implant_unconfirmed = true;
  st_.thr_left_unconfirmed = true;
  write_log_entry(c_, end_refused_ && end_went_out_ ? end_refused_entry() : end_not_sent_entry(), 0, true,
                  st_.model_code);
}

void ThresholdRun::finish_test() {
  during_.ending(st_);
  st_.thr_grid_refresh = 0;
  st_.thr.auto_on = false;
  note_automatic_outcome();
  fx_.but_stat(true, true);
  // An accepted step leaves the implant on test values even when a Retry or a link trouble has
  // since cleared thr_state, and so does an end that an earlier window could not get through:
  // the end exchange runs whenever one of them is outstanding, also while the program closes.
  if (!st_.thr.running && !st_.thr_end_outstanding) {
    on_cancel_clicked(c_);
    restore_pending_edits();
    return;
  }
  const bool dual = thr_group(st_.model_code) == ThrGroup::Dual;
  EndResult r = EndResult::Retry;
  end_refused_ = false;
  while (r == EndResult::Retry) {
    end_went_out_ = false;
    fx_.show_billboard(text(kTxtInProgress));
    w_[ThrCtl::start_button].caption = text(kTxtStart);
    host_.enable_main_window();
    port_.set_receive_threshold(0);
    st_.thr.running = false;
    if (link_lost_ || !port_.is_open()) {
      // Nothing can reach the interface; the working set still comes back.
      end_unreachable();
      r = EndResult::LinkLost;
      break;
    }
    r = end_exchange();
  }
  if (r != EndResult::Done) {
    if (dual)
      restore_saved_values();
    else
      on_cancel_clicked(c_);
  }
  if (r == EndResult::Done) {
    // The end exchange settled the End when the implant took it: the read back after it may have
    // brought another implant in hand (the wand moved), whose End is still owed.
    // The accepted end puts the implant back on its programmed values: what a test left
    // unknown is known again.
    if (st_.thr_left_unconfirmed) st_.implant_unconfirmed = false;
    st_.thr_left_unconfirmed = false;
  } else if (r == EndResult::RefusedTold || r == EndResult::GaveUp) {
    // The end did not reach the implant: it holds the test's values (or, after a lost reply, may).
    // Named on the screen and in the log; the end stays owed and offered.
    end_unreachable();
  } else if (r == EndResult::OtherImplant) {
    // Not sent: another implant was under the wand. The log of the implant in hand says its test
    // was not ended; met by the urgent call's end, another implant is the urgent call's to tell.
    if (!for_urgent_) {
      st_.implant_unconfirmed = true;
      st_.thr_left_unconfirmed = true;
    }
  } else if (r == EndResult::WaitsForRead) {
    // Nothing went out: the End stays owed, and only a read is offered (and Urgent).
    st_.thr_left_unconfirmed = true;
  } else if (r == EndResult::NotSent) {
    // Nothing went out: the implant holds the test's values. The log says the test was not
    // ended; the end stays owed and offered.
    note_not_ended();
    st_.thr_left_unconfirmed = true;
  }
  restore_pending_edits();
  leave_test();
  if (r == EndResult::WaitsForRead) fx_.but_stat(false, true);
  if (!last_try_ && !host_.is_closing() && port_.is_open()) fx_.start_watchdog(kWatchdogCommandMs);
  // A refused end, or one another implant under the wand was not sent, was told with its own text.
  if (r == EndResult::Done || r == EndResult::RefusedTold || r == EndResult::OtherImplant ||
      r == EndResult::NotSent || r == EndResult::WaitsForRead)
    return;
  // The user learns that the implant may still run on test values, and what to do.
  warn_test_values_kept();
  if (r == EndResult::LinkLost && !link_lost_ && !last_try_ && !host_.is_closing()) {
    link_lost_ = true;
    fx_.link_lost();
  }
}

void ThresholdRun::restore_pending_edits() {
  if (!pending_edits_ || host_.is_closing()) return;
  const PendingEdits kept = *pending_edits_;
  pending_edits_.reset();
  // Only over the same implant as it was then: an implant read since with other values (or
  // another one) has its own working set.
  if (st_.model_code == kept.model_code && st_.serial_no == kept.serial_no && st_.pm == kept.twins) {
    // The edits set aside, and over them what the clinician chose while the window was open (an
    // edit, not a test value).
    WorkingEdits given = kept.edits;
    during_.put_back(given, st_.model_code, step_went_out_);
    // Held out for the command that closed the window: the implant's values take their place,
    // with what was chosen in the window's time.
    WorkingEdits left = kept.implants;
    during_.put_back(left, st_.model_code, step_went_out_);
    if (edits_aside_to_ && (given.par != left.par || given.rate_hyst_on != left.rate_hyst_on)) {
      left.put_into(st_);
      *edits_aside_to_ = SetAsideEdits(std::move(given), std::move(left), st_.model_code, st_.serial_no);
    } else {
      given.put_into(st_);
    }
    st_.params_reloaded = true;
    fx_.set_mri_menu_checked(st_.par.mri_on == -1);
  }
  // The screen shows the working set as it now is: never a test value as an edit.
  fx_.update_screen();
}

void ThresholdRun::restore_saved_values() {
  st_.par.pw_a_idx = st_.thr_saved_pw_a;
  st_.par.sens_a_idx = st_.thr_saved_sens_a;
  st_.par.pw_v_idx = st_.thr_saved_pw_v;
  st_.par.sens_v_idx = st_.thr_saved_sens_v;
}

ThresholdRun::EndResult ThresholdRun::end_exchange() {
  const bool dual = thr_group(st_.model_code) == ThrGroup::Dual;
  // The interface's own end names no implant: it goes out only while the implant in hand is
  // under the wand. The addressed end of 5..8 and 10 asks once another implant was met.
  if (another_seen_ || !dual) {
    const UnderWand u = ask_under_wand();
    if (u.is == UnderWand::Is::PortGone) {
      end_unreachable();
      return EndResult::LinkLost;
    }
    if (u.is == UnderWand::Is::Other) return end_meets_another(u.other);
    if (u.is == UnderWand::Is::Unknown) {
      // Nothing says which implant would take the end: it is not sent, and stays owed.
      if (!last_try_ && unknown_under_wand_retry(true)) return EndResult::Retry;
      release_port(c_);
      return EndResult::NotSent;
    }
    if (u.is == UnderWand::Is::Refused) {
      // No implant is reached: told as a refused end.
      release_port(c_);
      if (!last_try_ && ask_retry_change(text(kTxtError), "crit") == 1) return EndResult::Retry;
      end_refused_ = true;
      if (!dual) return EndResult::GaveUp;
      if (!at_close_) ask(text(kTxtInitialValuesError), "OK", "", "crit");
      return EndResult::RefusedTold;
    }
  }
  if (dual && urgent_set_unread(st_)) {
    // The end programs the values from before the test into whatever the implant holds as the
    // panel last knew it: over an urgent set the implant may hold it would undo it. Not sent
    // before a read says which it holds; that read settles the End if the urgent set is there.
    release_port(c_);
    if (!at_close_) ask(urgent_set_unread_text(), "OK", "", "crit");
    return EndResult::WaitsForRead;
  }
  std::uint8_t code = kReqInterfaceControl;
  if (dual) {
    restore_saved_values();
    // The implant's programmed values, whatever the working set holds besides.
    std::string what;
    // A value the test may have left on a test value goes back as the implant held it before the
    // test, not as a read since may have found it; one that holds no test value (never lowered,
    // or programmed since) stays what the implant holds.
    const ParamSet twins = st_.pm;
    if (const OwedThresholdEnd* owed = owed_threshold_end(st_)) st_.pm = end_values(*owed, st_.pm);
    const bool built = encode(st_, w_, StepSet::Programmed, what) &&
                       crcheck(st_, w_.selected_option(), w_.chamber).ok;
    st_.pm = twins;
    if (!built) {
      release_port(c_);
      return EndResult::GaveUp;
    }
    code = kReqProgram;
    note_set(st_, kTestName);
    if (!send_request(c_)) {
      end_unreachable();
      return EndResult::LinkLost;
    }
  } else {
    on_cancel_clicked(c_);
    note_set(st_, kTestName);
    if (!send_fixed(c_, kThrEndRequest)) {
      end_unreachable();
      return EndResult::LinkLost;
    }
  }
  end_went_out_ = true;
  const bool answered = wait_for_reply(c_, {code}, kReplyWaitMs) == WaitOutcome::Reply;
  const ReadOutcome r = read_reply(c_, false, kLastReplyPosition);
  if (!answered && !port_.is_open()) {
    // The interface went away with the end: unknown, and no Retry that cannot work.
    end_failed(false);
    return EndResult::LinkLost;
  }
  if (!answered || !r.crc_ok) return end_failed(!last_try_);
  for (const RxFrame& f : r.frames) {
    if (f.echo != code || f.status == kStatusReport) continue;
    if (f.status == kStatusRefused) {
      // The initial values of 5..8 and 10 are addressed: another implant under the wand refuses
      // them.
      if (dual)
        if (const std::optional<OtherImplant> other = other_implant_under_wand())
          return end_meets_another(*other);
      release_port(c_);
      if (!last_try_ && ask_retry_change(text(kTxtError), "crit") == 1)
        return EndResult::Retry;
      end_refused_ = true;
      if (!dual) return EndResult::GaveUp;
      // The implant refused its initial values: it still runs on the test's.
      if (!at_close_) ask(text(kTxtInitialValuesError), "OK", "", "crit");
      return EndResult::RefusedTold;
    }
    if (f.status == kStatusAccepted) {
      release_port(c_);
      // The log said that the implant may be on test values (or that its test was not ended):
      // it says that the end reached it.
      if (st_.thr_left_unconfirmed) write_log_entry(c_, text(kTxtEndOk), 0, false, st_.model_code);
      // Taken: the read that follows finds the implant owing nothing.
      settle_threshold_end(st_);
      if (dual) {
        fx_.show_billboard(text(kTxtEndOk));
        fx_.start_billboard_close_timer();
        wait_billboard_closed(c_);
        // The implant is read back so that the screen shows what it holds; not while the
        // program closes.
        if (!host_.is_closing() && !last_try_ &&
            run_interrogation(c_) == CommandEnd::LinkLost)
          link_lost_ = true;
      }
      return EndResult::Done;
    }
  }
  return end_failed(!last_try_);
}

ThresholdRun::EndResult ThresholdRun::end_meets_another(const OtherImplant& other) {
  release_port(c_);
  if (!for_urgent_) note_not_ended();
  if (at_close_) {
    met_at_close_ = std::make_pair(other.id_byte, other.serial);
    return EndResult::OtherImplant;
  }
  ask(end_meets_another_text(other.id_byte, other.serial, st_.serial_no), "OK", "", "crit");
  return EndResult::OtherImplant;
}

ThresholdRun::EndResult ThresholdRun::end_failed(bool ask_retry) {
  fx_.but_stat(true, true);
  host_.enable_main_window();
  release_port(c_);
  // No whole answer to the end: the implant may be back on its programmed values or not.
  note_unknown();
  if (ask_retry &&
      ask_retry_change(unknown_outcome_text(text(kTxtError), MayHaveHappened::ThresholdEnd),
                       "crit") == 1) {
    w_[ThrCtl::start_button].enabled = true;
    w_[ThrCtl::end_button].enabled = true;
    return EndResult::Retry;
  }
  return EndResult::GaveUp;
}

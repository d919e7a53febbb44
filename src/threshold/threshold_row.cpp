#include "threshold/threshold_row.h"

#include <initializer_list>

#include "common/families.h"
#include "models/codecs.h"
#include "threshold/step_image.h"

namespace {

using W = ThresholdWindowModel;

void show(W& w, ThrCtl c, const ThresholdHost& host, const char* source) {
  w[c].visible = true;
  w[c].caption = host.main_caption(source);
  w[c].source = source;
}

void show_labels(W& w, std::initializer_list<int> labels) {
  for (int n : labels) w[W::label(n)].visible = true;
}

// Pulse width, amplitude and sensitivity of one channel.
struct Channel {
  const char* pw;
  const char* amp;
  const char* sens;
};
constexpr Channel kAtrial{"pulse_width_button", "amplitude_button", "sensitivity_button"};
constexpr Channel kVentricular{"ventricular_pulse_width_button", "ventricular_amplitude_button", "ventricular_sensitivity_button"};

void show_channel(W& w, const ThresholdHost& h, const Channel& ch, bool pw, bool amp, bool sens) {
  if (pw) show(w, ThrCtl::pulse_width_row, h, ch.pw);
  if (amp) show(w, ThrCtl::amplitude_row, h, ch.amp);
  if (sens) show(w, ThrCtl::sensitivity_row, h, ch.sens);
}

void encode(ProgramState& st) {
  // The image follows the working set; a value outside its list is refused again, and reported,
  // by the step that would send it.
  if (is_plus_family(st.model_code))
    encode_plus_params(st);
  else
    encode_params(st);
}

// The test mode set, and the display update (with its rule check) run, unless the screen shows
// the set already (a value just picked was shown and checked): one rule box per choice.
void set_test_mode(ProgramState& st, CommandEffects& fx, bool screen_current) {
  const int mode = thr_test_mode(st.model_code, st.par.mode_idx);
  const bool changed = mode != st.par.mode_idx;
  st.par.mode_idx = mode;
  if (changed || !screen_current) fx.update_screen();
}

void rate_responsive_row(ProgramState& st, CommandEffects& fx, const ThresholdHost& h, W& w,
                         bool screen_current) {
  if (w.chamber == 2) w[ThrCtl::sensitivity_option].visible = false;
  set_test_mode(st, fx, screen_current);
  encode(st);
  const int family = st.model_code;
  const bool atrial = w.chamber == 0;
  const bool lv = w.chamber == 2;
  switch (st.par.mode_idx) {
    case kModeVVI:
      show_labels(w, {3, 4, 5});
      show_channel(w, h, kVentricular, true, true, true);
      w[ThrCtl::chamber_list].visible = false;
      break;
    case kModeAAI:
      show_labels(w, {3, 4, 5});
      if (is_plus_single_family(family)) {
        show_channel(w, h, kVentricular, true, true, true);
      } else {
        show_channel(w, h, kAtrial, true, true, true);
        w.chamber = 0;
      }
      w[ThrCtl::chamber_list].visible = false;
      break;
    case kModeDDD:
      show_labels(w, {3, 4, 5, 6, 7, 8});
      show_channel(w, h, atrial ? kAtrial : kVentricular, true, true, true);
      if (lv) {
        show(w, ThrCtl::amplitude_row, h, "lv_amplitude_button");
        show(w, ThrCtl::pulse_width_row, h, "lv_pulse_width_button");
      }
      show(w, ThrCtl::paced_av_delay_row, h, "paced_av_delay_button");
      show(w, ThrCtl::sensed_av_delay_row, h, "sensed_av_delay_button");
      show(w, ThrCtl::upper_rate_row, h, "upper_rate_button");
      w[ThrCtl::chamber_list].visible = true;
      break;
    case kModeVDD:
      show_labels(w, {3, 4, 5, 7, 8});
      w[ThrCtl::chamber_list].visible = true;
      if (atrial) {
        show(w, ThrCtl::sensitivity_row, h, "sensitivity_button");
        w[ThrCtl::amplitude_option].visible = false;
        w[ThrCtl::pulse_width_option].visible = false;
      } else {
        show_channel(w, h, kVentricular, true, true, true);
        if (lv) {
          show(w, ThrCtl::amplitude_row, h, "lv_amplitude_button");
          show(w, ThrCtl::pulse_width_row, h, "lv_pulse_width_button");
        }
        show(w, ThrCtl::sensed_av_delay_row, h, "sensed_av_delay_button");
        show(w, ThrCtl::upper_rate_row, h, "upper_rate_button");
      }
      break;
    default:
      break;
  }
  w[ThrCtl::automatic_box].visible = w[ThrCtl::sensitivity_option].value;
}

void single_row(ProgramState& st, CommandEffects& fx, const ThresholdHost& h, W& w,
                bool screen_current) {
  set_test_mode(st, fx, screen_current);
  encode(st);
  show_labels(w, {3, 4, 5});
  show_channel(w, h, kAtrial, true, true, true);
  w[ThrCtl::automatic_box].visible = w[ThrCtl::sensitivity_option].value;
}

// The mode codes of 5..8 and 10 that pace and sense one chamber only: the test can only be of
// that chamber, so the chamber box goes and its index follows the mode (the row, the step, its
// text and the row's pickers all read the index).
int single_chamber_of_mode_code(int code) {
  switch (code) {
    case 16:  // VVI
    case 24:  // VOO
      return 1;
    case 0:  // AAI
    case 8:  // AOO
      return 0;
    default:
      return -1;
  }
}

void dual_row(ProgramState& st, const ThresholdHost& h, W& w) {
  const int code = st.param_buf[24] & 63;
  const int only = single_chamber_of_mode_code(code);
  if (only >= 0) w.chamber = only;
  w[ThrCtl::chamber_list].visible = only < 0;
  const Channel& ch = w.chamber == 0 ? kAtrial : kVentricular;
  switch (code) {
    case 16:  // VVI
      show_labels(w, {3, 4, 5});
      show_channel(w, h, kVentricular, true, true, true);
      break;
    case 24:  // VOO
      show_labels(w, {3, 4});
      show_channel(w, h, kVentricular, true, true, false);
      break;
    case 0:  // AAI
      show_labels(w, {3, 4, 5});
      show_channel(w, h, kAtrial, true, true, true);
      break;
    case 8:  // AOO
      show_labels(w, {3, 4});
      show_channel(w, h, kAtrial, true, true, false);
      break;
    case 48:  // DDD
      show_labels(w, {3, 4, 5, 6, 7, 8});
      show_channel(w, h, ch, true, true, true);
      show(w, ThrCtl::paced_av_delay_row, h, "paced_av_delay_button");
      show(w, ThrCtl::sensed_av_delay_row, h, "sensed_av_delay_button");
      show(w, ThrCtl::upper_rate_row, h, "upper_rate_button");
      break;
    case 40:  // DOO
      show_labels(w, {3, 4, 6});
      show_channel(w, h, ch, true, true, false);
      show(w, ThrCtl::paced_av_delay_row, h, "paced_av_delay_button");
      break;
    case 33:  // VDD
      show_labels(w, {3, 4, 5, 7, 8});
      if (w.chamber == 0) {
        show(w, ThrCtl::sensitivity_row, h, "sensitivity_button");
        w[ThrCtl::amplitude_option].visible = false;
        w[ThrCtl::pulse_width_option].visible = false;
      } else {
        show_channel(w, h, kVentricular, true, true, true);
        show(w, ThrCtl::sensed_av_delay_row, h, "sensed_av_delay_button");
        show(w, ThrCtl::upper_rate_row, h, "upper_rate_button");
      }
      break;
    case 34:  // DDI
      show_labels(w, {3, 4, 5, 6});
      show_channel(w, h, ch, true, true, true);
      show(w, ThrCtl::paced_av_delay_row, h, "paced_av_delay_button");
      break;
    case 36:  // OVO, OAO
      show_labels(w, {5});
      show(w, ThrCtl::sensitivity_row, h, ch.sens);
      w[ThrCtl::rate_row].visible = false;
      w[ThrCtl::rate_label].visible = false;
      break;
    default:  // VVT, AAT: no threshold test
      w[ThrCtl::rate_row].visible = false;
      w[ThrCtl::rate_label].visible = false;
      w[ThrCtl::start_button].enabled = false;
      w[ThrCtl::automatic_box].enabled = false;
      break;
  }
}

}  // namespace

int thr_test_mode(int model_code, int mode_idx) {
  const bool atrial = (mode_idx >= 4 && mode_idx <= 7) || (mode_idx >= 22 && mode_idx <= 24);
  if (atrial) return kModeAAI;
  const ThrGroup g = thr_group(model_code);
  if ((g == ThrGroup::DualRR || g == ThrGroup::Plus) && mode_idx >= 8 && mode_idx <= 18)
    return (mode_idx == 9 || mode_idx == 15) ? kModeVDD : kModeDDD;
  return kModeVVI;
}

void update_test_rows(ProgramState& st, CommandEffects& fx, const ThresholdHost& host, W& w,
                      bool screen_current) {
  for (int n = 3; n <= 8; ++n) w[W::label(n)].visible = false;
  w[ThrCtl::rate_row].visible = true;
  w[ThrCtl::rate_label].visible = true;
  for (ThrCtl c : {ThrCtl::amplitude_row, ThrCtl::pulse_width_row, ThrCtl::sensitivity_row, ThrCtl::paced_av_delay_row,
                   ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row})
    w[c].visible = false;
  for (ThrCtl c : {ThrCtl::amplitude_option, ThrCtl::pulse_width_option, ThrCtl::sensitivity_option}) w[c].visible = true;
  w[ThrCtl::rate_row].caption = host.main_caption("rate_bpm_button");
  w[ThrCtl::rate_row].source = "rate_bpm_button";

  const ThrGroup g = thr_group(st.model_code);
  if (g == ThrGroup::DualRR || g == ThrGroup::Plus) {
    rate_responsive_row(st, fx, host, w, screen_current);
  } else if (g == ThrGroup::Single || g == ThrGroup::SingleRR || st.model_code <= 0) {
    single_row(st, fx, host, w, screen_current);
  } else if (g == ThrGroup::Dual) {
    // The main window shows the working values first, as the other groups' test mode does: the
    // row reads its captions, and a test value the working set keeps (after the main window's
    // Cancel) is what the implant holds.
    if (!screen_current) fx.update_screen();
    // The row follows the implant's programmed mode, in which the test runs.
    encode_step_image(st, w, StepSet::Programmed);
    dual_row(st, host, w);
    // An amplitude step on these families programs the same values again: it lowers nothing,
    // so it is no test to offer.
    w[ThrCtl::amplitude_option].visible = false;
  }
  if (!w[ThrCtl::sensitivity_option].value) {
    st.thr.auto_on = false;
    w[ThrCtl::automatic_box].value = false;
  }
}

int ParamSet::*lowered_field(const ProgramState& st, ThrOption option, int chamber) {
  const ParamSet& p = st.par;
  const bool v = p.mode_idx == kModeVVI || chamber == 1;
  const bool a = p.mode_idx == kModeAAI || chamber == 0;
  switch (thr_group(st.model_code)) {
    case ThrGroup::Dual:
      if (option == ThrOption::PulseWidth)
        return chamber == 0 ? &ParamSet::pw_a_idx : &ParamSet::pw_v_idx;
      if (option == ThrOption::Sensitivity)
        return chamber == 0 ? &ParamSet::sens_a_idx : &ParamSet::sens_v_idx;
      return nullptr;
    case ThrGroup::Single:
    case ThrGroup::SingleRR:
      if (option == ThrOption::PulseWidth) return &ParamSet::pw_a_idx;
      if (option == ThrOption::Sensitivity) return &ParamSet::sens_a_idx;
      return &ParamSet::amp_a_idx;
    case ThrGroup::DualRR:
    case ThrGroup::Plus:
      if (option == ThrOption::PulseWidth) {
        if (v) return &ParamSet::pw_v_idx;
        if (a) return &ParamSet::pw_a_idx;
        return chamber == 2 ? &ParamSet::pw_lv_idx : nullptr;
      }
      if (option == ThrOption::Sensitivity) {
        if (v) return &ParamSet::sens_v_idx;
        return a ? &ParamSet::sens_a_idx : nullptr;
      }
      if (chamber == 0) return &ParamSet::amp_a_idx;
      if (chamber == 1) return &ParamSet::amp_v_idx;
      return chamber == 2 ? &ParamSet::amp_lv_idx : nullptr;
    case ThrGroup::None:
      return nullptr;
  }
  return nullptr;
}

int* lowered_index(ProgramState& st, ThrOption option, int chamber) {
  const auto field = lowered_field(st, option, chamber);
  return field ? &(st.par.*field) : nullptr;
}

void set_starting_sensitivity(ProgramState& st, int chamber) {
  ParamSet& p = st.par;
  const int f = st.model_code;
  if (is_plus_dual_family(f)) {
    if (chamber == 0)
      p.sens_a_idx = 15;
    else if (chamber == 1)
      p.sens_v_idx = 15;
  } else if (is_plus_single_family(f)) {
    p.sens_v_idx = 15;
  } else if (is_dual_rr_family(f)) {
    if (chamber == 0)
      p.sens_a_idx = 7;
    else if (chamber == 1)
      p.sens_v_idx = 7;
  } else {
    // The least sensitive setting of the channel the test lowers: the single-chamber families
    // keep their one channel in the atrial fields, 5..8 and 10 follow the chamber.
    if (const auto field = lowered_field(st, ThrOption::Sensitivity, chamber)) p.*field = 7;
  }
}

namespace {

// The button whose caption names the value under test; nullptr: none.
const char* tested_button(const ProgramState& st, ThrOption o, int chamber) {
  const int family = st.model_code;
  const int mode = st.par.mode_idx;
  auto pick = [o](const Channel& ch) {
    return o == ThrOption::Sensitivity ? ch.sens : o == ThrOption::PulseWidth ? ch.pw : ch.amp;
  };
  switch (thr_group(family)) {
    case ThrGroup::Single:
    case ThrGroup::SingleRR:
      return pick(kAtrial);
    case ThrGroup::Dual:
      // Each test names its own value: the chamber's, as the step lowers it (or repeats it).
      return pick(chamber == 0 ? kAtrial : kVentricular);
    case ThrGroup::DualRR:
    case ThrGroup::Plus:
      if (mode == kModeAAI || chamber == 0)
        return pick(is_plus_single_family(family) ? kVentricular : kAtrial);
      if (mode == kModeVVI || chamber == 1) return pick(kVentricular);
      if (chamber == 2) return o == ThrOption::PulseWidth ? "lv_pulse_width_button" : "lv_amplitude_button";
      return nullptr;
    case ThrGroup::None:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

void step_text_from_caption(ProgramState& st, const ThresholdHost& host, const ThresholdWindowModel& w) {
  const char* button = tested_button(st, w.selected_option(), w.chamber);
  QString text = button ? host.main_caption(button) : QString();
  if (is_plus_family(st.model_code) || thr_group(st.model_code) == ThrGroup::DualRR ||
      thr_group(st.model_code) == ThrGroup::Dual)
    text = text.trimmed();
  st.thr.step_text = text;
}

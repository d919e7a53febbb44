// Families 13, 25, 27, 29, 30: single chamber, rate-responsive image layout, automatic
// threshold measurement. The battery label is the decoder's.

#include <array>
#include <vector>

#include "common/numbers.h"
#include "common/families.h"
#include "mainwin/core/fixed_tables.h"
#include "screens/battery_label.h"
#include "screens/family_screen.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

// Whether a mode can use ARC: off clears it, by_sensor allows it once the upper sensor rate
// reaches 120.
enum class Arc { off, by_sensor };

// What one mode changes on the screen. Controls named in neither list keep their visibility, so a
// row holds differences and not a full layout.
struct ModeRow {
  // Matched by value, not by position, because the table jumps from 7 to 19.
  int mode;
  const char* caption;
  std::vector<Ctl> hidden;
  std::vector<Ctl> shown;
  bool activity;  // the Tools entry "Activity"
  // The mode has no rate hysteresis; mode_block then puts the current setting aside instead of
  // losing it.
  bool hyst_off;
  Arc arc;
};

// Built on first use and then shared by later calls. A mode index without a row makes mode_block
// leave early.
const std::vector<ModeRow>& mode_rows() {
  static const std::vector<ModeRow> rows = {
      {0, "VVI", {}, {}, false, false, Arc::off},
      {1, "VOO", {C::hysteresis_button, C::sensitivity_button, C::refractory_button, C::sensing_polarity_button}, {}, false, true, Arc::off},
      {2, "VVT", {}, {C::upper_rate_button}, false, false, Arc::off},
      {3, "OVO", {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::hysteresis_button, C::ventricular_polarity_button}, {}, false, true, Arc::off},
      {4, "AAI", {}, {}, false, false, Arc::off},
      {5, "AOO", {C::hysteresis_button, C::sensitivity_button, C::refractory_button, C::sensing_polarity_button}, {}, false, true, Arc::off},
      {6, "AAT", {}, {C::upper_rate_button, C::upper_rate_frame}, false, false, Arc::off},
      {7, "OAO", {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::hysteresis_button, C::ventricular_polarity_button}, {}, false, true, Arc::off},
      {19, "VVIR", {C::hysteresis_button}, {}, true, true, Arc::by_sensor},
      {20, "VOOR", {C::hysteresis_button, C::sensitivity_button, C::refractory_button, C::sensing_polarity_button}, {}, true, true, Arc::off},
      {21, "VVTR", {C::hysteresis_button}, {C::upper_rate_button}, true, true, Arc::by_sensor},
      {22, "AAIR", {C::hysteresis_button}, {}, true, true, Arc::by_sensor},
      {23, "AOOR", {C::hysteresis_button, C::sensitivity_button, C::refractory_button, C::sensing_polarity_button}, {}, true, true, Arc::off},
      {24, "AATR", {C::hysteresis_button}, {C::upper_rate_button}, true, true, Arc::by_sensor},
      {25,
       "OOO",
       {C::rate_bpm_button,  C::rate_ms_button,   C::amplitude_button,    C::pulse_width_button,   C::paced_av_delay_button, C::sensed_av_delay_button, C::upper_rate_mode_button,   C::blanking_button,  C::pvarp_button,
        C::atrial_polarity_button, C::dynamic_av_delay_frame, C::dynamic_av_delay_button, C::upper_rate_button, C::ventricular_amplitude_button,  C::ventricular_pulse_width_button,  C::ventricular_polarity_button, C::bivent_button, C::hysteresis_button,
        C::lv_amplitude_frame,    C::lv_pulse_width_frame,  C::sensitivity_button,   C::ventricular_sensitivity_button, C::refractory_button, C::ventricular_refractory_button, C::sensing_polarity_button},
       {},
       false,
       true,
       Arc::off},
  };
  return rows;
}

// Applies the row of the chosen mode, then settles hysteresis, automatic measurement and ARC,
// which depend on more than visibility. It must run before tail, which shows the resulting flags.
void mode_block(Screen& s) {
  auto& p = s.st.par;
  const ModeRow* row = nullptr;
  for (const ModeRow& r : mode_rows())
    if (r.mode == p.mode_idx) row = &r;
  if (!row) return;  // ARC and every control as they were
  s.caption(C::mode_button, QString::fromLatin1(row->caption));
  for (Ctl c : row->hidden) s.pm[c].visible = false;
  for (Ctl c : row->shown) s.pm[c].visible = true;
  // Can only turn the entry on; QorvR_screen turns it off beforehand, so a mode without activity
  // does not inherit it.
  if (row->activity) s.menu_visible(MenuEntry::act, true);
  auto& st = s.st;
  // Going from VVI with hysteresis on to VOO stores -1 and clears the flag. Moving on to VVIR
  // finds zeros and leaves the stored pair alone, and returning to VVI restores -1. hyst_idx is
  // not touched, so the chosen amount survives as well.
  if (row->hyst_off) {
    // Switched off here, not by the clinician: kept to be given back by the next mode that has
    // hysteresis, and pending meanwhile where the implant holds it on.
    if (!st.hyst_held_by_mode && (st.rate_hyst_on != 0 || p.hyst_search_on != 0))
      st.hyst_held_by_mode = HeldHysteresis{st.rate_hyst_on, p.hyst_search_on};
    s.hide({C::hysteresis_search_box});
    st.rate_hyst_on = 0;
    p.hyst_search_on = 0;
  } else if (st.hyst_held_by_mode) {
    st.rate_hyst_on = st.hyst_held_by_mode->rate_hyst_on;
    p.hyst_search_on = st.hyst_held_by_mode->hyst_search_on;
    // Emptied after use, so a later redraw in the same mode does not overwrite a new choice with
    // the old one.
    st.hyst_held_by_mode.reset();
  }
  // A mode without sensing chosen has no automatic measurement: switched off here, as the other
  // families' screens switch off what a mode does not have, so the change is named. An implant
  // read in such a mode keeps what it holds.
  if (in(row->mode, {1, 3, 5, 7, 20, 23, 25}) && p.mode_idx != st.pm.mode_idx) p.am_on = 0;
  // Mode 25 also drops dynamic AV delay and automatic polarity, and unchecks the rate response
  // box, which QorvR_screen does just for modes 0 to 7.
  if (row->mode == 25) {
    p.dyn_avi_on = 0;
    p.autopol_on = 0;
    s.check(C::hysteresis_search_box, 0);
    s.check(C::rate_response_show_box, 0);
  }
  if (row->arc == Arc::off) {
    // Not used in this mode: cleared, and where the implant holds it on, a pending change. Kept,
    // as hysteresis is, to be given back by the next mode that has it.
    s.disable({C::arc_box});
    // Just an ARC that is on is worth holding. On the next redraw arc_on is already 0, so the held
    // value stays.
    if (!st.arc_held_by_mode && p.arc_on == -1) st.arc_held_by_mode = p.arc_on;
    p.arc_on = 0;
  } else if (32 + 2 * p.rr_urate_idx < 120) {
    // Upper sensor rate too low: index 43 gives 118 and lands here, 44 gives 120 and does not. ARC
    // switched off here is not stored, but a value held from an earlier mode stays held until the
    // rate allows it.
    s.disable({C::arc_box});
    p.arc_on = 0;
  } else {
    s.enable({C::arc_box});
    if (st.arc_held_by_mode) p.arc_on = *st.arc_held_by_mode;
    st.arc_held_by_mode.reset();
  }
}

// Amplitude entry of an index: 0..31 directly, 32..35 every fourth entry (35, 39, 43, 47).
int amp_entry(int i) { return (i > 31 && i < 47) ? i + 3 * (i - 31) : i; }

// Reports the magnet and noise bits of the image as messages and as the log note. With both set,
// the log holds the magnet note followed by the noise note.
void status(Screen& s) {
  auto& st = s.st;
  // A reference, so the masks below change the image buffer itself: each status bit is cleared
  // once handled and is not reported again on the next redraw.
  int& b = st.param_buf[31];
  // Every status the image reports is noted for the entry; a later note never replaces one.
  const bool magnet = (b & 8) == 8;
  if (magnet) {
    s.info(s.text(136));
    st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
  }
  b &= 247;
  if ((b & 1) == 1) {
    s.info(s.text(137));
    const QString note = QStringLiteral("(") + s.text(186) + QStringLiteral(")");
    st.log_msg = magnet ? st.log_msg + note : note;
  }
  b &= 254;
}

// Fills in the captions and boxes from the parameters. It comes after mode_block because the
// hysteresis and ARC displays read flags that function may have cleared or restored.
void tail(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  const int code = st.model_code;
  s.show({C::auto_measure_button});
  s.caption(C::auto_measure_frame, QStringLiteral("Auto Measure"));
  s.caption(C::auto_measure_button, s.text(p.am_on == -1 ? 131 : 132));
  if (has_mri_setting(code)) {
    s.menu_checked(MenuEntry::MRI, p.mri_on == -1);
    if ((p.mri_on == -1 && st.pm.mri_on == 0) || (p.mri_on != -1 && st.pm.mri_on == 1))
      st.params_changed = 1;
  }
  // Shows the frame again for the rate-responsive modes; QorvR_screen hides it at the start of
  // each run.
  if (p.mode_idx >= 19 && p.mode_idx < 25) s.show({C::rate_response_show_frame});

  // The scale starts at 32 here: index 19 gives 70 BPM and an interval of 857 ms.
  const int r = 32 + 2 * static_cast<int>(p.rate_idx);
  s.caption(C::rate_bpm_button, N(r) + QStringLiteral(" BPM"));
  s.life(LifeText::rate, N(r));
  s.caption(C::rate_ms_button, N(static_cast<double>(num::Int(60000.0 / r))) + QStringLiteral(" ms"));
  // Index 33 reads entry 39, as 33 + 3 * 2. A negative index skips the lookup and shows no value.
  auto volts = p.amp_a_idx >= 0 ? s.tooltip_of(List::Fam_sa, amp_entry(p.amp_a_idx))
                                : std::optional<QString>();
  s.caption(C::amplitude_button, volts ? *volts + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::amp, volts ? *volts : QString());
  auto pw = s.caption_of(List::Fp_pw, p.pw_a_idx);
  s.caption(C::pulse_width_button, pw ? *pw + QStringLiteral(" ms") : kNoValue);
  s.life(LifeText::pw, pw ? *pw : QString());
  // Older implants of family 25 (serial below 3390) have the finer sensitivity steps.
  const bool fine = has_variant(code, s.st.serial_no, SerialVariant::FineSensitivity);
  // Index 3 reads 1.6 mV with the fine steps and 3.5 mV with the ordinary ones.
  s.caption(C::sensitivity_button,
            N(fine ? 0.4 * p.sens_a_idx + 0.4 : p.sens_a_idx + 0.5) + QStringLiteral(" mV"));
  // Index 10 gives 350 ms.
  s.caption(C::refractory_button, N(200 + 15 * p.refr_a_idx) + QStringLiteral(" ms"));

  s.caption(C::hysteresis_frame, s.text(9));
  s.check(C::hysteresis_search_box, p.hyst_search_on);
  // With hysteresis off the box is cleared and disabled, overriding the check just set from
  // hyst_search_on; the parameter itself is left alone. With it on, index 5 shows 10 bpm.
  if (st.rate_hyst_on == -1) {
    s.caption(C::hysteresis_button, N(2 * p.hyst_idx) + QStringLiteral(" bpm"));
    s.enable({C::hysteresis_search_box});
  } else {
    s.caption(C::hysteresis_button, s.text(132));
    s.check(C::hysteresis_search_box, 0);
    s.disable({C::hysteresis_search_box});
  }

  s.caption(C::upper_rate_button, N(32 + 2 * p.urate_idx) + QStringLiteral(" BPM"));
  s.caption(C::ventricular_polarity_button, p.pol_v == 0 ? QStringLiteral(" pace Bi") : QStringLiteral(" pace Uni"));
  s.caption(C::sensing_polarity_button, p.pol_sens == 1 ? QStringLiteral("Sens Uni") : QStringLiteral("Sens Bi"));
  status(s);
  s.caption(C::sensor_rate_button, N(32 + 2 * p.rr_urate_idx));
  if (has_coded_rr_slope(code)) {
    // The parameter holds a code, not a step number, so the table is searched backwards: a match
    // at position 0 shows 1. A code not in the table leaves the caption unchanged.
    for (std::size_t k = 0; k < rr_slope_tbl.size(); ++k)
      if (rr_slope_tbl[k] == p.rr_slope_idx) s.caption(C::rate_slope_button, N(static_cast<double>(k + 1)));
  }
  // Stored counts start at zero: index 2 shows 30 for the rise and 3 for the fall.
  s.caption(C::rate_up_time_button, N(10 * (p.rr_up_idx + 1)));
  s.caption(C::rate_down_time_button, N(p.rr_down_idx + 1));
  s.check(C::arc_box, p.arc_on == -1 ? 1 : 0);
}

}  // namespace
}  // namespace screens

// Draws the screen in three stages: a common base for these families, the differences of the mode,
// then the values. The base must come first because mode_block and tail show again some of what it
// hides.
void QorvR_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  auto& p = st.par;
  single_frame_titles(s);
  s.hide({C::dynamic_av_delay_button});
  s.menu_visible(MenuEntry::act, false);
  s.hide({C::atrial_tachy_frame, C::antitachy_show_frame, C::a_lv_delay_frame});
  s.show({C::auto_measure_frame, C::auto_measure_button});
  p.biv_on = 0;
  // Cleared in the implant's copy as well as in the edited parameters, so the two do not differ.
  st.pm.biv_on = 0;
  s.check(C::antitachy_show_box, 0);
  s.check(C::antitachy_box, 0);
  night_off(s);
  s.hide({C::rate_response_show_frame, C::hysteresis_interval_button});
  s.show({C::hysteresis_search_box});
  s.disable({C::upper_rate_mode_button});
  if (p.mode_idx >= 0 && p.mode_idx <= 7) s.check(C::rate_response_show_box, 0);
  mode_block(s);
  tail(s);
  decoder_battery(s);
}

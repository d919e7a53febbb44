// Families 12 and 24: dual chamber, rate responsive; 24 adds ventricular automatic measurement
// and the AF counters.

#include <array>
#include <vector>

#include "common/families.h"
#include "common/numbers.h"
#include "screens/battery_label.h"
#include "screens/family_screen.h"
#include "screens/group_toggles.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

// Draws the programming panel for two related device families from the stored parameters.
// MarvikDR_screen first puts the panel in a common starting state, then mode_step applies the
// pacing mode and caption_step writes the values. The mode rules sit in two parallel tables:
// character n of a kRows row governs the controls in entry n of kColumns, so a column added to one
// must be added to the other. mode_step also rewrites parameters and the hysteresis flags that
// caption_step reads, so it must run first. Battery, status notes and sensor settings follow.
const std::array<std::vector<Ctl>, 24> kColumns = {{
    {C::rate_bpm_button, C::rate_ms_button}, {C::amplitude_button},    {C::pulse_width_button},   {C::sensitivity_button},   {C::refractory_button},
    {C::atrial_polarity_button},         {C::ventricular_amplitude_button},    {C::ventricular_pulse_width_button},  {C::ventricular_sensitivity_button},   {C::ventricular_refractory_button},
    {C::ventricular_polarity_button},         {C::sensing_polarity_button}, {C::paced_av_delay_button}, {C::sensed_av_delay_button},   {C::blanking_button},
    {C::pvarp_button},         {C::upper_rate_button},   {C::upper_rate_mode_button}, {C::hysteresis_button},    {C::hysteresis_search_box},
    {C::antitachy_show_frame},          {C::rate_response_show_frame},  {C::auto_measure_button}, {C::arc_box},
}};

// One row per mode 0..25: '+' shown, '-' hidden ('-' under arc_box: disabled); 'D' the sensed AV
// delay by the dynamic AV delay, 'R' ARC by the sensor upper rate.
constexpr const char* kRows[26] = {
    "+-----++++++------++--+-",  // 0 VVI
    "+-----++--+-----------+-",  // 1 VOO
    "+-----++++++----+-++--+-",  // 2 VVT
    "--------++-+------------",  // 3 OVO
    "++++++-----+------++----",  // 4 AAI
    "+++--+------------------",  // 5 AOO
    "++++++-----+----+-++----",  // 6 AAT
    "---++------+------------",  // 7 OAO
    "+++++++++++++D+++++++-+-",  // 8 DDD
    "+--++-++++++-D-++++++-+-",  // 9 VDD
    "+++--+++--+-+-----------",  // 10 DOO
    "+++++++++++++-++--++--+-",  // 11 DDI
    "---++---++-+------------",  // 12 ODO
    "+++--++++++++-+---++--+-",  // 13 DVI
    "+++++++++++++D+++++++++R",  // 14 DDDR
    "+--++-++++++-D-++++++++R",  // 15 VDDR
    "+++--+++--+-+--------+--",  // 16 DOOR
    "+++++++++++++-++--++-++R",  // 17 DDIR
    "+++--++++++++-+---++-++R",  // 18 DVIR
    "+-----++++++---------++R",  // 19 VVIR
    "+-----++--+----------++-",  // 20 VOOR
    "+-----++++++----+----++R",  // 21 VVTR
    "++++++-----+---------+-R",  // 22 AAIR
    "+++--+---------------+--",  // 23 AOOR
    "++++++-----+----+----+-R",  // 24 AATR
    "------------------------",  // 25 OFF
};

// Applies the kRows row to the controls, then brings the parameters into line with it, so that a
// hidden setting doesn't keep a value the mode can't use. A mode outside 0..25 returns at once and
// leaves panel and parameters as they were.
void mode_step(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  const int mode = p.mode_idx;
  if (mode < 0 || mode > 25) return;
  const char* row = kRows[mode];
  // True from index 20 on: 80 + 2 * 20 = 120, while index 19 gives 118. ARC needs this sensor
  // upper rate both for its box to be enabled and for its value to stay on.
  const bool sensor_fast = 80 + 2 * p.rr_urate_idx >= 120;
  for (std::size_t col = 0; col < kColumns.size(); ++col) {
    const char r = row[col];
    for (Ctl c : kColumns[col]) {
      // The ARC column switches enabling, not visibility, so it is handled before the general '+'
      // and '-' cases and leaves the loop early.
      if (c == C::arc_box) {
        if (r == 'R')
          s.pm[c].enabled = sensor_fast;
        else
          s.pm[c].enabled = false;
        continue;
      }
      if (r == '+')
        s.pm[c].visible = true;
      else if (r == '-')
        s.pm[c].visible = false;
      else if (r == 'D') {
        // -1 means on for this flag: with dynamic AV delay active the fixed sensed delay is
        // hidden. 'D' occurs in modes 8, 9, 14 and 15, and the resets further down leave
        // dyn_avi_on alone in these, so the visibility set here stays right.
        s.pm[c].visible = p.dyn_avi_on != -1;
        if (mode == 9 || mode == 15) s.pm[c].enabled = true;
      }
    }
  }
  s.hide({C::hysteresis_interval_button, C::dynamic_av_delay_button, C::dynamic_av_delay_frame, C::lv_amplitude_frame, C::lv_pulse_width_frame, C::a_lv_delay_frame});
  if (in(mode, {3, 7, 12, 25})) s.hide({C::bivent_button});

  // Hysteresis meaning and dynamic AV delay.
  if (in(mode, {0, 2, 4, 6})) {
    // Exactly one form of hysteresis can be active: -1 in rate_hyst_on or av_hyst_on picks the
    // form caption_step will fill. The index of the other form is zeroed here.
    st.rate_hyst_on = -1;
    st.av_hyst_on = 0;
    p.av_hyst_idx = 0;
  } else if (in(mode, {8, 9, 14, 15, 11, 18})) {
    st.rate_hyst_on = 0;
    st.av_hyst_on = -1;
    p.hyst_idx = 0;
    p.hyst_search_on = 0;
    if (mode == 11 || mode == 18) p.dyn_avi_on = 0;
  } else if (mode == 13) {
    st.rate_hyst_on = 0;
    st.av_hyst_on = -1;
    p.hyst_search_on = 0;
    if (p.dyn_avi_on == -1) {
      p.dyn_avi_on = 0;
      p.hyst_idx = 0;
    }
  } else if (mode == 17) {
    // DDIR edits the AV hysteresis, as DDI and DVIR do: never the form a mode or an implant
    // before left, which would show another value than the one Program sends.
    p.hyst_idx = 0;
    p.hyst_search_on = 0;
    p.dyn_avi_on = 0;
    st.av_hyst_on = -1;
    st.rate_hyst_on = 0;
  } else {
    // The remaining modes, 1, 3, 5, 7, 10, 12, 16 and 19 to 25, have neither form, so both flags,
    // both indices and both search settings are cleared along with the box.
    st.rate_hyst_on = 0;
    st.av_hyst_on = 0;
    p.hyst_idx = 0;
    p.av_hyst_idx = 0;
    p.hyst_search_on = 0;
    p.av_hyst_search_on = 0;
    s.check(C::hysteresis_search_box, 0);
    s.hide({C::hysteresis_search_box});
  }
  if (mode <= 7 || mode == 10 || mode == 12 || mode >= 19) p.dyn_avi_on = 0;
  if (mode <= 13 || in(mode, {16, 20, 23, 25})) {
    // Not used in this mode: kept, as the single-chamber screens keep hysteresis, to be given
    // back by the next mode (and sensor rate) that has it.
    if (!st.arc_held_by_mode && p.arc_on == -1) st.arc_held_by_mode = p.arc_on;
    // Switched off after the line above has put an active value aside. Example: ARC on in DDDR,
    // then DDD: -1 is held and arc_on becomes 0; back in DDDR at 120 or more, -1 returns. The test
    // for an existing held value keeps a second unsuitable mode from replacing it.
    p.arc_on = 0;
  } else if (!sensor_fast) {
    // The mode has ARC but the sensor rate is below 120. A value already held stays held, to be
    // restored once the rate is high enough.
    p.arc_on = 0;
  } else if (st.arc_held_by_mode) {
    p.arc_on = *st.arc_held_by_mode;
    // Emptied once given back; otherwise each later redraw would overwrite a new choice of the
    // user with the old one.
    st.arc_held_by_mode.reset();
  }
  if (in(mode, {3, 7, 12, 25})) p.autopol_on = 0;

  if (!in(mode, {8, 9, 14, 15})) {
    s.hide({C::antitachy_show_frame, C::atrial_tachy_frame});
    s.check(C::antitachy_show_box, 0);
    s.check(C::antitachy_box, 0);
  }
  // The act menu entry was hidden by MarvikDR_screen before this step, so only modes 14 to 24 need
  // to act on it; the others clear the rate response box instead.
  if (mode >= 14 && mode <= 24)
    s.menu_visible(MenuEntry::act, true);
  else
    s.check(C::rate_response_show_box, 0);
}

// Entry of the amplitude list for an index: 0..31 directly, then every fourth entry.
int amp_entry(int i) { return i <= 31 ? i : i + 3 * (i - 31); }

// Turns stored indices into the texts on the buttons. It must follow mode_step, whose hysteresis
// flags and cleared values it uses.
void caption_step(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  const int rate = 30 + 2 * static_cast<int>(p.rate_idx);
  s.caption(C::rate_bpm_button, N(rate) + QStringLiteral(" BPM"));
  s.life(LifeText::rate, N(rate));
  // The same rate as an interval: index 20 gives 30 + 2 * 20 = 70 BPM, and 60000 / 70 is shown as
  // 857 ms. Rates start at 30 for index 0, so the divisor isn't zero for a valid index.
  s.caption(C::rate_ms_button, N(static_cast<double>(num::Int(60000.0 / rate))) + QStringLiteral(" ms"));

  s.caption(C::amplitude_frame, QStringLiteral("A ") + s.text(6));
  s.caption(C::ventricular_amplitude_frame, QStringLiteral("V ") + s.text(6));
  const std::array<std::tuple<Ctl, int, LifeText>, 2> amps = {
      {{C::amplitude_button, p.amp_a_idx, LifeText::amp}, {C::ventricular_amplitude_button, p.amp_v_idx, LifeText::vamp}}};
  for (const auto& [ctl, idx, life] : amps) {
    // A negative index never reaches the list; it gives the no-value caption and an empty life
    // text, as a missing entry does. Index 33 reads entry 33 + 3 * 2 = 39.
    auto volts = idx >= 0 ? s.tooltip_of(List::Fam_sa, amp_entry(idx)) : std::nullopt;
    s.caption(ctl, volts ? *volts + QStringLiteral(" V") : kNoValue);
    s.life(life, volts ? *volts : QString());
  }

  dual_pw_captions_007(s);

  s.caption(C::sensing_frame, QStringLiteral("A ") + s.text(8));
  s.caption(C::ventricular_sensing_frame, QStringLiteral("V ") + s.text(8));
  // The atrial scale widens from index 4: index 3 stays 3 and shows 1.4 mV, index 4 becomes 5 and
  // shows 2.2 mV, index 5 becomes 7 and shows 3 mV.
  const int sa = p.sens_a_idx < 4 ? p.sens_a_idx : 2 * p.sens_a_idx - 3;
  s.caption(C::sensitivity_button, N(0.2 + 0.4 * sa) + QStringLiteral(" mV"));
  s.caption(C::ventricular_sensitivity_button, N(p.sens_v_idx + 0.5) + QStringLiteral(" mV"));

  s.caption(C::refractory_frame, QStringLiteral("A ") + s.text(10));
  s.caption(C::ventricular_refractory_frame, QStringLiteral("V ") + s.text(10));
  s.caption(C::refractory_button, N(200 + 25 * p.refr_a_idx) + QStringLiteral(" ms"));
  s.caption(C::ventricular_refractory_button, N(200 + 25 * p.refr_v_idx) + QStringLiteral(" ms"));
  s.caption(C::pvarp_button, N(200 + 25 * p.pvarp_idx) + QStringLiteral(" ms"));

  if (st.rate_hyst_on == -1) rate_hyst_form(s);
  s.caption(C::paced_av_delay_button, N(20 + 15 * p.pavi_idx) + QStringLiteral(" ms"));
  s.caption(C::sensed_av_delay_button, N(20 + 15 * p.savi_idx) + QStringLiteral(" ms"));
  if (st.av_hyst_on == -1) av_hyst_form(s);
  s.caption(C::upper_rate_mode_button, QStringLiteral("Wenckebach"));
  s.caption(C::upper_rate_button, N(80 + 2 * p.urate_idx) + QStringLiteral(" BPM"));
  if (auto t = s.tag_number(List::Fbl_sbl, p.blank_idx))
    s.caption(C::blanking_button, *t + QStringLiteral("ms"));
  else
    s.caption(C::blanking_button, kNoValue);
  s.caption(C::atrial_polarity_button, p.pol_a == 0 ? QStringLiteral("A Bi") : QStringLiteral("A Uni"));
  s.caption(C::ventricular_polarity_button, p.pol_v == 0 ? QStringLiteral("V Bi") : QStringLiteral("V Uni"));
  // Zero is bipolar for all three polarities, but other values fall differently: pacing polarity
  // reads anything except 0 as Uni, sensing polarity only 1.
  s.caption(C::sensing_polarity_button, p.pol_sens == 1 ? QStringLiteral("S Uni") : QStringLiteral("S Bi"));

  anti_tachy_group(s);
  s.check(C::auto_polarity_box, p.autopol_on);
}

}  // namespace
}  // namespace screens

void MarvikDR_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  auto& p = st.par;
  const bool code24 = is_dual_rr_am_family(st.model_code);

  s.hide({C::dynamic_av_delay_button});
  s.menu_visible(MenuEntry::act, false);
  s.hide({C::night_rate_frame, C::night_show_frame});
  p.night_on = 0;
  p.auto_day_on = 0;
  s.check(C::night_show_box, 0);
  s.show({C::auto_polarity_box});
  if (auto name = pickers::mode_name(p.mode_idx)) s.caption(C::mode_button, qs(*name));
  s.hide({C::hysteresis_interval_button});
  s.show({C::hysteresis_search_box});
  // The mode table doesn't enable upper_rate_mode_button again, so it stays a fixed display;
  // arc_box can be enabled by mode_step.
  s.disable({C::upper_rate_mode_button, C::arc_box});
  p.am_on = 0;
  p.biv_on = 0;
  if (code24) {
    s.show({C::auto_measure_button});
    s.menu_visible(MenuEntry::AFCNT, true);
  } else {
    s.menu_checked(MenuEntry::AFCNT, false);
    s.menu_visible(MenuEntry::AFCNT, false);
  }

  mode_step(s);
  // Family 24 measures no ventricular threshold in these modes, and Program sends its automatic
  // measurement off: off here already, so it is pending and named like the mode's other changes.
  if (code24 && in(p.mode_idx, {1, 3, 4, 5, 6, 7, 10, 12, 16, 20, 22, 23, 24, 25})) p.am_v_on = 0;
  // Gets only the panel, so it has to come after mode_step has settled the anti-tachy boxes.
  toggle_antitachy_frame(pm);
  caption_step(s);

  if (no_implant(st)) {
    s.battery(QStringLiteral("---"), std::nullopt);
  } else {
    st.batt_raw = st.param_buf[34];
    // Caps the raw reading before the label is worked out: 255 is treated as 254.
    if (st.batt_raw >= 255) st.batt_raw = 254;
    show_battery(s, battery_dr(st.batt_raw));
  }

  auto& b = st.param_buf;
  // Every status the image reports is noted for the entry; a later note never replaces one.
  const bool magnet = b[21] & 128;
  if (magnet) {
    s.info(s.text(136));
    st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
  }
  // The buffer is a reference, so this clears the reported bit in the stored image and the next
  // redraw doesn't note it again. The result was saved in `magnet` first because the note below
  // still needs it.
  b[21] &= 127;
  if (b[19] & 1) {
    s.info(QStringLiteral("V ") + s.text(137));
    const QString note = QStringLiteral("(V ") + s.text(186) + QStringLiteral(")");
    // With no magnet note this starts a fresh log message; with one it is appended. The atrial
    // note below appends in either case, so bits 0 and 1 together give the V note followed by the
    // A note.
    st.log_msg = magnet ? st.log_msg + note : note;
  }
  if (b[19] & 2) {
    s.info(QStringLiteral("A ") + s.text(137));
    st.log_msg += QStringLiteral("(A ") + s.text(186) + QStringLiteral(")");
  }
  // Clears bits 0 and 1, now reported, and keeps the other six: 7 becomes 4.
  b[19] &= 252;

  s.caption(C::sensor_rate_button, N(80 + 2 * p.rr_urate_idx));
  s.caption(C::rate_slope_button, N(p.rr_slope_idx + 1));
  s.caption(C::rate_up_time_button, N(10 * (p.rr_up_idx + 1)));
  s.caption(C::rate_down_time_button, N(p.rr_down_idx + 1));
  // Reads arc_on after mode_step may have cleared or restored it. The flags differ in their value
  // for on: -1 for arc_on and mri_on, 1 for am_v_on and af_on.
  s.check(C::arc_box, p.arc_on == -1 ? 1 : 0);
  s.menu_visible(MenuEntry::MRI, true);
  s.menu_checked(MenuEntry::MRI, p.mri_on == -1);
  if (code24) {
    s.show({C::auto_measure_frame});
    s.caption(C::auto_measure_button, s.text(p.am_v_on == 1 ? 131 : 132));
    s.menu_checked(MenuEntry::AFCNT, p.af_on == 1);
  }
}

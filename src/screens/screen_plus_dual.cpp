// Families 28 (dual chamber, rate responsive) and 21 (CRT): the plus screen. Its mode blocks are
// tested one after the other, so a mode can meet several and a later one overrides an earlier.

#include "common/families.h"
#include "common/numbers.h"
#include "screens/family_screen.h"
#include "screens/plus_groups.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

// Draws the plus panel and makes the parameters agree with the pacing mode. MarvikDR_N_screen
// shows and enables a wide set of controls, Blocks::run takes away what the mode lacks and zeroes
// the matching parameters, and captions_and_magnet and the group functions then display what is
// left. The short helpers of Blocks each switch off one feature, control and value together, so
// that nothing hidden stays set. The hysteresis flags written by run choose the form shown later,
// and lv_group adds the left ventricular controls for the CRT family. The order must be kept,
// since later steps read values that run has changed.
struct Blocks {
  Screen& s;
  ParamSet& p;
  ModelState& st;

  // run calls this for all modes but 8, 9, 14 and 15, whose blocks show the anti-tachy frame
  // instead.
  void AT() {
    s.hide({C::atrial_tachy_frame, C::antitachy_show_frame});
    s.check(C::antitachy_show_box, 0);
    s.check(C::antitachy_box, 0);
  }
  // Disabling the boxes alone would leave the features set in the parameters, so all four values
  // are zeroed too. This includes vsp_on, which VSP may turn on; no mode calls both.
  void FEAT() {
    s.disable({C::vsp_box, C::af_box, C::ncap_box, C::pvc_box});
    p.vsp_on = p.af_on = p.ncap_on = p.pvc_on = 0;
  }
  // Modes 0, 4, 8 and 9 are the ones that get through run without this call and so can keep rate
  // drop.
  void RD() {
    s.disable({C::rate_drop_box});
    p.rdrop_on = 0;
  }
  // Clears the values of both hysteresis forms but not rate_hyst_on and av_hyst_on, which say what
  // form applies; the calling blocks set those themselves.
  void HY() {
    s.hide({C::hysteresis_search_box});
    s.check(C::hysteresis_search_box, 0);
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = p.av_hyst_idx = 0;
  }
  // Also clears the rate response box, which is how mode 25 gets it cleared: the test at the start
  // of run covers only 0 to 13.
  void NIGHT() {
    s.hide({C::night_show_frame, C::night_rate_frame});
    s.check(C::night_show_box, 0);
    s.check(C::rate_response_show_box, 0);
    s.check(C::auto_day_rate_box, 0);
    p.night_on = p.auto_day_on = 0;
  }
  void OPT() {
    s.disable({C::lead_monitor_button, C::auto_polarity_box});
    p.ldmon_only_on = p.autopol_on = 0;
  }
  // Atrial automatic measurement requires vsp: if am_a_on is 1 while vsp_on is 0, the user is
  // informed and vsp_on is set. The parameter changes during a redraw, and a second redraw finds
  // it set and gives no message.
  void VSP() {
    if (p.am_a_on == 1 && p.vsp_on == 0) {
      s.info(s.text(138));
      p.vsp_on = 1;
    }
  }
  // The limit falls at index 20: 80 + 2 * 20 = 120 enables the box, 118 disables it and drops the
  // value. Enabling leaves arc_on as it is.
  void ARC() {
    if (80 + 2 * p.rr_urate_idx < 120) {
      s.disable({C::arc_box});
      p.arc_on = 0;
    } else {
      s.enable({C::arc_box});
    }
  }
  void no_pvc() {
    s.disable({C::pvc_box});
    p.pvc_on = 0;
  }
  // Leaves vsp alone, unlike FEAT, so modes 11 and 17 can call it after VSP without undoing that
  // step.
  void no_af_ncap_pvc() {
    s.disable({C::af_box, C::ncap_box, C::pvc_box});
    p.ncap_on = p.af_on = p.pvc_on = 0;
  }
  // OVO and OAO: the sensing-only modes; `out` are the output controls of the paced chamber.
  void sense_only(std::initializer_list<Ctl> out) {
    AT();
    NIGHT();
    s.hide({C::rate_bpm_button, C::rate_ms_button});
    s.hide(out);
    s.hide({C::hysteresis_search_box, C::bivent_button, C::auto_measure_button, C::hysteresis_button, C::hysteresis_interval_button});
    p.biv_on = 0;
    // Must come after the single-chamber block, which has just set this flag to -1 for the same
    // mode. That block has also hidden the other chamber, so `out` needs to name only the controls
    // of this one.
    st.rate_hyst_on = 0;
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = 0;
    s.check(C::hysteresis_search_box, 0);
    p.am_a_on = p.am_v_on = 0;
    OPT();
    no_pvc();
    RD();
  }

  // Applies each block that matches, from general to special. Mode 20, for instance, goes through
  // the ventricular block, the block for 1 and 20, and the sensor block. Moving a block changes
  // which value wins. An index outside 0..25 matches none, and the starting state remains.
  void run(int m) {
    if (m >= 0 && m <= 13) s.check(C::rate_response_show_box, 0);
    // Ventricular single-chamber modes: everything atrial and everything about AV timing goes,
    // with the values behind it. Rate hysteresis is chosen here for now; the blocks for mode 3 and
    // for 19 to 21 override it.
    if ((m >= 0 && m <= 3) || (m >= 19 && m <= 21)) {
      AT();
      s.hide({C::amplitude_button, C::pulse_width_button, C::sensitivity_button, C::refractory_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::upper_rate_mode_button, C::blanking_button, C::pvarp_button,
              C::atrial_polarity_button, C::dynamic_av_delay_frame, C::dynamic_av_delay_button, C::upper_rate_button});
      p.dyn_avi_on = 0;
      st.rate_hyst_on = -1;
      st.av_hyst_on = 0;
      p.biv_on = 0;
      p.av_hyst_idx = 0;
      p.am_a_on = 0;
      FEAT();
    }
    // The atrial counterpart: ventricular and AV controls go, and ventricular instead of atrial
    // measurement is switched off.
    if ((m >= 4 && m <= 7) || (m >= 22 && m <= 24)) {
      AT();
      s.hide({C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::ventricular_sensitivity_button, C::ventricular_refractory_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::upper_rate_mode_button, C::blanking_button, C::pvarp_button,
              C::ventricular_polarity_button, C::dynamic_av_delay_frame, C::dynamic_av_delay_button, C::upper_rate_button});
      p.dyn_avi_on = 0;
      p.biv_on = 0;
      st.rate_hyst_on = -1;
      st.av_hyst_on = 0;
      p.av_hyst_idx = 0;
      p.am_v_on = 0;
      FEAT();
    }
    // Asynchronous ventricular pacing senses nothing, so sensitivity, refractory and sensing
    // polarity go as well, and there is no hysteresis without sensed beats.
    if (m == 1 || m == 20) {
      AT();
      s.hide({C::hysteresis_button, C::hysteresis_interval_button, C::ventricular_sensitivity_button, C::ventricular_refractory_button, C::sensing_polarity_button});
      HY();
      RD();
      no_pvc();
      p.am_a_on = p.am_v_on = 0;
    }
    if (m == 5 || m == 23) {
      AT();
      s.hide({C::hysteresis_button, C::hysteresis_interval_button, C::sensitivity_button, C::sensing_polarity_button, C::refractory_button});
      HY();
      RD();
      no_pvc();
      p.am_a_on = p.am_v_on = 0;
    }
    if (in(m, {2, 21, 6, 24})) {
      AT();
      // Brings back the upper rate button that the single-chamber block has just hidden; placed
      // earlier, this would have no effect.
      s.show({C::upper_rate_button});
      RD();
    }
    if (m == 8 || m == 14) {
      // Hides the fixed sensed delay while dynamic AV delay is on (-1). Both hysteresis flags are
      // set below, so that the AV form is filled and the rate form skipped.
      if (p.dyn_avi_on == -1) s.hide({C::sensed_av_delay_button});
      s.hide({C::hysteresis_interval_button, C::dynamic_av_delay_frame});
      s.show({C::hysteresis_button});
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      p.hyst_idx = 0;
      s.show({C::antitachy_show_frame});
      p.hyst_search_on = 0;
      VSP();
    }
    // VDD and VDDR don't pace the atrium: atrial output and the paced AV delay go, and atrial
    // measurement and ncap are switched off. The sensed delay remains as the one AV delay, shown
    // unless dynamic AV delay replaces it.
    if (m == 9 || m == 15) {
      s.hide({C::amplitude_button, C::pulse_width_button, C::hysteresis_button, C::hysteresis_interval_button, C::paced_av_delay_button, C::atrial_polarity_button, C::blanking_button});
      s.enable({C::sensed_av_delay_button});
      s.hide({C::dynamic_av_delay_frame});
      s.show({C::sensed_av_delay_button}, p.dyn_avi_on != -1);
      s.show({C::hysteresis_button});
      p.hyst_search_on = 0;
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      p.hyst_idx = 0;
      s.show({C::antitachy_show_frame});
      s.disable({C::ncap_box});
      p.ncap_on = 0;
      p.am_a_on = 0;
    }
    if (m == 10 || m == 16) {
      AT();
      // With no sensing in either chamber, the controls that depend on a sensed event go:
      // sensitivities, refractory periods, sensed AV delay, upper rate and hysteresis.
      s.hide({C::sensitivity_button, C::refractory_button, C::sensed_av_delay_button, C::upper_rate_mode_button, C::blanking_button, C::pvarp_button, C::dynamic_av_delay_button, C::upper_rate_button, C::hysteresis_button,
              C::hysteresis_interval_button, C::ventricular_sensitivity_button, C::ventricular_refractory_button, C::sensing_polarity_button, C::dynamic_av_delay_frame});
      p.dyn_avi_on = 0;
      st.rate_hyst_on = st.av_hyst_on = 0;
      HY();
      p.am_a_on = p.am_v_on = 0;
      FEAT();
      RD();
    }
    if (m == 11 || m == 17) {
      AT();
      s.hide({C::hysteresis_button, C::hysteresis_interval_button, C::sensed_av_delay_button, C::dynamic_av_delay_button, C::upper_rate_button, C::upper_rate_mode_button, C::dynamic_av_delay_frame});
      if (p.dyn_avi_on == -1) p.dyn_avi_on = 0;
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      s.show({C::hysteresis_button});
      p.hyst_idx = p.hyst_search_on = 0;
      // Can turn vsp on, so what follows may only use helpers that leave vsp_on alone.
      VSP();
      RD();
      no_af_ncap_pvc();
    }
    // DVI and DVIR don't sense the atrium, so atrial sensitivity, refractory and PVARP go too.
    // am_a_on is cleared, which leaves no case for the VSP check made in modes 11 and 17.
    if (m == 13 || m == 18) {
      AT();
      s.hide(
          {C::hysteresis_interval_button, C::sensed_av_delay_button, C::dynamic_av_delay_button, C::upper_rate_button, C::upper_rate_mode_button, C::dynamic_av_delay_frame, C::sensitivity_button, C::refractory_button, C::pvarp_button});
      if (p.dyn_avi_on == -1) p.dyn_avi_on = 0;
      p.hyst_idx = 0;
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      p.hyst_search_on = 0;
      p.am_a_on = 0;
      no_af_ncap_pvc();
      RD();
    }
    if (m == 3) sense_only({C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::ventricular_polarity_button});
    if (m == 7) sense_only({C::amplitude_button, C::pulse_width_button, C::atrial_polarity_button});
    if (m == 12 || m == 25) {
      AT();
      NIGHT();
      s.hide({C::rate_bpm_button, C::rate_ms_button,   C::amplitude_button,    C::pulse_width_button,     C::paced_av_delay_button,   C::sensed_av_delay_button, C::upper_rate_mode_button,
              C::blanking_button,   C::pvarp_button, C::atrial_polarity_button, C::dynamic_av_delay_frame, C::dynamic_av_delay_button, C::upper_rate_button, C::ventricular_amplitude_button,
              C::ventricular_pulse_width_button,   C::bivent_button,   C::ventricular_polarity_button, C::auto_measure_button,   C::hysteresis_button,    C::hysteresis_interval_button});
      p.dyn_avi_on = p.biv_on = 0;
      st.rate_hyst_on = st.av_hyst_on = 0;
      HY();
      p.am_a_on = p.am_v_on = 0;
      OPT();
      FEAT();
      RD();
      // Mode 12 still senses in both chambers and keeps these controls; mode 25 loses them and the
      // features frame.
      if (m == 25) s.hide({C::sensitivity_button, C::ventricular_sensitivity_button, C::refractory_button, C::ventricular_refractory_button, C::sensing_polarity_button, C::features_frame});
    }
    // Comes last so that its flags win. In mode 19 the ventricular block set rate_hyst_on to -1
    // and av_hyst_on to 0; here they become 0 and -1, so the caption step calls av_hyst_form.
    // Single-chamber modes, 19 and up, also lose the hysteresis controls and the AV index.
    if (m >= 14 && m <= 24) {
      s.show({C::rate_response_show_frame});
      s.menu_visible(MenuEntry::act, true);
      ARC();
      RD();
      if (m >= 19) {
        s.hide({C::hysteresis_search_box, C::hysteresis_button});
        p.av_hyst_search_on = 0;
        s.check(C::hysteresis_search_box, 0);
        p.av_hyst_idx = 0;
      }
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      p.hyst_idx = 0;
      p.hyst_search_on = 0;
      s.check(C::auto_day_rate_box, 0);
      p.auto_day_on = 0;
    }
  }
};

// Displays the indices as left by run and reports the magnet bit. Amplitudes without a voltage get
// the no-value caption and an empty life text.
void captions_and_magnet(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  dual_pw_captions_007(s);

  s.caption(C::atrial_polarity_button, p.pol_a == 0 ? QStringLiteral("A Bi") : QStringLiteral("A Uni"));
  s.caption(C::ventricular_polarity_button, p.pol_v == 0 ? QStringLiteral("V Bi") : QStringLiteral("V Uni"));
  s.caption(C::sensing_polarity_button, p.pol_sens == 1 ? QStringLiteral("S Uni") : QStringLiteral("S Bi"));

  s.caption(C::amplitude_frame, QStringLiteral("A ") + s.text(6));
  auto a = amp_volts(p.amp_a_idx);
  s.caption(C::amplitude_button, a ? N(*a) + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::amp, a ? N(*a) : QString());

  if ((st.batt_flags & 128) == 128) {
    s.info(s.text(136));
    st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
  }
  // Clears the magnet bit once noted but keeps the low bits for the noise notes of the caller: 131
  // becomes 3. The caller therefore has to save the magnet state before calling this function.
  st.batt_flags &= 127;

  auto blank = s.tag_number(List::Fbl_sbl, p.blank_idx);
  s.caption(C::blanking_button, blank ? *blank + QStringLiteral("ms") : kNoValue);
  s.caption(C::ventricular_amplitude_frame, QStringLiteral("V ") + s.text(6));
  auto v = amp_volts(p.amp_v_idx);
  s.caption(C::ventricular_amplitude_button, v ? N(*v) + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::vamp, v ? N(*v) : QString());
  s.caption(C::ventricular_refractory_frame, QStringLiteral("V ") + s.text(10));
  s.caption(C::ventricular_refractory_button, N(200 + 25 * p.refr_v_idx) + QStringLiteral(" ms"));

  if (st.rate_hyst_on == -1) rate_hyst_form(s);

  s.caption(C::pvarp_button, N(200 + 25 * p.pvarp_idx) + QStringLiteral(" ms"));
  s.caption(C::refractory_frame, QStringLiteral("A ") + s.text(10));
  s.caption(C::refractory_button, N(200 + 25 * p.refr_a_idx) + QStringLiteral(" ms"));
  s.caption(C::upper_rate_mode_button, QStringLiteral("Wenckebach"));
  s.caption(C::upper_rate_button, N(80 + 2 * p.urate_idx) + QStringLiteral(" BPM"));

  s.caption(C::sensing_frame, QStringLiteral("A ") + s.text(8));
  // The last step is off the regular scale: index 14 shows 0.2 + 0.4 * 14 = 5.8 mV, but 15 shows
  // 6.4 and not 6.2. The ventricular scale below does the same, with 16 in place of 15.5.
  s.caption(C::sensitivity_button,
            N(p.sens_a_idx == 15 ? 6.4 : 0.2 + 0.4 * p.sens_a_idx) + QStringLiteral(" mV"));
  s.caption(C::ventricular_sensing_frame, QStringLiteral("V ") + s.text(8));
  s.caption(C::ventricular_sensitivity_button, N(p.sens_v_idx == 15 ? 16 : p.sens_v_idx + 0.5) + QStringLiteral(" mV"));

  const int rate = 30 + 2 * static_cast<int>(p.rate_idx);
  s.caption(C::rate_bpm_button, N(rate) + QStringLiteral(" BPM"));
  s.life(LifeText::rate, N(rate));
  s.caption(C::rate_ms_button, N(static_cast<double>(num::Int(60000.0 / rate))) + QStringLiteral(" ms"));

  if (st.av_hyst_on == -1) av_hyst_form(s);

  s.caption(C::paced_av_delay_button, N(20 + 15 * p.pavi_idx) + QStringLiteral(" ms"));
  s.caption(C::sensed_av_delay_button, N(20 + 15 * p.savi_idx) + QStringLiteral(" ms"));
}

// An index other than 0, 1 or 2, negative ones included, gives the default text.
QString lv_polarity(int idx) {
  switch (idx) {
    case 0:
      return QStringLiteral("Uni");
    case 1:
      return QStringLiteral("Bi");
    case 2:
      return QStringLiteral("LtR");
    default:
      return QStringLiteral("LrR");
  }
}

// Called for the CRT family alone, after run, which sets biv_on to 0 in modes 0 to 7, 12 and 19 to
// 25; those take the hiding branch.
void lv_group(Screen& s) {
  auto& p = s.st.par;
  if (p.biv_on == -1) {
    const LayoutValues& lay = s.host.layout();
    auto& pm = s.pm;
    pm[C::lv_amplitude_button].width = lay.lay_w6 / 2;
    pm[C::lv_polarity_button].width = lay.lay_w6 / 2;
    pm[C::lv_polarity_button].height = lay.lay_h6;
    pm[C::lv_polarity_button].font_size = lay.base_font_size;
    s.show({C::lv_polarity_button});
    // Uses the width assigned above, so the halving must come first. With lay_w6 = 200, a gap of
    // 10 and the amplitude button at 50, this gives 50 + 100 + 10 + 20 = 180.
    pm[C::lv_polarity_button].left = pm[C::lv_amplitude_button].left + pm[C::lv_amplitude_button].width + lay.lay_gap + 20;
    // Beside the amplitude button it belongs to: on its row, not at the frame's top edge.
    pm[C::lv_polarity_button].top = pm[C::lv_amplitude_button].top;

    s.show({C::lv_amplitude_frame, C::lv_pulse_width_frame});
    s.check(C::bivent_box, 1);
    s.caption(C::av_delay_frame, QStringLiteral("AVI (P/S/V-V Del)"));
    // While biventricular pacing is on, this button carries the V-V delay, so it is shown even
    // where run has hidden it. Its caption is set below from alv_delay_idx: 3 gives 30ms.
    s.show({C::dynamic_av_delay_button});

    s.caption(C::lv_polarity_button, lv_polarity(p.pol_lv_idx));
    const QString lvpw = pw_text_007(p.pw_lv_idx);
    s.caption(C::lv_pulse_width_button, lvpw + QStringLiteral(" ms"));
    s.life(LifeText::lvpw, lvpw);
    s.check(C::lv_only_box, p.lv_only_on);
    s.check(C::lv_first_box, p.lv_first_on);
    auto lv = amp_volts(p.amp_lv_idx);
    s.caption(C::lv_amplitude_button, lv ? N(*lv) + QStringLiteral("V") : kNoValue);
    // Passes on the finished caption, unit or no-value text included, whereas the pulse width goes
    // out without its unit.
    s.life(LifeText::lvamp, s.pm[C::lv_amplitude_button].caption);
    s.caption(C::dynamic_av_delay_button, N(10 * p.alv_delay_idx) + QStringLiteral("ms"));
  } else {
    s.hide({C::lv_amplitude_frame, C::lv_pulse_width_frame});
    s.check(C::bivent_box, 0);
    s.caption(C::av_delay_frame, QStringLiteral("AVI (Pace/Sen)"));
    s.hide({C::dynamic_av_delay_button});
  }
}

}  // namespace
}  // namespace screens

void MarvikDR_N_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  auto& p = st.par;
  // The captions note the magnet switch; the noise notes below go after it, never in its place.
  const bool magnet = (st.batt_flags & 128) == 128;

  if (is_plus_crt_family(st.model_code))
    s.show({C::bivent_box});
  else
    hide_bivent(s);
  s.disable({C::rate_ms_button});
  s.show({C::auto_polarity_box, C::auto_measure_frame, C::auto_measure_button, C::features_frame});
  s.enable({C::lead_monitor_button});
  s.hide({C::rate_response_show_frame});
  pm[C::features_frame].top = pm[C::auto_measure_frame].top;
  pm[C::features_frame].left = pm[C::night_show_frame].left;
  pm[C::rate_drop_rate_frame].left = pm[C::av_delay_frame].left;
  // Sets the row for all three rate drop frames, 5 below the summed height and top; the other two
  // copy this top, so it has to be computed before them.
  pm[C::rate_drop_rate_frame].top = pm[C::upper_rate_frame].height + pm[C::av_delay_frame].top + 5;
  pm[C::rate_drop_limits_frame].left = pm[C::ventricular_sensing_frame].left;
  pm[C::rate_drop_limits_frame].top = pm[C::rate_drop_rate_frame].top;
  pm[C::rate_drop_detection_frame].left = pm[C::auto_measure_frame].left;
  pm[C::rate_drop_detection_frame].top = pm[C::rate_drop_rate_frame].top;
  // Undoes what an earlier mode may have disabled, since run disables these controls but doesn't
  // enable them again. For the same reason it must stand before run.
  s.enable({C::vsp_box, C::af_box, C::ncap_box, C::pvc_box, C::auto_polarity_box, C::auto_measure_button});
  exclude_biv_rate_drop(s);
  if (auto name = pickers::mode_name(p.mode_idx)) s.caption(C::mode_button, qs(*name));
  s.hide({C::hysteresis_interval_button});
  s.show({C::hysteresis_search_box});
  s.disable({C::upper_rate_mode_button, C::arc_box});

  // Everything above is the starting state that run cuts down; everything below shows the result.
  // A parameter displayed before this call could still be changed by it.
  Blocks{s, p, st}.run(p.mode_idx);

  captions_and_magnet(s);
  night_group(s);
  feature_boxes(s);
  rate_drop_group(s);
  if (is_plus_crt_family(st.model_code)) lv_group(s);
  plus_battery(s);
  anti_tachy_group(s);

  if ((st.batt_flags & 1) == 1) {
    s.info(QStringLiteral("V ") + s.text(137));
    const QString note = QStringLiteral("(V ") + s.text(186) + QStringLiteral(")");
    // Appends to the magnet note if there was one, otherwise replaces the old log message.
    // `magnet` is used because the bit itself has been cleared by now.
    st.log_msg = magnet ? st.log_msg + note : note;
  }
  if ((st.batt_flags & 2) == 2) {
    s.info(QStringLiteral("A ") + s.text(137));
    st.log_msg += QStringLiteral("(A ") + s.text(186) + QStringLiteral(")");
  }
  // Drops the two noise bits just reported, so that the next redraw doesn't repeat them, and keeps
  // the others.
  st.batt_flags &= 252;

  rate_response_mri(s);
}

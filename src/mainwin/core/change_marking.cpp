#include "mainwin/core/change_marking.h"
#include "common/families.h"
#include "models/param_twins.h"

#include <QStringList>
#include <array>
#include <initializer_list>

namespace {

using C = Ctl;

int flag_as_twin(int v) { return v == -1 ? 1 : 0; }

// One compared pair and the controls that show it.
struct MarkRow {
  bool (*differs)(const ModelState&);
  std::array<Ctl, 2> ctls;
  int n_ctls;
  bool (*applies)(const ModelState&) = nullptr;
  // A later row that shares its button with an earlier one: blue from the earlier row stands,
  // so the button never shows black over an edited value.
  bool keeps_blue = false;
};

#define PAIR(field) [](const ModelState& s) { return s.par.field != s.pm.field; }
#define MAPPED(field) \
  [](const ModelState& s) { return flag_as_twin(s.par.field) != s.pm.field; }
#define ONE(c) {C::c, C::c}, 1
#define TWO(a, b) {C::a, C::b}, 2

// The plus families' Auto Measure button shows ON while either channel's flag is on.
constexpr auto plus_am = [](const ModelState& s) { return is_plus_family(s.model_code); };
bool plus_am_differs(const ModelState& s) {
  return s.par.am_a_on != s.pm.am_a_on || s.par.am_v_on != s.pm.am_v_on;
}

constexpr auto fam78 = [](const ModelState& s) { return has_35v_output(s.model_code); };
constexpr auto av_hyst = [](const ModelState& s) {
  return is_dual_rr_or_plus_family(s.model_code) && s.av_hyst_on != 0;
};
constexpr auto rate_hyst = [](const ModelState& s) {
  return is_dual_rr_or_plus_family(s.model_code) && s.rate_hyst_on != 0;
};

// On the single-chamber rate-responsive families rate_hyst_on is the implant's hysteresis switch.
constexpr auto hyst_switch = [](const ModelState& s) { return is_single_rr_family(s.model_code); };
bool hyst_switch_differs(const ModelState& s) {
  return hyst_switch(s) && s.rate_hyst_on != s.pm_rate_hyst_on;
}

const MarkRow kRows[] = {
    {PAIR(mode_idx), ONE(mode_button)},
    {PAIR(rate_idx), TWO(rate_bpm_button, rate_ms_button)},
    {PAIR(amp_a_idx), ONE(amplitude_button)},
    {PAIR(amp_v_idx), ONE(ventricular_amplitude_button)},
    {PAIR(pw_a_idx), ONE(pulse_width_button)},
    {PAIR(pw_v_idx), ONE(ventricular_pulse_width_button)},
    {PAIR(sens_a_idx), ONE(sensitivity_button)},
    {PAIR(sens_v_idx), ONE(ventricular_sensitivity_button)},
    {PAIR(refr_a_idx), ONE(refractory_button)},
    {PAIR(refr_v_idx), ONE(ventricular_refractory_button)},
    {PAIR(pvarp_idx), ONE(pvarp_button)},
    {PAIR(hyst_idx), TWO(hysteresis_button, hysteresis_interval_button)},
    {PAIR(pavi_idx), TWO(paced_av_delay_button, sensed_av_delay_button)},  // the sensed AV delay button follows the paced one
    {PAIR(urate_idx), ONE(upper_rate_button)},
    {PAIR(savi_idx), ONE(dynamic_av_delay_0)},
    {PAIR(dyn_avi1_idx), ONE(dynamic_av_delay_1)},
    {PAIR(dyn_avi2_idx), ONE(dynamic_av_delay_2)},
    {PAIR(dyn_rate1), ONE(dynamic_rate1_button)},
    {PAIR(dyn_rate2), ONE(dynamic_rate2_button)},
    {PAIR(blank_idx), ONE(blanking_button)},
    {PAIR(urate_mode_idx), ONE(upper_rate_mode_button)},
    {PAIR(pol_a), ONE(atrial_polarity_button)},
    {PAIR(pol_v), ONE(ventricular_polarity_button)},
    {PAIR(pol_sens), ONE(sensing_polarity_button)},
    {PAIR(alv_delay_idx), ONE(a_lv_delay_button)},
    {PAIR(pw_lv_idx), ONE(lv_pulse_width_button)},
    {PAIR(biv_on), TWO(bivent_button, bivent_box)},
    {PAIR(amp_lv_idx), ONE(lv_amplitude_button)},
    {PAIR(pol_lv_idx), ONE(lv_polarity_button)},
    {[](const ModelState& s) {
       return s.par.lv_first_on != s.pm.lv_first_on || s.par.lv_only_on != s.pm.lv_only_on;
     },
     ONE(dynamic_av_delay_button)},
    {PAIR(lv_first_on), ONE(lv_first_box)},
    {PAIR(lv_only_on), ONE(lv_only_box)},
    {PAIR(am_on), ONE(auto_measure_button)},
    {plus_am_differs, ONE(auto_measure_button), plus_am, true},
    {PAIR(rdrop_on), ONE(rate_drop_button)},
    {PAIR(rdrop_det1_idx), ONE(rate_drop_detection1_button)},
    {PAIR(rdrop_det2_idx), ONE(rate_drop_detection2_button)},
    {PAIR(rdrop_rate_idx), ONE(rate_drop_rate_button)},
    {PAIR(rdrop_dur_idx), ONE(rate_drop_duration_button)},
    {PAIR(rdrop_upper_idx), ONE(rate_drop_upper_button)},
    {PAIR(rdrop_lower_idx), ONE(rate_drop_lower_button)},
    {PAIR(amp35_a_on), ONE(amplitude_button), fam78, true},
    {PAIR(amp35_v_on), ONE(ventricular_amplitude_button), fam78, true},
    {MAPPED(dyn_avi_on), ONE(dynamic_av_delay_button), nullptr, true},
    {PAIR(av_hyst_idx), ONE(hysteresis_button), av_hyst},
    {PAIR(av_hyst_search_on), ONE(hysteresis_search_box), av_hyst},
    {PAIR(hyst_idx), TWO(hysteresis_button, hysteresis_interval_button), rate_hyst},
    {PAIR(hyst_search_on), ONE(hysteresis_search_box), rate_hyst},
    {hyst_switch_differs, ONE(hysteresis_button), hyst_switch, true},
    {PAIR(rr_urate_idx), ONE(sensor_rate_button)},
    {PAIR(rr_up_idx), ONE(rate_up_time_button)},
    {PAIR(rr_down_idx), ONE(rate_down_time_button)},
    {PAIR(rr_slope_idx), ONE(rate_slope_button)},
    {PAIR(at_rate_idx), ONE(at_rate_button)},
    {PAIR(at_entry_idx), ONE(at_entry_button)},
    {PAIR(at_exit_idx), ONE(at_exit_button)},
    {PAIR(at_on), ONE(antitachy_box)},
    {PAIR(autopol_on), ONE(auto_polarity_box)},
    {MAPPED(arc_on), ONE(arc_box)},
    {PAIR(night_rate_idx), ONE(night_rate_button)},
    {PAIR(night_on), ONE(night_box)},
    {PAIR(night_min_idx), ONE(night_minute_button)},
    {PAIR(night_hour), ONE(night_hour_button)},
    {PAIR(auto_day_on), ONE(auto_day_rate_box)},
    {PAIR(day_min_idx), ONE(day_minute_button)},
    {PAIR(day_hour), ONE(day_hour_button)},
    {PAIR(vsp_on), ONE(vsp_box)},
    {PAIR(ncap_on), ONE(ncap_box)},
    {PAIR(pvc_on), ONE(pvc_box)},
    {PAIR(af_on), ONE(af_box)},
    {PAIR(rdrop_on), ONE(rate_drop_box)},
};

#undef PAIR
#undef MAPPED
#undef ONE
#undef TWO

}  // namespace

ParamSet as_twins(const ParamSet& working) { return twins_of(working); }

void mark_changed_params(ModelState& st, PanelModel& pm) {
  std::array<bool, kCtlCount> blue{};
  // A control whose rows do not apply to the family in hand is not marked by them: black, not
  // the blue another family's pending value left on it.
  for (const MarkRow& row : kRows)
    for (int i = 0; i < row.n_ctls; ++i) pm[row.ctls[i]].colour = PanelColour::Black;
  for (const MarkRow& row : kRows) {
    if (row.applies && !row.applies(st)) continue;
    const bool differs = row.differs(st);
    for (int i = 0; i < row.n_ctls; ++i) {
      const Ctl c = row.ctls[i];
      const std::size_t k = static_cast<std::size_t>(c);
      const bool paint_blue = differs || (row.keeps_blue && blue[k]);
      pm[c].colour = paint_blue ? PanelColour::Blue : PanelColour::Black;
      blue[k] = paint_blue;
    }
  }
  // Every pair counts, shown or not (the MRI flag, the automatic-measure flags, the lead
  // monitor, the LV code, a hysteresis the family does not display).
  st.params_changed = as_twins(st.par) == st.pm && !hyst_switch_differs(st) ? 0 : 1;
}

void mark_pending_changes(int params_changed, PanelModel& pm, QString& caption,
                          bool& is_report_saved) {
  if (params_changed == 1) {
    pm[Ctl::program_button].implant_mark = true;
    caption += QStringLiteral("  *");
    is_report_saved = false;
  } else {
    pm[Ctl::program_button].implant_mark = false;
  }
}

QString screen_changes_text(const ModelState& st) {
  QStringList names;
  for (const ScreenChange& c : st.screen_changes) names << QString::fromStdString(c.text);
  return names.join(QStringLiteral("; "));
}

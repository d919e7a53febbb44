// Rules of the dual-chamber, VDD and CRT families (5, 6, 7, 8, 10). Times and rates are read
// back from the captions the family screen wrote, so what is tested is what the panel shows.

#include "models/codecs.h"
#include "pickers/picker_lists.h"
#include "rules/rule_sets.h"
#include "rules/rule_table.h"

namespace rules {
namespace {

struct Values {
  Reading basic_rate;      // Tag of the ms rate picker's button rate_idx, bpm
  Reading basic_interval;  // rate_ms_button, first 5
  Reading ur;              // upper_rate_button, first 4
  Reading p_ur;
  Reading a_ref, v_ref, pvarp, avd, savd, alv, blanking;
  Reading p_dyn1, p_dyn2;
  Reading pavi, savi, dyn_avi1, dyn_avi2;  // indexes; not read when read but not understood
  Verdict hyst_fits = Verdict::Pass;       // the hysteresis count fits its four bits
  bool dyn_on = false, dyn_off = false;
  bool biv = false;         // bivent_button shows "ON"
  bool ur_not_off = false;  // upper_rate_mode_button does not show "OFF"
};

using Row = RuleRow<Values>;
using C = Ctl;

bool dyn_off(const Values& v) { return v.dyn_off; }
bool dyn_on(const Values& v) { return v.dyn_on; }
bool biv(const Values& v) { return v.biv; }
bool dyn_on_ur(const Values& v) { return v.dyn_on && v.ur_not_off; }

// The rows of the dynamic rates hold while dynamic AV delay is on and the upper-rate behaviour
// is not OFF: both switches decide them.
const std::vector<Ctl> kDynamicUr = {C::dynamic_av_delay_button, C::upper_rate_mode_button};

const std::vector<Row>& table() {
  static const std::vector<Row> rows = {
      {{10}, nullptr, [](const Values& v) { return lt(v.basic_interval - v.avd, 250); },
       {str(217)}, {}, {C::rate_ms_button, C::rate_bpm_button, C::paced_av_delay_button}},
      {{8, 9}, nullptr, [](const Values& v) { return ge(v.basic_rate, v.ur); },
       {str(218)}, {}, {C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button}},
      {{8, 9}, dyn_off, [](const Values& v) { return gt(v.a_ref + v.savd, v.p_ur); },
       {str(221)}, {}, {C::upper_rate_button, C::upper_rate_mode_button, C::sensed_av_delay_button, C::paced_av_delay_button, C::refractory_button},
       Vvd::None, {C::dynamic_av_delay_button}},
      // The implant counts the PVARP from the atrial refractory period in every mode whose
      // element carries it, those that hide both buttons too (VOO, OVO, AOO, DOO): a PVARP below
      // the refractory period cannot be sent in any of them.
      {{1, 3, 5, 7, 8, 9, 10, 11}, nullptr, [](const Values& v) { return gt(v.a_ref, v.pvarp); },
       {str(222)}, {}, {C::refractory_button, C::pvarp_button}},
      {{9}, nullptr, [](const Values& v) { return gt(v.pvarp + v.savd, v.basic_interval); },
       {str(223)}, {}, {C::rate_ms_button, C::rate_bpm_button, C::sensed_av_delay_button, C::pvarp_button}},
      {{7, 8, 11}, nullptr, [](const Values& v) { return gt(v.pvarp + v.avd, v.basic_interval); },
       {str(223)}, {}, {C::rate_ms_button, C::rate_bpm_button, C::paced_av_delay_button, C::pvarp_button}},
      {{7, 8, 11}, biv, [](const Values& v) { return gt(v.pvarp + v.alv, v.basic_interval); },
       {str(224)}, {}, {C::rate_ms_button, C::rate_bpm_button, C::a_lv_delay_button, C::pvarp_button}, Vvd::None, {C::bivent_button}},
      {{7, 8, 9, 11}, nullptr, [](const Values& v) { return gt(v.v_ref + v.avd, v.basic_interval); },
       {str(225)}, {}, {C::rate_ms_button, C::rate_bpm_button, C::paced_av_delay_button, C::ventricular_refractory_button}},
      {{7, 8, 9, 11}, biv, [](const Values& v) { return gt(v.v_ref + v.alv, v.basic_interval); },
       {str(226)}, {}, {C::rate_ms_button, C::rate_bpm_button, C::a_lv_delay_button, C::ventricular_refractory_button}, Vvd::None, {C::bivent_button}},
      {{8, 11}, nullptr, [](const Values& v) { return gt(v.blanking, v.avd); },
       {str(227)}, {}, {C::blanking_button, C::paced_av_delay_button}},
      {{8, 11}, biv, [](const Values& v) { return gt(v.blanking, v.alv); },
       {str(228)}, {}, {C::blanking_button, C::a_lv_delay_button}, Vvd::None, {C::bivent_button}},
      {{8, 9}, nullptr, [](const Values& v) { return gt(v.v_ref, v.p_ur); },
       {lit("V "), str(229)}, {}, {C::upper_rate_button, C::ventricular_refractory_button}},
      {{8, 9}, nullptr, [](const Values& v) { return gt(v.a_ref, v.p_ur); },
       {lit("A "), str(229)}, {}, {C::upper_rate_button, C::refractory_button}},
      {{8, 9}, dyn_on, [](const Values& v) { return lt(v.pavi, v.savi); },
       {str(231)}, {}, {C::dynamic_av_delay_0, C::paced_av_delay_button}, Vvd::None, {C::dynamic_av_delay_button}},
      {{8, 9}, dyn_on, [](const Values& v) { return lt(v.savi, v.dyn_avi1); },
       {str(232)}, {}, {C::dynamic_av_delay_0, C::dynamic_av_delay_1}, Vvd::None, {C::dynamic_av_delay_button}},
      {{8, 9}, dyn_on, [](const Values& v) { return lt(v.dyn_avi1, v.dyn_avi2); },
       {str(233)}, {}, {C::dynamic_av_delay_1, C::dynamic_av_delay_2}, Vvd::None, {C::dynamic_av_delay_button}},
      {{8, 9}, dyn_on_ur, [](const Values& v) { return ge(v.p_dyn1, v.basic_interval); },
       {str(234)}, {}, {C::dynamic_rate1_button, C::rate_ms_button, C::rate_bpm_button}, Vvd::None, kDynamicUr},
      {{8, 9}, dyn_on_ur, [](const Values& v) { return lt(v.p_dyn1, v.p_dyn2); },
       {str(235)}, {}, {C::dynamic_rate1_button, C::dynamic_rate2_button}, Vvd::None, kDynamicUr},
      {{8, 9}, dyn_on_ur, [](const Values& v) { return lt(v.p_dyn2, v.p_ur); },
       {str(236)}, {}, {C::dynamic_rate2_button, C::upper_rate_button}, Vvd::None, kDynamicUr},
      {{2, 6}, nullptr, [](const Values& v) { return ge(v.basic_rate, v.ur); },
       {str(218)}, {}, {C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button}},
      {{2}, nullptr, [](const Values& v) { return gt(v.v_ref, v.p_ur); },
       {str(229)}, {}, {C::upper_rate_button, C::ventricular_refractory_button}},
      {{6}, nullptr, [](const Values& v) { return gt(v.a_ref, v.p_ur); },
       {str(229)}, {}, {C::upper_rate_button, C::refractory_button}},
      // The implant holds the hysteresis in four bits of 15.625 ms: a longer one is never sent
      // cut short.
      {{0, 2, 4, 6}, nullptr, [](const Values& v) { return v.hyst_fits; },
       {lit("Hysteresis too long for this rate: the pacemaker holds 234 ms at most")}, {},
       {C::hysteresis_button, C::hysteresis_interval_button, C::rate_bpm_button, C::rate_ms_button}},
  };
  return rows;
}

}  // namespace

void dual_chamber_rules(RuleReport& report) {
  const ProgramState& st = report.state();
  const ParamSet& p = st.par;
  const PanelModel& panel = report.panel();
  auto cap = [&](Ctl c, int n) { return caption_reading(panel[c].caption, n); };

  Values v;
  v.basic_rate = picker_tag(pickers::List::Frtms_spms, st.model_code, p.rate_idx);
  v.basic_interval = cap(C::rate_ms_button, 5);
  v.ur = cap(C::upper_rate_button, 4);
  v.p_ur = period(v.ur);
  v.a_ref = cap(C::refractory_button, 4);
  v.v_ref = cap(C::ventricular_refractory_button, 4);
  v.pvarp = cap(C::pvarp_button, 4);
  v.avd = cap(C::paced_av_delay_button, 4);
  v.savd = cap(C::sensed_av_delay_button, 4);
  v.alv = cap(C::a_lv_delay_button, 4);
  v.blanking = cap(C::blanking_button, 4);
  v.p_dyn1 = is_unread(p.dyn_rate1) ? Reading::not_read() : dyn_period(p.dyn_rate1);
  v.p_dyn2 = is_unread(p.dyn_rate2) ? Reading::not_read() : dyn_period(p.dyn_rate2);
  v.pavi = index_reading(p.pavi_idx);
  v.savi = index_reading(p.savi_idx);
  v.dyn_avi1 = index_reading(p.dyn_avi1_idx);
  v.dyn_avi2 = index_reading(p.dyn_avi2_idx);
  if (!is_unread(p.hyst_idx)) {
    const auto P = pickers::tag_value(pickers::List::fhy_shp, st.model_code, p.hyst_idx);
    const auto T = pickers::tooltip_value(pickers::List::Frtms_spms, st.model_code, p.rate_idx);
    if (P && *P == 0)
      v.hyst_fits = Verdict::Pass;
    else if (is_unread(p.rate_idx))
      v.hyst_fits = Verdict::Unread;
    else if (!P || !T)
      v.hyst_fits = Verdict::NoValue;
    else
      v.hyst_fits = pickers::hyst_count_dual(*P, *T) ? Verdict::Pass : Verdict::Broken;
  }
  // Checked as the implant will hold it: steps made equal send dynamic AV delay off, and the
  // rules of a fixed sensed delay hold for the set that goes out.
  const bool goes_out_off = dynamic_av_delay_goes_out_off(st);
  v.dyn_on = p.dyn_avi_on == -1 && !goes_out_off;
  v.dyn_off = p.dyn_avi_on == 0 || goes_out_off;
  v.biv = panel[C::bivent_button].caption == u"ON";
  v.ur_not_off = panel[C::upper_rate_mode_button].caption != u"OFF";

  run_rows(table(), v, RowContext{p.mode_idx, false, false}, report);
}

}  // namespace rules

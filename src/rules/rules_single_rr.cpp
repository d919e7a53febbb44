// Rules of the single-chamber rate-responsive families (13, 25, 27, 29, 30). Every value comes
// from the working index by formula; the one channel is kept in the atrial slots.

#include "rules/rule_sets.h"
#include "rules/rule_table.h"

namespace rules {
namespace {

// The p_ members are the periods of the rates named beside them, for comparison with ref; rates
// are compared with rates.
struct Values {
  Reading basic, p_basic, ur, p_ur, tur, p_tur, ref, rate_hyst;
  bool rate_hyst_on = false, arc_on = false, arc_off = false;
};

using Row = RuleRow<Values>;
using C = Ctl;

bool rate_hyst(const Values& v) { return v.rate_hyst_on; }
bool arc_off(const Values& v) { return v.arc_off; }
bool arc_on(const Values& v) { return v.arc_on; }
Verdict basic_ge_ur(const Values& v) { return ge(v.basic, v.ur); }
Verdict basic_ge_tur(const Values& v) { return ge(v.basic, v.tur); }

const std::vector<Row>& table() {
  // In modes 21 and 24 basic is held against both upper rates, in 2 and 6 against ur alone, in 19,
  // 20, 22 and 23 against tur alone. rate_hyst is an amount taken off basic: 60 less 30 gives 30
  // and matches the below-32 row, 60 less 28 gives 32 and does not.
  static const std::vector<Row> rows = {
      {ModeSet::every(), rate_hyst, [](const Values& v) { return lt(v.basic - v.rate_hyst, 32); },
       {str(258)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}, Vvd::None, {C::mode_button}},
      {{0, 2, 19, 21, 4, 6, 22, 24}, nullptr, [](const Values& v) { return ge(v.ref, v.p_basic); },
       {str(220)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}},
      {{2, 6}, nullptr, basic_ge_ur, {str(218)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button}},
      {{21, 24}, nullptr, basic_ge_ur, {str(218)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button}},
      {{21, 24}, nullptr, basic_ge_tur, {str(219)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::sensor_rate_button}},
      {{19, 20, 22, 23}, nullptr, basic_ge_tur, {str(219)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::sensor_rate_button}},
      {{2, 21, 6, 24}, nullptr, [](const Values& v) { return ge(v.ref, v.p_ur); },
       {str(229)}, {}, {C::upper_rate_button, C::refractory_button}},
      {{19, 21, 22, 24}, arc_off, [](const Values& v) { return ge(v.ref, v.p_tur); },
       {str(230)}, {}, {C::sensor_rate_button, C::refractory_button}, Vvd::None, {C::arc_box}},
      {{19, 21, 22, 24}, arc_on, [](const Values& v) { return lt(v.ref, 250); },
       {str(260)}, {}, {C::sensor_rate_button, C::refractory_button}, Vvd::None, {C::arc_box}},
  };
  return rows;
}

}  // namespace

void single_chamber_rr_rules(RuleReport& report) {
  const ProgramState& st = report.state();
  const ParamSet& p = st.par;

  Values v;
  // Fixes the panel, so that the calls below state only control, index, base and step.
  auto shown = [&report](Ctl c, double value, long long base, long long step) {
    return shown_reading(report.panel(), c, value, base, step);
  };
  v.basic = shown(C::rate_bpm_button, p.rate_idx, 32, 2);
  v.p_basic = period(v.basic);
  v.ur = shown(C::upper_rate_button, p.urate_idx, 32, 2);
  v.p_ur = period(v.ur);
  v.tur = shown(C::sensor_rate_button, p.rr_urate_idx, 32, 2);
  v.p_tur = period(v.tur);
  // With base 200 and step 15, index 3 gives 245, which is under the ARC row's limit of 250, and
  // index 4 gives 260, which is not.
  v.ref = shown(C::refractory_button, p.refr_a_idx, 200, 15);
  v.rate_hyst = shown(C::hysteresis_button, p.hyst_idx, 0, 2);
  // This switch is kept in the program state, not in the parameter set; -1 is on.
  v.rate_hyst_on = st.rate_hyst_on == -1;
  // Tested apart from arc_off, so a value other than -1 and 0 sets neither flag and leaves both
  // ARC rows out.
  v.arc_on = p.arc_on == -1;
  v.arc_off = p.arc_on == 0;

  run_rows(table(), v, RowContext{p.mode_idx, false, false}, report);
}

}  // namespace rules

// Rules of the dual-chamber rate-responsive families (12, 24). Every time and rate comes from
// the working index by the family's formula; only the blanking length comes from the blanking
// picker's Tag.

#include "rules/rule_sets.h"
#include "rules/rr_timing.h"
#include "rules/rule_table.h"

namespace rules {
namespace {

// The inputs of one check: the timings inherited from RrTiming plus the switches that put some
// rows in force. Inheriting lets a row read times and switches through one argument, and lets
// rr_timing fill the whole base part in a single assignment.
struct Values : RrTiming {
  // Gates of the rows that hold only while a feature is on. They start false, so a switch that is
  // not set keeps its rows out of the check.
  bool arc = false, rate_hyst_on = false, at_on = false;
};

using Row = RuleRow<Values>;
using C = Ctl;

// run_rows asks the gate before it runs the test, so while this is off an unread term of the row
// cannot make a pending choice count as unchecked.
bool arc(const Values& v) { return v.arc; }
// Its row holds in every mode but lists mode_button in `also`. With an unread mode run_rows
// therefore reports the row as not judged without asking this gate; with a known mode the gate
// decides.
bool rate_hyst(const Values& v) { return v.rate_hyst_on; }
// Puts the trigger rate rows in force: modes 8 and 9 test at_rate against the basic and upper
// rates, modes 14 and 15 against the target upper and upper rates.
bool at(const Values& v) { return v.at_on; }

// Broken only when the sum, with its fixed 5, exceeds the period. With p_tur 400, pvarp 250 and
// av_hyst 0, an avd of 145 gives exactly 400 and passes; 146 gives 401 and is reported.
Verdict avd_pvarp_tur(const Values& v) { return gt(v.pvarp + v.avd + v.av_hyst + 5, v.p_tur); }
// Shared by the row of modes 14, 15 and 17 and the separate row of mode 18, so a change here
// reaches both. Mode 18 has no PVARP row against this period.
Verdict avd_vref_tur(const Values& v) { return gt(v.v_ref + v.avd + v.av_hyst + 5, v.p_tur); }
// A fixed 255 stands where the two tests above have a refractory term and 5. At p_tur 500 the AV
// delay with its hysteresis may reach 245; 246 breaks the rule.
Verdict avd_arc_tur(const Values& v) { return gt(v.avd + v.av_hyst + 255, v.p_tur); }
// Equal rates already break the rule: basic 120 against ur 120 is reported, 119 passes.
Verdict basic_ge_ur(const Values& v) { return ge(v.basic, v.ur); }
Verdict basic_ge_tur(const Values& v) { return ge(v.basic, v.tur); }
// Equality passes here: the atrial refractory period may be as long as the PVARP but not longer.
Verdict aref_gt_pvarp(const Values& v) { return gt(v.a_ref, v.pvarp); }
// Equality breaks this one: against a period of 400, a_ref 400 is reported and 399 passes.
Verdict aref_ge_ptur(const Values& v) { return ge(v.a_ref, v.p_tur); }
Verdict vref_ge_ptur(const Values& v) { return ge(v.v_ref, v.p_tur); }
// The trigger rate must lie more than 4 above the upper rate: with ur 130, 134 is reported and 135
// passes.
Verdict at_le_ur(const Values& v) { return le(v.at_rate, v.ur + 4); }

const std::vector<Row>& table() {
  // Built once, on the first call, and shared by later checks, so the lambdas take everything from
  // their argument and capture nothing. Row order is the order of the report's lines, and one
  // setting can break several rows: in mode 14, basic 130 with ur 130 and tur 120 writes text 218
  // and then 219.
  static const std::vector<Row> rows = {
      {{14, 15, 17}, nullptr, avd_pvarp_tur, {str(237)}, {}, {C::pvarp_button, C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button}},
      {{14, 15, 17}, nullptr, avd_vref_tur, {str(238)}, {}, {C::ventricular_refractory_button, C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button}},
      {{14, 15, 17}, arc, avd_arc_tur, {str(239)}, {}, {C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::arc_box}},
      {{18}, nullptr, avd_vref_tur, {str(238)}, {}, {C::ventricular_refractory_button, C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button}},
      {{18}, arc, avd_arc_tur, {str(239)}, {}, {C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::arc_box}},
      {ModeSet::every(), rate_hyst, [](const Values& v) { return lt(v.basic - v.rate_hyst, 30); },
       {str(259)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}, Vvd::None, {C::mode_button}},
      {{4, 6, 22, 24}, nullptr, [](const Values& v) { return ge(v.a_ref, v.p_basic); },
       {str(220)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}},
      {{0, 2, 19, 21}, nullptr, [](const Values& v) { return ge(v.v_ref, v.p_basic); },
       {str(220)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::ventricular_refractory_button}},
      {{2, 6, 8, 9}, nullptr, basic_ge_ur, {str(218)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button}},
      {{14, 15, 21, 24}, nullptr, basic_ge_ur, {str(218)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button}},
      {{14, 15, 21, 24}, nullptr, basic_ge_tur, {str(219)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::sensor_rate_button}},
      {{16, 17, 18, 19, 20, 22, 23}, nullptr, basic_ge_tur, {str(219)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::sensor_rate_button}},
      {{8, 11, 14, 17}, nullptr, [](const Values& v) { return gt(v.pvarp + v.avd + v.av_hyst + 5, v.p_basic); },
       {str(240)}, {str(241)}, {C::rate_bpm_button, C::rate_ms_button, C::pvarp_button, C::paced_av_delay_button}},
      {{8, 11, 14, 17}, nullptr, aref_gt_pvarp, {str(222)}, {}, {C::refractory_button, C::pvarp_button}},
      {{8, 11, 13, 14, 17, 18}, nullptr,
       [](const Values& v) { return gt(v.v_ref + v.avd + v.av_hyst + 5, v.p_basic); },
       {str(242)}, {str(243)}, {C::rate_bpm_button, C::rate_ms_button, C::ventricular_refractory_button, C::paced_av_delay_button}},
      {{8, 11, 13, 14, 17, 18}, nullptr, [](const Values& v) { return lt(v.avd, v.blanking + 20); },
       {str(245)}, {}, {C::paced_av_delay_button, C::blanking_button}},
      {{9, 15}, nullptr, [](const Values& v) { return gt(v.savd + v.av_hyst + v.pvarp, v.p_basic); },
       {str(246)}, {str(247)}, {C::rate_bpm_button, C::rate_ms_button, C::pvarp_button}, Vvd::None, {C::sensed_av_delay_button}},
      {{9, 15}, nullptr, [](const Values& v) { return gt(v.savd + v.av_hyst + v.v_ref, v.p_basic); },
       {str(248)}, {str(249)}, {C::rate_ms_button, C::rate_bpm_button, C::sensed_av_delay_button, C::ventricular_refractory_button}},
      {{9, 15}, nullptr, aref_gt_pvarp, {str(222)}, {}, {C::refractory_button, C::pvarp_button}},
      {{10, 16}, nullptr, [](const Values& v) { return le(v.p_basic - v.avd, 250); },
       {lit("Period of Basic rate - AV Delay should not be less than 250ms")}, {}, {C::rate_bpm_button, C::rate_ms_button, C::paced_av_delay_button}},
      {{16}, nullptr, [](const Values& v) { return le(v.p_tur - v.avd, 250); },
       {lit("Period of Target Upper rate - AV Delay should not be less than 250ms")}, {}, {C::sensor_rate_button, C::paced_av_delay_button}},
      {{6, 24}, nullptr, [](const Values& v) { return ge(v.a_ref, v.p_ur); },
       {lit("A "), str(229)}, {}, {C::upper_rate_button, C::refractory_button}},
      {{2, 21, 8, 9, 14, 15}, nullptr, [](const Values& v) { return ge(v.v_ref + v.av_hyst, v.p_ur); },
       {lit("V "), str(229)}, {str(251)}, {C::upper_rate_button, C::ventricular_refractory_button}},
      {{8, 9, 14, 15}, nullptr, [](const Values& v) { return ge(v.savd + v.av_hyst + v.a_ref, v.p_ur); },
       {str(252)}, {str(253)}, {C::upper_rate_button, C::sensed_av_delay_button, C::refractory_button}},
      {{8, 9, 14, 15}, nullptr, [](const Values& v) { return ge(v.savd + v.av_hyst + v.pvarp, v.p_ur); },
       {lit("SAVD+"), lit("PVARP "), lit("Should be Less Than Period of Upper Rate")},
       {lit("SAVD+"), lit("AV Hyst+"), lit("PVARP "), lit("Should be Less Than Period of Upper Rate")},
       {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::pvarp_button}},
      {{8, 9, 14, 15}, nullptr, [](const Values& v) { return ge(v.savd + v.av_hyst + v.v_ref, v.p_ur); },
       {lit("SAVD+"), lit("V "), str(229)}, {lit("SAVD+"), str(251)}, {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::ventricular_refractory_button}},
      {{18, 19, 21}, nullptr, vref_ge_ptur, {lit("V "), str(230)}, {}, {C::sensor_rate_button, C::ventricular_refractory_button}},
      {{22, 24}, nullptr, aref_ge_ptur, {lit("A "), str(230)}, {}, {C::sensor_rate_button, C::refractory_button}},
      {{14, 15, 17}, nullptr, aref_ge_ptur, {lit("A "), str(230)}, {}, {C::sensor_rate_button, C::refractory_button}},
      {{14, 15, 17}, nullptr, vref_ge_ptur, {lit("V "), str(230)}, {}, {C::sensor_rate_button, C::ventricular_refractory_button}},
      {{14, 15, 17}, nullptr, [](const Values& v) { return ge(v.pvarp, v.p_tur); },
       {str(254)}, {}, {C::sensor_rate_button, C::pvarp_button}},
      {{8, 9}, at, [](const Values& v) { return le(v.at_rate, v.basic + 4); },
       {str(255)}, {}, {C::at_rate_button, C::rate_ms_button, C::rate_bpm_button}, Vvd::None, {C::antitachy_box}},
      {{8, 9}, at, at_le_ur, {str(256)}, {}, {C::at_rate_button, C::upper_rate_button}, Vvd::None, {C::antitachy_box}},
      {{14, 15}, at, [](const Values& v) { return le(v.at_rate, v.tur + 4); },
       {str(257)}, {}, {C::at_rate_button, C::sensor_rate_button}, Vvd::None, {C::antitachy_box}},
      {{14, 15}, at, at_le_ur, {str(256)}, {}, {C::at_rate_button, C::upper_rate_button}, Vvd::None, {C::antitachy_box}},
  };
  return rows;
}

}  // namespace

// Collects the values first and runs the rows last. The readings are held in v by then, so the red
// that run_rows paints on the panel cannot change the outcome of a later row.
void dual_chamber_rr_rules(RuleReport& report) {
  const ProgramState& st = report.state();
  const ParamSet& p = st.par;

  Values v;
  // Assigns through the base reference, so only the inherited timings are written and the switches
  // of Values stay as they are.
  static_cast<RrTiming&>(v) = rr_timing(st, report.panel());
  // On is exactly -1 here; 0 or 1 would leave the rows out of force.
  v.arc = p.arc_on == -1;
  // Taken from the program state itself, not from the parameter set that holds the other two
  // switches.
  v.rate_hyst_on = st.rate_hyst_on == -1;
  // Looser than the two tests above: any value but 0 puts the trigger rate rows in force.
  v.at_on = p.at_on != 0;

  // The AV hysteresis flag only selects the second text and paints the hysteresis button; the
  // tests add v.av_hyst whichever text is used. Biventricular pacing is passed as false, and no
  // row of this table marks a VVD text.
  run_rows(table(), v, RowContext{p.mode_idx, p.av_hyst_idx != 0, false}, report);
}

}  // namespace rules

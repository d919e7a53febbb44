// Rules of the four plus families (16, 19, 21, 28): one table for all four; the family comes in
// through the pacing mode and the feature flags. While biventricular pacing is on the VV delay
// is part of both AV delays of the timing rules, and their lines say so.

#include "rules/rule_sets.h"
#include "rules/rr_timing.h"
#include "rules/rule_table.h"

namespace rules {
namespace {

// avd and savd hold the VV delay while biventricular pacing is on; avd0 is the AV delay alone.
struct Values : RrTiming {
  // avd0 serves the rows that must not count the VV delay: the blanking comparisons and the
  // automatic measurement minimum.
  Reading avd0, night;
  // Indexes and hours as the working set holds them.
  Reading rate, night_hour, day_hour;
  // Rate drop settings, compared index against index with no conversion to a rate or a count. A
  // picker list whose start or step changed would change what these rows mean.
  Reading rd_lower, rd_upper, rd_rate, rd_det1, rd_det2;
  // Both are list positions: blank_idx is not the blanking length that the AV delay rows use, and
  // alv_delay is not the VV delay in ms.
  Reading blank_idx, alv_delay;
  bool arc = false, rate_hyst_on = false, at_on = false, night_on = false, rate_drop = false;
  // biv does two jobs: it decides whether the VV delay enters avd and savd, and it gates the VV
  // delay row of automatic measurement.
  bool am_a = false, am_v = false, biv = false;
};

using Row = RuleRow<Values>;
using C = Ctl;

// Asked before the test, so a row whose feature is off is neither reported nor counted as
// unchecked for an unread term.
bool arc(const Values& v) { return v.arc; }
// The row also lists mode_button, so with an unread mode it is reported as not judged before this
// gate is asked.
bool rate_hyst(const Values& v) { return v.rate_hyst_on; }
bool at(const Values& v) { return v.at_on; }
// Gates the night rate and night hours rows. The night rate must lie at least 2 below the basic
// rate: with night 60, basic 61 is reported and 62 passes.
bool night(const Values& v) { return v.night_on; }
// The row subtracts the rate hysteresis from the night rate, so it has a meaning only with both
// switches on. With night 60 a hysteresis of 30 leaves 30 and passes; 31 leaves 29 and is
// reported.
bool night_and_hyst(const Values& v) { return v.night_on && v.rate_hyst_on; }
bool rate_drop(const Values& v) { return v.rate_drop; }
// Both rows behind this gate look at settings without the VV delay. An AV delay of 135 breaks the
// minimum of 140 even when a VV delay of 10 would bring the total to 145.
bool am_a(const Values& v) { return v.am_a; }
// V measurement alone is not enough: while biventricular pacing is off the VV delay is no part of
// the timing, and its index must not break a rule.
bool am_v_biv(const Values& v) { return v.am_v && v.biv; }

// avd already holds the VV delay. With p_tur 400, pvarp 250, AV delay 140 and av_hyst 0 the sum is
// 395 and passes; a VV delay of 10 makes it 405, and the line is reported with "VVD+" in front.
Verdict avd_pvarp_tur(const Values& v) { return gt(v.pvarp + v.avd + v.av_hyst + 5, v.p_tur); }
Verdict avd_vref_tur(const Values& v) { return gt(v.v_ref + v.avd + v.av_hyst + 5, v.p_tur); }
// The VV delay counts here too: at p_tur 420, an AV delay of 150 with av_hyst 0 gives 405 and
// passes, while a VV delay of 20 raises it to 425 and breaks the rule.
Verdict avd_arc_tur(const Values& v) { return gt(v.avd + v.av_hyst + 255, v.p_tur); }
// Reaching the upper rate is enough to break the rule; the basic rate has to stay below it.
Verdict basic_ge_ur(const Values& v) { return ge(v.basic, v.ur); }
Verdict basic_ge_tur(const Values& v) { return ge(v.basic, v.tur); }
Verdict aref_gt_pvarp(const Values& v) { return gt(v.a_ref, v.pvarp); }
// The added 7 is a margin: against a period of 400, an a_ref of 392 passes and 393 is reported.
Verdict aref_ptur(const Values& v) { return ge(v.a_ref + 7, v.p_tur); }
// Keeps the same margin of 7 for the ventricular side, in the row of modes 18, 19 and 21 and the
// row of modes 14, 15 and 17.
Verdict vref_ptur(const Values& v) { return ge(v.v_ref + 7, v.p_tur); }
Verdict at_le_ur(const Values& v) { return le(v.at_rate, v.ur + 4); }

// Piece keeps only the pointer and the table lives until the program ends, so the text must be a
// literal or something that lasts as long.
const char* const kUpperRate = "Should be Less Than Period of Upper Rate";

const std::vector<Row>& table() {
  // A row whose test reads avd or savd needs a Vvd other than None. That mark makes the line
  // mention the VV delay, paints its button, and brings Bivent and the VV delay into the controls
  // named when a value is unread. Prefix and Suffix are added by run_rows; Inner works only if the
  // texts hold a vvd_here() piece. Rows on avd0 stay at None.
  static const std::vector<Row> rows = {
      // 1..5: against the period of the target upper rate
      {{14, 15, 17}, nullptr, avd_pvarp_tur, {str(237)}, {}, {C::pvarp_button, C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button}, Vvd::Prefix},
      {{14, 15, 17}, nullptr, avd_vref_tur, {str(238)}, {}, {C::ventricular_refractory_button, C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button}, Vvd::Prefix},
      {{14, 15, 17}, arc, avd_arc_tur, {str(239)}, {}, {C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::arc_box}, Vvd::Prefix},
      {{18}, nullptr, avd_vref_tur, {str(238)}, {}, {C::ventricular_refractory_button, C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button}, Vvd::Prefix},
      {{18}, arc, avd_arc_tur, {str(239)}, {}, {C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::arc_box}, Vvd::Prefix},
      // 6..12: basic rate
      {ModeSet::every(), rate_hyst, [](const Values& v) { return lt(v.basic - v.rate_hyst, 30); },
       {str(259)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}, Vvd::None, {C::mode_button}},
      {{4, 6, 22, 24}, nullptr, [](const Values& v) { return ge(v.a_ref + 7, v.p_basic); },
       {str(220)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}},
      {{0, 2, 19, 21}, nullptr, [](const Values& v) { return ge(v.v_ref + 7, v.p_basic); },
       {str(220)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::ventricular_refractory_button}},
      {{2, 6, 8, 9}, nullptr, basic_ge_ur, {str(218)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button}},
      {{14, 15, 21, 24}, nullptr, basic_ge_ur, {str(218)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button}},
      {{14, 15, 21, 24}, nullptr, basic_ge_tur, {str(219)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::sensor_rate_button}},
      {{16, 17, 18, 19, 20, 22, 23}, nullptr, basic_ge_tur, {str(219)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::sensor_rate_button}},
      // 13..22: against the period of the basic rate, blanking
      {{8, 11, 14, 17}, nullptr, [](const Values& v) { return gt(v.pvarp + v.avd + v.av_hyst + 5, v.p_basic); },
       {str(240)}, {str(241)}, {C::rate_bpm_button, C::rate_ms_button, C::pvarp_button, C::paced_av_delay_button}, Vvd::Prefix},
      {{8, 11, 14, 17}, nullptr, aref_gt_pvarp, {str(222)}, {}, {C::refractory_button, C::pvarp_button}},
      {{8, 11, 13, 14, 17, 18}, nullptr,
       [](const Values& v) { return gt(v.v_ref + v.avd + v.av_hyst + 5, v.p_basic); },
       {str(242)}, {str(243)}, {C::rate_bpm_button, C::rate_ms_button, C::ventricular_refractory_button, C::paced_av_delay_button}, Vvd::Prefix},
      {{11, 13, 17, 18}, nullptr, [](const Values& v) { return lt(v.avd0, v.blanking); },
       {str(244)}, {}, {C::paced_av_delay_button, C::blanking_button}},
      {{8, 14}, nullptr, [](const Values& v) { return lt(v.avd0, v.blanking + 20); },
       {str(245)}, {}, {C::paced_av_delay_button, C::blanking_button}},
      {{9, 15}, nullptr, [](const Values& v) { return ge(v.savd + v.av_hyst + v.pvarp, v.p_basic); },
       {str(246)}, {str(247)}, {C::rate_bpm_button, C::rate_ms_button, C::pvarp_button}, Vvd::Prefix,
       {C::sensed_av_delay_button}},
      {{9, 15}, nullptr, [](const Values& v) { return ge(v.savd + v.av_hyst + v.v_ref, v.p_basic); },
       {str(248)}, {str(249)}, {C::rate_ms_button, C::rate_bpm_button, C::sensed_av_delay_button, C::ventricular_refractory_button}, Vvd::Prefix},
      {{9, 15}, nullptr, aref_gt_pvarp, {str(222)}, {}, {C::refractory_button, C::pvarp_button}},
      {{10, 16}, nullptr, [](const Values& v) { return le(v.p_basic - v.avd, 250); },
       {str(217)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::paced_av_delay_button}, Vvd::Suffix},
      {{16}, nullptr, [](const Values& v) { return le(v.p_tur - v.avd, 250); },
       {str(250)}, {}, {C::sensor_rate_button, C::paced_av_delay_button}, Vvd::Suffix},
      // 23..27: against the period of the upper rate
      {{6, 24}, nullptr, [](const Values& v) { return ge(v.a_ref, v.p_ur); },
       {lit("A "), str(229)}, {}, {C::upper_rate_button, C::refractory_button}},
      {{2, 21, 8, 9, 14, 15}, nullptr, [](const Values& v) { return ge(v.v_ref + v.av_hyst, v.p_ur); },
       {lit("V "), str(229)}, {str(251)}, {C::upper_rate_button, C::ventricular_refractory_button}},
      {{8, 9, 14, 15}, nullptr, [](const Values& v) { return ge(v.savd + v.av_hyst + v.a_ref, v.p_ur); },
       {str(252)}, {str(253)}, {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::refractory_button}, Vvd::Prefix},
      {{8, 9, 14, 15}, nullptr, [](const Values& v) { return ge(v.savd + v.av_hyst + v.v_ref, v.p_ur); },
       {lit("SAVD+"), vvd_here(), lit("V "), str(229)}, {lit("SAVD+"), vvd_here(), str(251)},
       {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::ventricular_refractory_button}, Vvd::Inner},
      {{8, 9, 14, 15}, nullptr, [](const Values& v) { return ge(v.savd + v.av_hyst + v.pvarp, v.p_ur); },
       {lit("SAVD+"), vvd_here(), lit("PVARP "), lit(kUpperRate)},
       {lit("SAVD+"), lit("AV Hyst+"), vvd_here(), lit("PVARP "), lit(kUpperRate)},
       {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::pvarp_button}, Vvd::Inner},
      // 28..32: refractory periods and PVARP against the target upper rate
      {{18, 19, 21}, nullptr, vref_ptur, {lit("V "), str(230)}, {}, {C::sensor_rate_button, C::ventricular_refractory_button}},
      {{22, 24}, nullptr, aref_ptur, {lit("A "), str(230)}, {}, {C::sensor_rate_button, C::refractory_button}},
      {{14, 15, 17}, nullptr, aref_ptur, {lit("A "), str(230)}, {}, {C::sensor_rate_button, C::refractory_button}},
      {{14, 15, 17}, nullptr, vref_ptur, {lit("V "), str(230)}, {}, {C::sensor_rate_button, C::ventricular_refractory_button}},
      {{14, 15, 17}, nullptr, [](const Values& v) { return ge(v.pvarp + 7, v.p_tur); },
       {str(254)}, {}, {C::sensor_rate_button, C::pvarp_button}},
      // 33..36: A-tachy trigger rate
      {{8, 9}, at, [](const Values& v) { return le(v.at_rate, v.basic + 4); },
       {str(255)}, {}, {C::at_rate_button, C::rate_ms_button, C::rate_bpm_button}, Vvd::None, {C::antitachy_box}},
      {{8, 9}, at, at_le_ur, {str(256)}, {}, {C::at_rate_button, C::upper_rate_button}, Vvd::None, {C::antitachy_box}},
      {{14, 15}, at, [](const Values& v) { return le(v.at_rate, v.tur + 4); },
       {str(257)}, {}, {C::at_rate_button, C::sensor_rate_button}, Vvd::None, {C::antitachy_box}},
      {{14, 15}, at, at_le_ur, {str(256)}, {}, {C::at_rate_button, C::upper_rate_button}, Vvd::None, {C::antitachy_box}},
      // 37..39: night rate
      {ModeSet::every(), night, [](const Values& v) { return lt(v.basic, v.night + 2); },
       {str(266)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::night_rate_button}, Vvd::None, {C::night_box}},
      {ModeSet::every(), night, [](const Values& v) { return le(v.night_hour, v.day_hour); },
       {str(267)}, {}, {C::night_hour_button, C::day_hour_button, C::night_minute_button, C::day_minute_button}, Vvd::None,
       {C::night_box}},
      {ModeSet::every(), night_and_hyst, [](const Values& v) { return lt(v.night - v.rate_hyst, 30); },
       {str(268)}, {}, {C::night_rate_button, C::hysteresis_button}, Vvd::None, {C::night_box, C::mode_button}},
      // 40..43: rate drop (indexes)
      {ModeSet::every(), rate_drop, [](const Values& v) { return ge(v.rate, v.rd_lower); },
       {str(262)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::rate_drop_lower_button}, Vvd::None, {C::rate_drop_box}},
      {ModeSet::every(), rate_drop, [](const Values& v) { return le(v.rd_upper, v.rd_lower); },
       {str(263)}, {}, {C::rate_drop_upper_button, C::rate_drop_lower_button}, Vvd::None, {C::rate_drop_box}},
      {ModeSet::every(), rate_drop, [](const Values& v) { return ge(v.rd_upper, v.rd_rate + 25); },
       {str(264)}, {}, {C::rate_drop_rate_button, C::rate_drop_upper_button}, Vvd::None, {C::rate_drop_box}},
      {ModeSet::every(), rate_drop, [](const Values& v) { return le(v.rd_det1, v.rd_det2); },
       {str(265)}, {}, {C::rate_drop_detection1_button, C::rate_drop_detection2_button}, Vvd::None, {C::rate_drop_box}},
      // 44..46: automatic measurement
      {ModeSet::every(), am_a, [](const Values& v) { return lt(v.blank_idx, 3); },
       {str(269)}, {}, {C::auto_measure_button, C::blanking_button}},
      {ModeSet::every(), am_a, [](const Values& v) { return lt(v.avd0, 140); },
       {str(270)}, {}, {C::auto_measure_button, C::paced_av_delay_button}},
      {ModeSet::every(), am_v_biv, [](const Values& v) { return gt(v.alv_delay, 1); },
       {lit("If V AM is ON then VV delay should be < 20ms ")}, {}, {C::auto_measure_button, C::dynamic_av_delay_button},
       Vvd::None, {C::bivent_box}},
  };
  return rows;
}

}  // namespace

// Fills the values in a fixed order: the biventricular switch, the VV delay that depends on it,
// the plain timings, then the timings with the VV delay added. The rows run last, on the finished
// set.
void plus_rules(RuleReport& report) {
  const ProgramState& st = report.state();
  const ParamSet& p = st.par;
  const PanelModel& panel = report.panel();

  Values v;
  // Has to be set before the VV delay is read, because both readings of it below choose their
  // source by this flag.
  v.biv = p.biv_on == -1;
  // Hides the function of the same name in rule_sets.h within this body: this one gives a Reading,
  // not a yes or no. The defaults leave an index as it is; other rows need base plus step times
  // index.
  auto shown = [&panel](Ctl c, double value, long long base = 0, long long step = 1) {
    return shown_reading(panel, c, value, base, step);
  };
  // The VV delay shows on the dynamic AV delay button while Bivent is on.
  v.alv_delay = v.biv ? shown(C::dynamic_av_delay_button, p.alv_delay_idx) : held_reading(p.alv_delay_idx);
  // The same index as alv_delay, but scaled by 10 to ms: index 2 gives 20. With Bivent off it is a
  // plain 0, so the sums below leave both AV delays unchanged.
  const Reading vv = v.biv ? shown(C::dynamic_av_delay_button, p.alv_delay_idx, 0, 10) : Reading::whole(0);
  // Must come before the VV delay is added, since it overwrites avd and savd. Only the base part
  // is assigned, so biv and alv_delay, set above, survive.
  static_cast<RrTiming&>(v) = rr_timing(st, panel);
  // Saved before the next line changes avd; after it the AV delay alone would be lost.
  v.avd0 = v.avd;
  v.avd = v.avd0 + vv;
  // No plain copy is kept, as no row tests the sensed AV delay without the VV delay.
  v.savd = v.savd + vv;
  // Index 15 gives 30 + 15 x 2 = 60, on the same scale as the basic rate it is compared with.
  v.night = shown(C::night_rate_button, p.night_rate_idx, 30, 2);
  // The index of the basic rate, for the rate drop row, which compares it with another index; the
  // other basic rate rows use v.basic.
  v.rate = shown(C::rate_bpm_button, p.rate_idx);
  // Only the hours are compared, though the row paints the minute buttons too. Night 22 with day 6
  // passes; equal hours break the rule whatever the minutes are.
  v.night_hour = shown(C::night_hour_button, p.night_hour);
  v.day_hour = shown(C::day_hour_button, p.day_hour);
  // The first two rate drop rows together demand rate < rd_lower < rd_upper in indexes; equality
  // at either step is reported.
  v.rd_lower = shown(C::rate_drop_lower_button, p.rdrop_lower_idx);
  v.rd_upper = shown(C::rate_drop_upper_button, p.rdrop_upper_idx);
  // The upper index must stay less than 25 above this one: with rd_rate 10, an rd_upper of 34
  // passes and 35 is reported.
  v.rd_rate = shown(C::rate_drop_rate_button, p.rdrop_rate_idx);
  // The first detection index must be greater than the second; equal ones break the rule.
  v.rd_det1 = shown(C::rate_drop_detection1_button, p.rdrop_det1_idx);
  v.rd_det2 = shown(C::rate_drop_detection2_button, p.rdrop_det2_idx);
  // With automatic A measurement on, positions 0 to 2 are reported and 3 is the first that passes.
  v.blank_idx = shown(C::blanking_button, p.blank_idx);
  v.arc = p.arc_on == -1;
  v.rate_hyst_on = st.rate_hyst_on == -1;
  v.at_on = p.at_on != 0;
  v.night_on = panel[C::night_box].value != 0;  // the check box, not night_on
  // On is 1 for this switch and the two measurement switches below, but -1 for arc_on, biv_on and
  // rate_hyst_on; mixing them up would silently drop the rows.
  v.rate_drop = p.rdrop_on == 1;
  v.am_a = p.am_a_on == 1;
  v.am_v = p.am_v_on == 1;

  // Passes the same v.biv that decided whether the VV delay was added, so the texts and the
  // painted VV delay button agree with what the tests summed.
  run_rows(table(), v, RowContext{p.mode_idx, p.av_hyst_idx != 0, v.biv}, report);
}

}  // namespace rules

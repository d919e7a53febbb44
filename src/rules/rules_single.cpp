// Rules of the single-chamber families (0..4, 9, 11). The mode is recognised by the name on the
// mode button; refractory period, upper rate and hysteresis interval are read back from their
// captions, the basic rate and interval from the rate picker's list.

#include "common/families.h"
#include "rules/rule_sets.h"
#include "rules/rule_table.h"

namespace rules {
namespace {

// One evaluation's inputs: single_chamber_rules fills a fresh copy and the row conditions read
// nothing else, so a new rule input needs a member here and an assignment there.
struct Values {
  Reading ref, ur, p_ur, basic, p_basic, basic_interval, hyst_interval;
  // rate_idx (may hold a half step) and the rate-drop indexes; not read when not understood.
  Reading rate, rd_lower, rd_upper, rd_rate, rd_det1, rd_det2;
  bool triggered = false;    // "AAT" or "VVT"
  bool four_modes = false;   // "AAT", "AAI", "VVT" or "VVI"
  bool rate_drop = false;    // family 9 outside the serial range, rate drop on
};

using Row = RuleRow<Values>;
using C = Ctl;

// These three serve as row guards in the table, so their flags must be set before run_rows is
// called.
bool triggered(const Values& v) { return v.triggered; }
bool four_modes(const Values& v) { return v.four_modes; }
bool rate_drop(const Values& v) { return v.rate_drop; }

const std::vector<Row>& table() {
  // Built on the first call and reused, which works because the rows take the readings as an
  // argument and capture nothing. Limits count exactly as written: basic_interval plus
  // hyst_interval matches from 1993, not at 1992. The rate-drop rows compare indexes, so with
  // rd_rate at 10 the +24 row matches for an rd_upper of 34 or more.
  static const std::vector<Row> rows = {
      {ModeSet::every(), triggered, [](const Values& v) { return ge(v.ref, v.p_ur); },
       {str(229)}, {}, {C::upper_rate_button, C::refractory_button}, Vvd::None, {C::mode_button}},
      {ModeSet::every(), triggered, [](const Values& v) { return ge(v.basic, v.ur); },
       {str(218)}, {}, {C::upper_rate_button, C::rate_bpm_button, C::rate_ms_button}, Vvd::None, {C::mode_button}},
      {ModeSet::every(), four_modes, [](const Values& v) { return gt(v.basic_interval + v.hyst_interval, 1992); },
       {str(261)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}, Vvd::None,
       {C::mode_button, C::hysteresis_interval_button}},
      {ModeSet::every(), four_modes, [](const Values& v) { return ge(v.ref, v.p_basic); },
       {str(271)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}, Vvd::None, {C::mode_button}},
      {ModeSet::every(), rate_drop, [](const Values& v) { return ge(v.rate, v.rd_lower); },
       {str(262)}, {}, {C::rate_bpm_button, C::rate_ms_button, C::rate_drop_lower_button}, Vvd::None, {C::rate_drop_button}},
      {ModeSet::every(), rate_drop, [](const Values& v) { return le(v.rd_upper, v.rd_lower); },
       {str(263)}, {}, {C::rate_drop_upper_button, C::rate_drop_lower_button}, Vvd::None, {C::rate_drop_button}},
      {ModeSet::every(), rate_drop, [](const Values& v) { return le(v.rd_rate + 24, v.rd_upper); },
       {str(264)}, {}, {C::rate_drop_rate_button, C::rate_drop_upper_button}, Vvd::None, {C::rate_drop_button}},
      {ModeSet::every(), rate_drop, [](const Values& v) { return le(v.rd_det1, v.rd_det2); },
       {str(265)}, {}, {C::rate_drop_detection1_button, C::rate_drop_detection2_button}, Vvd::None, {C::rate_drop_button}},
  };
  return rows;
}

}  // namespace

void single_chamber_rules(RuleReport& report) {
  const ProgramState& st = report.state();
  const ParamSet& p = st.par;
  const PanelModel& panel = report.panel();

  Values v;
  v.ref = caption_reading(panel[C::refractory_button].caption, 4);
  v.ur = caption_reading(panel[C::upper_rate_button].caption, 4);
  // Derived from the line above, as p_basic is from basic, so a rate must be read before its
  // period.
  v.p_ur = period(v.ur);
  v.basic = picker_tag(pickers::List::Frt_sp, st.model_code, p.rate_idx);
  v.p_basic = period(v.basic);
  v.basic_interval = picker_tooltip(pickers::List::Frt_sp, st.model_code, p.rate_idx, 4);
  v.hyst_interval = caption_reading(panel[C::hysteresis_interval_button].caption, 4);
  // The index itself, where basic is the list's tag for that index: the rate-drop limits are
  // indexes too, and comparing them with basic would set an index against a tag.
  v.rate = index_reading(p.rate_idx);
  v.rd_lower = index_reading(p.rdrop_lower_idx);
  v.rd_upper = index_reading(p.rdrop_upper_idx);
  v.rd_rate = index_reading(p.rdrop_rate_idx);
  v.rd_det1 = index_reading(p.rdrop_det1_idx);
  v.rd_det2 = index_reading(p.rdrop_det2_idx);
  const QString& mode = panel[C::mode_button].caption;
  v.triggered = mode == u"AAT" || mode == u"VVT";
  // AAT and VVT count here as well, so they come under all four mode rows, AAI and VVI under the
  // last two of them only, and other captions under none.
  v.four_modes = v.triggered || mode == u"AAI" || mode == u"VVI";
  v.rate_drop = is_single_am_family(st.model_code) &&
                !has_variant(st.model_code, st.serial_no, SerialVariant::AutoPolaritySeries) && p.rdrop_on == 1;

  // The rows are all open to every mode index, so the choice by mode rests on the caption flags
  // above, not on p.mode_idx.
  run_rows(table(), v, RowContext{p.mode_idx, false, false}, report);
}

}  // namespace rules

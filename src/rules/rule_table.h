#pragma once
// A family group's rule set as data: one row per rule, in the order of evaluation (which is the
// order of the report's lines). Every row is tested on every check.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/state/param_set.h"
#include "rules/reading.h"
#include "rules/rule_report.h"

namespace rules {

// The pacing modes a row is evaluated in, as a bit set over mode indexes 0..25.
class ModeSet {
 public:
  constexpr ModeSet() = default;
  ModeSet(std::initializer_list<int> modes) {
    for (int m : modes) bits_ |= bit(m);
  }
  static ModeSet every() {
    ModeSet s;
    s.every_ = true;
    return s;
  }
  bool has(int mode) const { return every_ || (bits_ & bit(mode)) != 0; }
  bool any_mode() const { return every_; }

 private:
  static std::uint32_t bit(int m) { return m >= 0 && m < 32 ? (1u << m) : 0u; }
  std::uint32_t bits_ = 0;
  bool every_ = false;
};

// What biventricular pacing does to a row's text (plus families).
enum class Vvd { None, Prefix, Suffix, Inner };

template <class Values>
struct RuleRow {
  ModeSet modes;
  bool (*gate)(const Values&);        // nullptr: no flag
  Verdict (*test)(const Values&);
  std::vector<Piece> text;            // the text, or the first one of a pair
  std::vector<Piece> hyst_text;       // with AV hysteresis (empty: the row has one text)
  std::vector<Ctl> paint;
  Vvd vvd = Vvd::None;
  // The controls whose values decide the row besides those it paints: a term it reads, or what
  // puts it in force (a switch; the mode button where the mode decides by more than `modes`).
  std::vector<Ctl> also = {};
};

// Every control whose value the row judges or that decides whether it holds: what it paints,
// what it also reads, the mode where it holds in some modes only, the hysteresis button where
// AV hysteresis enters its terms, and Bivent with the VV delay where biventricular pacing does.
// A pending choice among them goes unchecked, and is named, where one of them shows "---".
template <class Values>
std::vector<Ctl> row_pairs(const RuleRow<Values>& row, bool biv) {
  std::vector<Ctl> out = row.paint;
  const auto add = [&out](Ctl c) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  for (Ctl c : row.also) add(c);
  if (!row.modes.any_mode()) add(Ctl::mode_button);
  if (!row.hyst_text.empty()) add(Ctl::hysteresis_button);
  if (row.vvd != Vvd::None) {
    add(Ctl::bivent_box);
    if (biv) add(Ctl::dynamic_av_delay_button);
  }
  return out;
}

// The mode decides whether the row holds: by its mode set, or by a switch the mode sets.
template <class Values>
bool decided_by_mode(const RuleRow<Values>& row) {
  return !row.modes.any_mode() || std::find(row.also.begin(), row.also.end(), Ctl::mode_button) != row.also.end();
}

// How the group's common switches stand for this check.
struct RowContext {
  int mode = 0;
  bool av_hyst = false;  // av_hyst_idx is not 0: rows with two texts take the second
  bool biv = false;      // biventricular pacing on (plus families)
};

template <class Values>
void run_rows(const std::vector<RuleRow<Values>>& rows, const Values& v, const RowContext& ctx,
              RuleReport& report) {
  for (const auto& row : rows) {
    const bool mode_gate = std::find(row.also.begin(), row.also.end(), Ctl::mode_button) != row.also.end();
    if (is_unread(ctx.mode) && decided_by_mode(row) && (mode_gate || !(row.gate && !row.gate(v)))) {
      // The mode could not be read: whether the row holds in it is not known, so a choice it
      // pairs goes unchecked, as against the mode.
      report.not_judged(row_pairs(row, ctx.biv));
      continue;
    }
    if (!row.modes.has(ctx.mode)) continue;
    if (row.gate && !row.gate(v)) continue;
    const Verdict verdict = row.test(v);
    // Broken, or a term without a value, is reported; one shown as "---" is not judged: a choice
    // it pairs with goes unchecked, and Program says so.
    if (verdict == Verdict::Unread) report.not_judged(row_pairs(row, ctx.biv));
    if (verdict == Verdict::Pass || verdict == Verdict::Unread) continue;
    const bool second = ctx.av_hyst && !row.hyst_text.empty();
    std::vector<Piece> pieces = second ? row.hyst_text : row.text;
    const bool vvd = ctx.biv && row.vvd != Vvd::None;
    if (vvd && row.vvd == Vvd::Prefix) pieces.insert(pieces.begin(), lit("VVD+"));
    if (vvd && row.vvd == Vvd::Suffix) pieces.push_back(lit("(+VVD also)"));
    report.line(pieces, vvd && row.vvd == Vvd::Inner);
    report.paint(row.paint);
    if (second) report.paint(Ctl::hysteresis_button);
    if (vvd) report.paint(Ctl::dynamic_av_delay_button);
  }
}

}  // namespace rules

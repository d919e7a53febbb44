#pragma once
// A family group's rule set as data: one row per rule, in the order of evaluation (which is the
// order of the report's lines). Every row is tested on every check.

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
};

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
    if (is_unread(ctx.mode) && !row.modes.any_mode() && !(row.gate && !row.gate(v))) {
      // The mode could not be read: whether the row holds in it is not known, so a choice it
      // pairs goes unchecked, as against the mode.
      std::vector<Ctl> controls = row.paint;
      controls.push_back(Ctl::mode_button);
      report.not_judged(controls);
      continue;
    }
    if (!row.modes.has(ctx.mode)) continue;
    if (row.gate && !row.gate(v)) continue;
    const Verdict verdict = row.test(v);
    // Broken, or a term without a value, is reported; one shown as "---" is not judged: a choice
    // it pairs with goes unchecked, and Program says so.
    if (verdict == Verdict::Unread) report.not_judged(row.paint);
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

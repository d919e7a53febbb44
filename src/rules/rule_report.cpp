/*
 * Gathers the outcome of the rules as text: broken rules go to rule_msgs, and pending choices that
 * met an unread value go to unchecked. Controls are named through the shown-values table.
 */
#include "rules/rule_report.h"

#include <algorithm>

#include "common/lang_strings.h"
#include "mainwin/core/shown_values.h"
#include "models/field_labels.h"

namespace rules {

namespace {

// The name of the value a control shows (mainwin/core/shown_values.h): of the one that waits
// where it shows several, else of the first.
std::string label_of(Ctl c, const ModelState& st) {
  std::optional<std::string_view> field;
  for (const ShownValue& row : shown_values(st)) {
    if (row.control != c) continue;
    if (!field) field = row.field;
    // The first row only serves as a fallback; a row whose value differs replaces it and ends the
    // search.
    if (shown_value_differs(row, st)) {
      field = row.field;
      break;
    }
  }
  return field ? field_label(*field, st.model_code) : std::string();
}

// The labels of `controls` for which `pick` holds, each once.
template <class Pick>
std::string labels(const std::vector<Ctl>& controls, const ModelState& st, Pick pick) {
  std::vector<std::string> seen;
  for (Ctl c : controls) {
    if (!pick(c)) continue;
    const std::string l = label_of(c, st);
    if (!l.empty() && std::find(seen.begin(), seen.end(), l) == seen.end()) seen.push_back(l);
  }
  std::string out;
  for (const std::string& l : seen) out += (out.empty() ? "" : ", ") + l;
  return out;
}

}  // namespace

// Notes the blue controls before any rule runs, since broken rules paint controls red and the
// pending mark could no longer be read from the colour.
RuleReport::RuleReport(const ProgramState& st, PanelModel& panel) : st_(st), panel_(panel) {
  for (const ShownValue& row : shown_values(st))
    if (panel[row.control].colour == PanelColour::Blue &&
        std::find(pending_.begin(), pending_.end(), row.control) == pending_.end())
      pending_.push_back(row.control);
}

void RuleReport::not_judged(const std::vector<Ctl>& controls) {
  const auto pending = [this](Ctl c) { return std::find(pending_.begin(), pending_.end(), c) != pending_.end(); };
  const auto unread = [this](Ctl c) { return panel_[c].caption.trimmed() == u"---"; };
  const std::string chosen = labels(controls, st_, pending);
  const std::string against = labels(controls, st_, unread);
  // Without a pending choice, or without a named "---" value to set it against, there is nothing
  // to report.
  if (chosen.empty() || against.empty()) return;
  const std::string line = chosen + " (against " + against + ")";
  // Several rules can meet the same pair, so an identical line is kept once.
  if (std::find(unchecked.begin(), unchecked.end(), line) == unchecked.end()) unchecked.push_back(line);
}

std::string RuleReport::text(const Piece& p) const {
  // A literal wins over a string number; a piece with neither adds nothing.
  if (p.lit) return p.lit;
  if (p.n > 0) return load_lang_string(st_, p.n).toStdString();
  return {};
}

void RuleReport::line(const std::vector<Piece>& pieces, bool biv) {
  // Added before the pieces, so even a line whose texts are all empty leaves rule_msgs non-empty
  // and the rule still counts as broken.
  rule_msgs += '\r';
  for (const Piece& p : pieces) {
    if (p.vvd) {
      if (biv) rule_msgs += "VVD+";
      continue;
    }
    rule_msgs += text(p);
  }
}

}  // namespace rules

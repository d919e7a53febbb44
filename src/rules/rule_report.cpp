#include "rules/rule_report.h"

#include "common/lang_strings.h"

namespace rules {

std::string RuleReport::text(const Piece& p) const {
  if (p.lit) return p.lit;
  if (p.n > 0) return load_lang_string(st_, p.n).toStdString();
  return {};
}

void RuleReport::line(const std::vector<Piece>& pieces, bool biv) {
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

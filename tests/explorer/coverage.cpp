/*
 * Turns the tallies into the text a run prints, with a fixed table of expected kinds supplying a 0
 * for each one not counted.
 */
#include "coverage.h"

#include <QStringList>

namespace explorer {

// Keys must match the strings given to add() character for character: a kind spelled differently
// there prints under its own name while the one here stays at 0.
const std::map<QString, QString>& Coverage::expected() {
  // kind: the family whose events reach it.
  static const std::map<QString, QString> e{
      {"command Interrogate", "ui"},         {"command Program", "ui"},
      {"command Threshold", "tests"},        {"command Temporary", "pacing"},
      {"command Statistics", "stats"},       {"command Patient Info", "docs"},
      {"command Record ECG", "docs"},        {"command Urgent", "urgent"},
      {"threshold steps taken", "tests"},    {"threshold Ends taken", "tests"},
      {"temporary pacing started", "pacing"}, {"temporary pacing ended", "pacing"},
      {"statistics read", "stats"},          {"statistics reset", "stats"},
      {"pages printed", "stats"},            {"print dialog onto a file that exists", "stats"},
      {"text typed", "docs"},                {"documents saved", "docs"},                {"real log or recording opened", "docs"},
      {"multiple clicks", "ui"},             {"interface event while the program was down", "life"},
      {"event inside a command", "inside"},  {"obligations made", "tests"},
      {"obligations settled", "tests"},      {"documents checked against the implant", "docs"},
      {"confirmations answered", "stats"},   {"kill inside a command", "inside"},
      {"images set", "image"},               {"old-layout starts", "down"},
      {"panel colours checked", "pickers"},  {"picker marks checked", "pickers"},
      {"threshold rows checked against the implant", "tests"},
      {"commands over a value not read", "image"},
  };
  return e;
}

// Works on a copy, so the zeros never enter counts_. emplace leaves a key already present alone:
// "pages printed" counted 3 stays 3, and absent it becomes 0. Kinds counted but not expected are
// printed too.
QString Coverage::lines() const {
  std::map<QString, int> all = counts_;
  for (const auto& [k, f] : expected()) all.emplace(k, 0);
  QStringList out;
  for (const auto& [k, n] : all) out << QStringLiteral("  %1: %2").arg(k).arg(n);
  return out.join('\n');
}

}  // namespace explorer

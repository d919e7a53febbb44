#pragma once
// Which panel controls a consistency rule judges together, by family: a rule that cannot judge
// a value shown "---" cannot judge the value paired with it either. From the rule tables (the
// buttons each rule paints red, the modes it is judged in and the switches it needs), one set of
// control names a rule.

#include <QString>
#include <map>

namespace explorer {

// Whether a rule of the family judges `a` and `b` together in the pacing mode the panel shows
// (its caption; empty or "---": any mode).
bool paired_by_a_rule(int family, const QString& a, const QString& b, const QString& mode = {});

// The same, judged by what the panel shows (control name to caption): the mode, and the switches
// that put a rule in force (one showing the other state puts its rules out of force; a switch not
// shown or shown "---" may be in force).
bool paired_by_a_rule(int family, const QString& a, const QString& b, const std::map<QString, QString>& shows);

}  // namespace explorer

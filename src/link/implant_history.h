#pragma once
// One history per implant. Every set an implant takes or may take (Program, Urgent by the toolbar
// or by the interface's own key, a reset's confirmation, a threshold test's step or End) is an
// event in that implant's history, noted here the moment it is sent or heard, by whichever path
// it came. Two things follow from it, each decided in one place:
// - What was made before a set (a question whose Yes sends, a set planned) is judged again before
//   it acts: captured with history_mark(), its answer is void once set_since() says a set came
//   between, and the clinician is told so (set_came_between_text).
// - A set is filed under the implant that took it on evidence only (taker_by_evidence): an
//   identification right after it, with nothing between, that does not contradict the one right
//   before it. An identification after a set says who is under the wand now, not who took it:
//   when the two name different implants, the set stays owed as unconfirmed.

#include <QString>
#include <optional>

#include "common/state/command_state.h"

// A set `what` ("Programming", "Urgent Programming") some implant takes or may take now, or has
// taken by the interface's own report.
void note_set(CommandState& st, const QString& what);

// Where the history stands now: what an answer is judged against when it would act.
struct HistoryMark {
  int sets = 0;
};
HistoryMark history_mark(const CommandState& st);
// Whether a set was sent or heard since `mark`.
bool set_since(const CommandState& st, const HistoryMark& mark);

// "<what> not sent: ..." after an answer given over a set that came between its question and the
// answer (the latest set named).
QString set_came_between_text(const CommandState& st, const QString& what);

// The implant that took a set, on the evidence of an identification right after it with nothing
// between (`after`): that implant, unless the identification right before the set (`before`,
// none when nothing answered it or none was asked) named another one; then nothing shows which
// of the two took it, and none is returned.
std::optional<NamedImplant> taker_by_evidence(const std::optional<NamedImplant>& before, const NamedImplant& after);

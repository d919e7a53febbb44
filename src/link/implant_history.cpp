/*
 * Sets are counted as they are noted, so a mark is just the count at that moment: one taken at 3
 * is void once the count is 4.
 */
#include "link/implant_history.h"

#include "common/diagnostics.h"

void note_set(CommandState& st, const QString& what) {
  ++st.sets_heard;
  st.last_set_heard = what;
  qCInfo(lcCommands).noquote() << "set in an implant's history:" << what;
}

HistoryMark history_mark(const CommandState& st) { return HistoryMark{st.sets_heard}; }

bool set_since(const CommandState& st, const HistoryMark& mark) { return st.sets_heard != mark.sets; }

QString set_came_between_text(const CommandState& st, const QString& what) {
  const QString set = st.last_set_heard.isEmpty() ? QStringLiteral("a set") : st.last_set_heard;
  return QStringLiteral(
             "%1 not sent: %2 reached the pacemaker under the wand after the question was asked, "
             "so the answer was given over values it may no longer hold. Read the pacemaker to see "
             "what it holds now, then choose again.")
      .arg(what, set);
}

// With no identification before the set there is nothing to contradict, so the one after it is
// evidence enough.
std::optional<NamedImplant> taker_by_evidence(const std::optional<NamedImplant>& before, const NamedImplant& after) {
  if (before && !(*before == after)) return std::nullopt;
  return after;
}

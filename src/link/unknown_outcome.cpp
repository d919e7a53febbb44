#include "link/unknown_outcome.h"

#include "common/diagnostics.h"
#include "link/command_cycle.h"

void note_unknown_outcome(ProgramState& st, CommandLog& log, const QString& command) {
  qCWarning(lcCommands).noquote() << command << "ended without a whole reply: outcome unknown";
  st.implant_unconfirmed = true;
  write_log_entry(st, log, command + QStringLiteral(" outcome unknown"), 0, true, st.model_code);
}

QString unknown_outcome_text(const QString& error_text) {
  return error_text +
         QStringLiteral("\nNo whole answer came back: the pacemaker may hold the new values."
                        "\nInterrogate to read what it holds.");
}

QString unconfirmed_caption_mark() {
  return QStringLiteral(" - values not confirmed, Interrogate");
}

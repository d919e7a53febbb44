/*
 * Records and words the case where a command ended without a whole reply, so the implant may or
 * may not have acted on it. note_unknown_outcome sets implant_unconfirmed and writes the log
 * entry; while that flag is set, implant_commands_offered returns false.
 */
#include "link/unknown_outcome.h"

#include "common/diagnostics.h"
#include "link/command_cycle.h"

void note_unknown_outcome(ProgramState& st, CommandLog& log, const QString& command) {
  qCWarning(lcCommands).noquote() << command << "ended without a whole reply: outcome unknown";
  st.implant_unconfirmed = true;
  write_log_entry(st, log, unknown_outcome_entry(command), 0, true, st.model_code);
}

QString unknown_outcome_entry(const QString& command) {
  return command + QStringLiteral(" outcome unknown");
}

namespace {

struct MayHaveHappenedText {
  MayHaveHappened what;
  const char* text;
};

// Each phrase lands in mid-sentence, before a full stop added by unknown_outcome_text, so it
// begins in lower case and ends without one. A new MayHaveHappened value needs a row here, or its
// message names no effect.
constexpr MayHaveHappenedText kMayHaveHappened[] = {
    {MayHaveHappened::NewValues, "the pacemaker may hold the new values"},
    {MayHaveHappened::UrgentValues, "the pacemaker may hold the urgent programming values"},
    {MayHaveHappened::ImplantReset, "the pacemaker may have been reset"},
    {MayHaveHappened::CountersReset, "the pacemaker's statistics counters may have been reset"},
    {MayHaveHappened::ClockSet, "the pacemaker's clock may have been set"},
    {MayHaveHappened::RecordWritten, "the patient record may have been written into the pacemaker"},
    {MayHaveHappened::ThresholdStep, "the pacemaker may be on the test step's values"},
    {MayHaveHappened::ThresholdEnd, "the pacemaker may still be on the test values"},
};

}  // namespace

// For ClockSet the second line reads "No whole answer came back: the pacemaker's clock may have
// been set."
QString unknown_outcome_text(const QString& error_text, MayHaveHappened what) {
  QString may;
  for (const MayHaveHappenedText& t : kMayHaveHappened)
    if (t.what == what) may = QString::fromLatin1(t.text);
  return error_text + QStringLiteral("\nNo whole answer came back: ") + may +
         QStringLiteral(".\nInterrogate to read what it holds.");
}

bool implant_commands_offered(const ProgramState& st) { return !st.implant_unconfirmed; }

// Begins with a separator because it is made to follow a caption.
QString unconfirmed_caption_mark() {
  return QStringLiteral(" - values not confirmed, Interrogate");
}

QString owed_end_caption_mark() {
  return QStringLiteral(" - threshold test not ended, press End");
}

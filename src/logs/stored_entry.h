#pragma once
// A parameter snapshot read back from a command log (the log browser's oldest entry, a double
// click on a row). It is decoded like an interrogated image, but what it says is about a file:
// a code that matches nothing or a decoder fault means the entry is damaged or belongs to
// another family, and the clinician is told so, not to urgent-program the implant under the
// wand. The status bits of a stored image (magnet, noise) are history, not the implant's present
// state: they are told as the log's, never as the implant's now.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "common/program_state.h"
#include "logs/command_log_format.h"

// Copies the entry's parameter bytes into param_buf (elements 19..34, or 19..43 of a plus
// family's entry), then decodes them for st.model_code. Returns the file message when something
// could not be read, nullopt when everything was.
std::optional<QString> decode_stored_entry(ProgramState& st, const LogEntry& entry, bool plus,
                                           const QString& log_file);

// Runs `update_screen` on values decoded from a command-log entry. The family screens tell the
// status an image carries (magnet switch, noise) in a box as the implant's news and queue it for
// the next entry; of a stored image it is the log's past: those boxes are held and their texts
// returned, and the next entry's message stays as it was. Every other box is shown.
QStringList show_stored_values(ProgramState& st, const std::function<void()>& update_screen);

// The file message for the status a stored image carried; empty when it carried none.
QString stored_status_text(const QStringList& status, const QString& log_file);

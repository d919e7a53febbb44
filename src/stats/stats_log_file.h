#pragma once
// The implant's command log as the statistics windows and the report read its stored statistics:
// opened through the one implant file (open_log_file with ".iex" and the record length), read
// whole record by whole record and closed again. A cut last record is not read.

#include <QByteArray>
#include <QString>
#include <optional>

#include "common/program_state.h"
#include "logs/implant_file.h"

// Every whole record of the log (the path kept when keep_path); nullopt with the reason in
// `error` when it cannot be opened or a record cannot be read.
std::optional<QByteArray> read_statistics_log(ProgramState& st, ImplantFile& file,
                                              int record_length, bool keep_path, QString& error);
// The same with the path the log list chose (is_log_chosen).
std::optional<QByteArray> read_statistics_log(ProgramState& st, ImplantFile& file,
                                              int record_length, QString& error);

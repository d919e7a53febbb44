#pragma once
// The implant's command log as the statistics windows replay it: opened through the one
// implant file (OPEN_log_file with ".iex", the record length and is_log_chosen), read whole and
// closed again.

#include <QByteArray>
#include <QString>
#include <optional>

#include "common/program_state.h"
#include "logs/implant_file.h"

// Every whole record of the log; nullopt with the reason in `error` when it cannot be opened.
std::optional<QByteArray> read_statistics_log(ProgramState& st, ImplantFile& file,
                                              int record_length, QString& error);

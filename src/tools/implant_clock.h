#pragma once
// The implant's calendar clock (plus families): read it, and set it from the PC's clock.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/program_state.h"
#include "link/command_log.h"
#include "link/port_io.h"
#include "tools/tool_effects.h"

namespace tools {

// Two-digit year byte of a PC year; none outside 1900..2099 and 3000..3099.
std::optional<int> clock_year_byte(int year);

// Code, L and data (no CRC) of the read request (98) and of the set request (97); the set
// request is none when the year has no year byte.
std::vector<std::uint8_t> clock_read_request(const ModelState& st);
std::optional<std::vector<std::uint8_t>> clock_set_request(const ModelState& st,
                                                           const QDateTime& now);

// " d/ m/ y-- h: m: s" from the reply bytes second, minute, hour, day, month, year.
QString implant_clock_text(const std::uint8_t* six);
// The command-log entry of a clock read in `room` characters: "Date & Time  Reading OK(" the
// clock text ")" when it fits, else "Date & Time OK(" the clock text without its sign blanks
// ")", which fits beside a plus family's stamp whatever the six bytes hold (the whole wording
// never does: it is 44 characters with one-digit fields).
QString implant_clock_entry(const ProgramState& st, const std::uint8_t* six, int room);
// "DD/MM/YY--hh:mm:ss".
QString pc_clock_text(const QDateTime& now);

enum class ClockOutcome { Done, NotSent, Refused, NotInterrogated, Failed, LinkLost, Busy };

// on_read_implant_clock_clicked; on success `clock_text` holds the implant's clock.
ClockOutcome read_implant_clock(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                                QString& clock_text);
// on_set_implant_clock_clicked; `now` is read once per attempt.
ClockOutcome set_implant_clock(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                               const std::function<QDateTime()>& now);

}  // namespace tools

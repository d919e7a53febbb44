#pragma once
// on_interface_version_clicked without its window: asks the interface for its model, version and serial number,
// writes the answer to the command log and shows it.

#include <QString>

#include "common/program_state.h"
#include "link/command_log.h"
#include "link/port_io.h"

enum class VersionQueryResult {
  Shown,        // logged and shown
  NotAccepted,  // the interface refused: nothing shown or logged
  NoAnswer,     // no readable answer while the interface streams: said so, the link stays
  LinkLost,     // the request could not be sent or nothing came at all: the link-lost exit follows
  Busy,         // another exchange waits for its reply: nothing sent
};

// "Interface Model=m" CR "Version=v,Serial No." and 256 * serial_hi + serial_lo.
QString interface_version_text(const LinkState& st, int model, int version, int serial_hi,
                               int serial_lo);
// The same answer as the command-log entry words it in `room` characters: the text above when
// it fits, else with "Model" for "Interface Model" ("Model=3" CR "Version=12,Serial No.1234"),
// which every model, version and serial number fits; every value keeps its label.
QString interface_version_entry(const LinkState& st, int model, int version, int serial_hi,
                                int serial_lo, int room);

VersionQueryResult query_interface_version(ProgramState& st, PortIo& port, CommandLog& log);

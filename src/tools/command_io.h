#pragma once
// The exchange steps the tools' commands share: send the request built in tx_buf, wait for its
// reply (bounded, ending on the first CRC-valid reply that echoes the request), take the input
// and extract the replies into rx_buf, write a command-log entry in the family's log.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/program_state.h"
#include "link/command_log.h"
#include "link/port_io.h"
#include "link/reply_wait.h"
#include "tools/tool_effects.h"

namespace tools {

// CRCCAL, input cleared, tx_str written and emptied; false when the frame could not be built or
// written.
bool send_request(ProgramState& st, PortIo& port);

// Every waiting byte into rx_raw (n_rx its count), then Extract_data; true when rx_buf starts
// with a frame whose CRC holds (VARIFYCRC(rx_buf, 0)).
bool read_reply(ProgramState& st, PortIo& port);

// First i in [0, last] with status at i and echo at i + 2 of rx_buf (i + need must stay inside
// rx_buf); -1 when there is none.
int find_block(const LinkState& st, int status, int echo, int last, int need = 3);

// The command-log entry: kind and writer by family (the plus families' 189-byte log, the older
// families' 149-byte log).
void write_log(ProgramState& st, CommandLog& log, const QString& text, int kind, bool error);

// Before an order: the order shown, a running marker stream paused (its billboard given time to
// close), the watchdog stopped, the order shown again and the port set to collect a reply whole.
void begin_order(ProgramState& st, PortIo& port, ToolEffects& fx, const QString& order);

QString T(const ProgramState& st, int n);

// spmsgbox: 1 first button, 2 second, 0 closed otherwise.
int ask(const QString& text, const QString& b1, const QString& b2 = {},
        const std::string& icon = "info");


}  // namespace tools

#pragma once
// The statistics commands over the port: the counter read of the older families, the page
// reads of the plus families and the reset. Each wait is bounded and ends on the reply.

#include "common/program_state.h"
#include "link/command_log.h"
#include "link/port_io.h"
#include "stats/stats_effects.h"

enum class StatResult {
  Done,      // read (and logged) or reset
  NotDone,   // cancelled after an error, declined, or the implant was not interrogated
  LinkLost,  // the request could not be written: the caller takes the link-lost exit
};

// read_statistics: one counter read of an older family into StatCounts and a kind-9 entry.
// On Done the receive event is still off and the watchdog stopped: the caller restores them
// (threshold 46, but_stat both on, watchdog 10 s) whatever the result.
StatResult read_statistics(ProgramState& st, PortIo& port, CommandLog& log, StatsEffects& fx);

// read_stat_page: one page transaction of a plus family; on Done the reply is in rx_buf.
StatResult read_stat_page(ProgramState& st, PortIo& port, CommandLog& log, StatsEffects& fx,
                          int page);

// read_statistics_N: the pages behind a tab (0..8) of the plus window into StatCounts_N and
// one entry of kind 61..66. Done only when the tab's data were read (see the page table).
// Restores the receive event, the commands and the watchdog itself.
StatResult read_statistics_N(ProgramState& st, PortIo& port, CommandLog& log, StatsEffects& fx,
                             int tab);

// The statistics reset of both windows, from its confirmation on; plus-family windows log to
// the plus log. Restores the receive event and the watchdog on every way out of the exchange.
StatResult reset_statistics(ProgramState& st, PortIo& port, CommandLog& log, StatsEffects& fx);

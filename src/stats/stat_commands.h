#pragma once
// The statistics commands over the port: the counter read of the older families, the page
// reads of the plus families and the reset. Each runs under the one-command guard, and each wait
// is bounded and ends on the reply.

#include "link/command_cycle.h"

enum class StatResult {
  Done,      // read (and logged) or reset
  NotDone,   // cancelled after an error, declined, or the implant was not interrogated
  Busy,      // another command was running: nothing was done
  LinkLost,  // the request could not be written: the link-lost exit ran
};

// read_statistics: one counter read of an older family into StatCounts and a kind-9 entry.
// On Done the receive event is still off and the watchdog stopped: the caller restores them
// (threshold 46, but_stat both on, watchdog 10 s) after Done and NotDone.
StatResult read_statistics(CommandContext& c);

// read_stat_page: one page transaction of a plus family (the guard held by the caller); on Done
// the page's block is in rx_buf.
StatResult read_stat_page(CommandContext& c, int page);

// read_plus_statistics: the pages behind a tab (0..8) of the plus window into StatCounts_N and
// one entry of kind 61..66. Restores the receive event, the commands and the watchdog itself.
StatResult read_plus_statistics(CommandContext& c, int tab);

// The statistics reset of both windows, from its confirmation on; plus families log to their
// own log. Restores the receive event and the watchdog on every way out of the exchange.
StatResult reset_statistics(CommandContext& c);

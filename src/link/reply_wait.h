#pragma once
// The one wait every exchange uses: it ends on the first reply frame that arrives, never on a
// byte count, so ECG stream bytes around a reply neither end nor spoil it.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "link/frames.h"
#include "link/port_io.h"

// True when the bytes hold a CRC-valid frame with one of the statuses that echoes one of the
// codes or, when damaged_counts, a terminated frame that only reads like one.
bool holds_reply(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> codes,
                 std::initializer_list<std::uint8_t> statuses = {kStatusAccepted, kStatusRefused},
                 bool damaged_counts = false);

// Waits, yielding, until the waiting input holds such a reply or timeout_ms has passed; true when
// the reply came.
bool wait_for_reply(PortIo& port, std::initializer_list<std::uint8_t> codes, int timeout_ms,
                    std::initializer_list<std::uint8_t> statuses = {kStatusAccepted,
                                                                    kStatusRefused},
                    bool damaged_counts = false);

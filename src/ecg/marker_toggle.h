#pragma once
// tbmark.Click: switches the implant's marker channel on or off. Each call inverts marker_on,
// sends the matching request and settles the flag from the reply.
//
// Callers that pause the stream for a command of their own: when st.marker_on is true, call
// tbmark_click (it switches the channel off), wait until the billboard is hidden, run the
// command, and call tbmark_click again afterwards when the stream is to run again.

#include <cstdint>
#include <vector>

#include "common/program_state.h"
#include "ecg/ecg_effects.h"
#include "ecg/record_file.h"
#include "link/command_log.h"
#include "link/port_io.h"

inline constexpr std::uint8_t kMarkerOnCode = 17;
inline constexpr std::uint8_t kMarkerOffCode = 24;

// Data bytes of the switch-on request for the implant in hand (15 or 24 bytes by family).
std::vector<std::uint8_t> marker_on_request_data(const ProgramState& st);
// Data bytes of the switch-off request.
std::vector<std::uint8_t> marker_off_request_data();

enum class MarkerToggleResult {
  Done,      // finished; st.marker_on holds the state the implant confirmed (false after a failure)
  Refused,   // pacing mode OFF: nothing was sent or changed
  LinkLost,  // the request could not be written: the caller runs the link-lost exit
  Busy,      // another exchange waits for its reply: nothing was sent or changed
};

MarkerToggleResult tbmark_click(ProgramState& st, PortIo& port, CommandLog& log, MarkerEffects& fx,
                                EcgFiles& files);

#pragma once
// The requests of the threshold test: the step frame built into tx_buf (crcheck), and the two
// fixed interface requests that ask for the next step and end the test.

#include <array>
#include <cstdint>
#include <string>

#include "common/program_state.h"
#include "link/implant_requests.h"
#include "threshold/thr_groups.h"

inline constexpr std::uint8_t kReqThresholdStep = 27;

// Request 6 with data 12, 0, 0: the interface gets ready for the next step.
inline constexpr std::array<std::uint8_t, 8> kThrNextRequest = {6, 3, 12, 0, 0, 52, 50, 255};
// Request 6 with data 13, 16, 0: the interface ends the test.
inline constexpr std::array<std::uint8_t, 8> kThrEndRequest = kInterfaceTestEndFrame;

// Register codes of the follow-up forms.
inline constexpr int kRegAmplitude = 45;
inline constexpr int kRegPulseWidth = 23;
inline constexpr int kRegSensitivity = 26;

struct StepFrameResult {
  bool ok = false;
  std::string error;  // what could not be encoded; nothing is in tx_str then
};

// Builds the step frame for the family in hand into tx_buf and completes it with complete_request_frame:
// families 5..8, 10 the programming request; the others the opening form while no step is
// accepted (thr_state false), else the follow-up form (the short one on 13, 25, 27, 29, 30).
// `option` is the selected test option, `chamber` the chamber selector's index. param_buf must
// hold the image just encoded from the working set. A value that lies outside its list or is not
// a byte is refused: tx_str is left empty and nothing may be sent.
StepFrameResult crcheck(ProgramState& st, ThrOption option, int chamber);

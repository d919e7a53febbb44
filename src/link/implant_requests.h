#pragma once
// Byte layouts of the implant requests. Each builder fills tx_buf (code, L, data) from the
// values it is given and leaves the CRC and the wire form to complete_request_frame. A builder that cannot make
// its request for the family in hand changes nothing and returns false.

#include <array>
#include <cstdint>
#include <span>

#include "common/program_state.h"

// Request codes.
inline constexpr std::uint8_t kReqInterrogate = 1;
inline constexpr std::uint8_t kReqIdentify = 2;
inline constexpr std::uint8_t kReqProgram = 4;
inline constexpr std::uint8_t kReqHandshake1 = 6;
inline constexpr std::uint8_t kReqResetConfirm = 9;
inline constexpr std::uint8_t kReqReset = 10;
inline constexpr std::uint8_t kReqUrgent = 11;
inline constexpr std::uint8_t kReqHandshake2 = 18;
inline constexpr std::uint8_t kReqActivity = 101;

// Reason byte of a refusal: the addressed implant has not been identified ("O").
inline constexpr std::uint8_t kRefusedNotIdentified = 79;
// Reason byte of a refused interrogation: telemetry failed at the wand.
inline constexpr std::uint8_t kRefusedWand = 100;

// Fixed frames the interrogation writes as they stand (CRC included).
inline constexpr std::array<std::uint8_t, 8> kIdentifyFrame = {0x02, 0x03, 0x27, 0x02,
                                                              0x03, 0x04, 0x9B, 0xFF};
inline constexpr std::array<std::uint8_t, 8> kHandshakeStep1Frame = {0x06, 0x03, 0x0C, 0x00,
                                                                    0x00, 0x34, 0x32, 0xFF};
// Request 6 with data 13, 16, 0: the interface ends its threshold test (urgent programming sends
// it too, before its set, when a test may still run).
inline constexpr std::array<std::uint8_t, 8> kInterfaceTestEndFrame = {6, 3, 13, 16, 0, 119, 6, 255};
inline constexpr std::uint8_t kReqInterfaceControl = 6;
inline constexpr std::array<std::uint8_t, 6> kHandshakeStep2Frame = {0x12, 0x01, 0x0B,
                                                                    0xC5, 0x63, 0xFF};

// Operation code and read count of the interrogation, chosen by model_id.
struct InterrogationOp {
  int op = 156;
  int count = 0;
};
// An identification byte without its own entry keeps the count of the previous attempt of the
// same interrogation (0 on its first attempt).
InterrogationOp interrogation_op(int model_id, int previous_count);

// Interrogation (code 1, L 13) addressed to model_id. Returns the read count it asked for.
int build_interrogation(LinkState& st, int model_id, int previous_count);

// Parameter bytes a programming request carries for the family; 0 for a family without a
// programming layout.
int programming_byte_count(int model_code);
// Programming (code 4, L n + 32): param_buf elements 19 .. n + 18, addressed with model_id_var
// and the serial bytes. False (nothing written) for a family without a layout or a param_buf
// value that is not a byte.
bool build_programming(ProgramState& st);

// Parameter bytes of the addressed urgent request; 0 when the family takes the unaddressed one.
int urgent_byte_count(int model_code);
// Addressed urgent request (code 11, L n + 30) from param_buf elements 19 .. n + 18.
bool build_urgent_addressed(ProgramState& st, int n);
// The same request addressed to `model_id` with these parameter bytes (an implant's own safe
// set); false, nothing written, for a value that is not a byte or more than 15 bytes.
bool build_urgent_set(LinkState& st, int model_id, std::span<const int> params);
// The fixed unaddressed urgent request (code 11, L 30).
void build_urgent_unaddressed(LinkState& st);

// Families the reset request is defined for.
bool reset_defined(int model_code);
// Reset (code 10, L 13) addressed with model_id_var; false for a family it is not defined for.
bool build_reset(ProgramState& st);
// Reset confirmation (code 9, L 28).
void build_reset_confirmation(ProgramState& st);

// Activity read (code 101): L 15 with operation 122 for families 13 and 25, L 12 otherwise.
void build_activity(ProgramState& st);

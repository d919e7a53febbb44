#pragma once
// Decoders and encoders of the parameter image (param_buf elements 19..43), one set per family
// group, and the battery arithmetic. The family table points at these entry points.
//
// Every look-up of a received code is bounded: a code that matches no entry of its list makes
// the field unread (param_set.h): it keeps the code as read, shows "---" and is written back
// unchanged, and the result names it. A value kept as read although its list ends below it (an
// index that is its own bits) is named too. Every encoder checks each value against its list and
// its bit field; a value outside either is an error, and then neither the image nor any working
// value changes, so nothing half-built or clamped can be sent. Bytes are read as bytes (element
// And 255).

#include <string>
#include <utility>
#include <vector>

#include "common/program_state.h"

// One field that could not be decoded or encoded.
struct CodecIssue {
  CodecIssue(std::string f, int v, std::string w = {}) : field(std::move(f)), value(v), why(std::move(w)) {}
  std::string field;  // working value name ("pw_a_idx") or image field
  int value = 0;      // the code received, or the index that lies outside its list
  // Why the image cannot carry a value that is in its list (it cannot with the others chosen);
  // empty for a value outside its list.
  std::string why;
};

struct CodecResult {
  std::vector<CodecIssue> issues;  // empty when everything decoded / encoded
  // Decoders: the mode byte names no mode on a family whose decoder then advises urgent
  // programming (12, 24 and the plus families).
  bool urgent = false;
  bool show_activity = false;      // encode_plus_params: make the Tools entry "Activity" visible
  bool ok() const { return issues.empty(); }
  explicit operator bool() const { return ok(); }
  // "pw_a_idx 143, sens_a_idx 7" — for logs and the error notice.
  std::string describe() const;
};

// ---- decoders: param_buf -> st.par (and the battery values) ----
// Each returns the fields it could not read; decode_params (decode_dispatch.h) tells the user.
CodecResult decode_qorN5274(ProgramState& st);     // families 1, 2, 3, 4, 9
CodecResult decode_qorvM(ProgramState& st);        // family 11
CodecResult decode_marvik(ProgramState& st);       // families 5, 6, 7, 8, 10
CodecResult decode_marvik_DR(ProgramState& st);    // families 12, 24
CodecResult decode_qorR(ProgramState& st);         // families 13, 25, 27, 29, 30
CodecResult decode_marvik_N_DR(ProgramState& st);  // families 16, 19, 21, 28

// ---- threshold-result decoders: param_buf -> thr_amp_a/v, thr_sens_a/v texts ----
// They read a stored command-log entry, not the implant: a code outside its list leaves its text
// as it was and is returned, without the implant notice.
CodecResult decode_qorN5274_thr(ProgramState& st);
CodecResult decode_qorvM_thr(ProgramState& st);
CodecResult decode_marvik_DR_Thr(ProgramState& st);
CodecResult decode_qorR_thr(ProgramState& st);
CodecResult decode_marvik_N_DR_thr(ProgramState& st);

// ---- encoders: st.par -> param_buf ----
// encode_params: families other than 16, 19, 21, 28 (elements 19..34).
// encode_plus_params: the four plus families (elements 19..43).
// On error param_buf is left exactly as it was and the result names the offending values.
CodecResult encode_params(ProgramState& st);
CodecResult encode_plus_params(ProgramState& st);

// Families 5, 7, 8, 10: dynamic AV delay held on by the implant and its steps made equal since
// (in VDD to the first step, elsewhere to the paced delay). The image has no switch of its own:
// Program sends the set with it off, as the next reading finds it.
bool dynamic_av_delay_goes_out_off(const ProgramState& st);

// ---- battery ----
enum class BatteryStatus { OK, ERI, EOL };

// The cell voltages a reading can show: a lithium pacemaker cell gives at most 3.2 V, and below
// 1.8 V the implant's circuits could not have measured and answered. A count outside this (the
// 1.22 V of a count of 0, the 312 V of 254) is no reading of the cell.
inline constexpr double kCellVoltsMin = 1.8;
inline constexpr double kCellVoltsMax = 3.2;

struct BatteryReading {
  double volts = 0;
  bool plausible = true;  // kCellVoltsMin <= volts <= kCellVoltsMax
  BatteryStatus status = BatteryStatus::OK;
  BatteryColour colour = BatteryColour::Green;
  // The single-chamber decoders' label: number text of the volts, " V ", status word
  // (" 2.52 V OK"); "---" without a status colour for a reading no cell gives.
  std::string caption;
};

// Status word of a reading: "OK", "ERI", "EOL".
const char* status_word(BatteryStatus s);
// Families 1..4, 9 (K 312.34) and 11 (K 314.34): Round(K / (164 - count), 2); ERI below 2.51,
// EOL below 2.32.
BatteryReading battery_single(int model_code, int batt_raw);
// Families 13, 25, 27, 29, 30: Round(312.32 / (255 - raw), 2), 255 read as 254; the status comes
// from the implant's flags (image element 31: bit 1 end of life, bit 2 elective replacement). A
// reading no cell gives shows the implant's ERI or EOL flag alone, and "---" without a flag.
BatteryReading battery_rr(int batt_raw, int status_byte);
// Families 6, 7, 8: Round(312.32 / (K - count), 2) from the count of image element 30 (bits
// 0..5); ERI at 2.52 V and below, EOL at 2.32 V and below. Families 5 and 10: the implant's
// state bits 6..7 (128 OK, 192 ERI, 64 EOL; neither: no reading), no voltage.
BatteryReading battery_dual(int model_code, int element30);
// Families 12, 24, 16, 19, 21, 28: Round(313.65 / (255 - raw), 2), 255 read as 254; ERI at
// 2.52 V and below, EOL at 2.32 V and below, also below what a cell can give (bytes 0 to 80);
// only a reading above what the cell can hold is no reading.
BatteryReading battery_dr(int batt_raw);

#pragma once
// Lead impedance: the request by impedance group and the conversion of raw channel bytes to ohms.

#include <cstdint>
#include <vector>

#include "common/lead_impedance.h"
#include "common/state/model_state.h"

namespace tools {

enum class ImpGroup { Plus, RateSingle, FormulaDual, TableDual, Single };

ImpGroup impedance_group(int model_code);

// Request code 100: code, L and the data (no CRC), by impedance group and the implant's held mode.
std::vector<std::uint8_t> impedance_request(const ModelState& st);

// Mode classes of the plus group by mode index.
bool is_atrial_mode(int mode_idx);
bool is_ventricular_mode(int mode_idx);

// Plus group: the shared raw-byte conversion.
using ::lead_imp_ohms;
// Single chamber, one raw byte (model code 11 its own formula).
int one_byte_ohms(int x, int model_code);
// Rate-responsive single chamber. Raw bytes of 242 and above lie beyond the conversion's range
// (the logarithm reaches 0 at 242): the lead reads as open (kOpenLead), the high case.
inline constexpr int kOpenLead = 65535;
int rate_single_ohms(int x);
// Formula dual chamber by model code; atrial or ventricular lead; raise rule and the 3.5 V
// corrections included.
int formula_dual_ohms(int x, int model_code, bool atrial, int amp35_a_on, int amp35_v_on);
// Table dual chamber through imp_ohm_tbl, raise rule included.
int table_dual_ohms(int x);

// Values above 50 and below 300 are raised by 400.
int raise_rule(int z);

// Which leads the dual-chamber groups leave out, from the mode byte of the parameter image.
bool dual_atrial_left_out(const ModelState& st);
bool dual_ventricular_left_out(const ModelState& st);

}  // namespace tools

#pragma once
// Which family an implant belongs to, from its identification byte and serial number.

#include "common/state/command_state.h"
#include "common/state/model_state.h"

enum class IdOutcome {
  family,         // model_code names a family of the table
  no_family,      // no family takes the byte (or the serial range): model_code 0
  wuno,           // identification byte 5: the model label shows "Wuno"
  unknown_model,  // byte 14 with a serial number above 50000: "Unknown Model", model_code 1
};

// Who the implant in hand is (common/state/command_state.h holds the struct).
inline ImplantIdentity implant_identity(const ModelState& st) {
  return {st.model_code, st.model_id, st.serial_no};
}

struct Identification {
  int model_code = 0;
  IdOutcome outcome = IdOutcome::no_family;
};

// The rule of the interrogation reply.
Identification identify_interrogated(int id_byte, int serial_no);

// Stores the reply's identification byte and serial bytes (model_id, model_id_var, sn_hi, sn_lo,
// serial_no, param_buf 7..9) and sets model_code by the interrogation rule.
Identification apply_interrogation_identity(ModelState& st, int id_byte, int sn_hi, int sn_lo);

// Whether the reply that announces a switch of the implant's model accepts the byte.
bool switch_reply_accepts(int id_byte);

// The rule of the log loader, for a log header with this byte and serial number.
// `parameter_entry`: the entry read back is of kind 1, 2 or 8. Bytes 16, 19, 21, 28 give their
// family at once; for the others the ranges apply only to a parameter entry, and without one the
// byte is taken as the family code. A result that no family takes is model_code 0.
Identification identify_from_log(int id_byte, int serial_no, bool parameter_entry);

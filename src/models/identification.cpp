#include "models/identification.h"

#include "common/families.h"
#include "models/model_family.h"

namespace {

// The family code of a byte taken as a code; 0 when no family has it.
Identification as_family(int code) {
  if (find_family(code)) return {code, IdOutcome::family};
  return {0, IdOutcome::no_family};
}

}  // namespace

Identification identify_interrogated(int id_byte, int serial_no) {
  if (id_byte == kWunoModelId) return {0, IdOutcome::wuno};
  const int code = family_of_id(id_byte, serial_no);
  if (is_unknown_model(code)) return {code, IdOutcome::unknown_model};
  if (code == 0) return {0, IdOutcome::no_family};
  return {code, IdOutcome::family};
}

Identification apply_interrogation_identity(ModelState& st, int id_byte, int sn_hi, int sn_lo) {
  st.model_code = 0;
  st.model_id = id_byte;
  st.model_id_var = id_byte;
  st.sn_hi = sn_hi;
  st.sn_lo = sn_lo;
  st.serial_no = 256 * sn_hi + sn_lo;
  st.param_buf[7] = id_byte;
  st.param_buf[8] = sn_hi;
  st.param_buf[9] = sn_lo;
  const Identification id = identify_interrogated(id_byte, st.serial_no);
  st.model_code = id.model_code;
  return id;
}

bool switch_reply_accepts(int id_byte) { return is_known_model_id(id_byte); }

Identification identify_from_log(int id_byte, int serial_no, bool parameter_entry) {
  if (is_plus_family(id_byte)) return {id_byte, IdOutcome::family};
  const Identification id = identify_interrogated(id_byte, serial_no);
  if (id.outcome == IdOutcome::unknown_model) return id;
  if (!parameter_entry) return as_family(id_byte);
  // A log names the family of the byte itself where the interrogation names none ("Wuno").
  if (id.outcome == IdOutcome::wuno) return {id_byte, IdOutcome::wuno};
  // Family 9's own byte names it in a log only below serial 10000.
  if (is_single_am_family(id.model_code) && !id_by_serial_range(id_byte) &&
      serial_no >= kAmLogSerialLimit)
    return as_family(id_byte);
  return id.outcome == IdOutcome::family ? id : as_family(id_byte);
}

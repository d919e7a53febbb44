#include "models/identification.h"

#include "common/families.h"
#include "models/model_family.h"

namespace {

// Byte 14: the serial-number ranges, each bound strict. A serial on no range gets no family.
Identification by_serial_range(int serial_no) {
  if (serial_no > 50000) return {1, IdOutcome::unknown_model};
  if (serial_no > 8000 && serial_no < 9999) return {9, IdOutcome::family};
  if (serial_no > 10000 && serial_no < 20000) return {2, IdOutcome::family};
  if (serial_no < 8000) return {2, IdOutcome::family};
  if (serial_no > 20000 && serial_no < 30000) return {3, IdOutcome::family};
  if (serial_no > 30000 && serial_no < 40000) return {4, IdOutcome::family};
  return {0, IdOutcome::no_family};
}

// The family code of a byte taken as a code; 0 when no family has it.
Identification as_family(int code) {
  if (find_family(code)) return {code, IdOutcome::family};
  return {0, IdOutcome::no_family};
}

}  // namespace

Identification identify_interrogated(int id_byte, int serial_no) {
  switch (id_byte) {
    case 5: return {0, IdOutcome::wuno};
    case 6: return {serial_no > 41000 && serial_no < 42000 ? 10 : 5, IdOutcome::family};
    case 7: return {7, IdOutcome::family};
    case 8: return {8, IdOutcome::family};
    case 14: return by_serial_range(serial_no);
    case 46: return {9, IdOutcome::family};
    case 9: return {11, IdOutcome::family};
    case 26: return {6, IdOutcome::family};
    case 12:
    case 13:
    case 16:
    case 19:
    case 21:
    case 24:
    case 25:
    case 27:
    case 28:
    case 29:
    case 30: return {id_byte, IdOutcome::family};
    default: return {0, IdOutcome::no_family};
  }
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

bool switch_reply_accepts(int id_byte) {
  switch (id_byte) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 12:
    case 13:
    case 14:
    case 16:
    case 19:
    case 21:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 46: return true;
    default: return false;
  }
}

Identification identify_from_log(int id_byte, int serial_no, bool parameter_entry) {
  if (is_plus_family(id_byte)) return {id_byte, IdOutcome::family};
  if (id_byte == 14 && serial_no > 50000) return {1, IdOutcome::unknown_model};
  if (!parameter_entry) return as_family(id_byte);
  switch (id_byte) {
    case 5: return {5, IdOutcome::wuno};
    case 46: return serial_no < 10000 ? Identification{9, IdOutcome::family} : as_family(46);
    case 14: {
      const Identification id = by_serial_range(serial_no);
      return id.outcome == IdOutcome::family ? id : as_family(14);
    }
    default: break;
  }
  const Identification id = identify_interrogated(id_byte, serial_no);
  return id.outcome == IdOutcome::family ? id : as_family(id_byte);
}

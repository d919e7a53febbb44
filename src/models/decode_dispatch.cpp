#include "models/decode_dispatch.h"

#include <new>

#include "common/message_box.h"
#include "models/model_family.h"
#include "models/param_twins.h"

DecodeOutcome run_decoder(DecodeFn decoder, ProgramState& st) {
  DecodeOutcome out;
  if (!decoder) return out;
  std::string description;
  int number = 0;
  try {
    out.result = decoder(st);
    out.decoded = true;
    return out;
  } catch (const DecodeFault& e) {
    description = e.what();
    number = e.number();
  } catch (const std::out_of_range&) {
    description = "Subscript out of range";
    number = 9;
  } catch (const std::bad_alloc&) {
    description = "Out of memory";
    number = 7;
  } catch (const std::exception& e) {
    description = e.what();
    number = 5;
  }
  MessageRequest box;
  box.text = description + "  " + std::to_string(number);
  box.button1 = "OK";
  box.button2 = "";
  box.icon = "info";
  message_box().ask(box);
  out.fault = box.text;
  return out;
}

DecodeOutcome decode_para(ProgramState& st) {
  const ModelFamily* family = find_family(st.model_code);
  const DecodeFn decoder = family ? family->decoder : nullptr;
  // Also a decoder ended by a fault has replaced some values.
  if (decoder) st.params_reloaded = true;
  return run_decoder(decoder, st);
}

DecodeOutcome decode_para_thr(ProgramState& st) {
  const ModelFamily* family = find_family(st.model_code);
  return run_decoder(family ? family->thr_decoder : nullptr, st);
}

InterrogationDecode identify_and_decode(ProgramState& st, int id_byte, int sn_hi, int sn_lo) {
  InterrogationDecode out;
  out.id = apply_interrogation_identity(st, id_byte, sn_hi, sn_lo);
  if (out.id.outcome != IdOutcome::family) return out;
  out.decode = decode_para(st);
  save_para(st);
  return out;
}

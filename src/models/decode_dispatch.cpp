#include "models/decode_dispatch.h"

#include <new>

#include "common/message_box.h"
#include "models/field_labels.h"
#include "models/model_family.h"
#include "models/param_twins.h"
#include "resources/lang_string_table.h"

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

DecodeOutcome decode_params(ProgramState& st, ImageSource source, UnreadNotice notice) {
  const ModelFamily* family = find_family(st.model_code);
  const DecodeFn decoder = family ? family->decoder : nullptr;
  // Also a decoder ended by a fault has replaced some values.
  if (decoder) {
    st.params_reloaded = true;
    ++st.values_replaced;
  }
  // The "MRI Safe" mode is what this image says: the decoders of the implants that have it read
  // it, every other image leaves it off (never the flag of an implant read before).
  if (decoder) st.par.mri_on = 0;
  DecodeOutcome out = run_decoder(decoder, st);
  if (out.decoded && notice == UnreadNotice::ask) unread_notice(st, out.result, source);
  return out;
}

namespace {

// A value the implant does not use just now: the rate-drop settings while Rate Drop is off. It
// is kept as read all the same, and shows "---" once Rate Drop is switched on.
bool in_use(const ProgramState& st, const CodecIssue& issue) {
  const bool rate_drop_value = issue.field.rfind("rdrop_", 0) == 0 && issue.field != "rdrop_on";
  return !rate_drop_value || st.par.rdrop_on == 1;
}

}  // namespace

std::string unread_notice(const ProgramState& st, const CodecResult& result, ImageSource source) {
  CodecResult used = result;
  std::erase_if(used.issues, [&](const CodecIssue& i) { return !in_use(st, i); });
  const std::vector<std::string> labels = unread_labels(used, st.model_code);
  if (labels.empty()) return {};
  MessageRequest box;
  const bool urgent = result.urgent && source == ImageSource::implant;
  if (urgent) box.text = std::string(lang_table::entry(135)) + "\n";
  box.text += "Not readable: ";
  for (std::size_t i = 0; i < labels.size(); ++i) box.text += (i ? ", " : "") + labels[i];
  box.text += ".\nShown as ---, kept as read and programmed back unchanged until a new value is chosen.";
  box.icon = urgent ? "crit" : "excl";
  message_box().ask(box);
  return box.text;
}

DecodeOutcome decode_para_thr(ProgramState& st) {
  const ModelFamily* family = find_family(st.model_code);
  return run_decoder(family ? family->thr_decoder : nullptr, st);
}

InterrogationDecode identify_and_decode(ProgramState& st, int id_byte, int sn_hi, int sn_lo) {
  InterrogationDecode out;
  out.id = apply_interrogation_identity(st, id_byte, sn_hi, sn_lo);
  if (out.id.outcome != IdOutcome::family) return out;
  out.decode = decode_params(st);
  save_para(st);
  return out;
}

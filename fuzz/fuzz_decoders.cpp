// Random parameter images (and random working values) through every family's decoder and
// encoder. Nothing may crash or read outside a list; an accepted encoding holds bytes only; and
// one decode-encode cycle reaches a fixed point: decoding what was encoded and encoding again
// gives the same image.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/message_box.h"
#include "models/codecs.h"
#include "models/model_family.h"

namespace {

// Stands in for the message box during fuzzing: it shows nothing and gives the same answer to
// whatever is asked, so no input waits for a person and a replayed input takes the same path.
class Silent : public MessageBoxService {
 public:
  int ask(const MessageRequest&) override { return 1; }
};

// The first input byte picks an entry by its remainder, so with 22 entries a byte of 23 picks
// index 1, family 2. Adding or reordering entries changes what a saved input means. Each code must
// be known to find_family, because decode and encode use its result without checking for null.
constexpr int kFamilies[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30};

// Every whole-number working value.
constexpr int ParamSet::*kFields[] = {&ParamSet::mode_idx,        &ParamSet::amp_a_idx,
                                      &ParamSet::amp_v_idx,       &ParamSet::pw_a_idx,
                                      &ParamSet::pw_v_idx,        &ParamSet::sens_a_idx,
                                      &ParamSet::sens_v_idx,      &ParamSet::refr_a_idx,
                                      &ParamSet::refr_v_idx,      &ParamSet::pvarp_idx,
                                      &ParamSet::hyst_idx,        &ParamSet::pavi_idx,
                                      &ParamSet::urate_idx,       &ParamSet::savi_idx,
                                      &ParamSet::dyn_avi1_idx,    &ParamSet::dyn_avi2_idx,
                                      &ParamSet::dyn_rate1,       &ParamSet::dyn_rate2,
                                      &ParamSet::blank_idx,       &ParamSet::urate_mode_idx,
                                      &ParamSet::pol_a,           &ParamSet::pol_v,
                                      &ParamSet::pol_sens,        &ParamSet::alv_delay_idx,
                                      &ParamSet::pw_lv_idx,       &ParamSet::biv_on,
                                      &ParamSet::am_on,           &ParamSet::rdrop_on,
                                      &ParamSet::rdrop_det1_idx,  &ParamSet::rdrop_det2_idx,
                                      &ParamSet::rdrop_rate_idx,  &ParamSet::rdrop_dur_idx,
                                      &ParamSet::rdrop_upper_idx, &ParamSet::rdrop_lower_idx,
                                      &ParamSet::amp35_a_on,      &ParamSet::amp35_v_on,
                                      &ParamSet::dyn_avi_on,      &ParamSet::av_hyst_idx,
                                      &ParamSet::hyst_search_on,  &ParamSet::av_hyst_search_on,
                                      &ParamSet::rr_urate_idx,    &ParamSet::rr_up_idx,
                                      &ParamSet::rr_down_idx,     &ParamSet::rr_slope_idx,
                                      &ParamSet::at_rate_idx,     &ParamSet::at_entry_idx,
                                      &ParamSet::at_exit_idx,     &ParamSet::at_on,
                                      &ParamSet::autopol_on,      &ParamSet::arc_on,
                                      &ParamSet::mri_on,          &ParamSet::night_rate_idx,
                                      &ParamSet::night_on,        &ParamSet::night_min_idx,
                                      &ParamSet::night_hour,      &ParamSet::auto_day_on,
                                      &ParamSet::day_min_idx,     &ParamSet::day_hour,
                                      &ParamSet::ldmon_only_on,   &ParamSet::pvc_on,
                                      &ParamSet::vsp_on,          &ParamSet::ncap_on,
                                      &ParamSet::af_on,           &ParamSet::lv_aux_code,
                                      &ParamSet::amp_lv_idx,      &ParamSet::pol_lv_idx,
                                      &ParamSet::lv_first_on,     &ParamSet::lv_only_on,
                                      &ParamSet::am_a_on,         &ParamSet::am_v_on};


CodecResult decode(ProgramState& st) { return find_family(st.model_code)->decoder(st); }

// Follows the main decoder's choice by model code, but several families share one threshold
// decoder. A code added to kFamilies needs a case here too, or its threshold decoding goes
// unexercised.
void decode_thr(ProgramState& st) {
  switch (st.model_code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9: decode_qorN5274_thr(st); break;
    case 12:
    case 24: decode_marvik_DR_Thr(st); break;
    case 13:
    case 25:
    case 27:
    case 29:
    case 30: decode_qorR_thr(st); break;
    case 16:
    case 19:
    case 21:
    case 28: decode_marvik_N_DR_thr(st); break;
    // Families 5, 6, 7, 8, 10 and 11 end here and leave the state as it was.
    default: break;
  }
}

// The image is written into st.param_buf in place, so a caller that needs the earlier image has to
// copy it first.
CodecResult encode(ProgramState& st) { return find_family(st.model_code)->encoder(st); }

// The battery value the dual-chamber screens take from the image before programming.
void screen_battery(ProgramState& st) {
  const int mc = st.model_code;
  // Keeps the top two bits: an image byte of 197 gives 192.
  if (mc == 5 || mc == 10) st.batt_raw = st.param_buf[30] & 192;
  // Keeps the low six bits of the same byte: 197 gives 5.
  if (mc == 6 || mc == 7 || mc == 8) st.batt_raw = st.param_buf[30] & 63;
  if (mc == 12 || mc == 24) st.batt_raw = st.param_buf[34];
}

// Covers the same elements that the input fills. They can hold more than a byte, so a value such
// as 256 or -1 is caught here instead of being cut to fit.
void check_bytes(const ProgramState& st) {
  for (int e = 19; e <= 49; ++e)
    if (st.param_buf[e] < 0 || st.param_buf[e] > 255) std::abort();
}

}  // namespace

// The input is read in a fixed order: family, two serial bytes, up to 31 image bytes, one byte for
// each entry of kFields, then the rate. A short input is valid, and whatever it doesn't reach
// keeps the value ProgramState starts with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static because the pointer stays registered after this call returns.
  static Silent silent;
  set_message_box(&silent);
  if (size < 3) return 0;
  ProgramState st;
  st.model_code = kFamilies[data[0] % (sizeof kFamilies / sizeof kFamilies[0])];
  // High byte first: 0x12 and 0x34 give 4660.
  st.serial_no = (data[1] << 8 | data[2]) % 65536;
  std::size_t i = 3;
  for (int e = 19; e <= 49 && i < size; ++e) st.param_buf[e] = data[i++];
  // Whatever the previous implant left: small signed values in every working field.
  for (auto m : kFields) {
    if (i >= size) break;
    // The signed cast makes 0xFF into -1, so the encoders also meet negative list indexes.
    st.par.*m = static_cast<int8_t>(data[i++]);
  }
  // The rate moves in half steps: a byte of 121 gives 60.5, and 0xFF gives -0.5.
  if (i < size) st.par.rate_idx = static_cast<int8_t>(data[i++]) / 2.0;

  // Works on a copy, so nothing the threshold decoder changes reaches the checks below.
  ProgramState thr = st;
  decode_thr(thr);

  // Encoding the random working set: refused, or bytes only.
  ProgramState raw = st;
  // No decode comes first, so the encoder meets the input's working values directly. A refusal is
  // an accepted outcome.
  if (encode(raw).ok()) check_bytes(raw);

  decode(st);
  screen_battery(st);
  // A refusal of the first encoding ends the run without a failure; only an accepted image has to
  // survive the second cycle.
  if (!encode(st).ok()) return 0;
  check_bytes(st);
  // The reference is the first encoded image, not the random input, since encoding may
  // legitimately change bytes that the input made up.
  const auto first = st.param_buf;
  decode(st);
  // Repeated because the battery value must come from the newly encoded image, just as in the
  // first cycle.
  screen_battery(st);
  if (!encode(st).ok()) std::abort();  // what was just sent must be sendable again
  // Compares the whole buffer, including the elements outside 19 to 49 that check_bytes doesn't
  // look at.
  if (st.param_buf != first) std::abort();
  return 0;
}

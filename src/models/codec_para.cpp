// The two encoder entry points: they clear the image range and run the block of the family in
// hand. A family without a block here, or a value outside its list, leaves the image untouched.

#include "models/codec_groups.h"
#include "common/families.h"
#include "models/model_family.h"

namespace {

// Bits of the older families' images that carry nothing of this family's settings: the implant
// may hold them set, and Program sends them back as read rather than clearing what it does not own.
struct KeptBits {
  int family, element, mask;
};
constexpr KeptBits kKeptBits[] = {
    {11, 19, 0x80},                                   // beside the 7-bit mode code
    {11, 21, 0x80},                                   // above the polarities and amplitude
    {5, 29, 0xF0},  {10, 29, 0xF0},                   // above the PVARP or hysteresis count
    {7, 29, 0x30},  {8, 29, 0x30},                    // between that count and the 3.5 V flags
    {6, 25, 0x80},                                    // no sensing polarity on this family
    {5, 27, 0xC0},  {6, 27, 0xC0},  {7, 27, 0xC0},   // above the first dynamic rate
    {8, 27, 0xC0},  {10, 27, 0xC0},
    {12, 33, 0x3F},                                   // below auto polarity and MRI
    {13, 24, 0x40}, {29, 24, 0x40}, {30, 24, 0x40},  // the MRI place of 25 and 27
};

void keep_unowned_bits(codec::Encoding& e) {
  for (const KeptBits& k : kKeptBits)
    if (k.family == e.st.model_code)
      e.set(k.element, (e.get(k.element) & ~k.mask) | (e.st.param_buf[static_cast<std::size_t>(k.element)] & k.mask));
}

}  // namespace

CodecResult encode_params(ProgramState& st) {
  codec::Encoding e(st, 19, 34);
  const int mc = st.model_code;
  if (is_old_single_family(mc))
    codec::encode_single(e);
  else if (is_dual_family(mc))
    codec::encode_dual(e);
  else if (is_dual_rr_family(mc))
    codec::encode_dual_rr(e);
  else if (is_single_rr_family(mc))
    codec::encode_single_rr(e);
  else
    e.require(false, "model_code", mc);
  keep_unowned_bits(e);
  return e.commit();
}

CodecResult encode_plus_params(ProgramState& st) {
  codec::Encoding e(st, 19, 49);
  if (is_plus_family(st.model_code))
    codec::encode_plus(e);
  else
    e.require(false, "model_code", st.model_code);
  CodecResult r = e.commit();
  // Switching to the day rate on activity needs the Tools entry that reads the activity.
  r.show_activity = r.ok() && st.par.auto_day_on == 1;
  return r;
}

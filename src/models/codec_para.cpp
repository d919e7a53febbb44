// The two encoder entry points: they clear the image range and run the block of the family in
// hand. A family without a block here, or a value outside its list, leaves the image untouched.

#include "models/codec_groups.h"
#include "common/families.h"
#include "models/model_family.h"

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

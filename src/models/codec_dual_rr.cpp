// Dual-chamber rate-responsive families 12 and 24: decoder, threshold result and encoder block.
// Every field is a list index or flag in its own bits; amplitudes travel as codes.

#include "common/families.h"
#include "common/numbers.h"
#include "models/codec_groups.h"
#include "pickers/value_lists.h"

using pickers::List;

namespace codec {

// The position in the table is the mode index, so no_am_mode and is_at_mode depend on this order.
// Each code has its two low bits clear, which lets decode_rr_mode mask element 19 with 252 before
// it searches.
const std::array<int, 26> kModeCodesDR{84, 68,  92,  80,  20,  4,   28,  16,  124, 120, 100, 116, 48,
                                       52, 252, 248, 228, 244, 180, 212, 196, 220, 148, 132, 156, 0};

// Indexes 32 to 35 land on every fourth button: 32 gives 35, 33 gives 39, 34 gives 43 and 35 gives
// 47.
std::optional<int> amp_button_dr(int i) {
  if (i < 0 || i > 35) return std::nullopt;
  return i <= 31 ? i : 4 * i - 93;
}

// The first two blocks of sixteen change places: index 0 gives button 16, 15 gives 31 and 16 gives
// button 0.
std::optional<int> amp_button_rr(int i) {
  if (i < 0 || i > 35) return std::nullopt;
  if (i < 16) return i + 16;
  if (i <= 31) return i - 16;
  return 4 * i - 93;
}

// An empty button passes through as an empty code, so the button functions can be chained in
// without a test. The code is the low six bits of the button's tag, thus 0 to 63.
std::optional<int> amp_code(int model_code, std::optional<int> button) {
  if (!button) return std::nullopt;
  auto tag = pickers::tag_value(List::Fam_sa, model_code, *button);
  if (!tag) return std::nullopt;
  return static_cast<int>(num::to_whole(*tag)) & 63;
}

std::optional<int> amp_index_of(int model_code, int code, bool rr, int last) {
  for (int i = 0; i <= last; ++i) {
    // An index without a code compares unequal to any number, so gaps are skipped; when two
    // indexes share a code, the lower one wins.
    if (amp_code(model_code, rr ? amp_button_rr(i) : amp_button_dr(i)) == code) return i;
  }
  return std::nullopt;
}

}  // namespace codec

namespace {

// Modes without automatic threshold measurement on families 12 and 24.
bool no_am_mode(int m) {
  // These are positions in kModeCodesDR; encode_dual_rr asks only after encode_rr_mode has
  // accepted the index.
  return m == 1 || (m >= 3 && m <= 7) || m == 10 || m == 12 || m == 16 || m == 20 || (m >= 22 && m <= 25);
}

void amp_text(codec::Decoding& d, int e, std::string& out, const char* name) {
  const int code = d.b(e) & 63;
  auto k = codec::amp_index_of(d.st.model_code, code, false);
  if (!k) {
    // An unmatched code is reported and the output text stays as it was.
    d.unknown(name, code);
    return;
  }
  out = std::string(*pickers::tooltip_text(List::Fam_sa, d.st.model_code, *codec::amp_button_dr(*k)));
}

}  // namespace

CodecResult decode_marvik_DR(ProgramState& st) {
  codec::Decoding d(st);
  auto& p = d.p;
  const int mc = st.model_code;
  const codec::IndexLists lists(st);

  codec::decode_rr_mode(d);
  codec::decode_rr_pulse_widths(d);
  p.pol_a = d.bit(21, 6);
  p.pol_sens = d.bit(22, 7);
  p.pol_v = d.bit(22, 6);
  // A code with no index is kept through unread, and the amp lambda of encode_dual_rr sends it
  // back instead of refusing it.
  if (auto k = codec::amp_index_of(mc, d.b(21) & 63, false))
    p.amp_a_idx = *k;
  else
    d.unread(p.amp_a_idx, "amp_a_idx", d.b(21) & 63);
  if (auto k = codec::amp_index_of(mc, d.b(22) & 63, false))
    p.amp_v_idx = *k;
  else
    d.unread(p.amp_v_idx, "amp_v_idx", d.b(22) & 63);
  codec::decode_rr_timing(d, lists);
  p.blank_idx = d.bits(27, 7, 6);
  p.sens_a_idx = d.bits(27, 5, 3);
  p.sens_v_idx = d.bits(27, 2, 0);
  p.hyst_search_on = d.bit(28, 7);
  p.av_hyst_search_on = d.bit(28, 6);
  p.rate_idx = lists.read(d, "rate_idx", d.bits(28, 5, 0));
  codec::decode_rr_delays_and_response(d, lists);
  p.autopol_on = d.bit(33, 7);
  p.mri_on = d.bit(33, 6) ? -1 : 0;
  // Other families leave these two bits unread; for family 12, keep_unowned_bits puts the low six
  // bits of element 33 back as they came.
  if (is_dual_rr_am_family(mc)) {
    p.am_v_on = d.bit(33, 5);
    p.af_on = d.bit(33, 3);
  }
  return d.finish();
}

CodecResult decode_marvik_DR_Thr(ProgramState& st) {
  codec::Decoding d(st);
  amp_text(d, 21, st.thr_amp_a, "thr_amp_a");
  amp_text(d, 22, st.thr_amp_v, "thr_amp_v");
  const int sa = d.bits(27, 5, 3);
  // The step doubles from code 4 on: code 3 gives x = 3 and 1.4 mV, code 4 gives x = 5 and 2.2 mV,
  // code 7 gives x = 11 and 4.6 mV.
  const int x = sa < 4 ? sa : 2 * sa - 3;
  st.thr_sens_a = num::str((2 + 4 * x) / 10.0);  // 0.2 + 0.4 x mV
  st.thr_sens_v = num::str(d.bits(27, 2, 0) + 0.5);
  return d.result;  // a stored log entry, not the implant: no notice, the caller gets the issues
}

namespace codec {

void encode_dual_rr(Encoding& e) {
  auto& p = e.p;
  const int mc = e.st.model_code;

  e.set(34, e.st.batt_raw);

  // encode_rr_mode has to run before encode_rr_timing, because it settles at_on, which goes into
  // element 26. A mode kept as read returns false, so the measurement flags are then left alone.
  if (encode_rr_mode(e) && no_am_mode(p.mode_idx)) p.am_a_on = p.am_v_on = 0;

  auto idx = [&](const char* f, int v, int bits) { return e.check(f, v, 0, (1 << bits) - 1); };
  auto bit01 = [&](const char* f, int v) { return e.check(f, v, 0, 1); };
  // Amplitude code of an index, or the code as read.
  auto amp = [&](const char* f, int v) -> std::optional<int> {
    // The raw test comes first, so that a code kept as read is not judged as an index.
    if (auto r = Encoding::raw(v)) return r;
    const auto c = amp_code(mc, amp_button_dr(v));
    e.require(c.has_value(), f, v);
    return c;
  };

  encode_rr_pulse_widths(e);

  const auto ca = amp("amp_a_idx", p.amp_a_idx);
  const auto cv = amp("amp_v_idx", p.amp_v_idx);
  if (ca && bit01("pol_a", p.pol_a)) e.set(21, *ca + 64 * p.pol_a);
  if (codec::all({cv.has_value(), bit01("pol_v", p.pol_v), bit01("pol_sens", p.pol_sens)}))
    e.set(22, *cv + 64 * p.pol_v + 128 * p.pol_sens);

  encode_rr_timing(e);
  if (codec::all({idx("blank_idx", p.blank_idx, 2), idx("sens_a_idx", p.sens_a_idx, 3),
                  idx("sens_v_idx", p.sens_v_idx, 3)}))
    e.set(27, 64 * p.blank_idx + 8 * p.sens_a_idx + p.sens_v_idx);
  // rate_idx can hold a half step on other families; here only whole indexes 0 to 63 fit the six
  // bits.
  const bool whole_rate = p.rate_idx == static_cast<int>(p.rate_idx);
  if (codec::all({bit01("hyst_search_on", p.hyst_search_on), bit01("av_hyst_search_on", p.av_hyst_search_on),
                  e.require(whole_rate && p.rate_idx >= 0 && p.rate_idx <= 63, "rate_idx",
                            static_cast<int>(p.rate_idx))}))
    e.set(28, 128 * p.hyst_search_on + 64 * p.av_hyst_search_on + static_cast<int>(p.rate_idx));
  encode_rr_delays_and_response(e);
  if (e.check_flag("mri_on", p.mri_on, true))
    e.set(33, (p.autopol_on == 1 ? 128 : 0) + (p.mri_on == -1 ? 64 : 0));
  if (is_dual_rr_am_family(mc)) {
    // Added to what was just written to element 33, so it must follow that step: auto polarity,
    // am_v_on and af_on together give 128 + 32 + 8 = 168. am_a_on has no bit in this layout and is
    // cleared.
    e.set(33, e.get(33) + (p.am_v_on == 1 ? 32 : 0) + (p.af_on == 1 ? 8 : 0));
    p.am_a_on = 0;
  }
}

}  // namespace codec

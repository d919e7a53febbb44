// The image elements that the dual-chamber rate-responsive families (12, 24) and the plus
// families (16, 19, 21, 28) lay out alike: the mode (19), the pulse widths (20), refractory
// periods, upper rates and anti-tachy entry (23..26), AV delays, rate response and anti-tachy
// rate (29..32).

#include "models/codec_groups.h"

namespace codec {

namespace {

// The limit is the width of the bit field, not the length of a list: 4 bits allow 0 to 15. The
// packing below adds its parts, so this check is what keeps one field out of the next.
bool index_fits(Encoding& e, const char* field, int v, int bits) {
  return e.check(field, v, 0, (1 << bits) - 1);
}

}  // namespace

// These are positions in kModeCodesDR, whose codes there are 124, 120, 252 and 248; reordering
// that table would change which modes keep at_on.
bool is_at_mode(int mode_idx) {
  return mode_idx == 8 || mode_idx == 9 || mode_idx == 14 || mode_idx == 15;
}

void decode_rr_mode(Decoding& d) {
  // The two low bits are not part of the mode: a byte of 87 becomes 84, which is mode 0.
  const int m = d.b(19) & 252;
  if (auto i = index_of(kModeCodesDR, m)) {
    d.p.mode_idx = *i;
  } else {
    d.unread(d.p.mode_idx, "mode_idx", m);
    // An unknown mode also marks the whole result urgent, which no other field in these shared
    // decoders does.
    d.result.urgent = true;
  }
}

void decode_rr_pulse_widths(Decoding& d) {
  d.p.pw_a_idx = d.bits(20, 7, 4);
  d.p.pw_v_idx = d.bits(20, 3, 0);
}

void decode_rr_timing(Decoding& d, const IndexLists& lists) {
  auto& p = d.p;
  p.refr_v_idx = lists.read(d, "refr_v_idx", d.bits(23, 7, 4));
  p.hyst_idx = lists.read(d, "hyst_idx", d.bits(23, 3, 0));
  p.pvarp_idx = lists.read(d, "pvarp_idx", d.bits(24, 7, 4));
  p.refr_a_idx = lists.read(d, "refr_a_idx", d.bits(24, 3, 0));
  p.at_entry_idx = d.bits(25, 7, 6);
  p.urate_idx = lists.read(d, "urate_idx", d.bits(25, 5, 0));
  // The two flags of this element differ in form: arc_on is -1 when set, at_on is 1.
  // encode_rr_timing tests for exactly those values.
  p.arc_on = d.bit(26, 7) ? -1 : 0;
  p.at_on = d.bit(26, 6);
  p.rr_urate_idx = lists.read(d, "rr_urate_idx", d.bits(26, 5, 0));
}

void decode_rr_delays_and_response(Decoding& d, const IndexLists& lists) {
  auto& p = d.p;
  p.av_hyst_idx = d.bits(29, 7, 5);
  p.pavi_idx = lists.read(d, "pavi_idx", d.bits(29, 4, 0));
  p.rr_up_idx = lists.read(d, "rr_up_idx", d.bits(30, 7, 5));
  p.savi_idx = lists.read(d, "savi_idx", d.bits(30, 4, 0));
  p.rr_slope_idx = lists.read(d, "rr_slope_idx", d.bits(31, 7, 4));
  p.rr_down_idx = lists.read(d, "rr_down_idx", d.bits(31, 3, 0));
  p.at_exit_idx = d.bits(32, 7, 6);
  p.at_rate_idx = lists.read(d, "at_rate_idx", d.bits(32, 5, 0));
}

bool encode_rr_mode(Encoding& e) {
  auto& p = e.p;
  // Tested before the range check, so that a code kept as read is not refused as an index above
  // 25.
  if (auto rm = Encoding::raw(p.mode_idx)) {
    // A mode the table does not name goes back as read; the flags that follow the mode stay as
    // the implant holds them.
    e.set(19, *rm);
    e.check("at_on", p.at_on, 0, 1);
    return false;
  }
  // A refused mode leaves both element 19 and at_on unchanged, and the caller sees the same false
  // as for a mode kept as read.
  if (!e.check("mode_idx", p.mode_idx, 0, 25)) return false;
  // The anti-tachy therapy runs only in the atrial-tracking modes; the box mirrors at_on.
  p.at_on = is_at_mode(p.mode_idx) && p.at_on == 1 ? 1 : 0;
  e.set(19, kModeCodesDR[static_cast<std::size_t>(p.mode_idx)]);
  return true;
}

void encode_rr_pulse_widths(Encoding& e) {
  const auto& p = e.p;
  // Index 3 for the first width and 7 for the second pack to 16 * 3 + 7 = 55.
  if (all({index_fits(e, "pw_a_idx", p.pw_a_idx, 4), index_fits(e, "pw_v_idx", p.pw_v_idx, 4)}))
    e.set(20, 16 * p.pw_a_idx + p.pw_v_idx);
}

// Call this after encode_rr_mode, which clears at_on outside the tracking modes; run earlier, it
// would pack the old flag.
void encode_rr_timing(Encoding& e) {
  const auto& p = e.p;
  if (all({index_fits(e, "refr_v_idx", p.refr_v_idx, 4), index_fits(e, "hyst_idx", p.hyst_idx, 4)}))
    e.set(23, 16 * p.refr_v_idx + p.hyst_idx);
  if (all({index_fits(e, "pvarp_idx", p.pvarp_idx, 4), index_fits(e, "refr_a_idx", p.refr_a_idx, 4)}))
    e.set(24, 16 * p.pvarp_idx + p.refr_a_idx);
  if (all({index_fits(e, "at_entry_idx", p.at_entry_idx, 2), index_fits(e, "urate_idx", p.urate_idx, 6)}))
    e.set(25, 64 * p.at_entry_idx + p.urate_idx);
  // An upper rate index of 20 with both flags on gives 20 + 128 + 64 = 212.
  if (all({index_fits(e, "rr_urate_idx", p.rr_urate_idx, 6), e.check_flag("arc_on", p.arc_on, true)}))
    e.set(26, p.rr_urate_idx + (p.arc_on == -1 ? 128 : 0) + 64 * (p.at_on == 1 ? 1 : 0));
}

// Each element is checked and written on its own, so a refused field holds back only the element
// it shares.
void encode_rr_delays_and_response(Encoding& e) {
  const auto& p = e.p;
  if (all({index_fits(e, "av_hyst_idx", p.av_hyst_idx, 3), index_fits(e, "pavi_idx", p.pavi_idx, 5)}))
    e.set(29, 32 * p.av_hyst_idx + p.pavi_idx);
  if (all({index_fits(e, "rr_up_idx", p.rr_up_idx, 3), index_fits(e, "savi_idx", p.savi_idx, 5)}))
    e.set(30, 32 * p.rr_up_idx + p.savi_idx);
  if (all({index_fits(e, "rr_slope_idx", p.rr_slope_idx, 4), index_fits(e, "rr_down_idx", p.rr_down_idx, 4)}))
    e.set(31, 16 * p.rr_slope_idx + p.rr_down_idx);
  // Exit index 2 with rate index 9 gives 64 * 2 + 9 = 137, which the decoder splits back at bit 6.
  if (all({index_fits(e, "at_exit_idx", p.at_exit_idx, 2), index_fits(e, "at_rate_idx", p.at_rate_idx, 6)}))
    e.set(32, 64 * p.at_exit_idx + p.at_rate_idx);
}

}  // namespace codec

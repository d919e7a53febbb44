// Single-chamber rate-responsive families 13, 25, 27, 29, 30: decoder (with the battery label),
// threshold result and encoder block.

#include "common/numbers.h"
#include "common/families.h"
#include "models/codec_fixed_tables.h"
#include "models/codec_groups.h"
#include "pickers/value_lists.h"

using pickers::List;

namespace {

// Mode codes by mode index; -1 marks the modes these families do not have.
constexpr std::array<int, 26> kModeCodes{88, 80, 120, 72, 24, 16, 56,  8,   -1,  -1,  -1,  -1,  -1,
                                         -1, -1, -1,  -1, -1, -1, 216, 208, 248, 152, 144, 184, 0};

// Highest amplitude index of the family. The decoder and encoder share this limit, so an index
// above 31 is refused where amplitudes end at 5 V.
int amp_last(int mc) { return has_amplitudes_to_5v(mc) ? 31 : 35; }

}  // namespace

// Splits image elements 19 to 31 into working values by mask and bit. A code without a list entry
// goes to d.unread and decoding carries on, so one bad field doesn't cost the others.
CodecResult decode_qorR(ProgramState& st) {
  codec::Decoding d(st);
  auto& p = d.p;
  const int mc = st.model_code;
  const codec::IndexLists lists(st);

  // Mode codes are multiples of 8, which leaves the low three bits for rr_up_idx: byte 91 is 88 +
  // 3, mode index 0 and rr_up_idx 3.
  const int m = d.b(19) & 248;
  if (auto i = codec::index_of(kModeCodes, m))
    p.mode_idx = *i;
  else
    d.unread(p.mode_idx, "mode_idx", m);
  p.rr_up_idx = lists.read(d, "rr_up_idx", d.b(19) & 7);

  const int pw = d.b(20) & 63;
  if (auto i = codec::index_of(fixed::pw_code_tbl, pw, true))
    p.pw_a_idx = *i;
  else
    d.unread(p.pw_a_idx, "pw_a_idx", pw);
  p.pol_v = d.bit(20, 6);
  p.pol_sens = d.bit(20, 7);

  const int a = d.b(21) & 63;
  if (auto k = codec::amp_index_of(mc, a, true, amp_last(mc)))
    p.amp_a_idx = *k;
  else
    d.unread(p.amp_a_idx, "amp_a_idx", a);
  // These flags are -1 or 0, while pol_v and pol_sens are 0 or 1. The encoder tests for exactly
  // -1.
  p.arc_on = d.bit(21, 6) ? -1 : 0;
  st.rate_hyst_on = d.bit(21, 7) ? -1 : 0;

  p.hyst_idx = lists.read(d, "hyst_idx", d.b(22) & 31);
  p.refr_a_idx = lists.read(d, "refr_a_idx", d.b(23) & 31);
  p.hyst_search_on = d.bit(23, 5);
  p.sens_a_idx = lists.read(d, "sens_a_idx", d.b(24) & 15);
  p.am_on = d.bit(24, 7) ? -1 : 0;
  if (has_mri_setting(mc)) p.mri_on = d.bit(24, 6) ? -1 : 0;

  p.rate_idx = lists.read(d, "rate_idx", d.b(25));
  p.urate_idx = lists.read(d, "urate_idx", d.b(26));
  p.rr_urate_idx = lists.read(d, "rr_urate_idx", d.b(27));
  // With a coded slope the field holds the code itself, not its position; index_of serves only as
  // a membership test.
  if (!has_coded_rr_slope(mc))
    p.rr_slope_idx = lists.read(d, "rr_slope_idx", d.b(28));
  else if (codec::index_of(fixed::rr_slope_tbl, d.b(28)))
    p.rr_slope_idx = d.b(28);
  else
    d.unread(p.rr_slope_idx, "rr_slope_idx", d.b(28));
  p.rr_down_idx = lists.read(d, "rr_down_idx", d.b(29));

  // Capping at 254 keeps the divisor 255 - raw at 1 or more. The capped count is also what
  // encode_single_rr puts in element 30.
  st.batt_raw = d.b(30) >= 255 ? 254 : d.b(30);
  codec::show_battery(st, battery_rr(st.batt_raw, d.b(31)));
  return d.finish();
}

CodecResult decode_qorR_thr(ProgramState& st) {
  codec::Decoding d(st);
  const int mc = st.model_code;
  const int a = d.b(21) & 63;
  if (auto k = codec::amp_index_of(mc, a, true)) {
    // Indexes to 31 match the list position; above that each step skips four entries, so 32 gives
    // 35, 33 gives 39 and 35 gives 47.
    const int j = *k <= 31 ? *k : 4 * *k - 93;
    st.thr_amp_v = std::string(*pickers::tooltip_text(List::Fam_sa, mc, j));
  } else {
    d.unknown("thr_amp_v", a);
  }
  const int s = d.b(24) & 15;
  // Code 3 gives 1.6 with fine sensitivity and 3.5 without.
  if (has_variant(mc, st.serial_no, SerialVariant::FineSensitivity))
    st.thr_sens_v = num::str((4 + 4 * s) / 10.0);  // 0.4 + 0.4 s mV
  else
    st.thr_sens_v = num::str(s + 0.5);
  return d.result;  // a stored log entry, not the implant: no notice, the caller gets the issues
}

namespace codec {

// Inverse of decode_qorR. Each element is set only when all the fields packed into it pass their
// checks; a code kept as read takes the place of the table value.
void encode_single_rr(Encoding& e) {
  auto& p = e.p;
  auto& st = e.st;
  const int mc = st.model_code;

  e.set(30, st.batt_raw);

  const auto rm = Encoding::raw(p.mode_idx);
  // The range test must come before the table access. Indexes 8 to 18 hold -1 and are refused;
  // index 25 has code 0 and passes.
  const bool mode_ok =
      rm || e.require(p.mode_idx >= 0 && p.mode_idx <= 25 && kModeCodes[static_cast<std::size_t>(p.mode_idx)] >= 0,
                      "mode_idx", p.mode_idx);
  // The braced list evaluates every check even after one fails, so all bad fields get reported; &&
  // would stop at the first. The sum can't carry between fields: 216 + 5 gives 221.
  if (codec::all({mode_ok, e.check("rr_up_idx", p.rr_up_idx, 0, 7)}))
    e.set(19, (rm ? *rm : kModeCodes[static_cast<std::size_t>(p.mode_idx)]) + p.rr_up_idx);

  const auto rpw = Encoding::raw(p.pw_a_idx);
  const bool pw = rpw || e.check("pw_a_idx", p.pw_a_idx, 0, static_cast<int>(fixed::pw_code_tbl.size()) - 1);
  if (codec::all({pw, e.check("pol_v", p.pol_v, 0, 1), e.check("pol_sens", p.pol_sens, 0, 1)}))
    e.set(20, (rpw ? *rpw : fixed::pw_code_tbl[static_cast<std::size_t>(p.pw_a_idx)]) + 64 * p.pol_v +
                  128 * p.pol_sens);

  auto code = Encoding::raw(p.amp_a_idx);
  // An index past the family's last leaves code empty, and the require(false) below then records
  // the issue and keeps *code from being read.
  if (!code && p.amp_a_idx <= amp_last(mc)) code = amp_code(mc, amp_button_rr(p.amp_a_idx));
  if (codec::all({code.has_value() || e.require(false, "amp_a_idx", p.amp_a_idx),
                  e.check_flag("arc_on", p.arc_on, true),
                  e.check_flag("rate_hyst_on", st.rate_hyst_on, true)}))
    e.set(21, *code + (p.arc_on == -1 ? 64 : 0) + (st.rate_hyst_on == -1 ? 128 : 0));

  if (e.check("hyst_idx", p.hyst_idx, 0, 31)) e.set(22, p.hyst_idx);
  if (codec::all(
          {e.check("refr_a_idx", p.refr_a_idx, 0, 31), e.check("hyst_search_on", p.hyst_search_on, 0, 1)}))
    e.set(23, p.refr_a_idx + 32 * p.hyst_search_on);
  // Families without the MRI setting skip the check and leave bit 6 clear, whatever mri_on holds.
  const bool mri_ok = !has_mri_setting(mc) || e.check_flag("mri_on", p.mri_on, true);
  if (codec::all({e.check("sens_a_idx", p.sens_a_idx, 0, 15), e.check_flag("am_on", p.am_on, true), mri_ok}))
    e.set(24, p.sens_a_idx + (p.am_on == -1 ? 128 : 0) + (has_mri_setting(mc) && p.mri_on == -1 ? 64 : 0));

  // rate_idx can hold a fraction: 60.5 truncates to 60, differs and is refused rather than
  // rounded.
  const bool whole_rate = p.rate_idx == static_cast<int>(p.rate_idx);
  if (e.require(whole_rate && p.rate_idx >= 0 && p.rate_idx <= 255, "rate_idx", static_cast<int>(p.rate_idx)))
    e.set(25, static_cast<int>(p.rate_idx));
  if (e.check("urate_idx", p.urate_idx, 0, 255)) e.set(26, p.urate_idx);
  if (e.check("rr_urate_idx", p.rr_urate_idx, 0, 255)) e.set(27, p.rr_urate_idx);
  if (auto r = Encoding::raw(p.rr_slope_idx)) {
    // A slope kept as read goes out before either check, since it would fail the membership test.
    e.set(28, *r);
  } else if (has_coded_rr_slope(mc) ? e.require(index_of(fixed::rr_slope_tbl, p.rr_slope_idx).has_value(),
                                          "rr_slope_idx", p.rr_slope_idx)
                             : e.check("rr_slope_idx", p.rr_slope_idx, 0, 255)) {
    e.set(28, p.rr_slope_idx);
  }
  if (e.check("rr_down_idx", p.rr_down_idx, 0, 255)) e.set(29, p.rr_down_idx);
}

}  // namespace codec

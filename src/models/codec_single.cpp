// Single-chamber families 1, 2, 3, 4, 9 and family 11 (its own layout): decoders, threshold
// result and the encoder block.
//
// A received code is read as a list entry only when that entry is sent back as the same code: a
// code between entries (an odd refractory code, a hysteresis of 8 %) stays unread, so Program
// never moves the implant to a neighbouring entry unasked. The two aliases the layout defines
// stay: rate code 0 reads as code 2, and family 11's pulse-width code 18 as code 15.

#include <array>
#include <cmath>

#include "common/families.h"
#include "common/numbers.h"
#include "models/codec_groups.h"
#include "pickers/value_lists.h"

using pickers::Field;
using pickers::List;
using pickers::Match;

namespace {

// Mode codes of family 11 for modes 0..7 (the other families read theirs from the mode picker).
constexpr std::array<int, 8> kModeCodes11{91, 83, 123, 75, 27, 19, 59, 11};

bool auto_pol_range(const ProgramState& st) {
  return has_variant(st.model_code, st.serial_no, SerialVariant::AutoPolaritySeries);
}

// Amplitude index of a received code: the button whose code (tag And 63) it is, searched among
// `last` + 1 buttons.
std::optional<int> amp_index(int mc, int code, int last) {
  return pickers::find_value(List::Fam_sa, mc, Field::tag, 192 + code, Match::first, 0, last);
}

// Rate index of a rate code 2 x (index + 1); 0 is read as 2, 1 names no rate (index -0.5).
double rate_of_code(int code) { return (code == 0 ? 2 : code) / 2.0 - 1; }

// Refractory code of a refractory caption C in ms.
int refr_code(double C) { return static_cast<int>(num::Round(C / 7.8125, 0)) - 26; }

// Hysteresis byte for P percent of the basic interval T ms: the count of 7.8 ms steps in bits
// 0..5 and the remainder class in bits 6..7, worked in tenths of a millisecond. nullopt when the
// count does not fit its six bits.
std::optional<int> hyst_byte(double P, double T) {
  const long long h = num::to_whole(P * T / 100);
  const long long n = (10 * h) / 78, r10 = 10 * h - 78 * n;
  if (n > 63) return std::nullopt;
  const int cls = r10 > 50 ? 192 : r10 > 30 ? 128 : r10 > 10 ? 64 : 0;
  return static_cast<int>(n) + cls;
}

void decode_rate_hyst(codec::Decoding& d) {
  const int mc = d.st.model_code;
  const double rate = rate_of_code(d.b(24));
  if (rate >= 0 && pickers::tooltip_value(List::Frt_sp, mc, rate))
    d.p.rate_idx = rate;
  else
    d.unread(d.p.rate_idx, "rate_idx", d.b(24));

  // The hysteresis byte depends on the interval: without a rate it cannot be read.
  std::optional<int> hyst;
  if (auto T = pickers::tooltip_value(List::Frt_sp, mc, d.p.rate_idx)) {
    for (int i = 0; i <= 4 && !hyst; ++i)
      if (hyst_byte(*pickers::tag_value(List::fhy_shp, mc, i), *T) == d.b(22)) hyst = i;
  }
  if (hyst)
    d.p.hyst_idx = *hyst;
  else
    d.unread(d.p.hyst_idx, "hyst_idx", d.b(22));

  if (auto u = pickers::find_value(List::furs_surs, mc, Field::tag, d.b(25), Match::last))
    d.p.urate_idx = *u;
  else
    d.unread(d.p.urate_idx, "urate_idx", d.b(25));
}

void decode_sens(codec::Decoding& d) {
  const int c = d.b(23) & 224;
  if (auto s = pickers::find_value(List::Fsn_ss, d.st.model_code, Field::tag, c, Match::first, 0, 7))
    d.p.sens_a_idx = *s;
  else
    d.unread(d.p.sens_a_idx, "sens_a_idx", c);
}

// The first refractory entry within `window` ms of t, taken when it is sent back as code n.
void decode_refr(codec::Decoding& d, double t, double window) {
  const int mc = d.st.model_code;
  const int n = d.b(23) & 31;
  auto r = pickers::find_within(List::Frf_sf, mc, Field::caption, t - window, t + window, Match::first, 0, 15);
  if (r && refr_code(*pickers::caption_value(List::Frf_sf, mc, *r)) == n)
    d.p.refr_a_idx = *r;
  else
    d.unread(d.p.refr_a_idx, "refr_a_idx", n);
}

void decode_pw(codec::Decoding& d, int c) {
  if (auto i = pickers::find_value(List::Fp_pw, d.st.model_code, Field::tag, c, Match::last, 0, 19))
    d.p.pw_a_idx = *i;
  else
    d.unread(d.p.pw_a_idx, "pw_a_idx", c);
}

// Rate-drop detection counts share element 26: count 1..30 in bits 0..4, 1..7 in bits 5..7.
void decode_detections(codec::Decoding& d) {
  const int c1 = d.b(26) & 31, c2 = d.b(26) >> 5;
  if (c1 >= 1 && c1 <= 30)
    d.p.rdrop_det1_idx = c1 - 1;
  else
    d.unread(d.p.rdrop_det1_idx, "rdrop_det1_idx", c1);
  if (c2 >= 1)
    d.p.rdrop_det2_idx = c2 - 1;
  else
    d.unread(d.p.rdrop_det2_idx, "rdrop_det2_idx", c2);
}

// A rate code 2 x (index + 1) of the rate list (the rate-drop limits).
void decode_limit(codec::Decoding& d, int e, int& out, const char* name) {
  const int code = d.b(e);
  if (code >= 2 && code % 2 == 0 && pickers::tag_value(List::Frt_sp, d.st.model_code, code / 2 - 1))
    out = code / 2 - 1;
  else
    d.unread(out, name, code);
}

void decode_rate_drop(codec::Decoding& d) {
  const int mc = d.st.model_code;
  auto& p = d.p;
  decode_detections(d);
  const int rc = d.b(27);
  if (rc >= 50 && rc % 2 == 0 && pickers::tag_value(List::frdrt_RD, mc, rc / 2 - 25))
    p.rdrop_rate_idx = rc / 2 - 25;
  else
    d.unread(p.rdrop_rate_idx, "rdrop_rate_idx", rc);
  if (auto du = pickers::find_value(List::Frmbeats_rdbeats, mc, Field::tag, d.b(28), Match::last, 0, 7))
    p.rdrop_dur_idx = *du;
  else
    d.unread(p.rdrop_dur_idx, "rdrop_dur_idx", d.b(28));
  decode_limit(d, 29, p.rdrop_upper_idx, "rdrop_upper_idx");
  decode_limit(d, 30, p.rdrop_lower_idx, "rdrop_lower_idx");
}

}  // namespace

CodecResult decode_qorN5274(ProgramState& st) {
  codec::Decoding d(st);
  auto& p = d.p;
  const int mc = st.model_code;

  const int batt = d.b(is_single_am_family(mc) ? 31 : 26);
  st.batt_raw = batt & 63;
  st.batt_flags = batt & 192;
  st.param_buf[31] = d.b(31) & 63;

  const int mode = d.b(19) & 126;
  if (auto m = pickers::find_value(List::fmd_sm, mc, Field::tag, mode, Match::first, 0, 7))
    p.mode_idx = *m;
  else
    d.unread(p.mode_idx, "mode_idx", mode);

  p.am_on = d.bit(19, 7) ? -1 : 0;
  p.rdrop_on = auto_pol_range(st) ? d.bit(20, 7) : d.bit(19, 0);

  codec::show_battery(st, battery_single(mc, st.batt_raw));

  const int a = d.b(21) & 63;
  if (auto i = amp_index(mc, a, 47))
    p.amp_a_idx = *i;
  else
    d.unread(p.amp_a_idx, "amp_a_idx", a);
  // Above 4.5 V (index 28) automatic measurement cannot work: the screen switches the flag off
  // as a pending change, so the flag is read here as the implant holds it.

  decode_pw(d, auto_pol_range(st) ? d.b(20) & 127 : d.b(20));
  decode_sens(d);
  decode_refr(d, static_cast<double>(num::Int(203 + 7.8125 * (d.b(23) & 31))), 8);
  decode_rate_hyst(d);

  p.pol_v = d.bit(21, 6);
  p.pol_sens = d.bit(21, 7);

  // Rate drop: only family 9 carries it; on 1..4 these bytes hold the battery and nothing else.
  if (is_single_am_family(mc)) decode_rate_drop(d);
  return d.finish();
}

CodecResult decode_qorvM(ProgramState& st) {
  codec::Decoding d(st);
  auto& p = d.p;
  const int mc = st.model_code;

  const int mode = d.b(19) & 127;
  if (auto m = codec::index_of(kModeCodes11, mode))
    p.mode_idx = *m;
  else
    d.unread(p.mode_idx, "mode_idx", mode);
  st.pm.mode_idx = p.mode_idx;

  st.batt_raw = d.b(29) & 63;
  st.batt_flags = d.b(29) & 192;
  codec::show_battery(st, battery_single(11, st.batt_raw));

  const int a = d.b(21) & 31;
  if (auto i = amp_index(mc, a, 31))
    p.amp_a_idx = *i;
  else
    d.unread(p.amp_a_idx, "amp_a_idx", a);

  decode_pw(d, d.b(20) == 18 ? 15 : d.b(20));
  decode_sens(d);
  decode_refr(d, 203 + 7.8125 * (d.b(23) & 31), 5);
  decode_rate_hyst(d);

  p.pol_sens = d.bit(21, 6);
  p.pol_v = d.bit(21, 5);
  return d.finish();
}

namespace {

// A stored threshold entry of the single-chamber families: the amplitude in the bits of element
// 21 that amp_mask keeps (codes up to amp_top), the sensitivity in the top three bits of 23.
CodecResult decode_single_thr(ProgramState& st, int amp_mask, int amp_top) {
  codec::Decoding d(st);
  const int mc = st.model_code;
  const int a = d.b(21) & amp_mask;
  if (auto i = amp_index(mc, a, amp_top)) {
    st.thr_amp_idx = *i;
    st.thr_amp_v = std::string(*pickers::caption_text(List::Fam_sa, mc, *i));
  } else {
    d.unknown("thr_amp_v", a);
  }
  const int c = d.b(23) & 224;
  if (auto s = pickers::find_value(List::Fsn_ss, mc, Field::tag, c, Match::first, 0, 7)) {
    st.thr_sens_idx = *s;
    st.thr_sens_v = std::string(*pickers::caption_text(List::Fsn_ss, mc, *s));
  } else {
    d.unknown("thr_sens_v", c);
  }
  return d.result;  // a stored log entry, not the implant: no notice, the caller gets the issues
}

}  // namespace

CodecResult decode_qorN5274_thr(ProgramState& st) { return decode_single_thr(st, 63, 47); }

// Family 11 keeps its amplitude in five bits of element 21; the sensitivity as on 1..4.
CodecResult decode_qorvM_thr(ProgramState& st) { return decode_single_thr(st, 31, 31); }

namespace codec {

namespace {

// Element 26 of family 9: the two rate-drop detection counts.
void encode_detections(Encoding& e) {
  const auto& p = e.p;
  const auto r1 = Encoding::raw(p.rdrop_det1_idx), r2 = Encoding::raw(p.rdrop_det2_idx);
  const bool d1 = r1 || e.check("rdrop_det1_idx", p.rdrop_det1_idx, 0, 29);
  const bool d2 = r2 || e.check("rdrop_det2_idx", p.rdrop_det2_idx, 0, 6);
  if (!d1 || !d2) return;
  const int mc = e.st.model_code;
  const int c1 = r1 ? *r1 : static_cast<int>(*pickers::caption_value(List::Frmbeats_rdbeats, mc, p.rdrop_det1_idx));
  const int c2 = r2 ? *r2 : static_cast<int>(*pickers::caption_value(List::Frmbeats_rdbeats, mc, p.rdrop_det2_idx));
  e.set(26, c1 + 32 * c2);
}

void encode_rate_drop(Encoding& e) {
  const auto& p = e.p;
  const int mc = e.st.model_code;
  encode_detections(e);
  if (auto r = Encoding::raw(p.rdrop_rate_idx))
    e.set(27, *r);
  else if (e.check("rdrop_rate_idx", p.rdrop_rate_idx, 0, pickers::list_size(List::frdrt_RD) - 1))
    e.set(27, 2 * (p.rdrop_rate_idx + 25));
  if (auto r = Encoding::raw(p.rdrop_dur_idx))
    e.set(28, *r);
  else if (e.check("rdrop_dur_idx", p.rdrop_dur_idx, 0, 7))
    e.set(28, static_cast<int>(*pickers::tag_value(List::Frmbeats_rdbeats, mc, p.rdrop_dur_idx)));
  const int rates = pickers::list_size(List::Frt_sp);
  auto limit = [&](int el, int v, const char* name) {
    if (auto r = Encoding::raw(v))
      e.set(el, *r);
    else if (e.check(name, v, 0, rates - 1))
      e.set(el, 2 * (v + 1));
  };
  limit(29, p.rdrop_upper_idx, "rdrop_upper_idx");
  limit(30, p.rdrop_lower_idx, "rdrop_lower_idx");
}

}  // namespace

void encode_single(Encoding& e) {
  auto& p = e.p;
  auto& st = e.st;
  const int mc = st.model_code;
  const bool m11 = is_single_m_family(mc);

  e.set(26, st.batt_raw & 63);

  if (auto r = Encoding::raw(p.mode_idx)) {
    e.set(19, *r);
  } else if (e.check("mode_idx", p.mode_idx, 0, 7)) {
    e.set(19, m11 ? kModeCodes11[static_cast<std::size_t>(p.mode_idx)]
                  : static_cast<int>(*pickers::tag_value(List::fmd_sm, mc, p.mode_idx)));
  }
  if (m11) {
    e.set(26, 45);
    e.set(27, 4);
    e.set(28, 15);
    e.set(29, st.batt_raw & 63);
  }
  if (is_single_am_family(mc)) {
    if (e.check_flag("am_on", p.am_on, true) && p.am_on == -1) e.set(19, e.get(19) | 128);
    if (e.check_flag("rdrop_on", p.rdrop_on, false) && p.rdrop_on == 1) {
      if (auto_pol_range(st))
        e.set(20, e.get(20) | 128);
      else
        e.set(19, e.get(19) | 1);
    }
    encode_rate_drop(e);
    e.set(31, st.batt_raw & 63);
  }

  // Rate: an index or a half step read from an odd code; it goes back as the code it came from.
  const auto T = pickers::tooltip_value(List::Frt_sp, mc, p.rate_idx);
  if (auto r = Encoding::raw(p.rate_idx)) {
    e.set(24, *r);
  } else {
    const double twice = 2 * (p.rate_idx + 1);
    if (twice != std::floor(twice) || !T || twice < 2 || twice > 255)
      e.result.issues.push_back({"rate_idx", static_cast<int>(std::floor(p.rate_idx))});
    else
      e.set(24, static_cast<int>(twice));
  }

  const auto ra = Encoding::raw(p.amp_a_idx);
  const bool amp_ok = ra || e.check("amp_a_idx", p.amp_a_idx, 0, m11 ? 31 : 47);
  const bool ps = e.check("pol_sens", p.pol_sens, 0, 1);
  const bool pv = e.check("pol_v", p.pol_v, 0, 1);
  if (amp_ok && ps && pv) {
    int v = ra ? *ra : static_cast<int>(num::to_whole(*pickers::tag_value(List::Fam_sa, mc, p.amp_a_idx))) &
                           (m11 ? 31 : 63);
    v += p.pol_sens * (m11 ? 64 : 128) + p.pol_v * (m11 ? 32 : 64);
    e.set(21, v);
  }

  if (auto r = Encoding::raw(p.pw_a_idx))
    e.set(20, e.get(20) + *r);
  else if (e.check("pw_a_idx", p.pw_a_idx, 0, 19))
    e.set(20, e.get(20) + static_cast<int>(*pickers::tag_value(List::Fp_pw, mc, p.pw_a_idx)));

  const auto rs = Encoding::raw(p.sens_a_idx), rr = Encoding::raw(p.refr_a_idx);
  const bool s_ok = rs || e.check("sens_a_idx", p.sens_a_idx, 0, 7);
  const bool r_ok = rr || e.check("refr_a_idx", p.refr_a_idx, 0, 15);
  if (s_ok && r_ok) {
    const int sens = rs ? *rs : static_cast<int>(*pickers::tag_value(List::Fsn_ss, mc, p.sens_a_idx));
    const int n = rr ? *rr : refr_code(*pickers::caption_value(List::Frf_sf, mc, p.refr_a_idx));
    e.set(23, (sens & 224) + n);
  }

  // Hysteresis: a share of the basic interval, so it needs a known rate.
  if (auto r = Encoding::raw(p.hyst_idx)) {
    e.set(22, *r);
  } else if (e.check("hyst_idx", p.hyst_idx, 0, 4)) {
    const auto b = T ? hyst_byte(*pickers::tag_value(List::fhy_shp, mc, p.hyst_idx), *T) : std::nullopt;
    if (e.require(b.has_value(), "hyst_idx", p.hyst_idx)) e.set(22, *b);
  }

  if (auto r = Encoding::raw(p.urate_idx))
    e.set(25, *r);
  else if (e.check("urate_idx", p.urate_idx, 0, pickers::list_size(List::furs_surs) - 1))
    e.set(25, static_cast<int>(*pickers::tag_value(List::furs_surs, mc, p.urate_idx)));
}

}  // namespace codec

// Single-chamber families 1, 2, 3, 4, 9 and family 11 (its own layout): decoders, threshold
// result and the encoder block.

#include <array>
#include <cmath>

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
  return st.model_code == 9 && st.serial_no >= 9000 && st.serial_no <= 9050;
}

// Amplitude index of a received code: the button whose code (tag And 63) it is, searched among
// `last` + 1 buttons.
std::optional<int> amp_index(int mc, int code, int last) {
  return pickers::find_value(List::Fam_sa, mc, Field::tag, 192 + code, Match::first, 0, last);
}

// Rate index of a rate code 2 x (index + 1); 0 is read as 2.
double rate_of_code(int code) { return (code == 0 ? 2 : code) / 2.0 - 1; }

// Hysteresis index from the image byte (interval count in 7.8125 ms steps, remainder class in
// bits 6..7) and the basic interval T: the 5-point band it falls in, 0 outside every band.
int hyst_of(int byte, double T) {
  static constexpr int kClass[4] = {0, 2, 4, 6};
  const double h = num::Round(7.8125 * (byte & 63), 0) + kClass[(byte >> 6) & 3];
  for (int pct = 5; pct <= 20; pct += 5) {
    if ((pct - 2) * T < 100 * h && 100 * h < (pct + 3) * T) return pct / 5;
  }
  return 0;
}

void decode_rate_hyst(codec::Decoding& d) {
  auto& st = d.st;
  const double rate = rate_of_code(d.b(24));
  if (pickers::tooltip_value(List::Frt_sp, st.model_code, rate))
    d.p.rate_idx = rate;
  else
    d.unknown("rate_idx", d.b(24));

  if (auto T = pickers::tooltip_value(List::Frt_sp, st.model_code, d.p.rate_idx))
    d.p.hyst_idx = hyst_of(d.b(22), *T);
  else
    d.unknown("hyst_idx", d.b(22));

  if (auto u = pickers::find_value(List::furs_surs, st.model_code, Field::tag, d.b(25), Match::last))
    d.p.urate_idx = *u;
  else
    d.unknown("urate_idx", d.b(25));
}

void decode_sens(codec::Decoding& d) {
  const int c = d.b(23) & 224;
  if (auto s = pickers::find_value(List::Fsn_ss, d.st.model_code, Field::tag, c, Match::first, 0, 7))
    d.p.sens_a_idx = *s;
  else
    d.unknown("sens_a_idx", c);
}

void decode_pw(codec::Decoding& d, int c) {
  if (auto i = pickers::find_value(List::Fp_pw, d.st.model_code, Field::tag, c, Match::last, 0, 19))
    d.p.pw_a_idx = *i;
  else
    d.unknown("pw_a_idx", c);
}

}  // namespace

CodecResult decode_qorN5274(ProgramState& st) {
  codec::Decoding d(st);
  auto& p = d.p;
  const int mc = st.model_code;

  const int batt = d.b(mc == 9 ? 31 : 26);
  st.batt_raw = batt & 63;
  st.batt_flags = batt & 192;
  st.param_buf[31] = d.b(31) & 63;

  const int mode = d.b(19) & 126;
  if (auto m = pickers::find_value(List::fmd_sm, mc, Field::tag, mode, Match::first, 0, 7))
    p.mode_idx = *m;
  else
    d.unknown("mode_idx", mode);

  p.am_on = d.bit(19, 7) ? -1 : 0;
  p.rdrop_on = auto_pol_range(st) ? d.bit(20, 7) : d.bit(19, 0);

  codec::show_battery(st, battery_single(mc, st.batt_raw));

  const int a = d.b(21) & 63;
  if (auto i = amp_index(mc, a, 47))
    p.amp_a_idx = *i;
  else
    d.unknown("amp_a_idx", a);
  if (mc == 9 && p.amp_a_idx > 28) p.am_on = 0;

  decode_pw(d, auto_pol_range(st) ? d.b(20) & 127 : d.b(20));
  decode_sens(d);

  const int n = d.b(23) & 31;
  const double t = static_cast<double>(num::Int(203 + 7.8125 * n));
  if (auto r = pickers::find_within(List::Frf_sf, mc, Field::caption, t - 8, t + 8, Match::first, 0, 15))
    p.refr_a_idx = *r;
  else
    d.unknown("refr_a_idx", n);

  decode_rate_hyst(d);

  p.pol_v = d.bit(21, 6);
  p.pol_sens = d.bit(21, 7);

  // Rate drop: only family 9 carries it; on 1..4 these bytes hold the battery and nothing else.
  if (mc == 9) {
    const int det1 = (d.b(26) & 31) - 1, det2 = (d.b(26) >> 5) - 1;
    if (det1 >= 0)
      p.rdrop_det1_idx = det1;
    else
      d.unknown("rdrop_det1_idx", d.b(26));
    if (det2 >= 0)
      p.rdrop_det2_idx = det2;
    else
      d.unknown("rdrop_det2_idx", d.b(26));
    const int rc = d.b(27);
    if (rc % 2 == 0 && pickers::tag_value(List::frdrt_RD, mc, rc / 2 - 25) && rc >= 50)
      p.rdrop_rate_idx = rc / 2 - 25;
    else
      d.unknown("rdrop_rate_idx", rc);
    if (auto du = pickers::find_value(List::Frmbeats_rdbeats, mc, Field::tag, d.b(28), Match::last, 0, 7))
      p.rdrop_dur_idx = *du;
    else
      d.unknown("rdrop_dur_idx", d.b(28));
    auto limit = [&](int code, int& out, const char* name) {
      if (code >= 2 && code % 2 == 0 && pickers::tag_value(List::Frt_sp, mc, code / 2 - 1))
        out = code / 2 - 1;
      else
        d.unknown(name, code);
    };
    limit(d.b(29), p.rdrop_upper_idx, "rdrop_upper_idx");
    limit(d.b(30), p.rdrop_lower_idx, "rdrop_lower_idx");
  }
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
    d.unknown("mode_idx", mode);
  st.pm.mode_idx = p.mode_idx;

  st.batt_raw = d.b(29) & 63;
  st.batt_flags = d.b(29) & 192;
  codec::show_battery(st, battery_single(11, st.batt_raw));

  const int a = d.b(21) & 31;
  if (auto i = amp_index(mc, a, 31))
    p.amp_a_idx = *i;
  else
    d.unknown("amp_a_idx", a);

  decode_pw(d, d.b(20) == 18 ? 15 : d.b(20));
  decode_sens(d);

  const int n = d.b(23) & 31;
  const double t = 203 + 7.8125 * n;
  if (auto r = pickers::find_within(List::Frf_sf, mc, Field::caption, t - 5, t + 5, Match::first, 0, 15))
    p.refr_a_idx = *r;
  else
    d.unknown("refr_a_idx", n);

  decode_rate_hyst(d);

  p.pol_sens = d.bit(21, 6);
  p.pol_v = d.bit(21, 5);
  return d.finish();
}

CodecResult decode_qorN5274_thr(ProgramState& st) {
  codec::Decoding d(st);
  const int mc = st.model_code;
  const int a = d.b(21) & 63;
  if (auto i = amp_index(mc, a, 47)) {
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

namespace codec {

void encode_single(Encoding& e) {
  auto& p = e.p;
  auto& st = e.st;
  const int mc = st.model_code;
  const bool m11 = mc == 11;

  e.set(26, st.batt_raw & 63);

  if (e.check("mode_idx", p.mode_idx, 0, 7)) {
    e.set(19, m11 ? kModeCodes11[static_cast<std::size_t>(p.mode_idx)]
                  : static_cast<int>(*pickers::tag_value(List::fmd_sm, mc, p.mode_idx)));
  }
  if (m11) {
    e.set(26, 45);
    e.set(27, 4);
    e.set(28, 15);
    e.set(29, st.batt_raw & 63);
  }
  if (mc == 9) {
    if (e.check_flag("am_on", p.am_on, true) && p.am_on == -1) e.set(19, e.get(19) | 128);
    if (e.check_flag("rdrop_on", p.rdrop_on, false) && p.rdrop_on == 1) {
      if (auto_pol_range(st))
        e.set(20, e.get(20) | 128);
      else
        e.set(19, e.get(19) | 1);
    }
    const bool d1 = e.check("rdrop_det1_idx", p.rdrop_det1_idx, 0, 29);
    const bool d2 = e.check("rdrop_det2_idx", p.rdrop_det2_idx, 0, 6);
    if (d1 && d2) {
      const int c1 = static_cast<int>(*pickers::caption_value(List::Frmbeats_rdbeats, mc, p.rdrop_det1_idx));
      const int c2 = static_cast<int>(*pickers::caption_value(List::Frmbeats_rdbeats, mc, p.rdrop_det2_idx));
      e.set(26, (c1 & 31) + 32 * (c2 & 7));
    }
    if (e.check("rdrop_rate_idx", p.rdrop_rate_idx, 0, pickers::list_size(List::frdrt_RD) - 1))
      e.set(27, 2 * (p.rdrop_rate_idx + 25));
    if (e.check("rdrop_dur_idx", p.rdrop_dur_idx, 0, 7))
      e.set(28, static_cast<int>(*pickers::tag_value(List::Frmbeats_rdbeats, mc, p.rdrop_dur_idx)));
    const int rates = pickers::list_size(List::Frt_sp);
    if (e.check("rdrop_upper_idx", p.rdrop_upper_idx, 0, rates - 1)) e.set(29, 2 * (p.rdrop_upper_idx + 1));
    if (e.check("rdrop_lower_idx", p.rdrop_lower_idx, 0, rates - 1)) e.set(30, 2 * (p.rdrop_lower_idx + 1));
    e.set(31, st.batt_raw & 63);
  }

  // Rate: an index or a half step read from an odd code; it goes back as the code it came from.
  const double twice = 2 * (p.rate_idx + 1);
  const auto T = pickers::tooltip_value(List::Frt_sp, mc, p.rate_idx);
  if (twice != std::floor(twice) || !T || twice < 2 || twice > 255) {
    e.result.issues.push_back({"rate_idx", static_cast<int>(std::floor(p.rate_idx))});
  } else {
    e.set(24, static_cast<int>(twice));
  }

  const bool amp_ok = e.check("amp_a_idx", p.amp_a_idx, 0, m11 ? 31 : 47);
  const bool ps = e.check("pol_sens", p.pol_sens, 0, 1);
  const bool pv = e.check("pol_v", p.pol_v, 0, 1);
  if (amp_ok && ps && pv) {
    const int tag = static_cast<int>(num::to_whole(*pickers::tag_value(List::Fam_sa, mc, p.amp_a_idx)));
    int v = tag & (m11 ? 31 : 63);
    v += p.pol_sens * (m11 ? 64 : 128) + p.pol_v * (m11 ? 32 : 64);
    e.set(21, v);
  }

  if (e.check("pw_a_idx", p.pw_a_idx, 0, 19))
    e.set(20, e.get(20) + static_cast<int>(*pickers::tag_value(List::Fp_pw, mc, p.pw_a_idx)));

  const bool s_ok = e.check("sens_a_idx", p.sens_a_idx, 0, 7);
  const bool r_ok = e.check("refr_a_idx", p.refr_a_idx, 0, 15);
  if (s_ok && r_ok) {
    const int sens = static_cast<int>(*pickers::tag_value(List::Fsn_ss, mc, p.sens_a_idx));
    const double C = *pickers::caption_value(List::Frf_sf, mc, p.refr_a_idx);
    e.set(23, (sens & 224) + ((static_cast<int>(num::Round(C / 7.8125, 0)) - 26) & 31));
  }

  if (e.check("hyst_idx", p.hyst_idx, 0, 4) && T) {
    const double P = *pickers::tag_value(List::fhy_shp, mc, p.hyst_idx);
    const long long h = num::to_whole(P * *T / 100);
    // Steps of 7.8 ms and the remainder class, computed in tenths of a millisecond.
    const long long n = (10 * h) / 78, r10 = 10 * h - 78 * n;
    const int cls = r10 > 50 ? 192 : r10 > 30 ? 128 : r10 > 10 ? 64 : 0;
    e.set(22, static_cast<int>(std::min<long long>(n, 63)) + cls);
  }

  if (e.check("urate_idx", p.urate_idx, 0, pickers::list_size(List::furs_surs) - 1))
    e.set(25, static_cast<int>(*pickers::tag_value(List::furs_surs, mc, p.urate_idx)));
}

}  // namespace codec

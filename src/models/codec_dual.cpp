// Dual-chamber, VDD and CRT families 5, 6, 7, 8, 10: decoder and encoder block.
// Most fields are list indexes packed into nibbles; the basic rate is an interval count from
// which the AV delay has been taken in the modes that use one.

#include <algorithm>
#include <array>

#include "common/numbers.h"
#include "models/codec_groups.h"
#include "pickers/value_lists.h"

using pickers::Field;
using pickers::List;
using pickers::Match;

namespace {

// Mode codes of modes 0..11; OVO and OAO share 36.
constexpr std::array<int, 12> kModeCodes{16, 24, 20, 36, 0, 8, 4, 36, 48, 33, 40, 34};
constexpr int kAvDelays = 15;  // AV delay list, indexes 0..14

bool vdd_family(int mc) { return mc == 8 || mc == 10; }
bool inverted_pw(int mc) { return mc == 5 || mc == 10; }
// Pulse-width indexes offered: twelve values on 5 and 10, fifteen on 6, 7, 8.
int pw_last(int mc) { return inverted_pw(mc) ? 11 : 14; }
// The interval count excludes the AV delay in OVO and the dual modes.
bool av_in_interval(int mode) { return mode == 3 || mode > 6; }
// Modes whose low nibble of element 29 carries the hysteresis count (the others carry PVARP).
bool hyst_mode(int mode) { return mode == 0 || mode == 2 || mode == 4 || mode == 6; }

bool is_rate_code(int mc, int code) {
  return pickers::find_value(List::Furd_surd, mc, Field::tag, code).has_value();
}

// Hysteresis count in 15.625 ms steps for percent P of the interval T.
long long hyst_count(double P, double T) { return num::to_whole(P * T / 1562.5); }

}  // namespace

CodecResult decode_marvik(ProgramState& st) {
  codec::Decoding d(st);
  auto& p = d.p;
  const int mc = st.model_code;
  auto hi = [&](int e) { return d.b(e) >> 4; };
  auto lo = [&](int e) { return d.b(e) & 15; };

  const int mode = d.b(24) & 63;
  if (mode == 36)
    p.mode_idx = vdd_family(mc) ? 3 : 7;
  else if (auto m = codec::index_of(kModeCodes, mode))
    p.mode_idx = *m;
  else
    d.unknown("mode_idx", mode);

  if (mc == 6) p.biv_on = d.bit(24, 7) ? -1 : 0;

  // Rate: interval count back to ms, plus the AV delay where it was taken off.
  double ms = static_cast<double>(num::Int(15.625 * ((d.b(25) & 127) + 1)));
  bool rate_ok = true;
  if (av_in_interval(p.mode_idx)) {
    if (auto av = pickers::tooltip_value(List::Fav_sav, mc, hi(19) - 1); av && hi(19) >= 1)
      ms += *av;
    else
      rate_ok = false;
  }
  std::optional<int> r;
  if (rate_ok)
    r = pickers::find_within(List::Frtms_spms, mc, Field::tooltip, ms - 5, ms + 5, Match::last, 0, 50);
  if (r)
    p.rate_idx = *r;
  else
    d.unknown("rate_idx", d.b(25));

  p.amp_a_idx = d.bit(28, 7);
  p.amp_v_idx = d.bit(28, 6);
  if (mc == 7 || mc == 8) {
    p.amp35_a_on = d.bit(29, 6);
    p.amp35_v_on = d.bit(29, 7);
  }

  auto pw = [&](int nibble, int& out, const char* name) {
    const int idx = inverted_pw(mc) ? 15 - nibble : nibble;
    if (idx <= pw_last(mc))
      out = idx;
    else
      d.unknown(name, nibble);
  };
  pw(lo(22), p.pw_v_idx, "pw_v_idx");
  pw(hi(22), p.pw_a_idx, "pw_a_idx");
  if (mc == 6) pw(hi(29), p.pw_lv_idx, "pw_lv_idx");

  // Low nibble of element 29: read by the same mode rule the encoder writes it with.
  if (!hyst_mode(p.mode_idx)) {
    p.pvarp_idx = lo(29);
    p.hyst_idx = 0;
  } else {
    std::optional<int> found;
    if (auto T = pickers::tooltip_value(List::Frtms_spms, mc, p.rate_idx)) {
      for (int i = 0; i <= 4; ++i) {
        if (hyst_count(*pickers::tag_value(List::fhy_shp, mc, i), *T) == lo(29)) found = i;
      }
    }
    if (found) {
      p.hyst_idx = *found;
      st.fhy_tooltips[static_cast<std::size_t>(*found)] = num::cstr(num::Round(lo(29) * 15.625, 0));
    } else {
      d.unknown("hyst_idx", lo(29));
    }
    p.pvarp_idx = 0;
  }

  p.sens_a_idx = 7 - (d.b(23) & 7);
  p.sens_v_idx = 7 - ((d.b(23) >> 3) & 7);
  p.refr_v_idx = lo(21);
  p.refr_a_idx = hi(21);

  if (is_rate_code(mc, d.b(26) & 63))
    p.urate_idx = d.b(26) & 63;
  else
    d.unknown("urate_idx", d.b(26) & 63);
  p.urate_mode_idx = d.b(26) >> 6;

  if (hi(19) >= 1)
    p.pavi_idx = hi(19) - 1;
  else
    d.unknown("pavi_idx", hi(19));
  if (lo(19) < kAvDelays)
    p.savi_idx = lo(19);
  else
    d.unknown("savi_idx", lo(19));

  if (mc == 6) {
    if (hi(20) >= 1)
      p.alv_delay_idx = hi(20) - 1;
    else
      d.unknown("alv_delay_idx", hi(20));
    p.dyn_avi1_idx = p.dyn_avi2_idx = p.savi_idx;
    p.dyn_rate1 = p.dyn_rate2 = p.urate_idx + 1;
  } else {
    if (lo(20) < kAvDelays)
      p.dyn_avi1_idx = lo(20);
    else
      d.unknown("dyn_avi1_idx", lo(20));
    if (hi(20) < kAvDelays)
      p.dyn_avi2_idx = hi(20);
    else
      d.unknown("dyn_avi2_idx", hi(20));
    if (is_rate_code(mc, d.b(27) & 63))
      p.dyn_rate1 = d.b(27) & 63;
    else
      d.unknown("dyn_rate1", d.b(27) & 63);
    if (is_rate_code(mc, d.b(28) & 63))
      p.dyn_rate2 = d.b(28) & 63;
    else
      d.unknown("dyn_rate2", d.b(28) & 63);
    p.dyn_avi_on = (p.dyn_avi1_idx != p.savi_idx || p.dyn_avi2_idx != p.savi_idx) ? -1 : 0;
  }

  p.blank_idx = d.b(23) >> 6;
  p.pol_v = d.bit(24, 6);
  if (mc != 6) {
    p.pol_a = d.bit(24, 7);
    p.pol_sens = d.bit(25, 7);
  }
  return d.finish();
}

namespace codec {

void encode_dual(Encoding& e) {
  auto& p = e.p;
  auto& st = e.st;
  const int mc = st.model_code;

  e.set(30, st.batt_raw);

  const bool mode_ok = e.check("mode_idx", p.mode_idx, 0, 11);
  if (mode_ok) e.set(24, kModeCodes[static_cast<std::size_t>(p.mode_idx)]);

  const bool pv = e.check("pol_v", p.pol_v, 0, 1);
  if (mc == 6) {
    if (pv && e.check_flag("biv_on", p.biv_on, true))
      e.set(24, e.get(24) + 64 * p.pol_v + (p.biv_on == -1 ? 128 : 0));
  } else if (mc == 8) {
    if (pv) e.set(24, e.get(24) + 192 * p.pol_v);
  } else if (e.check("pol_a", p.pol_a, 0, 1) && pv) {
    e.set(24, e.get(24) + 128 * p.pol_a + 64 * p.pol_v);
  }

  // AV delays. With dynamic AV delay off the dependent values follow the paced delay.
  if (!e.check("pavi_idx", p.pavi_idx, 0, kAvDelays - 1) || !e.check_flag("dyn_avi_on", p.dyn_avi_on, true))
    return;
  e.set(19, 16 * (p.pavi_idx + 1) + p.pavi_idx);
  e.set(20, 16 * p.pavi_idx + p.pavi_idx);
  if (p.dyn_avi_on == 0) {
    p.savi_idx = p.dyn_avi1_idx = p.dyn_avi2_idx = p.pavi_idx;
    p.dyn_rate1 = p.dyn_rate2 = std::min(p.urate_idx + 1, 63);
  }
  const bool sv = e.check("savi_idx", p.savi_idx, 0, kAvDelays - 1);
  const bool d1 = e.check("dyn_avi1_idx", p.dyn_avi1_idx, 0, kAvDelays - 1);
  const bool d2 = e.check("dyn_avi2_idx", p.dyn_avi2_idx, 0, kAvDelays - 1);
  if (sv && d1 && d2 &&
      (p.dyn_avi1_idx != p.savi_idx || p.dyn_avi2_idx != p.savi_idx || p.dyn_avi2_idx != p.dyn_avi1_idx)) {
    // The mode button's caption, read from the mode list: in VDD (no atrial pacing) the sensed
    // delay is the one in use.
    if (pickers::mode_name(p.mode_idx) == std::optional<std::string_view>("VDD")) {
      e.set(19, 16 * (p.savi_idx + 1) + p.savi_idx);
      p.pavi_idx = p.savi_idx;
    } else {
      e.set(19, (e.get(19) & 240) + p.savi_idx);
    }
    e.set(20, p.dyn_avi1_idx + 16 * p.dyn_avi2_idx);
  }
  if (mc == 6 && e.check("alv_delay_idx", p.alv_delay_idx, 0, 14))
    e.set(20, 16 * (p.alv_delay_idx + 1) + p.alv_delay_idx);

  if (mc != 6) {
    const bool r1 = e.require(is_rate_code(mc, p.dyn_rate1), "dyn_rate1", p.dyn_rate1);
    const bool r2 = e.require(is_rate_code(mc, p.dyn_rate2), "dyn_rate2", p.dyn_rate2);
    if (r1) e.set(27, p.dyn_rate1 & 63);
    if (r2) e.set(28, p.dyn_rate2 & 63);
  } else {
    // Family 6 reads its dynamic rates as the upper-rate code + 1 (64 at most): held in six bits.
    if (e.check("dyn_rate1", p.dyn_rate1, 0, 64)) e.set(27, std::min(p.dyn_rate1, 63));
    if (e.check("dyn_rate2", p.dyn_rate2, 0, 64)) e.set(28, std::min(p.dyn_rate2, 63));
  }

  // Rate as an interval count, the AV delay taken off in OVO and the dual modes.
  const auto T = pickers::tooltip_value(List::Frtms_spms, mc, p.rate_idx);
  const bool whole_rate = p.rate_idx == static_cast<int>(p.rate_idx);
  const bool ps = mc == 6 || e.check("pol_sens", p.pol_sens, 0, 1);
  if (!T || !whole_rate) {
    e.result.issues.push_back({"rate_idx", static_cast<int>(p.rate_idx)});
  } else if (mode_ok) {
    double t = *T;
    if (p.mode_idx == 9)
      t -= *pickers::tag_value(List::Fav_sav, mc, p.pavi_idx);
    else if (av_in_interval(p.mode_idx))
      t -= *pickers::tooltip_value(List::Fav_sav, mc, p.pavi_idx);
    const long long k = std::clamp<long long>(num::Int(t / 15.625) - 1, 0, 127);
    e.set(25, static_cast<int>(k) + (mc == 6 || !ps ? 0 : 128 * p.pol_sens));
  }

  const bool aa = e.check("amp_a_idx", p.amp_a_idx, 0, 1);
  const bool av = e.check("amp_v_idx", p.amp_v_idx, 0, 1);
  if (aa && av) e.set(28, (e.get(28) & 63) + 64 * p.amp_v_idx + 128 * p.amp_a_idx);
  if (mc == 7 || mc == 8) {
    const bool a35 = e.check("amp35_a_on", p.amp35_a_on, 0, 1);
    const bool v35 = e.check("amp35_v_on", p.amp35_v_on, 0, 1);
    if (a35 && v35) e.set(29, (e.get(29) & 63) + 64 * p.amp35_a_on + 128 * p.amp35_v_on);
  }

  const bool pa = e.check("pw_a_idx", p.pw_a_idx, 0, pw_last(mc));
  const bool pwv = e.check("pw_v_idx", p.pw_v_idx, 0, pw_last(mc));
  if (pa && pwv) {
    if (inverted_pw(mc))
      e.set(22, 16 * (15 - p.pw_a_idx) + (15 - p.pw_v_idx));
    else
      e.set(22, 16 * p.pw_a_idx + p.pw_v_idx);
  }
  if (mc == 6 && e.check("pw_lv_idx", p.pw_lv_idx, 0, pw_last(mc)))
    e.set(29, (e.get(29) & 15) + 16 * p.pw_lv_idx);

  const bool bl = e.check("blank_idx", p.blank_idx, 0, 3);
  const bool sa = e.check("sens_a_idx", p.sens_a_idx, 0, 7);
  const bool sv2 = e.check("sens_v_idx", p.sens_v_idx, 0, 7);
  if (bl && sa && sv2) e.set(23, 64 * p.blank_idx + 8 * (7 - p.sens_v_idx) + (7 - p.sens_a_idx));

  const bool ra = e.check("refr_a_idx", p.refr_a_idx, 0, 15);
  const bool rv = e.check("refr_v_idx", p.refr_v_idx, 0, 15);
  if (ra && rv) e.set(21, 16 * p.refr_a_idx + p.refr_v_idx);

  e.set(29, e.get(29) & 240);
  if (mode_ok && hyst_mode(p.mode_idx)) {
    // A count above 15 does not fit the nibble: it is held at 15 so it never reaches the
    // LV pulse width or the 3.5 V flags above it.
    if (e.check("hyst_idx", p.hyst_idx, 0, 4) && T)
      e.set(29, e.get(29) + static_cast<int>(std::min<long long>(
                                hyst_count(*pickers::tag_value(List::fhy_shp, mc, p.hyst_idx), *T), 15)));
  } else if (e.check("pvarp_idx", p.pvarp_idx, 0, 15)) {
    e.set(29, e.get(29) + p.pvarp_idx);
  }

  const bool ur = e.require(is_rate_code(mc, p.urate_idx), "urate_idx", p.urate_idx);
  const bool um = e.check("urate_mode_idx", p.urate_mode_idx, 0, 3);
  if (ur && um) e.set(26, p.urate_idx + 64 * p.urate_mode_idx);
}

}  // namespace codec

// Dual-chamber, VDD and CRT families 5, 6, 7, 8, 10: decoder and encoder block.
// Most fields are list indexes packed into nibbles; the basic rate is an interval count from
// which the AV delay has been taken in the modes that use one.
//
// A received code is read as a list entry only when that entry is sent back as the same code;
// any other code stays unread and goes back as it came (param_set.h).

#include <algorithm>
#include <array>

#include "common/numbers.h"
#include "common/families.h"
#include "models/codec_groups.h"
#include "pickers/picker_lists.h"
#include "pickers/value_lists.h"

using pickers::Field;
using pickers::List;
using pickers::Match;

namespace {

// Mode codes of modes 0..11; OVO and OAO share 36.
constexpr std::array<int, 12> kModeCodes{16, 24, 20, 36, 0, 8, 4, 36, 48, 33, 40, 34};
constexpr int kAvDelays = 15;  // AV delay list, indexes 0..14

// Pulse-width indexes offered: twelve values on 5 and 10, fifteen on 6, 7, 8.
int pw_last(int mc) { return has_twelve_pulse_widths(mc) ? 11 : 14; }
// The interval count excludes the AV delay in OVO and the dual modes.
bool av_in_interval(int mode) { return mode == 3 || mode > 6; }

bool is_rate_code(int mc, int code) {
  return pickers::find_value(List::Furd_surd, mc, Field::tag, code).has_value();
}

// With dynamic AV delay off the dynamic rates follow the upper rate (code + 1). They then have
// no effect; at the lowest upper rate (code 63) they keep its own code, the longest interval
// six bits hold.
int following_rate(int urate_code) { return std::min(urate_code + 1, 63); }

// The nibble a field holds in the image: its index, or the code it was read with.
int nib(double v) { return is_unread(v) ? unread_code(v) : static_cast<int>(v); }

// With dynamic AV delay off the dynamic rates follow a readable upper rate. A dynamic rate that
// was not read stays as read: nothing chose it.
void follow_upper_rate(ParamSet& p) {
  if (is_unread(p.urate_idx)) return;
  if (!is_unread(p.dyn_rate1)) p.dyn_rate1 = following_rate(p.urate_idx);
  if (!is_unread(p.dyn_rate2)) p.dyn_rate2 = following_rate(p.urate_idx);
}

// The AV delay in ms the interval count leaves out in `mode` with paced AV index `pavi` (0 in the
// modes that keep it in); nothing when the mode or the index was not read.
std::optional<double> av_left_out(int mc, double mode, double pavi) {
  if (is_unread(mode)) return std::nullopt;
  const int m = static_cast<int>(mode);
  if (m != 9 && !av_in_interval(m)) return 0.0;
  if (is_unread(pavi)) return std::nullopt;
  const int i = static_cast<int>(pavi);
  return m == 9 ? pickers::tag_value(List::Fav_sav, mc, i) : pickers::tooltip_value(List::Fav_sav, mc, i);
}

// The mode button's caption, read from the mode list: in VDD (no atrial pacing) the sensed delay
// is the one in use.
bool is_vdd_mode(const ParamSet& p) {
  return !is_unread(p.savi_idx) && pickers::mode_name(p.mode_idx) == std::optional<std::string_view>("VDD");
}

// The steps as the image carries them say off: in VDD every step equals the first (the paced delay
// goes out as it), elsewhere every step equals the paced delay.
bool steps_make_it_off(const ParamSet& p) {
  if (is_vdd_mode(p)) return p.dyn_avi1_idx == p.savi_idx && p.dyn_avi2_idx == p.savi_idx;
  return p.savi_idx == p.pavi_idx && p.dyn_avi1_idx == p.pavi_idx && p.dyn_avi2_idx == p.pavi_idx;
}

}  // namespace

bool dynamic_av_delay_goes_out_off(const ProgramState& st) {
  const ParamSet& p = st.par;
  if (!is_dual_family(st.model_code) || is_dual_crt_family(st.model_code)) return false;
  if (p.dyn_avi_on != -1 || st.pm.dyn_avi_on != 1) return false;
  for (int v : {p.pavi_idx, p.savi_idx, p.dyn_avi1_idx, p.dyn_avi2_idx})
    if (is_unread(v) || v < 0 || v > kAvDelays - 1) return false;
  return steps_make_it_off(p);
}

namespace codec {

std::optional<int> dual_interval_count(int model_code, int mode, double rate_idx, int pavi_idx) {
  const auto T = pickers::tooltip_value(List::Frtms_spms, model_code, rate_idx);
  if (!T || rate_idx != static_cast<int>(rate_idx) || mode < 0 || mode > 11) return std::nullopt;
  double t = *T;
  if (mode == 9 || av_in_interval(mode)) {
    // VDD takes off the sensed delay (the Tag), the other modes the paced one (the ToolTipText).
    const auto av = mode == 9 ? pickers::tag_value(List::Fav_sav, model_code, pavi_idx)
                              : pickers::tooltip_value(List::Fav_sav, model_code, pavi_idx);
    if (!av || pavi_idx >= kAvDelays) return std::nullopt;
    t -= *av;
  }
  const long long k = num::Int(t / 15.625) - 1;
  if (k < 0 || k > 127) return std::nullopt;
  return static_cast<int>(k);
}

bool dual_hyst_mode(int mode) { return mode == 0 || mode == 2 || mode == 4 || mode == 6; }

}  // namespace codec

CodecResult decode_marvik(ProgramState& st) {
  codec::Decoding d(st);
  auto& p = d.p;
  const int mc = st.model_code;
  auto hi = [&](int e) { return d.b(e) >> 4; };
  auto lo = [&](int e) { return d.b(e) & 15; };

  const int mode = d.b(24) & 63;
  if (mode == 36)
    p.mode_idx = is_vdd_family(mc) ? 3 : 7;
  else if (auto m = codec::index_of(kModeCodes, mode))
    p.mode_idx = *m;
  else
    d.unread(p.mode_idx, "mode_idx", mode);
  const bool mode_known = !is_unread(p.mode_idx);

  if (is_dual_crt_family(mc)) p.biv_on = d.bit(24, 7) ? -1 : 0;

  // An AV delay index of the fifteen in a nibble (the paced one is stored + 1).
  auto av_index = [&](int index, int nibble, int& out, const char* name) {
    if (index >= 0 && index < kAvDelays)
      out = index;
    else
      d.unread(out, name, nibble);
  };
  av_index(hi(19) - 1, hi(19), p.pavi_idx, "pavi_idx");
  av_index(lo(19), lo(19), p.savi_idx, "savi_idx");

  // Rate: the interval count back to ms, plus the AV delay where it was taken off; the entry
  // within 5 ms counts when it gives the same count back.
  const int k = d.b(25) & 127;
  std::optional<int> rate;
  if (mode_known && (!av_in_interval(p.mode_idx) || !is_unread(p.pavi_idx))) {
    double ms = static_cast<double>(num::Int(15.625 * (k + 1)));
    if (av_in_interval(p.mode_idx)) ms += *pickers::tooltip_value(List::Fav_sav, mc, p.pavi_idx);
    rate = pickers::find_within(List::Frtms_spms, mc, Field::tooltip, ms - 5, ms + 5, Match::last, 0, 50);
    if (rate && codec::dual_interval_count(mc, p.mode_idx, *rate, p.pavi_idx) != k) rate.reset();
  }
  if (rate)
    p.rate_idx = *rate;
  else
    d.unread(p.rate_idx, "rate_idx", k);

  // The amplitude bit is the index of the two-choice list: 0 is 5.0 V and 1 is 2.5 V, as the
  // picker stores its choices and the screen shows them (every family's power-on amplitude is
  // 5.0 V, and these images hold 0).
  p.amp_a_idx = d.bit(28, 7);
  p.amp_v_idx = d.bit(28, 6);
  if (has_35v_output(mc)) {
    p.amp35_a_on = d.bit(29, 6);
    p.amp35_v_on = d.bit(29, 7);
  }

  auto pw = [&](int nibble, int& out, const char* name) {
    const int idx = has_twelve_pulse_widths(mc) ? 15 - nibble : nibble;
    if (idx <= pw_last(mc))
      out = idx;
    else
      d.unread(out, name, nibble);
  };
  pw(lo(22), p.pw_v_idx, "pw_v_idx");
  pw(hi(22), p.pw_a_idx, "pw_a_idx");
  if (is_dual_crt_family(mc)) pw(hi(29), p.pw_lv_idx, "pw_lv_idx");

  // Low nibble of element 29: read by the same mode rule the encoder writes it with. Without a
  // mode it is neither, and goes back as it came.
  if (!mode_known) {
    d.unread(p.pvarp_idx, "pvarp_idx", lo(29));
    p.hyst_idx = p.pvarp_idx;
  } else if (!codec::dual_hyst_mode(p.mode_idx)) {
    p.pvarp_idx = lo(29);
    p.hyst_idx = 0;
  } else {
    std::optional<int> found;
    if (auto T = pickers::tooltip_value(List::Frtms_spms, mc, p.rate_idx)) {
      for (int i = 0; i <= 4; ++i) {
        if (pickers::hyst_count_dual(*pickers::tag_value(List::fhy_shp, mc, i), *T) == lo(29)) found = i;
      }
    }
    if (found) {
      p.hyst_idx = *found;
      st.fhy_tooltips[static_cast<std::size_t>(*found)] = num::cstr(num::Round(lo(29) * 15.625, 0));
    } else {
      d.unread(p.hyst_idx, "hyst_idx", lo(29));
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
    d.unread(p.urate_idx, "urate_idx", d.b(26) & 63);
  p.urate_mode_idx = codec::IndexLists(st).read(d, "urate_mode_idx", d.b(26) >> 6);

  if (is_dual_crt_family(mc)) {
    // The A-LV delay index sits in both nibbles (the high one + 1).
    if (hi(20) >= 1 && d.b(20) == 16 * hi(20) + hi(20) - 1)
      p.alv_delay_idx = hi(20) - 1;
    else
      d.unread(p.alv_delay_idx, "alv_delay_idx", d.b(20));
    p.dyn_avi1_idx = p.dyn_avi2_idx = p.savi_idx;
    // Not read back: they follow the upper rate, unless the implant holds something else.
    auto follow = [&](int e, int& out, const char* name) {
      if (!is_unread(p.urate_idx) && (d.b(e) & 63) == following_rate(p.urate_idx))
        out = following_rate(p.urate_idx);
      else
        d.unread(out, name, d.b(e) & 63);
    };
    follow(27, p.dyn_rate1, "dyn_rate1");
    follow(28, p.dyn_rate2, "dyn_rate2");
  } else {
    av_index(lo(20), lo(20), p.dyn_avi1_idx, "dyn_avi1_idx");
    av_index(hi(20), hi(20), p.dyn_avi2_idx, "dyn_avi2_idx");
    if (is_rate_code(mc, d.b(27) & 63))
      p.dyn_rate1 = d.b(27) & 63;
    else
      d.unread(p.dyn_rate1, "dyn_rate1", d.b(27) & 63);
    if (is_rate_code(mc, d.b(28) & 63))
      p.dyn_rate2 = d.b(28) & 63;
    else
      d.unread(p.dyn_rate2, "dyn_rate2", d.b(28) & 63);
    // On when any step differs from the paced delay: three equal steps that differ from it are
    // dynamic too, and Program keeps them.
    p.dyn_avi_on = (lo(19) != hi(19) - 1 || lo(20) != hi(19) - 1 || hi(20) != hi(19) - 1) ? -1 : 0;
  }

  p.blank_idx = d.b(23) >> 6;
  // A clear polarity bit is bipolar, a set one unipolar, as on every other group. The bits
  // travel unchanged.
  p.pol_v = d.bit(24, 6);
  if (!is_dual_crt_family(mc)) {
    p.pol_a = d.bit(24, 7);
    p.pol_sens = d.bit(25, 7);
  }
  return d.finish();
}

namespace codec {

namespace {

// Elements 19 and 20: the paced delay, and with dynamic AV delay on its three steps (the first
// in element 19's low nibble).
void encode_av_delays(Encoding& e) {
  auto& p = e.p;
  const auto rp = Encoding::raw(p.pavi_idx);
  if (!rp && !e.check("pavi_idx", p.pavi_idx, 0, kAvDelays - 1)) return;
  if (!e.check_flag("dyn_avi_on", p.dyn_avi_on, true)) return;
  if (p.dyn_avi_on == 0 && !rp) {
    p.savi_idx = p.dyn_avi1_idx = p.dyn_avi2_idx = p.pavi_idx;
    follow_upper_rate(p);
  }
  e.set(19, rp ? 16 * *rp : 16 * (p.pavi_idx + 1) + p.pavi_idx);
  e.set(20, rp ? 0 : 17 * p.pavi_idx);
  auto step = [&](const char* f, double v) { return is_unread(v) || e.check(f, static_cast<long long>(v), 0, kAvDelays - 1); };
  const bool sv = step("savi_idx", p.savi_idx);
  const bool d1 = step("dyn_avi1_idx", p.dyn_avi1_idx);
  const bool d2 = step("dyn_avi2_idx", p.dyn_avi2_idx);
  const bool differs = p.savi_idx != p.pavi_idx || p.dyn_avi1_idx != p.pavi_idx || p.dyn_avi2_idx != p.pavi_idx;
  // The mode button's caption, read from the mode list: in VDD (no atrial pacing) the sensed
  // delay is the one in use.
  const bool vdd = !rp && is_vdd_mode(p);
  // The image has no switch of its own: a read finds dynamic AV delay on where a step differs from
  // the paced delay. In VDD the paced delay becomes the first step, so steps all equal to it go out
  // as off; elsewhere steps all equal to the paced delay do. Switched on by the clinician, the
  // panel would show on what the implant does not hold: refused, the switch stays pending.
  const bool steps_equal = p.dyn_avi1_idx == p.savi_idx && p.dyn_avi2_idx == p.savi_idx;
  // Held on and its steps made equal since: off, as the next reading finds it, in every mode (in
  // VDD also where the steps already equal the paced delay, so that no step below moves it).
  if (!rp && p.dyn_avi_on == -1 && !is_dual_crt_family(e.st.model_code) && sv && d1 && d2 &&
      steps_make_it_off(p)) {
    if (e.st.pm.dyn_avi_on != 1) {
      e.refuse("dyn_avi_on", p.dyn_avi_on,
               vdd ? "ON needs sensed AV delay steps that differ from one another"
                   : "ON needs a sensed AV delay step other than the paced AV delay");
      return;
    }
    p.dyn_avi_on = 0;
    follow_upper_rate(p);
  }
  if (!sv || !d1 || !d2 || !differs) return;
  if (vdd) {
    e.set(19, 16 * (p.savi_idx + 1) + p.savi_idx);
    p.pavi_idx = p.savi_idx;
    if (steps_equal) {
      // Every step is now the paced delay: dynamic AV delay is off, as the next reading finds it,
      // and the rates follow the upper rate at once rather than at the next programming.
      p.dyn_avi_on = 0;
      follow_upper_rate(p);
    }
  } else {
    e.set(19, (e.get(19) & 240) + nib(p.savi_idx));
  }
  e.set(20, nib(p.dyn_avi1_idx) + 16 * nib(p.dyn_avi2_idx));
}

// The six-bit rate code of a dynamic rate.
void encode_dyn_rate(Encoding& e, int el, int v, const char* name) {
  const int mc = e.st.model_code;
  if (auto r = Encoding::raw(v))
    e.set(el, (e.get(el) & 192) + *r);
  else if (is_dual_crt_family(mc) ? e.check(name, v, 0, 63) : e.require(is_rate_code(mc, v), name, v))
    e.set(el, (e.get(el) & 192) + v);
}

}  // namespace

void encode_dual(Encoding& e) {
  auto& p = e.p;
  auto& st = e.st;
  const int mc = st.model_code;

  e.set(30, st.batt_raw);

  const auto rm = Encoding::raw(p.mode_idx);
  const bool mode_ok = rm || e.check("mode_idx", p.mode_idx, 0, 11);
  if (rm)
    e.set(24, *rm);
  else if (mode_ok)
    e.set(24, kModeCodes[static_cast<std::size_t>(p.mode_idx)]);

  const bool pv = e.check("pol_v", p.pol_v, 0, 1);
  if (is_dual_crt_family(mc)) {
    if (pv && e.check_flag("biv_on", p.biv_on, true))
      e.set(24, e.get(24) + 64 * p.pol_v + (p.biv_on == -1 ? 128 : 0));
  } else if (is_vdd_family(mc) && has_35v_output(mc)) {
    if (pv) e.set(24, e.get(24) + 192 * p.pol_v);
  } else if (e.check("pol_a", p.pol_a, 0, 1) && pv) {
    e.set(24, e.get(24) + 128 * p.pol_a + 64 * p.pol_v);
  }

  encode_av_delays(e);
  if (is_dual_crt_family(mc)) {
    if (auto r = Encoding::raw(p.alv_delay_idx))
      e.set(20, *r);
    else if (e.check("alv_delay_idx", p.alv_delay_idx, 0, kAvDelays - 1))
      e.set(20, 16 * (p.alv_delay_idx + 1) + p.alv_delay_idx);
  }
  encode_dyn_rate(e, 27, p.dyn_rate1, "dyn_rate1");
  encode_dyn_rate(e, 28, p.dyn_rate2, "dyn_rate2");

  // Rate as an interval count, the AV delay taken off in OVO and the dual modes.
  const bool ps = is_dual_crt_family(mc) || e.check("pol_sens", p.pol_sens, 0, 1);
  std::optional<int> k = Encoding::raw(p.rate_idx);
  if (k) {
    // A rate not read goes back as its interval count, which the implant lengthens by the AV
    // delay in OVO and the dual modes: kept only while that delay stays what the implant holds,
    // else the count would mean another rate.
    const ParamSet& held = st.pm;
    const bool as_held = p.mode_idx == held.mode_idx && p.pavi_idx == held.pavi_idx;
    const auto now = av_left_out(mc, p.mode_idx, p.pavi_idx);
    const auto before = av_left_out(mc, held.mode_idx, held.pavi_idx);
    if (!as_held && !(now && before && *now == *before)) {
      e.refuse("rate_idx", *k,
               "not readable, and it holds only with the mode and AV delay it was read with: choose a rate first");
      k.reset();
    }
  } else if (!rm && !is_unread(p.pavi_idx)) {
    k = dual_interval_count(mc, p.mode_idx, p.rate_idx, p.pavi_idx);
    e.require(k.has_value(), "rate_idx", static_cast<int>(p.rate_idx));
  } else {
    e.require(false, "rate_idx", static_cast<int>(p.rate_idx));
  }
  if (k) e.set(25, *k + (is_dual_crt_family(mc) || !ps ? 0 : 128 * p.pol_sens));

  const bool aa = e.check("amp_a_idx", p.amp_a_idx, 0, 1);
  const bool av = e.check("amp_v_idx", p.amp_v_idx, 0, 1);
  if (aa && av) e.set(28, (e.get(28) & 63) + 64 * p.amp_v_idx + 128 * p.amp_a_idx);
  if (has_35v_output(mc)) {
    const bool a35 = e.check("amp35_a_on", p.amp35_a_on, 0, 1);
    const bool v35 = e.check("amp35_v_on", p.amp35_v_on, 0, 1);
    if (a35 && v35) e.set(29, (e.get(29) & 63) + 64 * p.amp35_a_on + 128 * p.amp35_v_on);
  }

  auto pw_nibble = [&](const char* name, int v) -> std::optional<int> {
    if (auto r = Encoding::raw(v)) return *r;
    if (!e.check(name, v, 0, pw_last(mc))) return std::nullopt;
    return has_twelve_pulse_widths(mc) ? 15 - v : v;
  };
  const auto pa = pw_nibble("pw_a_idx", p.pw_a_idx);
  const auto pwv = pw_nibble("pw_v_idx", p.pw_v_idx);
  if (pa && pwv) e.set(22, 16 * *pa + *pwv);
  if (is_dual_crt_family(mc)) {
    if (auto lv = pw_nibble("pw_lv_idx", p.pw_lv_idx)) e.set(29, (e.get(29) & 15) + 16 * *lv);
  }

  const bool bl = e.check("blank_idx", p.blank_idx, 0, 3);
  const bool sa = e.check("sens_a_idx", p.sens_a_idx, 0, 7);
  const bool sv2 = e.check("sens_v_idx", p.sens_v_idx, 0, 7);
  if (bl && sa && sv2) e.set(23, 64 * p.blank_idx + 8 * (7 - p.sens_v_idx) + (7 - p.sens_a_idx));

  const bool ra = e.check("refr_a_idx", p.refr_a_idx, 0, 15);
  const bool rv = e.check("refr_v_idx", p.refr_v_idx, 0, 15);
  if (ra && rv) e.set(21, 16 * p.refr_a_idx + p.refr_v_idx);

  // Low nibble of element 29: the hysteresis count in VVI, VVT, AAI and AAT, the PVARP index
  // otherwise. A count that does not fit the nibble is refused, never cut to 15.
  e.set(29, e.get(29) & 240);
  std::optional<int> low;
  if (rm) {
    // No mode to place a chosen value by: only the nibble as it was read goes back.
    const auto r = Encoding::raw(p.pvarp_idx);
    if (r && Encoding::raw(p.hyst_idx) == r) low = r;
    e.require(low.has_value(), "mode_idx", *rm);
  } else if (mode_ok && dual_hyst_mode(p.mode_idx)) {
    if (auto r = Encoding::raw(p.hyst_idx)) {
      low = r;
    } else if (e.check("hyst_idx", p.hyst_idx, 0, 4)) {
      const auto T = pickers::tooltip_value(List::Frtms_spms, mc, p.rate_idx);
      if (T) low = pickers::hyst_count_dual(*pickers::tag_value(List::fhy_shp, mc, p.hyst_idx), *T);
      e.require(low.has_value(), "hyst_idx", p.hyst_idx);
    }
  } else if (mode_ok && e.check("pvarp_idx", p.pvarp_idx, 0, 15)) {
    low = p.pvarp_idx;
  }
  if (low) e.set(29, e.get(29) + *low);

  const auto ru = Encoding::raw(p.urate_idx);
  const bool ur = ru || e.require(is_rate_code(mc, p.urate_idx), "urate_idx", p.urate_idx);
  const bool um = e.check("urate_mode_idx", p.urate_mode_idx, 0, 3);
  if (ur && um) e.set(26, (ru ? *ru : p.urate_idx) + 64 * p.urate_mode_idx);
}

}  // namespace codec

// The four plus families 16, 19, 21, 28: one layout for all of them (elements 19..43); decoder,
// threshold result and encode_plus_params.

#include "common/numbers.h"
#include "models/codec_fixed_tables.h"
#include "models/codec_groups.h"

// Fields that go through the read lambda are looked up in the index lists; the others are taken
// straight from their bits. encode_plus packs the same places, so a change of position or offset
// here has to be made there too.
CodecResult decode_marvik_N_DR(ProgramState& st) {
  codec::Decoding d(st);
  auto& p = d.p;
  const codec::IndexLists lists(st);
  auto read = [&](const char* f, int v) { return lists.read(d, f, v); };

  codec::decode_rr_mode(d);
  // The flags sit in bits the settings leave free: the two low bits of element 19, which the mode
  // mask drops, and bit 7 of element 22. encode_plus does not write batt_flags back.
  st.batt_flags = (d.b(19) & 3) + (d.b(22) & 128);

  codec::decode_rr_pulse_widths(d);
  p.pol_sens = d.bit(21, 7);
  p.pol_a = d.bit(21, 6);
  p.pol_v = d.bit(21, 5);
  // Unlike families 12 and 24, the five bits are the amplitude index itself and not a code to
  // search for, so no value can go unmatched.
  p.amp_a_idx = d.bits(21, 4, 0);
  p.blank_idx = d.bits(22, 6, 5);
  p.amp_v_idx = d.bits(22, 4, 0);
  codec::decode_rr_timing(d, lists);
  p.sens_a_idx = d.bits(27, 7, 4);
  p.sens_v_idx = d.bits(27, 3, 0);
  p.hyst_search_on = d.bit(28, 7);
  p.rate_idx = read("rate_idx", d.bits(28, 6, 0));
  codec::decode_rr_delays_and_response(d, lists);
  p.autopol_on = d.bit(33, 7);
  // Families 12 and 24 keep the MRI flag in this bit; here that flag is in element 38.
  p.av_hyst_search_on = d.bit(33, 6);
  p.night_rate_idx = read("night_rate_idx", d.bits(33, 5, 0));
  p.night_on = d.bit(34, 7);
  p.night_min_idx = d.bits(34, 6, 5);
  p.night_hour = read("night_hour", d.bits(34, 4, 0));
  p.auto_day_on = d.bit(35, 7);
  p.day_min_idx = d.bits(35, 6, 5);
  p.day_hour = read("day_hour", d.bits(35, 4, 0));
  p.am_v_on = d.bit(36, 7);
  p.ldmon_only_on = d.bit(36, 6);
  p.pvc_on = d.bit(36, 5);
  p.vsp_on = d.bit(36, 4);
  p.ncap_on = d.bit(36, 3);
  p.am_a_on = d.bit(36, 2);
  p.af_on = d.bit(36, 1);
  p.rdrop_on = d.bit(36, 0);
  p.rdrop_dur_idx = d.bits(37, 7, 5);
  p.rdrop_rate_idx = read("rdrop_rate_idx", d.bits(37, 4, 0));
  p.biv_on = d.bit(38, 7) ? -1 : 0;
  p.mri_on = d.bit(38, 6) ? -1 : 0;
  // Five stored bits plus 10 give indexes 10 to 41; the lower limit below adds 5 and gives 5 to
  // 36. encode_plus checks those same ranges before it takes the offsets off.
  p.rdrop_upper_idx = read("rdrop_upper_idx", d.bits(38, 4, 0) + 10);
  p.alv_delay_idx = d.bits(39, 7, 5);
  p.rdrop_lower_idx = read("rdrop_lower_idx", d.bits(39, 4, 0) + 5);
  p.rdrop_det2_idx = read("rdrop_det2_idx", d.bits(40, 7, 5));
  p.rdrop_det1_idx = read("rdrop_det1_idx", d.bits(40, 4, 0));
  p.pw_lv_idx = d.bits(41, 7, 4);
  p.lv_only_on = d.bit(41, 3);
  p.lv_aux_code = d.bits(41, 2, 0);
  p.pol_lv_idx = d.bits(42, 7, 6);
  p.lv_first_on = d.bit(42, 5);
  p.amp_lv_idx = read("amp_lv_idx", d.bits(42, 4, 0));
  st.batt_raw = d.b(43);
  return d.finish();
}

CodecResult decode_marvik_N_DR_thr(ProgramState& st) {
  codec::Decoding d(st);
  // Elements 21, 22 and 42 all hold the amplitude index in bits 0 to 4, so one lambda serves the
  // three. Five bits reach 31 at most, the last entry of the 32-entry table.
  const auto amp = [&](int element) {
    return num::str(fixed::amp_tbl[static_cast<std::size_t>(d.bits(element, 4, 0))]);
  };
  // Pulse widths as the main window captions them: .07, then tenths of a ms.
  const auto pw = [](int i) {
    // Index 0 is 0.07 ms, 1 to 8 are 0.1 to 0.8, and the rest follow the same tenths: 9 gives 0.9
    // and 15 gives 1.5.
    if (i >= 1 && i <= 8) return "0." + std::to_string(i);
    return num::str(i == 0 ? 0.07 : i / 10.0);
  };
  st.thr_amp_a = amp(21);
  st.thr_amp_v = amp(22);
  st.thr_amp_lv = amp(42);
  st.thr_pw_a = pw(d.bits(20, 7, 4));
  st.thr_pw_v = pw(d.bits(20, 3, 0));
  st.thr_pw_lv = pw(d.bits(41, 7, 4));
  const int sa = d.bits(27, 7, 4), sv = d.bits(27, 3, 0);
  // The top code leaves the straight line: 14 gives 5.8, but 15 gives 6.4 and not 6.2.
  st.thr_sens_a = num::str(sa == 15 ? 6.4 : 0.2 + 0.4 * sa);
  // Here too the last code stands apart: 14 gives 14.5 and 15 gives 16.
  st.thr_sens_v = num::str(sv == 15 ? 16 : sv + 0.5);
  return d.result;  // a stored log entry, not the implant: no notice, the caller gets the issues
}

namespace codec {

void encode_plus(Encoding& e) {
  auto& p = e.p;

  e.set(43, e.st.batt_raw);

  // Must come before encode_rr_timing, which writes the at_on settled here. The result is not
  // needed, since no measurement flag is switched by the mode in this block.
  encode_rr_mode(e);

  auto idx = [&](const char* f, int v, int bits) { return e.check(f, v, 0, (1 << bits) - 1); };
  auto bit01 = [&](const char* f, int v) { return e.check(f, v, 0, 1); };

  encode_rr_pulse_widths(e);
  // The braced list runs each check before all() looks at the results, so one refused field does
  // not hide another. An element is written only when its checked fields all pass.
  if (codec::all({bit01("pol_sens", p.pol_sens), bit01("pol_a", p.pol_a), bit01("pol_v", p.pol_v),
                  idx("amp_a_idx", p.amp_a_idx, 5)}))
    e.set(21, 128 * p.pol_sens + 64 * p.pol_a + 32 * p.pol_v + p.amp_a_idx);
  // Bit 7 stays clear here; the decoder takes it as a battery flag.
  if (codec::all({idx("blank_idx", p.blank_idx, 2), idx("amp_v_idx", p.amp_v_idx, 5)}))
    e.set(22, 32 * p.blank_idx + p.amp_v_idx);
  encode_rr_timing(e);
  if (codec::all({idx("sens_a_idx", p.sens_a_idx, 4), idx("sens_v_idx", p.sens_v_idx, 4)}))
    e.set(27, 16 * p.sens_a_idx + p.sens_v_idx);
  const bool whole_rate = p.rate_idx == static_cast<int>(p.rate_idx);
  if (codec::all({bit01("hyst_search_on", p.hyst_search_on),
                  e.require(whole_rate && p.rate_idx >= 0 && p.rate_idx <= 127, "rate_idx",
                            static_cast<int>(p.rate_idx))}))
    e.set(28, 128 * p.hyst_search_on + static_cast<int>(p.rate_idx));
  encode_rr_delays_and_response(e);
  // autopol_on is not checked but compared with 1, so any other value is written as off.
  if (codec::all(
          {bit01("av_hyst_search_on", p.av_hyst_search_on), idx("night_rate_idx", p.night_rate_idx, 6)}))
    e.set(33, (p.autopol_on == 1 ? 128 : 0) + 64 * p.av_hyst_search_on + p.night_rate_idx);
  if (codec::all({bit01("night_on", p.night_on), idx("night_min_idx", p.night_min_idx, 2),
                  idx("night_hour", p.night_hour, 5)}))
    e.set(34, 128 * p.night_on + 32 * p.night_min_idx + p.night_hour);
  if (codec::all({bit01("auto_day_on", p.auto_day_on), idx("day_min_idx", p.day_min_idx, 2),
                  idx("day_hour", p.day_hour, 5)}))
    e.set(35, 128 * p.auto_day_on + 32 * p.day_min_idx + p.day_hour);
  // This changes the setting itself and not just the bit, and it has to happen before element 36
  // is packed.
  if (p.lv_only_on == 1) p.am_v_on = 0;
  // The checked flags are multiplied into place, so a value above 1 would spill into a neighbour:
  // pvc_on = 2 would add 64, the place of ldmon_only_on. am_v_on and am_a_on are compared with 1
  // instead and cannot spill.
  if (codec::all({bit01("ldmon_only_on", p.ldmon_only_on), bit01("pvc_on", p.pvc_on),
                  bit01("vsp_on", p.vsp_on), bit01("ncap_on", p.ncap_on), bit01("af_on", p.af_on),
                  bit01("rdrop_on", p.rdrop_on)}))
    e.set(36, (p.am_v_on == 1 ? 128 : 0) + 64 * p.ldmon_only_on + 32 * p.pvc_on + 16 * p.vsp_on +
                  8 * p.ncap_on + (p.am_a_on == 1 ? 4 : 0) + 2 * p.af_on + p.rdrop_on);
  if (codec::all({idx("rdrop_dur_idx", p.rdrop_dur_idx, 3), idx("rdrop_rate_idx", p.rdrop_rate_idx, 5)}))
    e.set(37, 32 * p.rdrop_dur_idx + p.rdrop_rate_idx);
  // biv_on and mri_on count as on at -1, not 1, as the decoder sets them. An upper index of 41 is
  // stored as 31.
  if (codec::all({e.check_flag("biv_on", p.biv_on, true), e.check_flag("mri_on", p.mri_on, true),
                  e.check("rdrop_upper_idx", p.rdrop_upper_idx, 10, 41)}))
    e.set(38, (p.biv_on == -1 ? 128 : 0) + (p.mri_on == -1 ? 64 : 0) + (p.rdrop_upper_idx - 10));
  if (codec::all(
          {idx("alv_delay_idx", p.alv_delay_idx, 3), e.check("rdrop_lower_idx", p.rdrop_lower_idx, 5, 36)}))
    e.set(39, 32 * p.alv_delay_idx + (p.rdrop_lower_idx - 5));
  if (codec::all({idx("rdrop_det2_idx", p.rdrop_det2_idx, 3), idx("rdrop_det1_idx", p.rdrop_det1_idx, 5)}))
    e.set(40, 32 * p.rdrop_det2_idx + p.rdrop_det1_idx);
  if (codec::all({idx("pw_lv_idx", p.pw_lv_idx, 4), bit01("lv_only_on", p.lv_only_on),
                  idx("lv_aux_code", p.lv_aux_code, 3)}))
    e.set(41, 16 * p.pw_lv_idx + 8 * p.lv_only_on + p.lv_aux_code);
  if (codec::all({idx("pol_lv_idx", p.pol_lv_idx, 2), bit01("lv_first_on", p.lv_first_on),
                  idx("amp_lv_idx", p.amp_lv_idx, 5)}))
    e.set(42, 64 * p.pol_lv_idx + 32 * p.lv_first_on + p.amp_lv_idx);
}

}  // namespace codec

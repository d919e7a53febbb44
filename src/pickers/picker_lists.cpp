#include "pickers/picker_lists.h"

#include <algorithm>
#include <compare>
#include <cstdio>
#include <map>
#include <mutex>

#include "common/families.h"
#include "common/numbers.h"
#include "common/in_list.h"
#include "pickers/value_lists.h"

namespace pickers {
namespace {

using sets::in;

std::string text(std::string_view v) { return std::string(v); }

// Buttons from..to with captions from `caption(i)`, storing i.
template <class F>
void add_range(OfferList& l, int from, int to, F caption) {
  for (int i = from; i <= to; ++i) l.offers.push_back({i, caption(i), i});
}

std::string design_caption(List list, int i) { return text(*caption_text(list, 0, i)); }
std::string design_tag(List list, int i) { return text(*tag_text(list, 0, i)); }
std::string design_tooltip(List list, int i) { return text(*tooltip_text(list, 0, i)); }

// Where the captions are not the list's own, the buttons' design hover texts would read as
// another value than the one shown (" 50" hovering "1156"): such buttons tell nothing on hover.
void without_hover(OfferList& l) {
  for (auto& o : l.offers) o.tooltip = std::string();
}

}  // namespace

std::string shortest(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  std::string s = buf;
  return s == "-0" ? "0" : s;
}

std::string with_blank(long long n) { return num::str(static_cast<double>(n)); }

bool stores(const OfferList& list, int v) {
  return std::any_of(list.offers.begin(), list.offers.end(), [v](const Offer& o) { return o.stored == v; });
}

// ---- pulse width ----

namespace {

OfferList pw_design() {
  OfferList l{{}, 4005};
  add_range(l, 0, 19, [](int i) { return design_caption(List::Fp_pw, i); });
  return l;
}
OfferList pw_twelve() {
  OfferList l{{}, 2535};
  add_range(l, 0, 11, [](int i) { return design_tooltip(List::Fp_pw, i); });
  return l;
}
OfferList pw_fifteen() {
  OfferList l{{}, 3300};
  add_range(l, 0, 14, [](int i) {
    return i <= 8 ? "0." + std::to_string(i + 1) : shortest((i + 1) / 10.0);
  });
  return l;
}
OfferList pw_sixteen() {
  OfferList l{{}, 3300};
  add_range(l, 0, 15, [](int i) {
    if (i == 0) return std::string("0.07");
    return i <= 8 ? "0." + std::to_string(i) : shortest(i / 10.0);
  });
  return l;
}

}  // namespace

namespace {
OfferList pw_list(int c, int sel_pw);
}  // namespace

OfferList pw_offers(int c, int sel_pw) {
  // The design hover texts are the twelve-step widths of families 5 and 10 ("0.122" on a
  // button showing "0.07"): no button tells them.
  OfferList l = pw_list(c, sel_pw);
  without_hover(l);
  return l;
}

namespace {
OfferList pw_list(int c, int sel_pw) {
  const bool sixteen_group = is_dual_rr_or_plus_family(c);
  switch (sel_pw) {
    case 0:
      // Family 10 holds its atrial pulse width in the same twelve steps as family 5 (and its
      // panel shows them): offering the twenty design values would show one width and send
      // another.
      if (has_twelve_pulse_widths(c)) return pw_twelve();
      if (has_fifteen_pulse_widths(c)) return pw_fifteen();
      if (sixteen_group) return pw_sixteen();
      return pw_design();
    case 1:
      if (has_twelve_pulse_widths(c)) return pw_twelve();
      if (has_fifteen_pulse_widths(c)) return pw_fifteen();
      if (sixteen_group) return pw_sixteen();
      {
        OfferList l{{}, 3300};
        add_range(l, 0, 15, [](int i) { return design_caption(List::Fp_pw, i); });
        return l;
      }
    case 2: return is_plus_crt_family(c) ? pw_sixteen() : pw_fifteen();
    default: return {};
  }
}
}  // namespace

std::string pw_window_caption(int c, int sel_pw) {
  if (sel_pw == 2) return "LV PW";
  if (sel_pw == 0 && has_twelve_pulse_widths(c)) return "A PW";
  if (sel_pw == 1 && has_twelve_pulse_widths(c)) return "V PW";
  return "PW";
}

// ---- sensitivity ----

OfferList sens_offers(int c, int sel_sens, int serial_no, const std::string& mode_caption) {
  OfferList l;
  if (sel_sens == 0) {
    if (is_dual_rr_family(c)) {
      add_range(l, 0, 7, [](int i) { return shortest(0.2 + 0.4 * (i < 4 ? i : 2 * i - 3)); });
    } else if (has_variant(c, serial_no, SerialVariant::FineSensitivity)) {
      l.window_height = 3270;
      add_range(l, 0, 15, [](int i) { return shortest(0.4 + 0.4 * i); });
    } else if (is_single_rr_family(c)) {
      l.window_height = 1830;
      add_range(l, 0, 7, [](int i) { return shortest(0.5 + i); });
    } else if (is_plus_family(c)) {
      l.window_height = 3270;
      add_range(l, 0, 15, [](int i) { return i == 15 ? std::string("6.4") : shortest(0.2 + 0.4 * i); });
    } else if (has_variant(c, serial_no, SerialVariant::AutoPolaritySeries) &&
               (mode_caption == "AAI" || mode_caption == "AAT" || mode_caption == "OAO")) {
      static const char* kA[] = {"0.25", "0.35", "0.5", "0.7", "1.0", "1.4", "2.8", "4.0"};
      add_range(l, 0, 7, [](int i) { return std::string(kA[i]); });
    } else if (has_variant(c, serial_no, SerialVariant::AutoPolaritySeries) &&
               (mode_caption == "VVI" || mode_caption == "VVT" || mode_caption == "OVO")) {
      static const char* kV[] = {"1.0", "1.4", "2.0", "2.8", "4.0", "5.6", "8.0", "11.2"};
      add_range(l, 0, 7, [](int i) { return std::string(kV[i]); });
    } else {
      add_range(l, 0, 7, [](int i) { return design_caption(List::Fsn_ss, i); });
    }
    return l;
  }
  if (is_plus_family(c)) {
    l.window_height = 3270;
    add_range(l, 0, 15, [](int i) { return shortest(i == 15 ? 16 : 0.5 + i); });
  } else if (is_dual_rr_family(c)) {
    add_range(l, 0, 7, [](int i) { return shortest(0.5 + i); });
  } else {
    add_range(l, 0, 7, [](int i) { return design_tooltip(List::Fsn_ss, i); });
  }
  return l;
}

// ---- amplitude ----

const std::vector<std::string>& amp_tbl_texts() {
  static const std::vector<std::string> kTexts = {
      "0.2", "0.4", "0.6", "0.8", "1",   "1.3", "1.6", "1.8", "2",   "2.3", "2.4",
      "2.6", "2.9", "3.1", "3.3", "3.5", "3.8", "4.1", "4.4", "4.7", "5",   "5.2",
      "5.4", "5.7", "6",   "6.2", "6.5", "6.7", "7",   "7.1", "7.3", "7.5"};
  return kTexts;
}

namespace {

OfferList amp_two_choice() {
  OfferList l{{{0, "2.5", 1}, {1, "5.0", 0}}, 0};
  without_hover(l);
  return l;
}
OfferList amp_three_choice() {
  OfferList l{{{0, "2.5", 1, 0}, {1, "3.5", 0, 1}, {2, "5.0", 0, 0}}, 0};
  without_hover(l);
  return l;
}
// Positions 0..31 with their design captions, then 32..35 showing the volts of 35, 39, 43, 47.
OfferList amp_36(int last) {
  OfferList l;
  add_range(l, 0, last, [](int i) {
    return i < 32 ? design_caption(List::Fam_sa, i) : design_tooltip(List::Fam_sa, 4 * i - 93);
  });
  without_hover(l);
  return l;
}
OfferList amp_tbl_list(int last) {
  OfferList l;
  add_range(l, 0, last, [](int i) { return amp_tbl_texts()[static_cast<std::size_t>(i)]; });
  without_hover(l);
  return l;
}

}  // namespace

OfferList amp_offers(int c, int sel_amp) {
  if (sel_amp == 2) return amp_tbl_list(30);
  if (is_dual_family(c) && !has_35v_output(c)) return amp_two_choice();
  if (has_35v_output(c)) return amp_three_choice();
  if (is_dual_rr_family(c)) return amp_36(35);
  if (is_plus_family(c)) return amp_tbl_list(31);
  if (sel_amp != 0) return {};
  if (is_single_rr_family(c)) return amp_36(has_amplitudes_to_5v(c) ? 31 : 35);
  if (has_fixed_amplitudes(c)) {
    OfferList l;
    add_range(l, 0, 47, [](int i) { return design_caption(List::Fam_sa, i); });
    for (auto& o : l.offers)
      o.enabled = o.button == 15 || o.button == 22 || o.button == 31 || (has_top_fixed_amplitude(c) && o.button == 47);
    return l;
  }
  OfferList l;
  if (is_single_m_family(c)) {
    l.window_height = 1920;
    add_range(l, 0, 15, [](int i) { return design_caption(List::Fam_sa, i); });
  } else {
    add_range(l, 0, 47, [](int i) { return design_caption(List::Fam_sa, i); });
  }
  return l;
}

// ---- AV interval ----

OfferList av_offers(int c, int sel_delay, bool mode_is_vdd) {
  OfferList l;
  if (sel_delay == 8) {
    add_range(l, 0, 7, [](int i) { return with_blank(10 * i); });
    without_hover(l);
    return l;
  }
  if (sel_delay < 0 || sel_delay > 2) return l;  // the dynamic AV openers fill the buttons
  if (is_dual_rr_or_plus_family(c)) {
    if (sel_delay == 2) return l;
    l.window_height = 4710;
    add_range(l, 0, 22, [](int i) { return design_caption(List::Fav_sav, i); });
    return l;
  }
  l.window_height = 3300;
  add_range(l, 0, 14, [&](int i) {
    if (!is_dual_family(c)) return design_caption(List::Fav_sav, i);
    const bool tag = sel_delay == 1 || (sel_delay == 2 && mode_is_vdd);
    return tag ? with_blank(static_cast<long long>(*tag_value(List::Fav_sav, c, i)))
               : design_tooltip(List::Fav_sav, i);
  });
  return l;
}

OfferList dynamic_av_offers(int c) {
  OfferList l;
  // The older dual-chamber families hold each step in four bits, indexes 0..14; buttons 15..22
  // repeat earlier delays under indexes those fields cannot hold, so they are not offered.
  const int last = is_dual_family(c) ? 14 : list_size(List::Fav_sav) - 1;
  add_range(l, 0, last, [c](int i) {
    return with_blank(static_cast<long long>(tag_value(List::Fav_sav, c, i).value_or(0)));
  });
  return l;
}

// ---- rate in bpm ----

OfferList rate_bpm_offers(int c, int sel_param, int serial_no) {
  OfferList l;
  const int single_last = has_variant(c, serial_no, SerialVariant::AutoPolaritySeries) ? 64 : 44;
  auto tag_caption = [](int i) {
    return with_blank(static_cast<long long>(*tag_value(List::Frt_sp, 0, i)));
  };
  auto plus_rate = [](int i) { return with_blank(30 + 2 * i); };
  // The lists captioned from the buttons' own tags or intervals keep the interval on hover.
  bool own_captions = false;
  switch (sel_param) {
    case 0:
      // Family 9 from serial 9000 to 9050: the list is filled to 64, the window shows the first
      // five rows (in milliseconds the first four).
      if (single_last == 64) l.window_height = 3990;
      add_range(l, 0, single_last, tag_caption);
      own_captions = true;
      break;
    case 2:
      if (single_last == 64) l.window_height = 3360;
      add_range(l, 0, single_last, [](int i) { return design_tooltip(List::Frt_sp, i); });
      own_captions = true;
      break;
    case 20:
      l.window_height = 6885;
      add_range(l, 0, 75, plus_rate);
      break;
    case 26:
      l.window_height = 6885;
      add_range(l, 0, 75, [](int i) { return with_blank(60000 / (30 + 2 * i)); });
      break;
    case 21:
      l.window_height = 3285;
      add_range(l, 1, 35, plus_rate);
      break;
    case 9:
      own_captions = is_single_am_family(c);
      if (own_captions) add_range(l, 9, 34, tag_caption);
      else add_range(l, 10, 35, plus_rate);
      break;
    case 10:
      own_captions = is_single_am_family(c);
      if (own_captions) add_range(l, 4, 24, tag_caption);
      else add_range(l, 5, 25, plus_rate);
      break;
    case 3:
      if (is_single_rr_family(c)) {
        // The window shows the first five rows (32..120 bpm): only those rates are offered.
        l.window_height = 3990;
        add_range(l, 0, 44, [](int i) { return std::to_string(32 + 2 * i); });
      } else {
        add_range(l, 0, 44, [](int i) { return with_blank(80 + 5 * i); });
      }
      break;
    default: break;
  }
  if (!own_captions) without_hover(l);
  return l;
}

// ---- rate in ms ----

std::optional<int> rate_ms_bpm(int c, int idx) {
  if (is_dual_family(c)) {
    if (auto t = tag_value(List::Frtms_spms, c, idx)) return static_cast<int>(*t);
    return std::nullopt;
  }
  if (is_dual_rr_or_plus_family(c) && idx >= 0 && idx <= 45) return 30 + 2 * idx;
  if (is_single_rr_family(c) && idx >= 0 && idx <= 44) return 32 + 2 * idx;
  return std::nullopt;
}

OfferList rate_ms_offers(int c, bool ms_view) {
  OfferList l;
  if (is_dual_family(c)) {
    add_range(l, 0, 50, [&](int i) {
      return ms_view ? design_tooltip(List::Frtms_spms, i)
                     : with_blank(static_cast<long long>(*tag_value(List::Frtms_spms, c, i)));
    });
    return l;
  }
  const int last = is_dual_rr_or_plus_family(c) ? 45 : is_single_rr_family(c) ? 44 : -1;
  add_range(l, 0, last, [&](int i) {
    const int bpm = *rate_ms_bpm(c, i);
    return with_blank(ms_view ? 60000 / bpm : bpm);
  });
  return l;
}

// ---- refractory ----

OfferList refr_offers(int c) {
  OfferList l;
  if (is_dual_family(c)) {
    add_range(l, 0, 15, [&](int i) { return text(*caption_text(List::Frf_sf, c, i)); });
  } else if (is_dual_rr_or_plus_family(c)) {
    add_range(l, 0, 12, [](int i) { return design_tooltip(List::Frf_sf, i); });
  } else if (is_single_rr_family(c)) {
    l.window_height = 4710;
    add_range(l, 0, 20, [](int i) { return std::to_string(200 + 15 * i); });
  } else {
    add_range(l, 0, 15, [](int i) { return design_caption(List::Frf_sf, i); });
  }
  return l;
}

// ---- upper rates ----

OfferList urate_offers(int c, int sel_param) {
  OfferList l;
  // The single-chamber list serves every code outside the other groups too (an implant of no
  // known family, code 0), as its opener shows that picker for them.
  const bool other_group = is_dual_family(c) || is_dual_rr_family(c) || is_plus_family(c) || is_single_rr_family(c);
  if (is_old_single_family(c) || (!other_group && sel_param == 1)) {
    add_range(l, 0, 27, [](int i) { return design_caption(List::furs_surs, i); });
    return l;
  }
  if (is_dual_family(c) && sel_param != 17) {
    l.window_height = 5415;
    // The dynamic-rate lists of family 6 keep every button in view.
    const int last = (in(sel_param, {5, 6}) && is_dual_crt_family(c)) ? 50 : 38;
    for (int i = 0; i <= last; ++i)
      l.offers.push_back({i, design_caption(List::Furd_surd, i),
                          static_cast<int>(*tag_value(List::Furd_surd, c, i))});
    // The design hover texts (80 + 2 i) are the other families' rates, not these buttons'.
    without_hover(l);
    return l;
  }
  l.window_height = 6855;
  const int offset = (is_single_rr_family(c) && (sel_param == 7 || sel_param == 8)) ? 24 : 0;
  for (int i = 0; i <= 50; ++i) l.offers.push_back({i, std::to_string(80 + 2 * i), i + offset});
  return l;
}

OfferList time_offers(int sel_param) {
  OfferList l;
  if (sel_param == 22 || sel_param == 24) {
    add_range(l, 0, 23, [](int i) { return std::to_string(i); });
  } else if (sel_param == 23 || sel_param == 25) {
    l.window_height = 1110;
    add_range(l, 0, 3, [](int i) { return std::to_string(15 * i); });
  }
  return l;
}

OfferList upper_mode_offers(int sel_param) {
  OfferList l;
  if (sel_param == 27) {
    add_range(l, 0, 2, [](int i) { return design_caption(List::Futr_Sutr, i); });
  } else if (sel_param == 28) {
    // The three polarities, in the design window that holds exactly three rows: an outer
    // height of 1455 twips with this platform's caption bar would cut "LVTip-RVRing" off, and
    // the fourth button ("-") is no polarity.
    static const char* kPol[] = {"Uni", "Bi", "LVTip-RVRing"};
    add_range(l, 0, 2, [](int i) { return std::string(kPol[i]); });
  }
  return l;
}

// ---- hysteresis ----

int hyst_ms_single(int percent, double interval_ms) {
  // 7.8 ms steps worked in tenths of a millisecond, so no step count is lost to binary fractions.
  const long long h0 = num::to_whole(percent * interval_ms / 100.0);
  const long long n = h0 * 10 / 78;
  const long long r10 = h0 * 10 - 78 * n;
  const int k = r10 > 50 ? 3 : r10 > 30 ? 2 : r10 > 10 ? 1 : 0;
  return static_cast<int>((78 * n + 5) / 10 + 2 * k);
}

// The milliseconds of the count the encoder sends (15.625 ms steps), not a conversion of their
// own: at a few rates the two would differ by one step, and the picker shows what the implant
// receives.
int hyst_ms_dual(int percent, double interval_ms) {
  const auto k = hyst_count_dual(percent, interval_ms);
  return k ? static_cast<int>(num::to_whole(15.625 * *k)) : 0;
}

std::optional<int> hyst_count_dual(double percent, double interval_ms) {
  const long long n = num::to_whole(percent * interval_ms / 1562.5);
  if (n < 0 || n > 15) return std::nullopt;
  return static_cast<int>(n);
}

OfferList hyst_offers(int c, bool av_hyst, double interval_ms) {
  OfferList l;
  if (is_old_single_family(c) || is_dual_family(c)) {
    for (int i = 0; i <= 9; ++i) {
      const int p = static_cast<int>(*tag_value(List::fhy_shp, c, i));
      // A share of an unknown interval cannot be formed, and on the dual-chamber families a
      // count beyond four bits cannot be held: neither is offered.
      if (p != 0 && interval_ms <= 0) continue;
      if (is_dual_family(c) && !hyst_count_dual(p, interval_ms)) continue;
      const std::string ms = with_blank(is_old_single_family(c) ? hyst_ms_single(p, interval_ms)
                                                                 : hyst_ms_dual(p, interval_ms));
      Offer o{i, i <= 4 ? design_caption(List::fhy_shp, i) : ms + " ms", i <= 4 ? i : i - 5};
      o.tooltip = is_dual_family(c) && i <= 4 ? ms : std::string();
      l.offers.push_back(o);
    }
    return l;
  }
  if (is_dual_rr_or_plus_family(c)) {
    const int last = av_hyst ? 7 : 15;
    add_range(l, 0, last, [&](int i) {
      if (i == 0) return std::string("OFF");
      return av_hyst ? with_blank(10 * i) + " ms" : with_blank(4 * i) + " bpm";
    });
  } else if (is_single_rr_family(c)) {
    add_range(l, 0, 20, [](int i) { return i == 0 ? std::string("OFF") : with_blank(2 * i) + " bpm"; });
  }
  for (auto& o : l.offers) o.tooltip = std::string();
  return l;
}

// ---- pacing modes ----

OfferList mode_offers(int c) {
  OfferList l;
  auto add = [&](int from, int to) {
    add_range(l, from, to, [](int i) { return text(*mode_name(i)); });
  };
  auto relabel = [&](int button, const char* caption) {
    for (auto& o : l.offers)
      if (o.button == button) o.caption = caption;
  };
  if (is_old_single_family(c)) {
    add(0, 7);
  } else if (is_dual_family(c) && !is_vdd_family(c)) {
    add(0, 2);
    add(4, 11);
    relabel(7, "ODO");
  } else if (is_vdd_family(c)) {
    add(0, 4);
    add(9, 9);
    relabel(3, "ODO");
  } else if (is_dual_rr_family(c) || is_plus_dual_family(c)) {
    add(0, 25);
  } else if (is_plus_rr_family(c)) {
    add(0, 7);
    add(19, 25);
  } else if (is_plus_single_family(c)) {
    add(0, 7);
    add(25, 25);
  } else if (has_rate_sensor(c)) {
    add(0, 7);
    add(19, 25);
    relabel(25, "OOO");
  } else if (is_single_rr_family(c)) {  // 27, 29, 30: no sensor
    add(0, 7);
    add(25, 25);
    relabel(25, "OOO");
  }
  return l;
}

// ---- counts ----

OfferList count_offers(int c, int sel_param) {
  static constexpr int kSlopeCodes[16] = {7, 8, 10, 12, 14, 17, 21, 26, 31, 36, 44, 53, 64, 76, 92, 110};
  OfferList l;
  auto design = [](int i) { return design_caption(List::Frmbeats_rdbeats, i); };
  switch (sel_param) {
    case 11:
      l.window_height = 4680;
      add_range(l, 0, 29, [](int i) { return design_tooltip(List::Frmbeats_rdbeats, i); });
      break;
    case 12:
      l.window_height = 1860;
      add_range(l, 0, 6, [](int i) { return design_tooltip(List::Frmbeats_rdbeats, i); });
      break;
    case 13:
      l.window_height = 1860;
      add_range(l, 0, 7, [](int i) { return design_tag(List::Frmbeats_rdbeats, i); });
      break;
    case 14:
      if (has_coded_rr_slope(c)) {
        l.window_height = 3240;
        for (int i = 0; i <= 15; ++i) l.offers.push_back({i, design(i), kSlopeCodes[i]});
      } else {
        l.window_height = 2535;
        add_range(l, 0, 14, design);
      }
      break;
    case 15:
      l.window_height = 1860;
      add_range(l, 0, 9, design);
      break;
    case 16:
      l.window_height = 1860;
      add_range(l, 0, 5, [](int i) { return std::to_string(10 * (i + 1)); });
      break;
    case 18:
    case 19:
      l.window_height = 1110;
      add_range(l, 0, 3, [](int i) { return std::to_string(4 << i); });
      break;
    default: break;
  }
  return l;
}

OfferList rate_drop_offers(int c) {
  OfferList l;
  // The plus families hide 142 and 144 bpm: their five-bit field ends at index 30.
  const int last = is_plus_family(c) ? 30 : list_size(List::frdrt_RD) - 1;
  add_range(l, 0, last, [](int i) { return design_tag(List::frdrt_RD, i); });
  return l;
}

OfferList blank_offers() {
  OfferList l;
  add_range(l, 0, 3, [](int i) { return design_caption(List::Fbl_sbl, i); });
  // The design hover texts (24, 40, 56, 72) would read as the blanking of a button showing 21,
  // 36, 52 or 68 ms: the buttons tell nothing on hover.
  for (auto& o : l.offers) o.tooltip = std::string();
  return l;
}

// ---- index fields ----

namespace {

std::optional<OfferList> build_index_list(std::string_view f, int c, int serial_no) {
  if (is_dual_family(c)) {
    if (f == "urate_mode_idx") return upper_mode_offers(27);
    return std::nullopt;
  }
  const bool drp = is_dual_rr_or_plus_family(c), rr = is_single_rr_family(c);
  if (!drp && !rr) return std::nullopt;
  if (f == "rate_idx") return is_plus_family(c) ? rate_bpm_offers(c, 20, serial_no) : rate_ms_offers(c, false);
  if (f == "refr_a_idx") return refr_offers(c);
  if (f == "urate_idx") return urate_offers(c, 7);
  if (f == "rr_urate_idx") return urate_offers(c, 8);
  if (f == "rr_up_idx") return count_offers(c, 16);
  if (f == "rr_down_idx") return count_offers(c, 15);
  if (f == "rr_slope_idx") return has_coded_rr_slope(c) ? std::nullopt : std::optional(count_offers(c, 14));
  if (f == "hyst_idx") return hyst_offers(c, false, 0);
  if (rr) {
    if (f == "sens_a_idx") return sens_offers(c, 0, serial_no, "");
    return std::nullopt;
  }
  if (f == "refr_v_idx" || f == "pvarp_idx") return refr_offers(c);
  if (f == "pavi_idx") return av_offers(c, 0, false);
  if (f == "savi_idx") return av_offers(c, 1, false);
  if (f == "at_rate_idx") return urate_offers(c, 17);
  if (!is_plus_family(c)) return std::nullopt;
  if (f == "night_rate_idx") return rate_bpm_offers(c, 21, serial_no);
  if (f == "night_hour" || f == "day_hour") return time_offers(22);
  if (f == "rdrop_rate_idx") return rate_drop_offers(c);
  if (f == "rdrop_upper_idx") return rate_bpm_offers(c, 9, serial_no);
  if (f == "rdrop_lower_idx") return rate_bpm_offers(c, 10, serial_no);
  if (f == "rdrop_det1_idx") return count_offers(c, 11);
  if (f == "rdrop_det2_idx") return count_offers(c, 12);
  if (f == "amp_lv_idx") return amp_offers(c, 2);
  return std::nullopt;
}

}  // namespace

const OfferList* index_list(std::string_view f, int c, int serial_no) {
  // Every decode and every panel paint asks for these lists, and they are built from constant
  // tables: each is built once. The serial number changes a list only through its variant.
  struct Key {
    std::string field;
    int model_code;
    bool fine_sensitivity, auto_polarity;
    auto operator<=>(const Key&) const = default;
  };
  static std::mutex guard;
  static std::map<Key, std::optional<OfferList>> built;
  const Key key{std::string(f), c, has_variant(c, serial_no, SerialVariant::FineSensitivity),
                has_variant(c, serial_no, SerialVariant::AutoPolaritySeries)};
  const std::lock_guard lock(guard);
  auto it = built.find(key);
  if (it == built.end()) it = built.emplace(key, build_index_list(f, c, serial_no)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace pickers

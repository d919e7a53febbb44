/*
 * Decides whether one entry of an open value picker is marked as clashing with the other
 * parameters, and on which side. PanelPickerRules::mark builds a Rules object for the entry, and
 * run picks the rule by picker kind; the rule then looks at the selector. A rule puts the entry in
 * the place of the parameter it would replace and tests rates, delays and refractory times against
 * each other. Some families are computed from the indexes of the working set, others from the
 * numbers captioned on the panel buttons. The result is only a mark: nothing is stored or changed
 * here.
 */
#include "panel/picker_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/families.h"
#include "common/numbers.h"
#include "common/in_list.h"
#include "pickers/picker_lists.h"
#include "pickers/value_lists.h"

namespace panel {
namespace {

using pickers::List;
using pickers::Offer;
using pickers::PickerKind;
using pickers::PickerView;
using pickers::RuleMark;

using sets::in;

// Mode indexes of the 26-mode list.
enum Mode {
  // These numbers are compared with the stored mode_idx, so they must not be renumbered; 1, 3, 5,
  // 7, 12 and 25 have no name here. Tests such as mode_ > 6 rely on the order and mean everything
  // after AAT.
  VVI = 0, VVT = 2, AAI = 4, AAT = 6, DDD = 8, VDD = 9, DOO = 10, DDI = 11, DVI = 13, DDDR = 14,
  VDDR = 15, DOOR = 16, DDIR = 17, DVIR = 18, VVIR = 19, VOOR = 20, VVTR = 21, AAIR = 22,
  AOOR = 23, AATR = 24
};

// The period in whole ms of a rate; none for a rate that is not positive (a caption that holds
// no number), so a rule that needs it is not evaluated rather than divided by zero.
std::optional<long long> P(double bpm) {
  // Written as a negated comparison so that a NaN rate also yields no period. A rate of 70 bpm
  // gives 857.14, so 857.
  if (!(bpm > 0)) return std::nullopt;
  return num::Int(60000.0 / bpm);
}

// A rule on a period that may be missing: false when it is.
template <class F>
bool with(std::optional<long long> p, F f) {
  // A missing period makes the rule false, so the entry is not marked on its account. In the
  // lambdas passed in, a parameter named P is the period and hides the function P.
  return p && f(static_cast<double>(*p));
}

double num_of(std::string_view s) { return num::val(s); }
// Cuts the caption to its first n characters before reading the number, so later text cannot
// change the value; a shorter caption is read whole.
double lead(std::string_view s, std::size_t n) { return num::val(s.substr(0, std::min(n, s.size()))); }

// The values of the working set the timing rules add up (milliseconds; rates in bpm).
struct Timing {
  double BR, UR, SUR, PAVD, SAVD, AVH, VVD, ARef, VRef, PVARP;
};

// Turns the indexes into rates and times: rate_idx 15 gives BR 60 bpm, or 62 for a single RR
// family, and pavi_idx 10 gives PAVD 170 ms. With with_vvd false, VVD stays 0 and the caller adds
// that delay itself or does without it.
Timing timing(const ProgramState& st, bool with_vvd = true) {
  const ParamSet& w = st.par;
  Timing t{};
  const bool srr = is_single_rr_family(st.model_code);
  t.BR = (srr ? 32 : 30) + 2 * w.rate_idx;
  t.UR = (srr ? 32 : 80) + 2 * w.urate_idx;
  t.SUR = (srr ? 32 : 80) + 2 * w.rr_urate_idx;
  t.PAVD = 20 + 15 * w.pavi_idx;
  t.SAVD = 20 + 15 * w.savi_idx;
  t.AVH = 10 * w.av_hyst_idx;
  // biv_on, like arc_on and dyn_avi_on, is tested against -1, whereas rdrop_on and am_a_on are
  // tested against 1; mixing the two up would silently disable a rule.
  t.VVD = (with_vvd && w.biv_on == -1) ? 10 * w.alv_delay_idx : 0;
  t.ARef = 200 + 25 * w.refr_a_idx;
  t.VRef = 200 + 25 * w.refr_v_idx;
  t.PVARP = 200 + 25 * w.pvarp_idx;
  return t;
}

// Holds references to the panel, state, view and offer, so it must not outlive the call that
// builds it. Only the family, the mode and the entry's index i_ are copied.
class Rules {
 public:
  Rules(const PanelModel& pm, const ProgramState& st, const PickerView& v, const Offer& o)
      : pm_(pm), st_(st), w_(st.par), c_(st.model_code), mode_(st.par.mode_idx), v_(v), o_(o),
        i_(o.button) {}

  // A kind without a case leaves the entry unmarked. Rules that return bool get their side here
  // through over or under; upper_rate, hysteresis and av_delay choose the side themselves.
  RuleMark run() const {
    switch (v_.kind) {
      case PickerKind::Fbl: return over(blanking());
      case PickerKind::Frmbeats:
        // Selectors 11 and 12 offer the two ends of one pair: 11 must stay above rdrop_det2_idx
        // and 12 below rdrop_det1_idx. Equal indexes are marked too.
        if (v_.selector == 11) return under(i_ <= w_.rdrop_det2_idx);
        if (v_.selector == 12) return under(i_ >= w_.rdrop_det1_idx);
        return RuleMark::none;
      // The offset moves this list's index onto the rate list's so that the two can be compared:
      // with 25, entry 0 counts as 25 and is marked once rdrop_upper_idx is 25 or more. rate_bpm
      // uses the same offsets for rdrop_rate_idx.
      case PickerKind::frdrt: return over(i_ + (is_plus_family(c_) ? 25 : 24) <= w_.rdrop_upper_idx);
      case PickerKind::Frt: return over(rate_bpm());
      case PickerKind::Frtms: return over(rate_ms_picker());
      case PickerKind::Frf: return over(refractory());
      case PickerKind::Furd: return upper_rate();
      case PickerKind::furs: return over(furs());
      case PickerKind::fhy: return hysteresis();
      case PickerKind::av_delay_picker: return av_delay();
      default: return RuleMark::none;
    }
  }

 private:
  static RuleMark over(bool red) { return red ? RuleMark::over_implant : RuleMark::none; }
  static RuleMark under(bool red) { return red ? RuleMark::under_implant : RuleMark::none; }

  std::string caption(Ctl c) const { return pm_[c].caption.toStdString(); }
  double cap(Ctl c, std::size_t n) const { return lead(caption(c), n); }
  double cap_all(Ctl c) const { return num_of(caption(c)); }
  bool mode(std::initializer_list<int> set) const { return in(mode_, set); }
  // A value the list does not have reads as 0 here, so the rules still run, with a zero in their
  // sums.
  double tag(List l, double idx) const { return pickers::tag_value(l, c_, idx).value_or(0); }
  double tip(List l, double idx) const { return pickers::tooltip_value(l, c_, idx).value_or(0); }

  // ---- blanking ----
  bool blanking() const {
    // The paced delay may not be shorter than the blanking time, and in DDD and DDDR it must
    // exceed it by at least 20 ms. With pavi_idx 2 the delay is 50: a blanking time of 40 is
    // marked in DDD (50 < 60) but passes in DDI.
    const double t = tag(List::Fbl_sbl, i_);
    const double av = 20 + 15 * w_.pavi_idx;
    // With am_a_on at 1 the first three entries are marked whatever the mode.
    if (w_.am_a_on == 1 && i_ < 3) return true;
    if (mode({DDD, DDDR}) && av < t + 20) return true;
    if (mode({DDI, DVI, DDIR, DVIR}) && av < t) return true;
    return false;
  }

  // ---- rate in beats per minute (Frt) ----
  bool rate_bpm() const {
    const int sel = v_.selector;
    // Selector 9 offers the upper drop rate and 10 the lower one. Together they keep the order
    // rate_idx < rdrop_lower_idx < rdrop_upper_idx < rdrop_rate_idx plus its offset, with no two
    // equal.
    if (sel == 9) return i_ <= w_.rdrop_lower_idx || i_ >= w_.rdrop_rate_idx + (is_plus_family(c_) ? 25 : 24);
    if (sel == 10) return i_ >= w_.rdrop_upper_idx || i_ <= w_.rate_idx;
    if (sel == 20 || sel == 21 || sel == 26) return plus_rate(sel);
    if (sel == 0 || sel == 2) return single_rate(sel == 2);
    return false;
  }

  bool plus_rate(int sel) const {
    const bool ms_view = sel == 26;
    Timing t = timing(st_, false);
    // Outside the ms view the VV delay is folded into AVH, so it enters each sum below that adds
    // AVH. In the ms view it takes no part.
    if (!ms_view && w_.biv_on == -1) t.AVH += 10 * w_.alv_delay_idx;
    const double rate = 30 + 2 * i_;
    const auto p = P(rate);
    const double AT = 80 + 2 * w_.at_rate_idx;
    // The rate lowered by hysteresis, 4 bpm a step, may not fall below 30: at 60 bpm, hyst_idx 7
    // leaves 32 and passes, 8 leaves 28 and is marked.
    if (st_.rate_hyst_on == -1 && rate - 4 * w_.hyst_idx < 30) return true;
    if (mode({VVT, AAT, DDD, VDD}) && rate >= t.UR) return true;
    // The bpm view asks for 7 ms on top of the refractory time, the ms view for none; equality is
    // marked in both.
    if (mode({AAI, AAT, AAIR, AATR}) && with(p, [&](double P) { return (ms_view ? t.ARef : t.ARef + 7) >= P; }))
      return true;
    if (mode({VVI, VVT, VVIR, VVTR}) && with(p, [&](double P) { return (ms_view ? t.VRef : t.VRef + 7) >= P; }))
      return true;
    if (mode({DDDR, VDDR, VVTR, AATR}) && (rate >= t.UR || rate >= t.SUR)) return true;
    if (mode({DOOR, DDIR, DVIR, VVIR, VOOR, AAIR, AOOR}) && rate >= t.SUR) return true;
    // The whole cycle must fit in the period. At 60 bpm P is 1000, so AVH + PAVD + PVARP may reach
    // 995, and one millisecond more is marked.
    if (mode({DDD, DDI, DDDR, DDIR}) && with(p, [&](double P) { return t.AVH + t.PAVD + t.PVARP + 5 > P; }))
      return true;
    if (mode({DDD, DDI, DVI, DDDR, DDIR, DVIR}) &&
        with(p, [&](double P) { return t.AVH + t.PAVD + t.VRef + 5 > P; }))
      return true;
    if (mode({VDD, VDDR}) && with(p, [&](double P) {
          return t.AVH + t.SAVD + t.PVARP + 5 > P || t.AVH + t.SAVD + t.VRef + 5 > P;
        }))
      return true;
    // AT must lie more than 4 bpm above the offered rate. Selector 17 of upper_rate keeps the same
    // gap from the other side.
    if (mode({DDD, VDD, DDDR, VDDR}) && pm_[Ctl::antitachy_box].value == 1 && AT <= rate + 4) return true;
    if (mode({DOO, DOOR}) && with(p, [&](double P) { return P - t.PAVD <= 250; })) return true;
    // Same as i_ >= rate_idx: selector 21 offers a rate that must stay below the basic rate. The
    // next test keeps that order from the basic rate's side, against night_rate_idx.
    if (sel == 21 && i_ + 1 > w_.rate_idx) return true;
    if ((sel == 20 || sel == 26) && pm_[Ctl::night_box].value == 1 && i_ <= w_.night_rate_idx) return true;
    if (w_.rdrop_on == 1 && i_ >= w_.rdrop_lower_idx) return true;
    return false;
  }

  // Hysteresis escape time of the single chamber families at interval `ms`.
  double escape_time(double ms) const {
    // The hysteresis time is split into steps of 7.8 ms, and the remainder becomes 0, 2, 4 or 6
    // ms. For 100 ms, c is 12 and covers 93.6; the remainder 6.4 gives k = 3, so 6 is added to the
    // whole value of 93.6.
    const double pct = tag(List::fhy_shp, w_.hyst_idx);
    const long long h = num::to_whole(pct * ms / 100.0);
    const long long c = num::Int(h / 7.8);
    const double r = h - 7.8 * c;
    const int k = r > 5 ? 3 : r > 3 ? 2 : r > 1 ? 1 : 0;
    // The step count wraps at 64, so the part before the addend stays below 7.8 * 64 = 499.2 ms.
    return static_cast<double>(num::to_whole(7.8 * static_cast<double>(c % 64))) + 2 * k;
  }

  bool single_rate(bool ms_view) const {
    const std::string m = caption(Ctl::mode_button);
    const double bpm = tag(List::Frt_sp, i_);
    const double ms = tip(List::Frt_sp, i_);
    const double UR = cap(Ctl::upper_rate_button, 4);
    const double Ref = cap(Ctl::refractory_button, 3);
    const bool special = has_variant(c_, st_.serial_no, SerialVariant::AutoPolaritySeries);
    if ((m == "AAT" || m == "VVT") && UR <= bpm) return true;
    // The interval lengthened by its hysteresis may reach 1992 ms at most. hysteresis() applies
    // the same limit when the percentage is the value being chosen.
    if ((m == "AAT" || m == "VVT" || m == "AAI" || m == "VVI") && ms + escape_time(ms) > 1992) return true;
    // The special variant is exempt from the drop rate limit in the bpm view only; the ms view
    // applies it regardless.
    if (w_.rdrop_on == 1 && (ms_view || !special) && i_ >= w_.rdrop_lower_idx) return true;
    if (is_single_am_family(c_) && (m == "AAT" || m == "AAI" || m == "VVT" || m == "VVI") && Ref > ms) return true;
    return false;
  }

  // ---- rate in milliseconds (Frtms) ----
  bool rate_ms_picker() const {
    // Selector 2 is the ms view. The dual family goes to dual_rate, which works with list values
    // and button captions; the other families are computed from indexes.
    const bool ms_view = v_.selector == 2;
    if (is_dual_family(c_)) return dual_rate(ms_view);
    if (is_dual_rr_or_plus_family(c_)) {
      const Timing t = timing(st_, false);
      const double rate = 30 + 2 * i_;
      const auto p = P(rate);
      const double AT = 80 + 2 * w_.at_rate_idx;
      if (st_.rate_hyst_on == -1 && rate - 4 * w_.hyst_idx < 30) return true;
      if (mode({VVT, AAT, DDD, VDD}) && rate >= t.UR) return true;
      // The plain refractory tests are skipped in the ms view and carry no 7 ms margin, unlike
      // those in plus_rate.
      if (!ms_view && mode({AAI, AAT, AAIR, AATR}) && with(p, [&](double P) { return t.ARef >= P; }))
        return true;
      if (!ms_view && mode({VVI, VVT, VVIR, VVTR}) && with(p, [&](double P) { return t.VRef >= P; }))
        return true;
      if (mode({DDDR, VDDR, VVTR, AATR}) && (rate >= t.UR || rate >= t.SUR)) return true;
      if (mode({DOOR, DDIR, DVIR, VVIR, VOOR, AAIR, AOOR}) && rate >= t.SUR) return true;
      if (mode({DDD, DDI, DDDR, DDIR}) && with(p, [&](double P) { return 5 + t.PVARP + t.PAVD + t.AVH > P; }))
        return true;
      if (mode({DDD, DDI, DVI, DDDR, DDIR, DVIR}) &&
          with(p, [&](double P) { return 5 + t.VRef + t.PAVD + t.AVH > P; }))
        return true;
      if (mode({VDD, VDDR}) && with(p, [&](double P) {
            return 5 + t.PVARP + t.SAVD + t.AVH > P || 5 + t.VRef + t.SAVD + t.AVH > P;
          }))
        return true;
      if (mode({DDD, VDD, DDDR, VDDR}) && AT <= rate + 4) return true;
      // A remainder of exactly 250 ms is marked in the bpm view but passes in the ms view.
      if (mode({DOO, DOOR}) &&
          with(p, [&](double P) { return ms_view ? P - t.PAVD < 250 : P - t.PAVD <= 250; }))
        return true;
      return false;
    }
    if (is_single_rr_family(c_)) {
      const Timing t = timing(st_);
      const double rate = 32 + 2 * i_;
      const auto p = P(rate);
      // One refractory time serves both chambers in this family: refr_a_idx is read in the V modes
      // too, in 15 ms steps from 200.
      const double Ref = 200 + 15 * w_.refr_a_idx;
      // Here a hysteresis step is 2 bpm and the floor is 32.
      if (st_.rate_hyst_on == -1 && rate - 2 * w_.hyst_idx < 32) return true;
      if (mode({VVT, AAT, VVTR, AATR}) && rate >= t.UR) return true;
      if (mode({VVTR, AATR, VVIR, VOOR, AAIR, AOOR}) && rate >= t.SUR) return true;
      if (mode({VVI, VVT, AAI, AAT, VVIR, VVTR, AAIR, AATR}) && with(p, [&](double P) { return Ref >= P; }))
        return true;
    }
    return false;
  }

  bool dual_rate(bool ms_view) const {
    const double bpm = tag(List::Frtms_spms, i_);
    const double ms = tip(List::Frtms_spms, i_);
    const double UR = cap(Ctl::upper_rate_button, 4);
    const double PV = cap(Ctl::pvarp_button, 4);
    const double VR = cap(Ctl::ventricular_refractory_button, 4);
    // One index gives both delays: the tooltip of the Fav_sav entry is used as the paced delay,
    // its tag as the sensed one.
    const double AVDp = tip(List::Fav_sav, w_.pavi_idx);
    const double AVDs = tag(List::Fav_sav, w_.pavi_idx);
    if (!ms_view) {
      // The upper rate list is taken as starting 15 entries later than this one, so entry 15 here
      // is compared through entry 0 there. The i_ >= 15 test keeps the index from going negative.
      if (w_.dyn_avi_on == -1 && i_ >= 15 && tag(List::Furd_surd, i_ - 15) < w_.dyn_rate1) return true;
      if (mode({VVT, AAT}) && bpm >= UR) return true;
      if (mode({DDD}) && (AVDp + PV > ms || AVDp + VR > ms || bpm >= UR)) return true;
      if (mode({VDD}) && (AVDs + PV > ms || AVDs + VR > ms || bpm >= UR)) return true;
      if (mode({DDI}) && (AVDp + PV > ms || AVDp + VR > ms)) return true;
      if (mode({DOO}) && ms - AVDp <= 250) return true;
      return false;
    }
    // The ms view does not tell DDD, VDD and DDI apart: each mode after AAT except DOO is tested
    // with the paced delay.
    if (mode_ > 6 && mode_ != DOO) {
      if (ms < AVDp + PV || ms < AVDp + VR) return true;
      // The entry must be at least 3 ms longer than the period of the upper rate: at 120 bpm, 503
      // passes and 502 is marked.
      if (with(P(UR), [&](double p) { return ms < p + 3; })) return true;
    }
    if (mode({DOO}) && ms - AVDp < 250) return true;
    return false;
  }

  // ---- refractory ----
  bool refractory() const {
    const int sel = v_.selector;
    // The caption the picker holds while its opener runs: the design list.
    const double design_cap4 =
        lead(pickers::caption_text(List::Frf_sf, 0, i_).value_or(""), 4);
    const double design_cap = pickers::caption_value(List::Frf_sf, 0, i_).value_or(0);
    // The tag is looked up for the implant's own family, while the two captions above come from
    // family 0. The rules below differ in which they use, so the three are not interchangeable.
    const double t_i = tag(List::Frf_sf, i_);
    if (is_dual_rr_or_plus_family(c_)) {
      const Timing t = timing(st_);
      // The offered time, in 25 ms steps from 200. Selector 0 puts it in the place of ARef, 1 of
      // VRef and 2 of PVARP, so the stored value of the one being chosen is left out of the tests.
      const double c = 200 + 25 * i_;
      const auto pBR = P(t.BR), pUR = P(t.UR), pSUR = P(t.SUR);
      // ge marks equality too, gt lets it pass.
      auto ge = [&](double lhs, std::optional<long long> p) { return with(p, [&](double P) { return lhs >= P; }); };
      auto gt = [&](double lhs, std::optional<long long> p) { return with(p, [&](double P) { return lhs > P; }); };
      const double sum_p = t.PAVD + t.AVH + t.VVD;
      const double sum_s = t.SAVD + t.AVH + t.VVD;
      if (sel == 0) {
        if (mode({AAT, AATR}) && ge(c, pUR)) return true;
        if (mode({DDD, VDD, DDDR, VDDR}) && ge(c + sum_s, pUR)) return true;
        if (mode({DDD, DDDR}) && ge(c + sum_p, pUR)) return true;
        // ARef may not exceed PVARP; selector 2 keeps the same order while PVARP is being chosen.
        if (mode({DDD, VDD, DDDR, VDDR, DDI, DDIR}) && c > t.PVARP) return true;
        if (mode({AAIR, AATR}) && ge(c + 7, pSUR)) return true;
        if (mode({AAI, AAT, AAIR, AATR}) && ge(c + 7, pBR)) return true;
        return false;
      }
      if (sel == 1) {
        if (mode({DDDR, VDDR, DDIR, DVIR}) && gt(5 + c + sum_p, pSUR)) return true;
        if (mode({DDD, DDDR}) && (gt(5 + c + sum_p, pBR) || gt(5 + c + sum_s, pUR))) return true;
        if (mode({DDI, DVI, DDIR, DVIR}) && gt(5 + c + sum_p, pBR)) return true;
        if (mode({VDD, VDDR}) && (gt(5 + c + sum_s, pBR) || gt(5 + c + sum_s, pUR))) return true;
        if (mode({VVT, VVTR, DDD, VDD, DDDR, VDDR}) && ge(c, pUR)) return true;
        if (mode({DDDR, VDDR, DDIR, DVIR, VVIR, VVTR}) && ge(c + 7, pSUR)) return true;
        if (mode({VVI, VVT, VVIR, VVTR}) && ge(c + 7, pBR)) return true;
        return false;
      }
      if (sel == 2) {
        if (mode({DDDR, VDDR, DDIR}) && gt(5 + c + sum_p, pSUR)) return true;
        // Entry 4 makes c 300; with PAVD 170 and no AVH or VVD the test is 475 > P. At 126 bpm P
        // is 476 and the entry passes, at 128 bpm P is 468 and it is marked.
        if (mode({DDD, DDI, DDDR, DDIR}) && gt(5 + c + sum_p, pBR)) return true;
        if (mode({DDD, DDDR, VDD, VDDR}) && gt(5 + c + sum_s, pBR)) return true;
        if (mode({DDD, DDDR, VDD, VDDR}) && t.ARef > c) return true;
        if (mode({DDDR, VDDR, DDIR}) && ge(c, pSUR)) return true;
        if (mode({DDD, VDD, DDDR, VDDR}) && ge(c + sum_s, pUR)) return true;
        return false;
      }
      return false;
    }
    if (is_single_rr_family(c_) && sel == 0) {
      const Timing t = timing(st_);
      const double c = 200 + 15 * i_;
      const auto pBR = P(t.BR), pUR = P(t.UR), pSUR = P(t.SUR);
      if (mode({VVT, VVTR, AAT, AATR}) && with(pUR, [&](double P) { return c >= P; })) return true;
      if (mode({VVIR, VVTR, AAIR, AATR})) {
        if (w_.arc_on == 0 && with(pSUR, [&](double P) { return c >= P; })) return true;
        // With arc_on at -1 the sensor rate is not compared. Instead entries 0 to 3 (200 to 245
        // ms) are marked, and 260 is the first to pass.
        if (w_.arc_on == -1 && c < 250) return true;
      }
      if (mode({VVI, VVT, VVIR, VVTR, AAI, AAT, AAIR, AATR}) && with(pBR, [&](double P) { return c >= P; }))
        return true;
      return false;
    }
    // The dual chamber group and the single chamber families read displayed values.
    const double UR = cap(Ctl::upper_rate_button, 4);
    const bool lurr_shown = pm_[Ctl::upper_rate_button].visible;
    if (sel == 0) {
      if (is_dual_family(c_) && mode_ > 6) {
        if (mode({DDD, VDD}) && w_.dyn_avi_on == 0 &&
            with(P(UR), [&](double p) { return t_i + cap(Ctl::sensed_av_delay_button, 4) > p + 3; }))
          return true;
        if (cap(Ctl::pvarp_button, 4) < t_i) return true;
      }
      if (lurr_shown && with(P(UR), [&](double p) { return p <= design_cap4; })) return true;
      return false;
    }
    if (sel == 1) {
      // The paced delay plus the offered time must fit in the basic interval shown on the rate
      // button.
      if (mode_ > 6 && cap(Ctl::paced_av_delay_button, 5) + design_cap > cap(Ctl::rate_ms_button, 5)) return true;
      // Divides directly, so the limit keeps its fraction: 428.57 at 140 bpm, where P would give
      // 428. UR > 0 guards the division.
      if (lurr_shown && UR > 0 && design_cap > 60000.0 / UR) return true;
      return false;
    }
    if (sel == 2) {
      const double c = t_i;
      // PVARP may not be shorter than the refractory time shown, and together with the AV delay it
      // must fit in the basic interval. VDD makes the same tests with the sensed delay.
      if (mode({DDD, DDI}) && (cap(Ctl::refractory_button, 4) > c || cap(Ctl::paced_av_delay_button, 4) + c > cap(Ctl::rate_ms_button, 5)))
        return true;
      if (mode({VDD})) {
        if (cap(Ctl::refractory_button, 4) > c || cap(Ctl::sensed_av_delay_button, 4) + c > cap(Ctl::rate_ms_button, 5)) return true;
        if (UR > 0 && cap(Ctl::sensed_av_delay_button, 4) + tag(List::Frf_sf, w_.refr_a_idx) > 60000.0 / UR) return true;
      }
      return false;
    }
    return false;
  }

  // ---- upper rates ----
  RuleMark upper_rate() const {
    const int sel = v_.selector;
    if (sel == 5 || sel == 6) {
      // While the mode button shows OFF, neither of the two dynamic delay rates is marked.
      if (caption(Ctl::upper_rate_mode_button) == "OFF") return RuleMark::none;
      const double t = tag(List::Furd_surd, i_);
      // Selector 5 offers dyn_rate1, which may lie neither under dyn_rate2 nor under the basic
      // rate. Adding 15 shifts this list's index onto the rate list's, as in dual_rate.
      if (sel == 5) return under(t < w_.dyn_rate2 || i_ + 15 < w_.rate_idx);
      return under(t > w_.dyn_rate1 || t <= w_.urate_idx);
    }
    if (sel == 17) {
      // The offered rate must be more than 4 bpm above the basic and upper rates: with urate_idx
      // 10, which is 100 bpm, 104 is marked and 106 passes.
      const double r = 80 + 2 * i_;
      bool red = r <= (30 + 2 * w_.rate_idx) + 4 || r <= (80 + 2 * w_.urate_idx) + 4;
      if (mode({DDDR, VDDR}) && r <= (80 + 2 * w_.rr_urate_idx) + 4) red = true;
      return over(red);
    }
    if (sel == 1 && is_dual_family(c_)) return over(dual_upper());
    if (sel == 7) return over(upper_lurr());
    if (sel == 8) return over(sensor_upper());
    return RuleMark::none;
  }

  bool dual_upper() const {
    const double cap_i = lead(pickers::caption_text(List::Furd_surd, 0, i_).value_or(""), 4);
    const auto q = P(cap_i);
    // An entry whose caption holds no number leaves here unmarked, so the index rules below are
    // skipped as well.
    if (!q) return false;
    // The period gets 3 ms of tolerance: 120 bpm gives 503, and a sum of exactly 503 still passes.
    const double Q = static_cast<double>(*q) + 3;
    const double t = tag(List::Furd_surd, i_);
    if (mode({DDD, VDD})) {
      if (w_.dyn_avi_on == 0 && cap(Ctl::refractory_button, 4) + cap(Ctl::sensed_av_delay_button, 4) > Q) return true;
      if (pickers::caption_value(List::Frf_sf, c_, w_.refr_v_idx).value_or(0) > Q) return true;
      if (i_ + 15 <= w_.rate_idx) return true;
      if (w_.dyn_avi_on == -1 && t >= w_.dyn_rate2) return true;
    }
    if (mode({VVT, AAT}) && i_ + 15 <= w_.rate_idx) return true;
    if (mode({VVT}) && Q <= cap(Ctl::ventricular_refractory_button, 4)) return true;
    if (mode({AAT}) && Q <= cap(Ctl::refractory_button, 4)) return true;
    return false;
  }

  bool upper_lurr() const {
    const double u = 80 + 2 * i_;
    const auto p = P(u);
    if (is_dual_rr_or_plus_family(c_)) {
      const Timing t = timing(st_);
      const double tail = t.AVH + t.VVD;
      if (mode({VVT, AAT, DDD, VDD, DDDR, VDDR, VVTR, AATR}) && u <= t.BR) return true;
      if (mode({AAT, AATR}) && with(p, [&](double P) { return t.ARef >= P; })) return true;
      if (mode({VVT, DDD, VDD, DDDR, VDDR, VVTR}) && with(p, [&](double P) { return t.VRef + tail >= P; }))
        return true;
      // Each of the three times, started after the sensed delay, must end before the period of the
      // offered upper rate; equality is marked.
      if (mode({DDD, VDD, DDDR, VDDR}) && with(p, [&](double P) {
            return t.ARef + t.SAVD + tail >= P || t.VRef + t.SAVD + tail >= P ||
                   t.PVARP + t.SAVD + tail >= P;
          }))
        return true;
      if (mode({DDD, VDD, DDDR, VDDR}) && w_.at_on != 0 && 80 + 2 * w_.at_rate_idx <= u + 4) return true;
      return false;
    }
    if (is_single_rr_family(c_)) {
      const double BR = 32 + 2 * w_.rate_idx;
      if (mode({VVT, AAT, VVTR, AATR}) &&
          (u <= BR || with(p, [&](double P) { return 200 + 15 * w_.refr_a_idx >= P; })))
        return true;
    }
    return false;
  }

  bool sensor_upper() const {
    const double u = 80 + 2 * i_;
    const auto p = P(u);
    if (is_dual_rr_or_plus_family(c_)) {
      Timing t = timing(st_, false);
      // VVD counts only for the plus CRT families here, whereas timing() by itself would add it
      // whenever biv_on is -1.
      if (is_plus_crt_family(c_) && w_.biv_on == -1) t.VVD = 10 * w_.alv_delay_idx;
      const double tail = t.PAVD + t.AVH + t.VVD;
      if (mode({DDDR, VDDR, DDIR}) && with(p, [&](double P) { return 5 + t.PVARP + tail > P; })) return true;
      if (mode({DDDR, VDDR, DDIR, DVIR})) {
        if (with(p, [&](double P) { return 5 + t.VRef + tail > P; })) return true;
        // Same sum with 250 ms in the place of VRef, plus the usual 5. It adds something only when
        // VRef is 200 or 225; from 250 up the test before it is at least as strict.
        if (w_.arc_on == -1 && with(p, [&](double P) { return 255 + tail > P; })) return true;
      }
      // Applies in any mode of these families: the sensor rate must lie above the basic rate.
      if (u <= t.BR) return true;
      if (mode({DOOR}) && with(p, [&](double P) { return P - t.PAVD <= 250; })) return true;
      if (mode({DVIR, VVIR, VVTR}) && with(p, [&](double P) { return P <= t.VRef + 7; })) return true;
      if (mode({AAIR, AATR}) && with(p, [&](double P) { return P <= t.ARef + 7; })) return true;
      if (mode({DDDR, VDDR, DDIR}) && with(p, [&](double P) {
            return P <= t.ARef + 7 || P <= t.VRef + 7 || P <= t.PVARP + 7;
          }))
        return true;
      if (mode({DDD, VDD, DDDR, VDDR}) && w_.at_on != 0 && 80 + 2 * w_.at_rate_idx <= u + 4) return true;
      return false;
    }
    if (is_single_rr_family(c_)) {
      if (u <= 32 + 2 * w_.rate_idx) return true;
      if (mode({VVIR, VVTR, AAIR, AATR}) && w_.arc_on == 0 &&
          with(p, [&](double P) { return P <= 200 + 15 * w_.refr_a_idx; }))
        return true;
    }
    return false;
  }

  bool furs() const {
    const int sel = v_.selector;
    // Selector 22 offers an hour that must come after day_hour, and 24 one that must come before
    // night_hour; equal hours are marked. Selectors 23 and 25 have no rule.
    if (sel == 22) return i_ <= w_.day_hour;
    if (sel == 24) return i_ >= w_.night_hour;
    if (sel >= 22 && sel <= 25) return false;
    const double cap_i = lead(pickers::caption_text(List::furs_surs, 0, i_).value_or(""), 4);
    // The basic rate as the list shows it, which must lie below the offered rate.
    const double BRt = tag(List::Frt_sp, w_.rate_idx);
    if (with(P(cap_i), [&](double p) { return p <= cap(Ctl::refractory_button, 4); })) return true;
    return BRt >= cap_i;
  }

  // ---- hysteresis ----
  RuleMark hysteresis() const {
    if (is_dual_rr_or_plus_family(c_)) {
      const double BR = 30 + 2 * w_.rate_idx;
      // AV hysteresis comes first and its branch returns in each case, so rate hysteresis is
      // judged only while AV hysteresis is not on.
      if (st_.av_hyst_on == -1) {
        const Timing t = timing(st_);
        // The offered step takes the place of the stored AVH, with the VV delay added.
        const double h = 10 * i_ + t.VVD;
        const auto pSUR = P(t.SUR), pBR = P(t.BR), pUR = P(t.UR);
        bool over_red = false;
        // Entry 0 adds no hysteresis, so it gets no over mark; the sensor rate tests further down
        // still apply to it.
        if (i_ >= 1) {
          auto gt = [&](double lhs, std::optional<long long> p) { return with(p, [&](double P) { return lhs > P; }); };
          auto ge = [&](double lhs, std::optional<long long> p) { return with(p, [&](double P) { return lhs >= P; }); };
          if (!mode({DVI, DVIR}) &&
              (gt(h + t.PAVD + t.PVARP, pBR) || gt(h + t.SAVD + t.PVARP, pBR)))
            over_red = true;
          if (gt(h + t.PAVD + t.VRef + 5, pBR) || gt(h + t.SAVD + t.VRef, pBR)) over_red = true;
          if (mode({DDD, VDD, DDDR, VDDR}) &&
              (ge(h + t.SAVD + t.ARef, pUR) || ge(h + t.SAVD + t.PVARP, pUR) || ge(h + t.SAVD + t.VRef, pUR)))
            over_red = true;
        }
        if (over_red) return RuleMark::over_implant;
        bool sur = false;
        if (mode({DDDR, VDDR, DDIR})) {
          sur = with(pSUR, [&](double P) {
            return h + t.PAVD + t.PVARP + 5 > P || h + t.PAVD + t.VRef + 5 > P ||
                   (w_.arc_on == -1 && h + t.PAVD + 255 > P);
          });
        }
        if (mode({DVIR})) {
          sur = with(pSUR, [&](double P) {
            return h + t.PAVD + t.VRef + 5 > P || (w_.arc_on == -1 && h + t.PAVD + 255 > P);
          });
        }
        // Reached only when the basic and upper rate tests passed, so an over mark takes
        // precedence over an under mark.
        return under(sur);
      }
      if (st_.rate_hyst_on == -1) {
        // Entry 7 at 60 bpm leaves 32 and passes; entry 8 leaves 28 and is marked.
        if (BR - 4 * i_ < 30) return RuleMark::over_implant;
        // With the night box ticked, the lowered night rate must also stay at 30 or more.
        if (pm_[Ctl::night_box].value == 1 && (30 + 2 * w_.night_rate_idx) - 4 * i_ < 30)
          return RuleMark::over_implant;
      }
      return RuleMark::none;
    }
    if (is_single_rr_family(c_)) return over((32 + 2 * w_.rate_idx) - 2 * i_ < 32);
    if (is_old_single_family(c_)) {
      // Button k and its millisecond twin k + 5 stand for one value.
      const int k = i_ % 5;
      const double I = tip(List::Frt_sp, w_.rate_idx);
      // Because k is used instead of i_, entry 7 gets the same mark as entry 2.
      const int pct = static_cast<int>(tag(List::fhy_shp, k));
      return over(pickers::hyst_ms_single(pct, I) + I > 1992);
    }
    return RuleMark::none;
  }

  // ---- AV delays ----
  RuleMark av_delay() const {
    const int sel = v_.selector;
    if (sel >= 5 && sel <= 7) {
      auto V = [&](double k) { return tip(List::Fav_sav, k); };
      const double vi = V(i_);
      // Selector 5 must lie between dyn_avi1 and pavi, 6 between dyn_avi2 and savi, and 7 may not
      // exceed dyn_avi1; equal values pass. The tooltip values are compared, not the indexes.
      if (sel == 5) return under(V(w_.dyn_avi1_idx) > vi || V(w_.pavi_idx) < vi);
      if (sel == 6) return under(V(w_.dyn_avi2_idx) > vi || V(w_.savi_idx) < vi);
      return under(V(w_.dyn_avi1_idx) < vi);
    }
    if (is_dual_rr_or_plus_family(c_)) return over(av_six(sel));
    if (is_dual_family(c_)) return over(av_dual(sel));
    return RuleMark::none;
  }

  bool av_six(int sel) const {
    const ParamSet& w = w_;
    auto AV = [](double k) { return 20 + 15 * k; };
    const double H = 10 * w.av_hyst_idx;
    const double VV = w.biv_on == -1 ? 10 * w.alv_delay_idx : 0;
    const double RA = 200 + 25 * w.refr_a_idx, RV = 200 + 25 * w.refr_v_idx, PV = 200 + 25 * w.pvarp_idx;
    const auto Tb = P(30 + 2 * w.rate_idx), Tu = P(80 + 2 * w.urate_idx), Ts = P(80 + 2 * w.rr_urate_idx);
    const double BT = tag(List::Fbl_sbl, w.blank_idx);
    auto gt = [](double lhs, std::optional<long long> p) { return p && lhs > static_cast<double>(*p); };
    auto ge = [](double lhs, std::optional<long long> p) { return p && lhs >= static_cast<double>(*p); };
    if (sel == 0) {
      const double Pv = H + AV(i_) + VV;
      // S is Pv made one 15 ms step shorter and serves the upper rate test. Entry 0 has no step
      // below it, which is why that test asks for i_ >= 1.
      const double S = H + AV(i_ - 1) + VV;
      if (mode({DDDR, VDDR, DDIR}) &&
          (gt(Pv + PV + 5, Ts) || gt(Pv + RV + 5, Ts) || (w.arc_on == -1 && gt(Pv + 255, Ts))))
        return true;
      if (mode({DVIR}) && (gt(Pv + RV + 5, Ts) || (w.arc_on == -1 && gt(Pv + 255, Ts)))) return true;
      if (mode({DDD, DDI, DDDR, DDIR}) && gt(Pv + PV + 5, Tb)) return true;
      if (mode({DDD, DDI, DVI, DDDR, DDIR, DVIR}) && gt(Pv + RV + 5, Tb)) return true;
      if (mode({DOO, DOOR})) {
        // More than 250 ms must remain after the delay. At 150 bpm Tb is 400: entry 8 (140 ms)
        // leaves 260 and passes, entry 9 (155 ms) leaves 245 and is marked.
        if (Tb && static_cast<double>(*Tb) - AV(i_) <= 250) return true;
        if (mode({DOOR}) && Ts && static_cast<double>(*Ts) - AV(i_) <= 250) return true;
      }
      if (mode({DDD, VDD, DDDR, VDDR}) && i_ >= 1 && (ge(S + RA, Tu) || ge(S + RV, Tu) || ge(S + PV, Tu)))
        return true;
      // The counterpart of blanking(), which tests the same 20 ms distance while the blanking time
      // is being chosen.
      if (mode({DDD, DDDR}) && AV(i_) < BT + 20) return true;
      if (mode({DDI, DVI, DDIR, DVIR}) && AV(i_) < BT) return true;
      return false;
    }
    if (sel == 1) {
      // For the sensed delay, the basic period is tested only in VDD and VDDR and the sensor
      // period only in VDDR; DDD and DDDR are held to the upper rate alone.
      const double Q = H + VV + AV(i_);
      if (mode({VDD, VDDR}) && (gt(Q + PV + 5, Tb) || gt(Q + RV + 5, Tb) || ge(Q + PV, Tu) || ge(Q + RV, Tu)))
        return true;
      if (mode({VDDR}) && (gt(Q + PV + 5, Ts) || gt(Q + RV + 5, Ts) || (w.arc_on == -1 && gt(Q + 255, Ts))))
        return true;
      if (mode({DDD, DDDR}) && ge(H + AV(i_) + RA, Tu)) return true;
      return false;
    }
    if (sel == 8) {
      // Selector 8 offers the VV delay: 10 * i_ takes the place of VV, while the hysteresis H
      // stays. X carries the paced delay and Y the sensed one.
      const double X = H + 10 * i_ + AV(w.pavi_idx);
      const double Y = H + 10 * i_ + AV(w.savi_idx);
      if (mode({DDDR, VDDR, DDIR}) && (gt(X + RV + 5, Ts) || gt(X + PV + 5, Ts))) return true;
      if (mode({DVIR}) && gt(X + RV + 5, Ts)) return true;
      if (mode({DDD, DDDR}) && (gt(X + RV + 5, Tb) || gt(X + PV + 5, Tb) || ge(Y + RA, Tu) ||
                                ge(Y + RV, Tu) || ge(Y + PV, Tu)))
        return true;
      if (mode({DDI, DDIR}) && (gt(X + RV + 5, Tb) || gt(X + PV + 5, Tb))) return true;
      if (mode({DVI, DVIR}) && gt(X + RV + 5, Tb)) return true;
      if (mode({VDD, VDDR}) && (gt(Y + RV + 5, Tb) || gt(Y + PV + 5, Tb) || ge(Y + RA, Tu) ||
                                ge(Y + RV, Tu) || ge(Y + PV, Tu)))
        return true;
      // With biv_on at -1 and am_v_on at 1, nothing above 10 ms passes, whatever the mode.
      if (w.biv_on == -1 && w.am_v_on == 1 && i_ > 1) return true;
      return false;
    }
    return false;
  }

  bool av_dual(int sel) const {
    const double UR = cap(Ctl::upper_rate_button, 4);
    const double RA = cap(Ctl::refractory_button, 4), PV = cap(Ctl::pvarp_button, 4), RV = cap(Ctl::ventricular_refractory_button, 4);
    const double BI = cap(Ctl::rate_ms_button, 5), BL = cap(Ctl::blanking_button, 3), D0 = cap_all(Ctl::dynamic_av_delay_0);
    // C is the number in the entry's own caption and G the list's tag for the same entry. C goes
    // into the tests against the shown interval and blanking time, G into the upper rate test.
    const double C = num_of(o_.caption);
    const double G = tag(List::Fav_sav, i_);
    // Without an upper rate on the panel the upper-rate interval has no value: that rule waits.
    const auto up = P(UR);
    const bool has_L = up.has_value();
    const double L = has_L ? static_cast<double>(*up) + 3 : 0;
    const bool dyn_off = w_.dyn_avi_on == 0;
    if (sel == 0 || sel == 2) {
      if (mode({DDD}) && dyn_off && has_L && G + RA > L) return true;
      // For selector 0, DOO is decided by this test alone; the interval and blanking tests below
      // are not reached.
      if (sel == 0 && mode({DOO})) {
        const double rate_ms = tip(List::Frtms_spms, w_.rate_idx);
        return rate_ms - tip(List::Fav_sav, i_) < 250;
      }
      if (BI < C + PV || BI < C + RV) return true;
      if (BL > C) return true;
      // With the dynamic delay on, the offered delay may not be shorter than the one shown in
      // dynamic_av_delay_0.
      if (sel == 0 && w_.dyn_avi_on == -1 && D0 > C) return true;
      return false;
    }
    if (sel == 1) {
      if (caption(Ctl::upper_rate_mode_button) != "OFF" && dyn_off && has_L && G + RA > L) return true;
      return BI < C + PV || BI < C + RV;
    }
    return false;
  }

  const PanelModel& pm_;
  const ProgramState& st_;
  const ParamSet& w_;
  int c_;
  int mode_;
  const PickerView& v_;
  const Offer& o_;
  int i_;
};

}  // namespace

// Works everything out afresh for each entry, so the marks follow the current panel captions and
// working set, with no cached value to refresh.
RuleMark PanelPickerRules::mark(const ProgramState& st, const PickerView& view, const Offer& offer) const {
  return Rules(pm_, st, view, offer).run();
}

}  // namespace panel

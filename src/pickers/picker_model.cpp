#include "pickers/picker_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/families.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "common/in_list.h"
#include "pickers/value_lists.h"

namespace pickers {
namespace {

// The number a button text spells, when it starts with one.
std::optional<double> leading_value(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  return v;
}

// Whether a design hover text may stay beside the caption a button shows: it says the same
// value, or on a rate list the interval of the rate shown, or on the hysteresis list the
// interval of the percentage; or it is no number. A hover text written for another caption than
// the one shown would read as another value: none then.
bool hover_fits(PickerKind kind, const std::string& caption, const std::string& hover) {
  const auto c = leading_value(caption), h = leading_value(hover);
  if (!c || !h) return true;
  if (std::abs(*c - *h) < 1e-9) return true;
  if (kind == PickerKind::fhy) return true;
  const bool rate_list = kind == PickerKind::Frt || kind == PickerKind::Frtms ||
                         kind == PickerKind::Furd || kind == PickerKind::furs ||
                         kind == PickerKind::frdrt;
  return rate_list && *c > 0 && *h > 0 &&
         (std::abs(60000.0 / *c - *h) <= 1.0 || std::abs(60000.0 / *h - *c) <= 1.0);
}

using sets::in;

List list_of(PickerKind k) {
  switch (k) {
    case PickerKind::Fam: return List::Fam_sa;
    case PickerKind::av_delay_picker: return List::Fav_sav;
    case PickerKind::Fbl: return List::Fbl_sbl;
    case PickerKind::fhy: return List::fhy_shp;
    case PickerKind::fmd: return List::fmd_sm;
    case PickerKind::Fp: return List::Fp_pw;
    case PickerKind::frdrt: return List::frdrt_RD;
    case PickerKind::Frf: return List::Frf_sf;
    case PickerKind::Frmbeats: return List::Frmbeats_rdbeats;
    case PickerKind::Frt: return List::Frt_sp;
    case PickerKind::Frtms: return List::Frtms_spms;
    case PickerKind::Fsn: return List::Fsn_ss;
    case PickerKind::Furd: return List::Furd_surd;
    case PickerKind::furs: return List::furs_surs;
    case PickerKind::Futr: return List::Futr_Sutr;
  }
  return List::Fp_pw;
}

// Design text colour of the value buttons.
Ink design_ink(PickerKind k) {
  return (k == PickerKind::Frf || k == PickerKind::fmd || k == PickerKind::Futr) ? Ink::Black
                                                                                   : Ink::Blue;
}

// The openers each picker clears on its unload.
std::vector<std::string_view> openers_of(PickerKind k) {
  switch (k) {
    case PickerKind::Fam: return {"amplitude_button", "ventricular_amplitude_button", "lv_amplitude_button"};
    case PickerKind::av_delay_picker: return {"paced_av_delay_button", "a_lv_delay_button", "sensed_av_delay_button", "dynamic_av_delay(0)", "dynamic_av_delay(1)", "dynamic_av_delay(2)"};
    case PickerKind::Fbl: return {"blanking_button"};
    case PickerKind::fhy: return {"hysteresis_button"};
    case PickerKind::fmd: return {"mode_button"};
    case PickerKind::Fp: return {"ventricular_pulse_width_button", "lv_pulse_width_button", "pulse_width_button"};
    case PickerKind::frdrt: return {"rate_drop_rate_button"};
    case PickerKind::Frf: return {"refractory_button", "ventricular_refractory_button", "pvarp_button"};
    case PickerKind::Frmbeats:
      return {"rate_drop_detection1_button", "rate_drop_detection2_button", "rate_drop_duration_button", "rate_slope_button", "rate_down_time_button", "rate_up_time_button", "at_entry_button", "at_exit_button"};
    case PickerKind::Frt: return {"rate_bpm_button", "night_rate_button", "rate_ms_button", "upper_rate_button", "rate_drop_upper_button", "rate_drop_lower_button"};
    case PickerKind::Frtms: return {"rate_bpm_button", "rate_ms_button"};
    case PickerKind::Fsn: return {"sensitivity_button", "ventricular_sensitivity_button"};
    case PickerKind::Furd: return {"upper_rate_button", "dynamic_rate1_button", "dynamic_rate2_button", "sensor_rate_button"};
    case PickerKind::furs:
      return {"upper_rate_button", "rate_drop_rate_button", "night_hour_button", "night_minute_button", "day_hour_button", "day_minute_button"};
    case PickerKind::Futr: return {"upper_rate_mode_button"};
  }
  return {};
}

struct Keys {
  std::optional<int> working;
  std::optional<int> twin;
};

std::optional<int> whole(double x) {
  if (x != std::floor(x)) return std::nullopt;  // a half step of the rate matches no button
  return static_cast<int>(x);
}

// The working value and the implant's value that the marks compare each offer's stored value with.
Keys keys_of(const ProgramState& st, PickerKind k, int sel) {
  const ParamSet& w = st.par;
  const ParamSet& t = st.pm;
  const int c = st.model_code;
  switch (k) {
    case PickerKind::Fp:
      if (sel == 1) return {w.pw_v_idx, t.pw_v_idx};
      if (sel == 2) return {w.pw_lv_idx, t.pw_lv_idx};
      return {w.pw_a_idx, t.pw_a_idx};
    case PickerKind::Fsn:
      if (sel == 0) return {w.sens_a_idx, t.sens_a_idx};
      return {w.sens_v_idx, t.sens_v_idx};
    case PickerKind::Fam:
      if (sel == 1) return {w.amp_v_idx, t.amp_v_idx};
      if (sel == 2) return {w.amp_lv_idx, t.amp_lv_idx};
      return {w.amp_a_idx, t.amp_a_idx};
    case PickerKind::av_delay_picker:
      switch (sel) {
        case 0: return {w.pavi_idx, t.pavi_idx};
        case 1: return is_dual_rr_or_plus_family(c) ? Keys{w.savi_idx, t.savi_idx} : Keys{w.pavi_idx, t.pavi_idx};
        case 2:
        case 8: return {w.alv_delay_idx, t.alv_delay_idx};
        case 5: return {w.savi_idx, t.savi_idx};
        case 6: return {w.dyn_avi1_idx, t.dyn_avi1_idx};
        case 7: return {w.dyn_avi2_idx, t.dyn_avi2_idx};
        default: return {};
      }
    case PickerKind::Fbl: return {w.blank_idx, t.blank_idx};
    case PickerKind::fmd: return {w.mode_idx, t.mode_idx};
    case PickerKind::fhy:
      if (is_dual_rr_or_plus_family(c)) {
        if (st.av_hyst_on == -1) return {w.av_hyst_idx, t.av_hyst_idx};
        return {w.hyst_idx, t.hyst_idx};
      }
      // The rate-responsive single chamber keeps its hysteresis while its switch is off: the list
      // marks OFF (stored 0) then, as the panel shows it, for the working side and the implant's.
      if (is_single_rr_family(c))
        return {st.rate_hyst_on == -1 ? w.hyst_idx : 0, st.pm_rate_hyst_on == -1 ? t.hyst_idx : 0};
      return {w.hyst_idx, t.hyst_idx};
    case PickerKind::frdrt: return {w.rdrop_rate_idx, t.rdrop_rate_idx};
    case PickerKind::Frf:
      if (sel == 1) return {w.refr_v_idx, t.refr_v_idx};
      if (sel == 2) {
        if (is_dual_rr_or_plus_family(c)) return {w.pvarp_idx, t.pvarp_idx};
        return {w.refr_a_idx + w.pvarp_idx, t.refr_a_idx + t.pvarp_idx};
      }
      return {w.refr_a_idx, t.refr_a_idx};
    case PickerKind::Frmbeats:
      switch (sel) {
        case 11: return {w.rdrop_det1_idx, t.rdrop_det1_idx};
        case 12: return {w.rdrop_det2_idx, t.rdrop_det2_idx};
        case 13: return {w.rdrop_dur_idx, t.rdrop_dur_idx};
        case 14: return {w.rr_slope_idx, t.rr_slope_idx};
        case 15: return {w.rr_down_idx, t.rr_down_idx};
        case 16: return {w.rr_up_idx, t.rr_up_idx};
        case 18: return {w.at_entry_idx, t.at_entry_idx};
        case 19: return {w.at_exit_idx, t.at_exit_idx};
        default: return {};
      }
    case PickerKind::Frt:
      switch (sel) {
        case 0:
        case 2:
        case 20:
        case 26: return {whole(w.rate_idx), whole(t.rate_idx)};
        case 21: return {w.night_rate_idx, t.night_rate_idx};
        case 9: return {w.rdrop_upper_idx, t.rdrop_upper_idx};
        case 10: return {w.rdrop_lower_idx, t.rdrop_lower_idx};
        case 3: return {st.temp_rate_idx, std::nullopt};
        default: return {};
      }
    case PickerKind::Frtms: return {whole(w.rate_idx), whole(t.rate_idx)};
    case PickerKind::Furd:
      switch (sel) {
        case 1:
        case 7: return {w.urate_idx, t.urate_idx};
        case 8: return {w.rr_urate_idx, t.rr_urate_idx};
        case 5: return {w.dyn_rate1, t.dyn_rate1};
        case 6: return {w.dyn_rate2, t.dyn_rate2};
        case 17: return {w.at_rate_idx, t.at_rate_idx};
        default: return {};
      }
    case PickerKind::furs:
      switch (sel) {
        case 22: return {w.night_hour, t.night_hour};
        case 23: return {w.night_min_idx, t.night_min_idx};
        case 24: return {w.day_hour, t.day_hour};
        case 25: return {w.day_min_idx, t.day_min_idx};
        default: return {w.urate_idx, t.urate_idx};
      }
    case PickerKind::Futr:
      if (sel == 27) return {w.urate_mode_idx, t.urate_mode_idx};
      if (sel == 28) return {w.pol_lv_idx, t.pol_lv_idx};
      return {};
  }
  return {};
}

ImplantIdentity in_hand(const ProgramState& st) { return {st.model_code, st.model_id, st.serial_no}; }

// The first three characters of a caption with its blanks trimmed: the number a rule reads.
std::string first_three(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s.substr(0, std::min<std::size_t>(3, s.size())));
}

// Amplitude three-choice list (families 7, 8): the button that shows an index and 3.5 V flag.
int three_choice_button(int idx, int flag35) {
  if (flag35 == 1) return 1;
  return idx == 1 ? 0 : 2;
}

}  // namespace

int* selector_of(ProgramState& st, PickerKind kind) {
  switch (kind) {
    case PickerKind::Fam: return &st.sel_amp;
    case PickerKind::Fp: return &st.sel_pw;
    case PickerKind::Fsn: return &st.sel_sens;
    case PickerKind::Frf: return &st.sel_refr;
    case PickerKind::av_delay_picker: return &st.sel_delay;
    case PickerKind::fhy: return &st.sel_hyst;
    case PickerKind::Frmbeats:
    case PickerKind::Frt:
    case PickerKind::Frtms:
    case PickerKind::Furd:
    case PickerKind::furs:
    case PickerKind::Futr: return &st.sel_param;
    default: return nullptr;
  }
}

bool energy_too_high(std::string_view partner_caption, std::string_view candidate_caption) {
  const double partner = num::val(first_three(partner_caption));
  const double candidate = num::val(candidate_caption);
  // Worked in thousandths so the limit 7.6 is met exactly, never missed by a binary fraction.
  const long long a = num::to_whole(partner * 1000);
  const long long b = num::to_whole(candidate * 1000);
  return a * b * 10 >= 76LL * 1000 * 1000;
}

std::vector<PickerButton> PickerModel::design_buttons(PickerKind kind) {
  const auto& lay = layout(kind);
  const List list = list_of(kind);
  const auto design = value_list(list, 0);
  std::vector<PickerButton> b(static_cast<std::size_t>(lay.buttons));
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i < design.size()) {
      b[i].caption = std::string(design[i].caption);
      b[i].tag = std::string(design[i].tag);
      b[i].tooltip = std::string(design[i].tooltip);
    }
    b[i].ink = design_ink(kind);
  }
  return b;
}

PickerModel::PickerModel(ProgramState& st, PickerHost& host, const PickerRules* rules)
    : st_(st), host_(host), rules_(rules) {}

OfferList PickerModel::offers_for(const OpenRequest& req) const {
  if (req.offers) return *req.offers;
  const int c = st_.model_code;
  const int sel = req.selector;
  switch (req.kind) {
    case PickerKind::Fp: return pw_offers(c, sel);
    case PickerKind::Fsn:
      return sens_offers(c, sel, st_.serial_no, req.mode_caption);
    case PickerKind::Fam: return amp_offers(c, sel);
    case PickerKind::av_delay_picker:
      if (sel >= 5 && sel <= 7) return dynamic_av_offers(c);
      return av_offers(c, sel, req.mode_caption == "VDD");
    case PickerKind::Fbl: return is_single_am_family(c) ? OfferList{} : blank_offers();
    case PickerKind::fhy: {
      // The basic interval of the family's own rate list (0: no rate to take a share of).
      const double interval =
          tooltip_value(is_dual_family(c) ? List::Frtms_spms : List::Frt_sp, c, st_.par.rate_idx).value_or(0);
      if (is_dual_rr_or_plus_family(c) && st_.av_hyst_on != -1 && st_.rate_hyst_on != -1) return {};
      return hyst_offers(c, st_.av_hyst_on == -1, interval);
    }
    case PickerKind::fmd: return mode_offers(c);
    case PickerKind::frdrt: return rate_drop_offers(c);
    case PickerKind::Frf: return refr_offers(c);
    case PickerKind::Frmbeats: return count_offers(c, sel);
    case PickerKind::Frt: return rate_bpm_offers(c, sel, st_.serial_no);
    case PickerKind::Frtms: return rate_ms_offers(c, sel == 2);
    case PickerKind::Furd: return urate_offers(c, sel);
    case PickerKind::furs:
      if (sel >= 22 && sel <= 25) return time_offers(sel);
      return urate_offers(c, sel);
    case PickerKind::Futr: return upper_mode_offers(sel);
  }
  return {};
}

std::string PickerModel::default_title(const OpenRequest& req) const {
  const int c = st_.model_code;
  const int sel = req.selector;
  switch (req.kind) {
    case PickerKind::Fp: return pw_window_caption(c, sel);
    case PickerKind::Fsn:
      if (sel == 0) return (is_dual_family(c) || is_dual_rr_family(c) ? "A " : "") + host_.text(8);
      if (is_plus_single_family(c)) return host_.text(8) + host_.text(108);
      return "V " + host_.text(8) + host_.text(108);
    case PickerKind::Fam:
      if (sel == 2) return "LV " + host_.text(6);
      if (sel == 1) return (is_plus_single_family(c) ? "" : "V ") + host_.text(6);
      return (is_dual_family(c) || is_plus_family(c) ? "A " : "") + host_.text(6);
    case PickerKind::av_delay_picker:
      if (sel == 0 || sel == 2) return host_.text(60) + " AV " + host_.text(58);
      if (sel == 1) return host_.text(8) + " AV " + host_.text(58);
      if (sel == 8) return "VV " + host_.text(58);
      return std::string(layout(req.kind).caption);
    case PickerKind::fhy: return host_.text(9);
    case PickerKind::fmd: return host_.text(4);
    case PickerKind::Fbl: return host_.text(12);
    default: return std::string(layout(req.kind).caption);
  }
}

const PickerView& PickerModel::open(const OpenRequest& req) {
  // Every opening starts from the design state, also when the window is still open.
  req_ = req;
  opened_for_ = in_hand(st_);
  if (int* s = selector_of(st_, req.kind)) *s = req.selector;
  view_ = PickerView{};
  view_.kind = req.kind;
  view_.selector = req.selector;
  view_.buttons = design_buttons(req.kind);
  view_.offers = offers_for(req);
  view_.title = req.title ? *req.title : default_title(req);
  view_.height_twips = layout(req.kind).load_height;
  if (view_.offers.window_height) view_.height_twips = view_.offers.window_height;
  if (req.height_twips) view_.height_twips = *req.height_twips;
  if (req.width_twips) view_.width_twips = *req.width_twips;

  // The two- and three-choice amplitude lists show one row holding exactly their buttons.
  if (req.kind == PickerKind::Fam && !view_.offers.offers.empty() &&
      view_.offers.offers.size() <= 3) {
    const int n = static_cast<int>(view_.offers.offers.size());
    view_.width_twips = 240 + 1200 * (n - 1) + 975;
    view_.height_twips = 240 + 525 + kToolFrameTwips;
  }

  // Families 8 and 10 offer VDD beside the first row of the mode list, in a wider window that
  // holds the whole button.
  if (req.kind == PickerKind::fmd && is_vdd_family(st_.model_code)) {
    view_.moved_button = 9;
    view_.moved_left = button_left(PickerKind::fmd, 0) + 4 * 1200;
    view_.moved_top = button_top(PickerKind::fmd, 0);
    view_.width_twips = view_.moved_left + 975 + 120;
  }

  // A button not on the list is not in view, so it cannot be chosen.
  for (auto& b : view_.buttons) b.visible = false;
  for (const auto& o : view_.offers.offers) {
    if (o.button < 0 || o.button >= static_cast<int>(view_.buttons.size())) continue;
    auto& b = view_.buttons[static_cast<std::size_t>(o.button)];
    b.visible = true;
    b.enabled = o.enabled;
    b.caption = o.caption;
    if (o.tooltip)
      b.tooltip = *o.tooltip;
    else if (!hover_fits(req.kind, b.caption, b.tooltip))
      b.tooltip.clear();
  }
  // The amplitude lists of families 3 and 4 show every other button disabled.
  if (req.kind == PickerKind::Fam && has_fixed_amplitudes(st_.model_code) && req.selector == 0)
    for (auto& b : view_.buttons) b.visible = true;
  hide_cut_rows();
  mark();
  open_ = true;
  return view_;
}

ClientTwips client_twips(const PickerView& v) {
  const auto& lay = layout(v.kind);
  ClientTwips c{v.width_twips ? v.width_twips : lay.client_width, lay.client_height};
  if (v.height_twips) c.height = v.height_twips - kToolFrameTwips;
  if (c.height <= 0) {
    int last = 0;
    for (int i = 0; i < static_cast<int>(v.buttons.size()); ++i)
      if (v.buttons[static_cast<std::size_t>(i)].visible) last = i;
    c.height = button_top(v.kind, last) + lay.button_height + 120;
  }
  return c;
}

// Some lists are filled beyond what their window shows and rely on its size to leave the rest
// out. A button the window cannot show whole is not in view, so it is not offered either.
void PickerModel::hide_cut_rows() {
  const ClientTwips room = client_twips(view_);
  const auto& lay = layout(view_.kind);
  for (int i = 0; i < static_cast<int>(view_.buttons.size()); ++i) {
    const bool moved = i == view_.moved_button;
    const int left = moved ? view_.moved_left : button_left(view_.kind, i);
    const int top = moved ? view_.moved_top : button_top(view_.kind, i);
    if (left + lay.button_width > room.width || top + lay.button_height > room.height)
      view_.buttons[static_cast<std::size_t>(i)].visible = false;
  }
}

void PickerModel::refresh() {
  if (!open_) return;
  // A choice under way ends with its own unload; its view stays the one it was made in.
  if (choice_from_) return;
  if (!(in_hand(st_) == opened_for_)) {
    close();
    return;
  }
  if (!req_.opener.empty() && !host_.opener_offered(req_.opener)) {
    close();
    return;
  }
  // The opener's request as it would make it now: list, title and size follow the panel.
  std::optional<OpenRequest> req = host_.request_now(req_);
  if (!req || req->kind != req_.kind) {
    close();
    return;
  }
  // The lists that follow the mode take the one the panel shows now, not the one opened in.
  if (const std::string mode = host_.opener_caption("mode_button"); !mode.empty())
    req->mode_caption = mode;
  open(*req);
  if (!req->offers && view_.offers.offers.empty()) close();
}

bool PickerModel::held_by_test() const {
  return st_.thr.running && !req_.opener.empty();
}

void PickerModel::mark() {
  const int c = st_.model_code;
  const PickerKind k = view_.kind;
  const int sel = view_.selector;
  Keys keys = keys_of(st_, k, sel);
  // With no implant read (the start-up's or a Models menu family's nominal set) no value is the
  // implant's: nothing is marked as held.
  const bool implant_read = !st_.no_implant();
  if (!implant_read) keys.twin.reset();
  auto button = [&](int i) -> PickerButton& { return view_.buttons[static_cast<std::size_t>(i)]; };

  // Only the offers that have a button in this picker's array are marked.
  auto in_array = [&](const Offer& o) {
    return o.button >= 0 && o.button < static_cast<int>(view_.buttons.size());
  };
  for (const auto& o : view_.offers.offers) {
    if (!in_array(o)) continue;
    PickerButton& b = button(o.button);
    b.ink = Ink::Blue;
    b.implant_mark = false;
    b.selected = keys.working && o.stored == *keys.working;
    RuleMark rule = RuleMark::none;
    if (rules_) rule = rules_->mark(st_, view_, o);
    if (rule == RuleMark::under_implant) b.ink = Ink::Red;
    bool implant = keys.twin && o.stored == *keys.twin;
    // The hysteresis percent and millisecond columns show one value twice; the implant's
    // value is marked in the percent column only.
    if (k == PickerKind::fhy && (is_old_single_family(c) || is_dual_family(c)) && o.button > 4)
      implant = false;
    if (implant) {
      b.ink = Ink::Black;
      b.implant_mark = true;
    }
    if (rule == RuleMark::over_implant) b.ink = Ink::Red;
    // The hour lists show every hour that breaks no rule in black.
    if (k == PickerKind::furs && (sel == 22 || sel == 24) && b.ink == Ink::Blue) b.ink = Ink::Black;
  }

  // The dynamic AV steps mark the implant's value only; the slope list of the families without
  // a slope of their own carries no marks at all.
  const bool no_pending = k == PickerKind::av_delay_picker && sel >= 5 && sel <= 7;
  const bool no_marks = k == PickerKind::Frmbeats && sel == 14 &&
                        !(has_coded_rr_slope(c) || is_dual_rr_or_plus_family(c));
  if (no_pending || no_marks)
    for (auto& b : view_.buttons) b.selected = false;
  if (no_marks)
    for (auto& b : view_.buttons) {
      b.implant_mark = false;
      b.ink = Ink::Blue;
    }

  if (k == PickerKind::Fam) {
    const bool v = sel == 1;
    if (has_35v_output(c) && sel != 2) {
      const int work = three_choice_button(v ? st_.par.amp_v_idx : st_.par.amp_a_idx,
                                           v ? st_.par.amp35_v_on : st_.par.amp35_a_on);
      const int twin = three_choice_button(v ? st_.pm.amp_v_idx : st_.pm.amp_a_idx,
                                           v ? st_.pm.amp35_v_on : st_.pm.amp35_a_on);
      for (int i = 0; i < 3; ++i) {
        button(i).selected = i == work;
        button(i).implant_mark = implant_read && i == twin;
        button(i).ink = implant_read && i == twin ? Ink::Black : Ink::Blue;
      }
    } else if (is_dual_family(c) && !has_35v_output(c) && sel != 2) {
      const int work = (v ? st_.par.amp_v_idx : st_.par.amp_a_idx) == 1 ? 0 : 1;
      const int twin = (v ? st_.pm.amp_v_idx : st_.pm.amp_a_idx) == 1 ? 0 : 1;
      for (int i = 0; i < 2; ++i) {
        button(i).selected = i == work;
        button(i).implant_mark = implant_read && i == twin;
        button(i).ink = implant_read && i == twin ? Ink::Black : Ink::Blue;
      }
    } else if (has_fixed_amplitudes(c) && sel == 0) {
      // These lists mark the pending value only.
      for (auto& b : view_.buttons) {
        b.implant_mark = false;
        if (b.ink == Ink::Black) b.ink = Ink::Blue;
      }
    }
  }

  // Family 11 also marks the buttons whose text is the amplitude the panel shows.
  if (k == PickerKind::Fam && sel == 0 && is_single_m_family(c)) {
    const std::string shown = first_three(host_.opener_caption("amplitude_button"));
    for (const auto& o : view_.offers.offers)
      if (in_array(o) && o.button <= 31 && !shown.empty() && button(o.button).caption == shown)
        button(o.button).selected = true;
  }

  // While a test holds the implant the main window's values are the test's: nothing is chosen.
  if (held_by_test())
    for (auto& b : view_.buttons) b.enabled = false;

  // The energy rule of the pulse-width and amplitude pickers: red when the pulse energy
  // measure reaches the limit, read from the caption the partner button shows now.
  const bool energy = k == PickerKind::Fp || (k == PickerKind::Fam && !is_dual_family(c));
  if (energy && !req_.energy_partner.empty()) {
    const std::string partner = host_.opener_caption(req_.energy_partner);
    for (const auto& o : view_.offers.offers) {
      if (!in_array(o)) continue;
      PickerButton& b = button(o.button);
      if (energy_too_high(partner, b.caption)) b.ink = Ink::Red;
    }
  }
}

bool PickerModel::offered(int button) const {
  if (!open_ || button < 0 || button >= static_cast<int>(view_.buttons.size())) return false;
  if (held_by_test()) return false;
  const PickerButton& b = view_.buttons[static_cast<std::size_t>(button)];
  if (!b.visible || !b.enabled) return false;
  return std::any_of(view_.offers.offers.begin(), view_.offers.offers.end(),
                     [button](const Offer& o) { return o.button == button && o.enabled; });
}

bool PickerModel::choose(int button) {
  if (open_ && !(in_hand(st_) == opened_for_)) {
    close();
    return false;
  }
  if (!offered(button)) return false;
  Offer offer;
  for (const auto& o : view_.offers.offers)
    if (o.button == button) offer = o;
  choice_from_ = ImplantInHand::of(st_);
  const bool stored = store(offer);
  choice_from_.reset();
  return stored;
}

void PickerModel::close() {
  if (open_) unload();
}

void PickerModel::unload() {
  open_ = false;
  const PickerKind k = view_.kind;
  const bool guarded = k == PickerKind::Fam || k == PickerKind::Frt || k == PickerKind::Frtms;
  if (guarded && host_.is_closing()) return;

  if (!(k == PickerKind::av_delay_picker && is_plus_crt_family(st_.model_code)))
    for (auto name : openers_of(k)) host_.clear_opener(name);

  switch (k) {
    case PickerKind::Fam:
    case PickerKind::Fp:
      if (st_.thr_grid_refresh == -1) {
        host_.clear_threshold_button(k == PickerKind::Fam ? "amplitude_row" : "pulse_width_row");
        host_.refresh_threshold_grid();
        st_.thr_grid_refresh = 0;
      }
      break;
    case PickerKind::av_delay_picker:
    case PickerKind::Fsn:
    case PickerKind::Frtms:
      if (st_.thr_grid_refresh == -1) {
        host_.refresh_threshold_grid();
        st_.thr_grid_refresh = 0;
      }
      break;
    case PickerKind::Furd:
      if (st_.thr_grid_refresh == -1) {
        host_.refresh_threshold_grid();
        st_.thr_grid_refresh = 0;
      }
      host_.clear_opener("at_rate_button");
      break;
    case PickerKind::Frt:
      if (host_.threshold_visible()) host_.clear_threshold_button("rate_row");
      st_.sel_param = 0;
      break;
    case PickerKind::fhy: st_.sel_hyst = 0; break;
    default: break;
  }
}

// ---- the choice ----

bool PickerModel::store(const Offer& offer) {
  const int c = st_.model_code;
  const int sel = view_.selector;
  const int i = offer.button;
  ParamSet& w = st_.par;
  bool longevity = false;

  switch (view_.kind) {
    case PickerKind::Fam: return store_amplitude(offer);  // repaints and closes itself
    case PickerKind::Fp:
      (sel == 1 ? w.pw_v_idx : sel == 2 ? w.pw_lv_idx : w.pw_a_idx) = offer.stored;
      longevity = true;
      break;
    case PickerKind::Fsn:
      if (is_dual_family(c) || is_dual_rr_or_plus_family(c))
        (sel == 0 ? w.sens_a_idx : w.sens_v_idx) = offer.stored;
      else
        w.sens_a_idx = offer.stored;
      break;
    case PickerKind::av_delay_picker: store_av(offer.stored); break;
    case PickerKind::Fbl:
      host_.set_opener_blue("blanking_button");
      host_.set_opener_caption("blanking_button", view_.buttons[static_cast<std::size_t>(i)].caption + " ms");
      w.blank_idx = offer.stored;
      break;
    case PickerKind::fhy: store_hysteresis(offer.stored); break;
    case PickerKind::fmd:
      if (!store_mode(offer.stored)) return false;
      break;
    case PickerKind::frdrt: w.rdrop_rate_idx = offer.stored; break;
    case PickerKind::Frf: store_refractory(offer.stored); break;
    case PickerKind::Frmbeats: store_counts(offer); break;
    case PickerKind::Frt:
      if (sel == 3) {
        store_rate_bpm(offer.stored);
        return true;  // the temporary rate closes without a repaint
      }
      store_rate_bpm(offer.stored);
      longevity = true;
      break;
    case PickerKind::Frtms:
      view_.buttons[static_cast<std::size_t>(i)].selected = true;
      if (sel == 0 || sel == 2) w.rate_idx = offer.stored;
      longevity = true;
      break;
    case PickerKind::Furd:
    case PickerKind::furs:
    case PickerKind::Futr: store_upper(offer); break;
  }

  host_.update_screen();
  if (longevity && st_.life_recalc == -1) {
    st_.life_recalc = 0;
    host_.recalc_longevity();
  }
  if (view_.kind == PickerKind::Frt && host_.threshold_visible()) host_.refresh_threshold_grid();
  unload();
  return true;
}

// A box the choice asks is part of the choice: only its OK lets the choice go on. Closed
// otherwise (Escape, the close button, the wand's program key), the choice is undone whole; so
// is an OK given after the picker closed or the implant in hand or its values changed while the
// box stood open.
bool PickerModel::confirmed(const std::string& text, const char* icon) {
  if (message_box().ask({text, "OK", "", icon, ""}) != 1) return false;
  return open_ && choice_from_ && choice_from_->still_in(st_);
}

bool PickerModel::store_amplitude(const Offer& offer) {
  const int c = st_.model_code;
  const int sel = view_.selector;
  const int index = offer.button;
  // The choice is made on a copy and stored only once every box it asks has its OK.
  ParamSet w = st_.par;

  // 1. By selector; the lists of 5, 6, 10 and 7, 8 store an index with the 3.5 V flag.
  if (sel == 0 || sel == 1) {
    int& idx = sel == 1 ? w.amp_v_idx : w.amp_a_idx;
    int& flag = sel == 1 ? w.amp35_v_on : w.amp35_a_on;
    idx = offer.stored;
    if (has_35v_output(c)) flag = offer.flag;
  }
  // 2. The single chamber rate responsive families have one amplitude.
  if (is_single_rr_family(c)) w.amp_a_idx = index;

  // 3. Families 12, 24: the ventricular AM range.
  if (is_dual_rr_family(c)) {
    (sel == 1 ? w.amp_v_idx : w.amp_a_idx) = index;
    if ((w.amp_v_idx < 12 || w.amp_v_idx > 27) && w.am_v_on == 1) {
      if (!confirmed(host_.text(184), "excl")) return false;
      w.am_v_on = 0;
    }
  }
  // 4. The plus families: both channels' AM ranges, in one box.
  if (is_plus_family(c)) {
    std::string msg;
    (sel == 1 ? w.amp_v_idx : sel == 2 ? w.amp_lv_idx : w.amp_a_idx) = index;
    const bool a_off = (w.amp_a_idx < 8 || w.amp_a_idx > 18) && w.am_a_on == 1;
    const bool v_off = (w.amp_v_idx < 8 || w.amp_v_idx > 18) && w.am_v_on == 1;
    if (a_off) msg = host_.text(183) + "\r\n";
    if (v_off) msg += host_.text(184);
    if (!msg.empty()) {
      if (!confirmed(msg, "excl")) return false;
      if (a_off) w.am_a_on = 0;
      if (v_off) w.am_v_on = 0;
    }
  }
  // 5. Family 9: no automatic measurement above 4.5 V.
  if (is_single_am_family(c) && w.amp_a_idx > 28) {
    w.am_on = 0;
    if (!confirmed(host_.text(142), "info")) return false;
  }
  // 6. Single chamber rate responsive families: AM only between 2.7 and 4.5 V.
  if (is_single_rr_family(c) && (w.amp_a_idx < 16 || w.amp_a_idx > 28) && w.am_on == -1) {
    w.am_on = 0;
    if (!confirmed(host_.text(143), "info")) return false;
  }
  st_.par = w;
  host_.update_screen();
  if (st_.life_recalc == -1) {
    st_.life_recalc = 0;
    host_.recalc_longevity();
  }
  unload();
  return true;
}

void PickerModel::store_av(int i) {
  const int c = st_.model_code;
  ParamSet& w = st_.par;
  const int sel = view_.selector;
  if (is_dual_family(c)) {
    if (sel == 0 || sel == 1) w.pavi_idx = i;
    if (sel == 2) w.alv_delay_idx = i;
  }
  if (is_dual_rr_or_plus_family(c)) {
    if (sel == 0) {
      w.pavi_idx = i;
      if (i > 0) w.savi_idx = i - 1;
    } else if (sel == 1) {
      w.savi_idx = i;
      if (i < 22) w.pavi_idx = i + 1;
    } else if (sel == 8) {
      w.alv_delay_idx = i;
    }
  }
  if (sel == 5) w.savi_idx = i;
  if (sel == 6) w.dyn_avi1_idx = i;
  if (sel == 7) w.dyn_avi2_idx = i;
}

void PickerModel::store_rate_bpm(int i) {
  const int c = st_.model_code;
  ParamSet& w = st_.par;
  switch (view_.selector) {
    case 3: {
      st_.temp_rate_idx = i;
      const std::string& caption = view_.buttons[static_cast<std::size_t>(i)].caption;
      if (is_single_rr_family(c)) {
        st_.temp_rate_code = i;
        host_.set_temp_rate_caption(caption + " BPM");
      } else {
        const double t = 60000.0 / (80 + 5 * i);
        if (is_dual_rr_or_plus_family(c)) st_.temp_rate_code = 255 - static_cast<int>(num::Int(t / 7.8125));
        else if (is_old_single_family(c)) st_.temp_rate_code = static_cast<int>(num::Int(t / 7.8125 - 3));
        else if (is_dual_family(c)) st_.temp_rate_code = static_cast<int>(num::Int(t / 15.625));
        host_.set_temp_rate_caption(std::to_string(80 + 5 * i) + " BPM");
      }
      st_.sel_param = 0;
      unload();
      return;
    }
    case 0:
    case 2:
    case 20:
    case 26: w.rate_idx = i; break;
    case 21: w.night_rate_idx = i; break;
    case 9: w.rdrop_upper_idx = i; break;
    case 10: w.rdrop_lower_idx = i; break;
    default: break;
  }
  // Family 4 sets the atrial refractory from the basic rate.
  if (has_refractory_from_rate(c)) {
    const double r = w.rate_idx;
    w.refr_a_idx = r < 12 ? 15 : r < 23 ? 8 : r < 32 ? 5 : 0;
  }
}

void PickerModel::store_refractory(int i) {
  const int c = st_.model_code;
  ParamSet& w = st_.par;
  const int pvarp_button = w.refr_a_idx + w.pvarp_idx;
  switch (view_.selector) {
    case 0:
      host_.set_opener_highlighted("refractory_button");
      w.refr_a_idx = i;
      if (is_dual_family(c)) w.pvarp_idx = pvarp_button - w.refr_a_idx;
      break;
    case 1:
      host_.set_opener_highlighted("ventricular_refractory_button");
      w.refr_v_idx = i;
      break;
    case 2:
      host_.set_opener_highlighted("pvarp_button");
      w.pvarp_idx = is_dual_rr_or_plus_family(c) ? i : i - w.refr_a_idx;
      break;
    default: break;
  }
}

void PickerModel::store_upper(const Offer& offer) {
  const int c = st_.model_code;
  ParamSet& w = st_.par;
  const int i = offer.button;
  // By the selector this picker was opened with: another picker opened since may have set the
  // shared one to its own parameter.
  const int sel = view_.selector;
  if (view_.kind == PickerKind::Furd) {
    switch (sel) {
      case 1: w.urate_idx = offer.stored; break;
      case 5: w.dyn_rate1 = offer.stored; break;
      case 6: w.dyn_rate2 = offer.stored; break;
      case 7:
        if (is_dual_rr_or_plus_family(c) || is_single_rr_family(c)) w.urate_idx = offer.stored;
        break;
      case 8:
        if (is_dual_rr_or_plus_family(c) || is_single_rr_family(c)) w.rr_urate_idx = offer.stored;
        break;
      case 17: w.at_rate_idx = i; break;
      default: break;
    }
    if (sel != 1) st_.sel_param = 0;
    return;  // the unload clears upper_rate_button, dynamic_rate1_button and dynamic_rate2_button
  }
  if (view_.kind == PickerKind::furs) {
    switch (sel) {
      case 22: w.night_hour = offer.stored; break;
      case 23: w.night_min_idx = offer.stored; break;
      case 24: w.day_hour = offer.stored; break;
      case 25: w.day_min_idx = offer.stored; break;
      default: w.urate_idx = offer.stored; break;
    }
    return;
  }
  // Futr
  if (sel == 27) {
    host_.set_opener_caption("upper_rate_mode_button", view_.buttons[static_cast<std::size_t>(i)].caption);
    w.urate_mode_idx = offer.stored;
  } else if (sel == 28) {
    w.pol_lv_idx = offer.stored;
  }
}

void PickerModel::store_hysteresis(int i) {
  const int c = st_.model_code;
  ParamSet& w = st_.par;
  if (is_dual_rr_or_plus_family(c)) {
    w.hyst_idx = 0;
    w.av_hyst_idx = 0;
    if (st_.rate_hyst_on == -1) w.hyst_idx = i;
    if (st_.av_hyst_on == -1) w.av_hyst_idx = i;
  } else if (is_single_rr_family(c)) {
    if (i == 0) {
      st_.rate_hyst_on = 0;
    } else {
      st_.rate_hyst_on = -1;
      w.hyst_idx = i;
    }
  } else {
    w.hyst_idx = i;  // the offer already folds the millisecond column onto the percent
  }
}

bool PickerModel::store_mode(int i) {
  const int c = st_.model_code;
  // A mode without sensing switches AM off; the box that says so confirms the whole choice.
  const bool am_off = (family_group(c) == FamilyGroup::SingleM || is_single_rr_family(c)) &&
                      in(i, {1, 3, 5, 7, 20, 23, 25}) && st_.par.am_on == -1;
  if (am_off && !confirmed(host_.text(141), "info")) return false;
  // The rate-responsive single-chamber screen switches it off itself, where the change is named.
  if (am_off && !is_single_rr_family(c)) st_.par.am_on = 0;
  st_.par.mode_idx = i;
  return true;
}

void PickerModel::store_counts(const Offer& offer) {
  ParamSet& w = st_.par;
  switch (view_.selector) {
    case 11: w.rdrop_det1_idx = offer.stored; break;
    case 12: w.rdrop_det2_idx = offer.stored; break;
    case 13: w.rdrop_dur_idx = offer.stored; break;
    case 14: w.rr_slope_idx = offer.stored; break;  // a slope code on 13 and 25
    case 15: w.rr_down_idx = offer.stored; break;
    case 16: w.rr_up_idx = offer.stored; break;
    case 18: w.at_entry_idx = offer.stored; break;
    case 19: w.at_exit_idx = offer.stored; break;
    default: break;
  }
  st_.sel_param = 0;
}

void PickerModel::lv_box_clicked(bool lv_first, int value) {
  if (st_.is_lv_box_sync == 0) {
    (lv_first ? st_.par.lv_first_on : st_.par.lv_only_on) = value;
    host_.update_screen();
  }
  st_.is_lv_box_sync = 0;
}

std::pair<int, int> PickerModel::lv_boxes_on_activate() {
  st_.is_lv_box_sync = 0;
  return {st_.par.lv_first_on, st_.par.lv_only_on};
}

std::pair<bool, bool> PickerModel::lv_boxes_changed() const {
  return {st_.par.lv_first_on != st_.pm.lv_first_on, st_.par.lv_only_on != st_.pm.lv_only_on};
}

}  // namespace pickers

#include "panel/panel_controls.h"

#include <algorithm>

#include "common/families.h"
#include "common/message_box.h"
#include "common/in_list.h"
#include "common/state/hysteresis_search.h"
#include "panel/opener_request.h"

namespace panel {
namespace {

using pickers::PickerKind;

using sets::in;

// Buttons whose mouse-down also clears their own highlight.
bool clears_highlight(Ctl c) {
  switch (c) {
    case Ctl::pulse_width_button: case Ctl::ventricular_pulse_width_button: case Ctl::lv_pulse_width_button: case Ctl::sensitivity_button: case Ctl::rate_bpm_button:
    case Ctl::rate_ms_button: case Ctl::refractory_button: case Ctl::ventricular_refractory_button: case Ctl::upper_rate_button: case Ctl::upper_rate_mode_button:
    case Ctl::hysteresis_button: case Ctl::hysteresis_interval_button: case Ctl::mode_button: case Ctl::amplitude_button: case Ctl::ventricular_amplitude_button:
    case Ctl::paced_av_delay_button: case Ctl::sensed_av_delay_button: case Ctl::night_rate_button: case Ctl::night_hour_button:
    case Ctl::night_minute_button: case Ctl::day_hour_button: case Ctl::day_minute_button:
      return true;
    default:
      return false;
  }
}

}  // namespace

void PanelControls::mouse_down(Ctl button, double x, double y) {
  // The blanking button's press opens its picker at its own point; the stored point stays the
  // one of the last value button pressed.
  if (button == Ctl::blanking_button) return;
  st_.mouse_x = x;
  st_.mouse_y = y;
  if (clears_highlight(button)) pm_[button].highlighted = false;
}

std::optional<Opening> PanelControls::open(Ctl button) {
  const auto r = opener_request(st_, pm_, button, [this](int n) { return act_.text(n); });
  if (!r) return std::nullopt;
  Opening o;
  o.place = picker_place(pm_, button, act_.toolbar_height_px(), st_.mouse_x, st_.mouse_y, r->dy, r->dx);
  o.request = r->request;
  act_.open_picker(o.request, o.place.left, o.place.top);
  return o;
}

bool PanelControls::moves_highlight(Ctl b) const {
  switch (b) {
    // Switches change a flag and leave the mark on the parameter last edited; the options
    // dialog's openers do the same.
    case Ctl::auto_measure_button:
    case Ctl::lead_monitor_button:
    case Ctl::sensing_polarity_button:
    case Ctl::atrial_polarity_button:
    case Ctl::ventricular_polarity_button:
    case Ctl::bivent_button:
    case Ctl::rate_drop_button:
      return false;
    // Buttons that do nothing on this family leave everything as it was.
    case Ctl::lv_amplitude_button: return is_plus_crt_family(st_.model_code);
    case Ctl::upper_rate_mode_button: return !is_dual_rr_family(st_.model_code);
    case Ctl::sensor_rate_button:
      return is_dual_rr_or_plus_family(st_.model_code) || is_single_rr_family(st_.model_code);
    default:
      return true;
  }
}

bool PanelControls::opens_options_dialog(Ctl b) const {
  return b == Ctl::lead_monitor_button || (b == Ctl::auto_measure_button && has_am_options_dialog(st_.model_code));
}

bool PanelControls::values_to_edit() const {
  // Values of an implant no longer in hand are only shown: no edit of them could be sent.
  return panel_layout(st_.model_code) != PanelLayout::Unknown && !st_.in_hand_ended_by;
}

std::optional<Opening> PanelControls::click(Ctl b) {
  const int c = st_.model_code;
  ParamSet& w = st_.par;
  // No family reads or programs these values: a choice would be a made-up value marked as the
  // implant's, and an edit no Program could ever send.
  if (!values_to_edit()) return std::nullopt;
  switch (b) {
    // ---- pulse width and sensitivity ----
    case Ctl::pulse_width_button:
    case Ctl::ventricular_pulse_width_button:
      st_.sel_pw = b == Ctl::ventricular_pulse_width_button ? 1 : 0;
      act_.chk_active_ctrl();
      return open(b);
    case Ctl::lv_pulse_width_button:
      act_.chk_active_ctrl();
      pm_[b].highlighted = true;
      pm_[b].selected = true;
      st_.sel_pw = 2;
      return open(b);
    case Ctl::sensitivity_button:
    case Ctl::ventricular_sensitivity_button:
      st_.sel_sens = b == Ctl::ventricular_sensitivity_button ? 1 : 0;
      act_.chk_active_ctrl();
      return open(b);

    // ---- basic rate ----
    case Ctl::rate_bpm_button:
    case Ctl::rate_ms_button: {
      const bool ms = b == Ctl::rate_ms_button;
      if (!ms) act_.chk_active_ctrl();
      st_.sel_param = ms ? 2 : 0;
      if (ms) act_.chk_active_ctrl();
      if (is_plus_family(c)) st_.sel_param = ms ? 26 : 20;
      return open(b);
    }

    // ---- refractory periods ----
    case Ctl::refractory_button:
    case Ctl::ventricular_refractory_button:
      act_.chk_active_ctrl();
      st_.sel_refr = b == Ctl::ventricular_refractory_button ? 1 : 0;
      return open(b);
    case Ctl::pvarp_button:
      st_.sel_refr = 2;
      act_.chk_active_ctrl();
      return open(b);

    // ---- upper rates ----
    case Ctl::upper_rate_button:
      act_.chk_active_ctrl();
      st_.sel_param = 1;
      if (is_dual_rr_or_plus_family(c) || is_single_rr_family(c)) st_.sel_param = 7;
      return open(b);
    case Ctl::upper_rate_mode_button:
      st_.sel_param = 27;
      if (is_dual_rr_family(c)) return std::nullopt;
      act_.chk_active_ctrl();
      return open(b);
    case Ctl::sensor_rate_button:
      // Only the families that show the rate-response frame have a sensor upper rate.
      if (!(is_dual_rr_or_plus_family(c) || is_single_rr_family(c))) return std::nullopt;
      act_.chk_active_ctrl();
      st_.sel_param = 8;
      return open(b);

    // ---- hysteresis and mode ----
    case Ctl::hysteresis_button:
      act_.chk_active_ctrl();
      st_.sel_hyst = 0;
      return open(b);
    case Ctl::mode_button:
      act_.chk_active_ctrl();
      return open(b);

    // ---- amplitudes and LV polarity ----
    case Ctl::amplitude_button:
    case Ctl::ventricular_amplitude_button:
    case Ctl::lv_amplitude_button:
      if (b == Ctl::lv_amplitude_button && !is_plus_crt_family(c)) return std::nullopt;
      st_.sel_amp = b == Ctl::amplitude_button ? 0 : b == Ctl::ventricular_amplitude_button ? 1 : 2;
      act_.chk_active_ctrl();
      return open(b);
    case Ctl::lv_polarity_button:
      st_.sel_param = 28;
      act_.chk_active_ctrl();
      return open(b);

    // ---- AV delays ----
    case Ctl::paced_av_delay_button:
    case Ctl::sensed_av_delay_button:
      st_.sel_delay = b == Ctl::sensed_av_delay_button ? 1 : 0;
      act_.chk_active_ctrl();
      act_.unload_picker(PickerKind::av_delay_picker);
      return open(b);
    case Ctl::a_lv_delay_button:
      st_.sel_delay = 2;
      act_.chk_active_ctrl();
      return open(b);
    case Ctl::dynamic_av_delay_button:
      if (is_plus_crt_family(c)) {
        st_.sel_delay = 8;
        act_.chk_active_ctrl();
        act_.unload_picker(PickerKind::av_delay_picker);
        auto o = open(b);
        act_.chk_active_ctrl();
        return o;
      }
      w.dyn_avi_on = w.dyn_avi_on == -1 ? 0 : -1;
      pm_[b].selected = w.dyn_avi_on == -1;
      act_.update_screen();
      act_.chk_active_ctrl();
      return std::nullopt;
    case Ctl::dynamic_av_delay_0:
    case Ctl::dynamic_av_delay_1:
    case Ctl::dynamic_av_delay_2:
      st_.sel_delay = 5 + (b == Ctl::dynamic_av_delay_0 ? 0 : b == Ctl::dynamic_av_delay_1 ? 1 : 2);
      act_.chk_active_ctrl();
      return open(b);

    // ---- rate drop ----
    case Ctl::rate_drop_detection1_button:
    case Ctl::rate_drop_detection2_button:
    case Ctl::rate_drop_duration_button:
      act_.chk_active_ctrl();
      st_.sel_param = b == Ctl::rate_drop_detection1_button   ? 11
                      : b == Ctl::rate_drop_detection2_button ? 12
                                                              : 13;
      return open(b);
    case Ctl::rate_drop_rate_button:
      act_.chk_active_ctrl();
      st_.sel_param = 8;
      return open(b);
    case Ctl::rate_drop_upper_button:
    case Ctl::rate_drop_lower_button:
      act_.chk_active_ctrl();
      st_.sel_param = b == Ctl::rate_drop_upper_button ? 9 : 10;
      return open(b);
    case Ctl::rate_drop_button:
      if (has_no_rate_drop_switch(c)) return std::nullopt;
      w.rdrop_on = w.rdrop_on == 1 ? 0 : 1;
      act_.update_screen();
      return std::nullopt;

    // ---- night and day ----
    case Ctl::night_rate_button:
      act_.chk_active_ctrl();
      st_.sel_param = 21;
      return open(b);
    case Ctl::night_hour_button:
    case Ctl::night_minute_button:
    case Ctl::day_hour_button:
    case Ctl::day_minute_button:
      act_.chk_active_ctrl();
      st_.sel_param = b == Ctl::night_hour_button     ? 22
                      : b == Ctl::night_minute_button ? 23
                      : b == Ctl::day_hour_button     ? 24
                                                      : 25;
      return open(b);

    // ---- anti-tachy and dynamic rates ----
    case Ctl::at_rate_button:
      act_.chk_active_ctrl();
      st_.sel_param = 17;
      return open(b);
    case Ctl::dynamic_rate1_button:
    case Ctl::dynamic_rate2_button:
      st_.sel_param = b == Ctl::dynamic_rate1_button ? 5 : 6;
      act_.chk_active_ctrl();
      return open(b);
    case Ctl::at_entry_button:
    case Ctl::at_exit_button:
      act_.chk_active_ctrl();
      st_.sel_param = b == Ctl::at_entry_button ? 18 : 19;
      return open(b);

    // ---- rate response ----
    case Ctl::rate_up_time_button:
    case Ctl::rate_down_time_button:
    case Ctl::rate_slope_button:
      st_.sel_param = b == Ctl::rate_up_time_button ? 16 : b == Ctl::rate_down_time_button ? 15 : 14;
      act_.chk_active_ctrl();
      return open(b);

    // ---- automatic measurement, lead monitor and switches ----
    case Ctl::auto_measure_button:
      if (opens_options_dialog(b)) {
        st_.sel_options = 1;
        const auto at = picker_place(pm_, b, act_.toolbar_height_px(), st_.mouse_x, st_.mouse_y, 200);
        act_.open_options(at.left, at.top);
        return std::nullopt;
      }
      toggle_am();
      return std::nullopt;
    case Ctl::lead_monitor_button: {
      st_.sel_options = 0;  // set before the dialog reads it
      const auto at = picker_place(pm_, b, act_.toolbar_height_px(), st_.mouse_x, st_.mouse_y, 200);
      act_.open_options(at.left, at.top);
      return std::nullopt;
    }
    case Ctl::sensing_polarity_button:
    case Ctl::atrial_polarity_button:
    case Ctl::ventricular_polarity_button: {
      int& flag = b == Ctl::sensing_polarity_button ? w.pol_sens : b == Ctl::atrial_polarity_button ? w.pol_a : w.pol_v;
      flag = flag == 0 ? 1 : 0;
      // Family 8 holds one pacing polarity, sent in both bits: the atrial button sets it too,
      // or Program would send the ventricular one and drop the choice.
      if (is_vdd_family(st_.model_code) && has_35v_output(st_.model_code) && b != Ctl::sensing_polarity_button)
        w.pol_a = w.pol_v = flag;
      act_.update_screen();
      return std::nullopt;
    }
    case Ctl::bivent_button:
      w.biv_on = ~w.biv_on;
      act_.update_screen();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<Opening> PanelControls::blanking_press(double x, double y) {
  if (!values_to_edit()) return std::nullopt;
  act_.chk_active_ctrl();
  if (is_single_am_family(st_.model_code)) return std::nullopt;
  const auto r = opener_request(st_, pm_, Ctl::blanking_button, [this](int n) { return act_.text(n); });
  if (!r) return std::nullopt;
  Opening o;
  o.request = r->request;
  o.place = picker_place(pm_, Ctl::blanking_button, act_.toolbar_height_px(), x, y, r->dy);
  act_.open_picker(o.request, o.place.left, o.place.top);
  return o;
}

// A box a click asks is part of the click: it goes on only when the box is answered with its OK
// and the implant and its values are still the ones the click started from (a wand key may have
// interrogated another implant while the box stood open).
bool PanelControls::confirmed(int text, const ImplantInHand& from) const {
  return message_box().ask({act_.text(text), "OK", "", "info", ""}) == 1 && from.still_in(st_);
}

void PanelControls::toggle_am() {
  // Worked on a copy: a box closed without its OK (Escape, the close button) leaves everything
  // as it was before the click, flags, panel and pending mark included.
  const ImplantInHand from = ImplantInHand::of(st_);
  ParamSet w = st_.par;
  const int c = st_.model_code;
  if (w.am_on == -1) {
    w.am_on = 0;
    if (!confirmed(140, from)) return;
  } else {
    w.am_on = -1;
  }
  if (is_single_am_family(c) && w.amp_a_idx > 28) {
    w.am_on = 0;
    if (!confirmed(142, from)) return;
  }
  if (is_single_rr_family(c) && w.am_on == -1) {
    if (w.amp_a_idx > 28 || w.amp_a_idx < 16) {
      w.am_on = 0;
      if (!confirmed(143, from)) return;
    }
    if (in(w.mode_idx, {1, 3, 5, 7, 20, 23, 25})) {
      w.am_on = 0;
      if (!confirmed(144, from)) return;
    }
  }
  st_.par = w;
  act_.update_screen();
}

void PanelControls::show_hide(Ctl box, Ctl frame, int value) {
  pm_[box].caption = value == 1 ? QStringLiteral("Hide") : QStringLiteral("Show");
  pm_[frame].visible = value != 0;
  act_.adjust_at_nit();
}

void PanelControls::check_box(Ctl box, int value) {
  ParamSet& w = st_.par;
  const int c = st_.model_code;
  pm_[box].value = value;
  const int on = value == 1 ? 1 : 0;
  switch (box) {
    case Ctl::rate_drop_box: w.rdrop_on = on; break;
    case Ctl::night_box: w.night_on = on; break;
    case Ctl::auto_day_rate_box: w.auto_day_on = on; break;
    case Ctl::antitachy_box: w.at_on = on; break;
    case Ctl::af_box: w.af_on = on; break;
    case Ctl::auto_polarity_box:
      if (is_dual_rr_or_plus_family(c)) w.autopol_on = on;
      break;
    case Ctl::pvc_box: w.pvc_on = on; break;
    case Ctl::ncap_box: w.ncap_on = on; break;
    case Ctl::vsp_box:
      // With atrial AM on in a mode that paces the atrium VSP stays on, as the box says. Closed
      // without its OK, the click is undone: the box shows the flag again and nothing repaints.
      if (on == 0 && w.am_a_on == 1 && in(w.mode_idx, {8, 11, 14, 17})) {
        const ImplantInHand from = ImplantInHand::of(st_);
        if (!confirmed(145, from)) {
          pm_[box].value = st_.par.vsp_on == 1 ? 1 : 0;
          return;
        }
        w.vsp_on = 1;
      } else {
        w.vsp_on = on;
      }
      break;
    case Ctl::bivent_box:
      if (value == 1) {
        w.biv_on = -1;
      } else {
        w.biv_on = 0;
        w.lv_only_on = 0;
        w.lv_first_on = 0;
      }
      break;
    case Ctl::arc_box: w.arc_on = value == 1 ? -1 : 0; break;
    case Ctl::hysteresis_search_box: set_hysteresis_search(w, st_.rate_hyst_on, st_.av_hyst_on, value); break;
    case Ctl::antitachy_show_box: show_hide(box, Ctl::atrial_tachy_frame, value); return;
    case Ctl::night_show_box: show_hide(box, Ctl::night_rate_frame, value); return;
    case Ctl::rate_response_show_box: show_hide(box, Ctl::rate_response_frame, value); return;
    default: return;
  }
  // Every change of the set is marked and checked at once: Program is offered only for a set
  // the rules let through.
  act_.update_screen();
}

bool PanelControls::af_menu_clicked(bool ticked_before) {
  const bool ticked = !ticked_before;
  st_.par.af_on = ticked ? 1 : 0;
  act_.update_screen();
  return ticked;
}

}  // namespace panel

/*
 * Turns a parameter button into the request its picker is filled from: the picker kind, a
 * selector, often a title or size, and an offset from the click point. opener_request passes the
 * button to of_button, whose cases start from request(), add what the family or the hysteresis
 * flags call for, and finish with made(). State and panel are only read, so asking again changes
 * nothing. The selectors equal the sel_ values PanelControls::click stores for the same buttons,
 * so the two switches have to change together.
 */
#include "panel/opener_request.h"

#include "common/families.h"

namespace panel {
namespace {

using pickers::OpenRequest;
using pickers::PickerKind;

OpenRequest request(const PanelModel& pm, PickerKind kind, int selector) {
  OpenRequest r(kind, selector);
  // The mode travels as the text now shown on the mode button, not as mode_idx, so the panel must
  // be up to date before a request is built.
  r.mode_caption = pm[Ctl::mode_button].caption.toStdString();
  return r;
}

// Offsets are in twips, down first and then across; a negative dy places the picker higher. Only
// the night rate passes a dx.
std::optional<OpenerRequest> made(OpenRequest r, double dy, double dx = 0) {
  return OpenerRequest{std::move(r), dy, dx};
}

// A selector has meaning only together with its picker kind: 8 is used with Furd, frdrt and
// av_delay_picker for three different values.
std::optional<OpenerRequest> of_button(const ProgramState& st, const PanelModel& pm, Ctl b,
                                       const std::function<std::string(int)>& text) {
  const int c = st.model_code;
  switch (b) {
    case Ctl::pulse_width_button:
    case Ctl::ventricular_pulse_width_button: {
      const bool v = b == Ctl::ventricular_pulse_width_button;
      OpenRequest r = request(pm, PickerKind::Fp, v ? 1 : 0);
      // Pulse width and amplitude of one chamber name each other as partner; the amplitude case
      // below holds the opposite links, so a renamed button has to be changed in both.
      r.energy_partner = v ? "ventricular_amplitude_button" : "amplitude_button";
      return made(r, -200);
    }
    case Ctl::lv_pulse_width_button: {
      OpenRequest r = request(pm, PickerKind::Fp, 2);
      r.energy_partner = "lv_amplitude_button";
      return made(r, 200);
    }
    case Ctl::sensitivity_button:
    case Ctl::ventricular_sensitivity_button:
      return made(request(pm, PickerKind::Fsn, b == Ctl::ventricular_sensitivity_button ? 1 : 0), -200);

    case Ctl::rate_bpm_button:
    case Ctl::rate_ms_button: {
      const bool ms = b == Ctl::rate_ms_button;
      const bool frtms = is_dual_family(c) || is_dual_rr_family(c) || is_single_rr_family(c);
      int sel = ms ? 2 : 0;
      // Plus families have their own pair of selectors: the BPM button gives 20 instead of 0, the
      // ms button 26 instead of 2.
      if (is_plus_family(c)) sel = ms ? 26 : 20;
      OpenRequest r = request(pm, frtms ? PickerKind::Frtms : PickerKind::Frt, sel);
      if (is_plus_family(c) && !ms) r.height_twips = 6885;
      r.title = text(5) + (ms ? " (ms)" : " (BPM)");
      return made(r, ms ? 200 : -200);
    }

    case Ctl::refractory_button:
    case Ctl::ventricular_refractory_button: {
      const bool v = b == Ctl::ventricular_refractory_button;
      OpenRequest r = request(pm, PickerKind::Frf, v ? 1 : 0);
      // The chamber letter depends on the family: the ventricular title loses its "V " on plus
      // single families, and the other title gains "A " only where is_dual_family holds.
      if (v) r.title = (is_plus_single_family(c) ? "" : "V ") + text(10);
      else r.title = (is_dual_family(c) ? "A " : "") + text(10);
      return made(r, -200);
    }
    case Ctl::pvarp_button: {
      OpenRequest r = request(pm, PickerKind::Frf, 2);
      r.title = text(14);
      return made(r, 200);
    }

    case Ctl::upper_rate_button: {
      // Three outcomes: rate-responsive and plus families get Furd with selector 7, dual families
      // Furd with 1, and the rest furs with 1.
      const bool rr = is_dual_rr_or_plus_family(c) || is_single_rr_family(c);
      const PickerKind k = (is_dual_family(c) || rr) ? PickerKind::Furd : PickerKind::furs;
      return made(request(pm, k, rr ? 7 : 1), -1000);
    }
    case Ctl::upper_rate_mode_button:
      // click and moves_highlight exclude the same families; all three tests must agree, or the
      // highlight would move to a button that opens nothing.
      if (is_dual_rr_family(c)) return std::nullopt;
      return made(request(pm, PickerKind::Futr, 27), -200);
    case Ctl::sensor_rate_button:
      // Only the families that show the rate-response frame have a sensor upper rate.
      if (!(is_dual_rr_or_plus_family(c) || is_single_rr_family(c))) return std::nullopt;
      return made(request(pm, PickerKind::Furd, 8), 200);

    case Ctl::hysteresis_button: {
      OpenRequest r = request(pm, PickerKind::fhy, 0);
      // This width stays for AV hysteresis and for families outside both branches below, which
      // also get no title here; the rate variants widen it.
      r.width_twips = 2535;
      if (is_dual_rr_or_plus_family(c)) {
        // The mode says which hysteresis the button edits: AV delay or rate.
        if (st.av_hyst_on == -1) {
          // AV hysteresis is tested first, so it wins if both flags are set. Both count as on only
          // at -1.
          r.title = "AV Hysteresis ms";
        } else if (st.rate_hyst_on == -1) {
          r.title = "Hysteresis BPM";
          r.width_twips = 4905;
        } else {
          return std::nullopt;  // no hysteresis in this mode: nothing to offer
        }
      } else if (is_single_rr_family(c)) {
        r.title = "Hysteresis BPM";
        r.width_twips = 6105;
      }
      return made(r, 200);
    }
    case Ctl::mode_button: return made(request(pm, PickerKind::fmd, 0), -200);

    case Ctl::amplitude_button:
    case Ctl::ventricular_amplitude_button:
    case Ctl::lv_amplitude_button: {
      if (b == Ctl::lv_amplitude_button && !is_plus_crt_family(c)) return std::nullopt;
      const int sel = b == Ctl::amplitude_button ? 0 : b == Ctl::ventricular_amplitude_button ? 1 : 2;
      OpenRequest r = request(pm, PickerKind::Fam, sel);
      r.energy_partner = sel == 0   ? "pulse_width_button"
                         : sel == 1 ? "ventricular_pulse_width_button"
                                    : "lv_pulse_width_button";
      return made(r, sel == 2 ? 200 : -200);
    }
    case Ctl::lv_polarity_button: return made(request(pm, PickerKind::Futr, 28), 200);

    case Ctl::paced_av_delay_button:
    case Ctl::sensed_av_delay_button:
      return made(request(pm, PickerKind::av_delay_picker, b == Ctl::sensed_av_delay_button ? 1 : 0), -500);
    case Ctl::a_lv_delay_button: return made(request(pm, PickerKind::av_delay_picker, 2), 200);
    case Ctl::dynamic_av_delay_button:
      // A switch elsewhere; the VV delay's opener on the plus CRT family.
      if (!is_plus_crt_family(c)) return std::nullopt;
      return made(request(pm, PickerKind::av_delay_picker, 8), 200);
    case Ctl::dynamic_av_delay_0:
    case Ctl::dynamic_av_delay_1:
    case Ctl::dynamic_av_delay_2: {
      // Buttons 0, 1 and 2 give selectors 5, 6 and 7, as click stores them in sel_delay.
      const int k = b == Ctl::dynamic_av_delay_0 ? 0 : b == Ctl::dynamic_av_delay_1 ? 1 : 2;
      OpenRequest r = request(pm, PickerKind::av_delay_picker, 5 + k);
      r.title = "A V Interval";
      return made(r, -1000);
    }

    case Ctl::rate_drop_detection1_button:
    case Ctl::rate_drop_detection2_button:
    case Ctl::rate_drop_duration_button: {
      const int sel = b == Ctl::rate_drop_detection1_button   ? 11
                      : b == Ctl::rate_drop_detection2_button ? 12
                                                              : 13;
      OpenRequest r = request(pm, PickerKind::Frmbeats, sel);
      // The text numbers do not run with the selectors: 11, 12 and 13 take 38, 39 and 41, because
      // 40 titles the lower rate below.
      r.title = text(sel == 11 ? 38 : sel == 12 ? 39 : 41);
      return made(r, sel == 11 ? -1500 : -200);
    }
    case Ctl::rate_drop_rate_button: {
      OpenRequest r = request(pm, PickerKind::frdrt, 8);
      // The two texts are joined without a separator, so any space between them has to come from
      // the strings.
      r.title = text(90) + text(5) + " BPM";
      return made(r, -200);
    }
    case Ctl::rate_drop_upper_button:
    case Ctl::rate_drop_lower_button: {
      const bool up = b == Ctl::rate_drop_upper_button;
      OpenRequest r = request(pm, PickerKind::Frt, up ? 9 : 10);
      r.title = text(up ? 43 : 40) + " (BPM)";
      return made(r, -200);
    }

    case Ctl::night_rate_button: {
      OpenRequest r = request(pm, PickerKind::Frt, 21);
      r.title = text(5) + "(BPM)";
      return made(r, -200, -500);
    }
    case Ctl::night_hour_button:
    case Ctl::night_minute_button:
    case Ctl::day_hour_button:
    case Ctl::day_minute_button: {
      const int sel = b == Ctl::night_hour_button     ? 22
                      : b == Ctl::night_minute_button ? 23
                      : b == Ctl::day_hour_button     ? 24
                                                      : 25;
      OpenRequest r = request(pm, PickerKind::furs, sel);
      // Night selectors 22 and 23 take texts 46 and 47, while day selectors 24 and 25 go back to
      // 44 and 45.
      r.title = text(sel == 22 ? 46 : sel == 23 ? 47 : sel == 24 ? 44 : 45);
      return made(r, sel == 25 ? 200 : -200);
    }

    case Ctl::at_rate_button: {
      OpenRequest r = request(pm, PickerKind::Furd, 17);
      r.title = text(37);
      r.height_twips = 6855;
      return made(r, -500);
    }
    case Ctl::dynamic_rate1_button:
    case Ctl::dynamic_rate2_button:
      return made(request(pm, PickerKind::Furd, b == Ctl::dynamic_rate1_button ? 5 : 6), -1600);
    case Ctl::at_entry_button:
    case Ctl::at_exit_button: {
      const bool entry = b == Ctl::at_entry_button;
      // Frmbeats also serves the rate drop and rate response buttons; the selector alone tells it
      // which value is edited.
      OpenRequest r = request(pm, PickerKind::Frmbeats, entry ? 18 : 19);
      r.title = text(entry ? 48 : 49);
      return made(r, 200);
    }

    case Ctl::rate_up_time_button:
    case Ctl::rate_down_time_button:
    case Ctl::rate_slope_button: {
      const int sel = b == Ctl::rate_up_time_button ? 16 : b == Ctl::rate_down_time_button ? 15 : 14;
      OpenRequest r = request(pm, PickerKind::Frmbeats, sel);
      // Selectors and texts run in opposite directions: 16, 15, 14 take 53, 54, 55.
      r.title = text(sel == 16 ? 53 : sel == 15 ? 54 : 55);
      return made(r, 200);
    }

    case Ctl::blanking_button:
      // blanking_press makes this test too, but a caller that comes straight to opener_request
      // relies on it here.
      if (is_single_am_family(c)) return std::nullopt;
      return made(request(pm, PickerKind::Fbl, 0), 200);

    default:
      // Switches such as the polarity and rate drop buttons end here. A new button that opens a
      // picker needs a case here as well as in click, or its press opens nothing.
      return std::nullopt;
  }
}

}  // namespace

std::optional<OpenerRequest> opener_request(const ProgramState& st, const PanelModel& pm,
                                            Ctl button,
                                            const std::function<std::string(int)>& text) {
  std::optional<OpenerRequest> r = of_button(st, pm, button, text);
  // The name is set once here for every case, and an empty result passes through untouched.
  if (r) r->request.opener = PanelModel::key(button).toStdString();
  return r;
}

}  // namespace panel

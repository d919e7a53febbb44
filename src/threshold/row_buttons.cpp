/*
 * Turns a click on a row button of the threshold window into a request that says which picker to
 * open, where, and for which channel. Refused clicks return first, then the upper rate, which
 * needs only a flag; the other buttons get a position and a picker chosen by button and family.
 * The chosen selector value goes into the request and also into the program state.
 */
#include "threshold/row_buttons.h"

#include "common/families.h"
#include "models/model_family.h"

using pickers::PickerKind;

namespace {

bool chamber_family(int f) { return is_dual_rr_family(f) || is_plus_dual_family(f); }

// The picker's selector for amplitude, pulse width and sensitivity: the channel of the main-window
// button whose value the row button shows, so the picker edits the value the clinician sees (and
// the test steps). A row not built yet: the chamber where the family has chambers (the atrium in
// AAI), the single channel otherwise.
int channel_selector(const ProgramState& st, std::string_view source, int chamber, bool follows_chamber_on_6) {
  // The source's prefix decides first: "ventricular_" gives 1, "lv_" gives 2, any other non-empty
  // source 0. Only an empty source goes on to the family rules.
  if (source.starts_with("ventricular_")) return 1;
  if (source.starts_with("lv_")) return 2;
  if (!source.empty()) return 0;
  const int f = st.model_code;
  const int ch = chamber < 0 ? 0 : chamber;  // a hidden, empty selector reads as the first
  // With chamber 1 the result is 1, but 0 when mode_idx is 4. For the CRT family this holds only
  // if the caller passes true, as the pulse width row does.
  if (chamber_family(f) || (is_dual_crt_family(f) && follows_chamber_on_6)) return st.par.mode_idx == 4 ? 0 : ch;
  if (is_plus_single_family(f)) return 1;
  return 0;
}

}  // namespace

std::optional<PickerRequest> row_button_click(ProgramState& st, const ThresholdWindowModel& w,
                                              ThrCtl button, const QString& lmo_caption,
                                              const QString& rate_text, const PickerPlace& p) {
  // Both refusals come before the first write to st, so a refused click leaves the state as it
  // was.
  if (button == ThrCtl::mode_row) return std::nullopt;
  if (button == ThrCtl::sensed_av_delay_row && lmo_caption != QStringLiteral("VDD")) return std::nullopt;
  st.thr_grid_refresh = -1;

  PickerRequest r;
  // Returns before the position and the selectors are worked out, so no sel_ field changes here.
  if (button == ThrCtl::upper_rate_row) {
    r.upper_rate_handler = true;
    return r;
  }
  r.left = p.mouse_x + p.window_left + p.button_left + p.twips_px_x * p.fpar_left;
  r.top = 200.0f + p.mouse_y + p.window_top + p.button_top + p.tb1_height + p.fpar_top;
  const int f = st.model_code;
  switch (button) {
    case ThrCtl::rate_row:
      r.selector = PickerSelector::sel_param;
      r.caption = rate_text + QStringLiteral(" (BPM)");
      // The first matching family wins; a branch that sets no height or selector value leaves the
      // request's default.
      if (is_dual_family(f)) {
        r.picker = PickerKind::Frtms;
        r.height_twips = 3705;
      } else if (is_dual_rr_family(f) || is_single_rr_family(f)) {
        r.picker = PickerKind::Frtms;
      } else if (is_plus_family(f)) {
        r.picker = PickerKind::Frt;
        r.selector_value = 20;
      } else {
        r.picker = PickerKind::Frt;
      }
      break;
    case ThrCtl::pulse_width_row:
      r.picker = PickerKind::Fp;
      r.selector = PickerSelector::sel_pw;
      r.selector_value = channel_selector(st, w[ThrCtl::pulse_width_row].source, w.chamber, true);
      r.bring_to_front = false;
      break;
    case ThrCtl::amplitude_row:
      r.picker = PickerKind::Fam;
      r.selector = PickerSelector::sel_amp;
      r.selector_value = channel_selector(st, w[ThrCtl::amplitude_row].source, w.chamber, false);
      r.setup = PickerSetup::amplitude;
      break;
    case ThrCtl::sensitivity_row:
      r.picker = PickerKind::Fsn;
      r.selector = PickerSelector::sel_sens;
      r.selector_value = channel_selector(st, w[ThrCtl::sensitivity_row].source, w.chamber, false);
      r.setup = PickerSetup::sensitivity;
      break;
    case ThrCtl::paced_av_delay_row:
    case ThrCtl::sensed_av_delay_row:
      r.picker = PickerKind::av_delay_picker;
      r.selector = PickerSelector::sel_delay;
      // Both delay rows open the same picker; the selector value and the setup tell it which delay
      // is meant.
      r.selector_value = button == ThrCtl::paced_av_delay_row ? 0 : 1;
      r.setup = button == ThrCtl::paced_av_delay_row ? PickerSetup::paced_av_delay : PickerSetup::sensed_av_delay;
      r.owner_main = true;
      break;
    default:
      // No picker opens for any other button, so the -1 set above is replaced by 0.
      st.thr_grid_refresh = 0;
      return std::nullopt;
  }
  // Only the field of this selector is written; the others keep their earlier values. A pulse
  // width click on an "lv_" source leaves 2 in both sel_pw and the request.
  switch (r.selector) {
    case PickerSelector::sel_param:
      st.sel_param = r.selector_value;
      break;
    case PickerSelector::sel_pw:
      st.sel_pw = r.selector_value;
      break;
    case PickerSelector::sel_amp:
      st.sel_amp = r.selector_value;
      break;
    case PickerSelector::sel_sens:
      st.sel_sens = r.selector_value;
      break;
    case PickerSelector::sel_delay:
      st.sel_delay = r.selector_value;
      break;
    case PickerSelector::None:
      break;
  }
  return r;
}

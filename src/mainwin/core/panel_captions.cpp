/*
 * Sets the visibility, enabled state and captions of the parameter panel's controls in a
 * PanelModel, without drawing anything. The reset functions bring the panel back to a common or a
 * drawn state, and the hide and move helpers then adapt it to a family. Later writes win over
 * earlier ones, so the order of steps inside a reset and between these calls decides the result.
 * Numbered texts come through the TextLookup passed in, while a few captions are fixed in the
 * code.
 */
#include "mainwin/core/panel_captions.h"

#include <initializer_list>
#include <vector>

#include "common/families.h"
#include "common/numbers.h"

namespace {

using C = Ctl;

void show(PanelModel& pm, std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].visible = on;
}

void enable(PanelModel& pm, std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].enabled = on;
}

struct CaptionText {
  Ctl ctl;
  int text;
};

// Several controls share a string: 6 captions both amplitude frames and 7 both pulse width frames,
// so editing one string changes two places on the panel.
constexpr CaptionText kCaptions[] = {
    {C::interrogate_button, 101},    {C::program_button, 102},    {C::cancel_button, 128}, {C::battery_frame, 2},
    {C::mode_frame, 4},         {C::rate_frame, 5},        {C::amplitude_frame, 6},         {C::pulse_width_frame, 7},
    {C::hysteresis_frame, 9},        {C::sensing_frame, 8},        {C::refractory_frame, 10},       {C::blanking_frame, 12},
    {C::upper_rate_frame, 13},       {C::ventricular_amplitude_frame, 6},         {C::ventricular_pulse_width_frame, 7},        {C::pvarp_frame, 14},
    {C::av_delay_frame, 15},       {C::ventricular_sensing_frame, 8},       {C::ventricular_refractory_frame, 10},      {C::bivent_frame, 21},
    {C::dynamic_av_delay_frame, 16},      {C::polarity_frame, 11},   {C::rate_response_frame, 19},     {C::atrial_tachy_frame, 17},
    {C::features_frame, 20}, {C::lv_amplitude_frame, 24},         {C::lv_pulse_width_frame, 22},       {C::a_lv_delay_frame, 23},
    {C::rate_drop_frame, 25},    {C::rate_drop_rate_frame, 28},  {C::rate_drop_limits_frame, 27},   {C::rate_drop_detection_frame, 26},
    {C::night_rate_frame, 18}, {C::interval_frame, 58},
};

}  // namespace

QString sno_text(int model_code, int serial_no) {
  return QString::fromLatin1(family_serial_letter(model_code)) + QString::fromStdString(num::str(serial_no));
}

QString serial_label_text(const ModelState& st) {
  if (st.no_implant() && st.family_from_menu) return QStringLiteral("-----");
  return sno_text(st.model_code, st.serial_no);
}

namespace {

// Every control inside the parameter panel, frames and what they hold.
const std::vector<Ctl>& panel_controls() {
  // Built on the first call and kept, which is enough because the parent links are compile-time
  // constants.
  static const std::vector<Ctl> all = [] {
    std::vector<Ctl> out;
    for (Ctl c : PanelModel::all()) {
      // Climbs the parent links until it meets the parameter panel or a control that is its own
      // parent. rate_bpm_button goes to rate_frame, then parameter_panel, and is taken;
      // ecg_picture ends at main_form and is left out. The test c != p keeps the panel out of its
      // own list.
      Ctl p = c;
      while (p != Ctl::parameter_panel && ctl_info(p).parent != p) p = ctl_info(p).parent;
      if (p == Ctl::parameter_panel && c != p) out.push_back(c);
    }
    return out;
  }();
  return all;
}

// The detail frames shown by their "Show" boxes.
struct ShownByBox {
  Ctl box, frame;
};
constexpr ShownByBox kShownByBox[] = {{Ctl::antitachy_show_box, Ctl::atrial_tachy_frame},
                                      {Ctl::night_show_box, Ctl::night_rate_frame},
                                      {Ctl::rate_response_show_box, Ctl::rate_response_frame}};

}  // namespace

void reset_panel_common(PanelModel& pm, const LayoutValues& lay, const TextLookup& text) {
  // A family screen hides or disables what its family, mode and features do not have; the common
  // layout gives every control of the panel back as drawn (shown, enabled), so that nothing one
  // family or mode hid or disabled stays so for the next. The detail frames follow their boxes.
  for (Ctl c : panel_controls()) {
    // The constructor of PanelModel hides this frame, and the general show below would bring it
    // into view.
    if (c == C::model_name_frame) continue;
    pm[c].visible = true;
    pm[c].enabled = true;
  }
  // Must follow the loop, which has just shown these frames: a box value of 0 hides its frame
  // again, and a nonzero value leaves it shown.
  for (const ShownByBox& s : kShownByBox) pm[s.frame].visible = pm[s.box].value != 0;
  enable(pm, {C::rate_ms_button, C::upper_rate_mode_button}, true);
  // Undoes the loop's enabling for this one button. It stays visible, so it appears disabled until
  // other code enables it.
  enable(pm, {C::sensed_av_delay_button}, false);
  // Hiding a frame leaves the flags of the controls inside it alone: rate_drop_button keeps
  // visible = true while rate_drop_frame is false, so code that asks whether a button can be seen
  // has to look at its frame too.
  show(pm,
       {C::lead_monitor_button, C::lv_polarity_button, C::hysteresis_search_box, C::auto_polarity_box, C::features_frame, C::antitachy_show_frame, C::bivent_frame,
        C::lv_pulse_width_frame, C::lv_amplitude_frame, C::a_lv_delay_frame, C::auto_measure_frame, C::rate_drop_frame, C::rate_drop_rate_frame, C::rate_drop_limits_frame,
        C::rate_drop_detection_frame, C::rate_response_show_frame, C::night_show_frame},
       false);
  show(pm,
       {C::rate_frame, C::amplitude_frame, C::ventricular_amplitude_frame, C::pulse_width_frame, C::ventricular_pulse_width_frame, C::hysteresis_frame, C::dynamic_av_delay_frame, C::sensing_frame, C::ventricular_sensing_frame,
        C::refractory_frame, C::ventricular_refractory_frame, C::av_delay_frame, C::upper_rate_frame, C::blanking_frame, C::pvarp_frame, C::polarity_frame, C::rate_bpm_button,
        C::rate_ms_button, C::amplitude_button, C::ventricular_amplitude_button, C::pulse_width_button, C::ventricular_pulse_width_button, C::hysteresis_button, C::hysteresis_interval_button, C::sensitivity_button, C::ventricular_sensitivity_button, C::refractory_button,
        C::ventricular_refractory_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::upper_rate_button, C::upper_rate_mode_button, C::dynamic_av_delay_button, C::blanking_button, C::pvarp_button, C::sensing_polarity_button,
        C::atrial_polarity_button, C::ventricular_polarity_button},
       true);
  // The loop above restores only the visible and enabled flags, so a changed width has to be put
  // back separately.
  pm[C::lv_amplitude_button].width = lay.lay_w6;
  // Replaces string 15, which show_frame_captions gives the same frame; whichever of the two runs
  // last decides the caption.
  pm[C::av_delay_frame].caption = QStringLiteral("AVI (Pace/Sen)");
  pm[C::rate_drop_button].caption = text(132);
  // Off unless the family screen says otherwise: the rules read it, and a family without Bivent
  // does not caption it (never the "ON" of a CRT implant before).
  pm[C::bivent_button].caption = text(132);
}

void reset_panel_to_design(PanelModel& pm, const TextLookup& text) {
  // Constructed once and left unchanged. The captions go into a copy on each call, because they
  // depend on the lookup passed in.
  static const PanelModel design;
  PanelModel drawn = design;
  show_frame_captions(drawn, text);
  for (Ctl c : panel_controls()) {
    if (c == C::serial_label || c == C::model_label || c == C::battery_label) continue;
    PanelControl& now = pm[c];
    const PanelControl& d = drawn[c];
    // Copied field by field, since assigning the whole control would also overwrite the position
    // and size that the layout has given it.
    now.caption = d.caption;
    now.visible = d.visible;
    now.enabled = d.enabled;
    now.colour = d.colour;
    now.tag = d.tag;
    now.tooltip = d.tooltip;
    now.value = d.value;
    now.word_wrap = d.word_wrap;
    now.selected = d.selected;
    now.highlighted = d.highlighted;
    now.implant_mark = d.implant_mark;
  }
}

void reset_panel_after_marking(PanelModel& pm, const TextLookup& text) {
  enable(pm, {C::hysteresis_button, C::pulse_width_button, C::refractory_button, C::sensing_polarity_button, C::ventricular_polarity_button}, true);
  pm[C::hysteresis_frame].caption = text(9);
}

void hide_dual_chamber_group(PanelModel& pm) {
  // Of the upper rate group only the two buttons are hidden; upper_rate_frame itself keeps its
  // flag.
  show(pm,
       {C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::ventricular_sensitivity_button, C::ventricular_refractory_button, C::upper_rate_button, C::upper_rate_mode_button, C::atrial_polarity_button, C::ventricular_amplitude_frame, C::ventricular_pulse_width_frame,
        C::ventricular_sensing_frame, C::ventricular_refractory_frame, C::av_delay_frame, C::blanking_frame, C::pvarp_frame, C::dynamic_av_delay_frame},
       false);
}

void move_to_frblk(PanelModel& pm, Ctl frame) {
  // Copies the position the blanking frame has at this moment, so that frame must be placed first,
  // and moving it later does not take the other frame along. Both lie directly in the parameter
  // panel, so their coordinates share one unit. Width and height stay as they were.
  pm[frame].left = pm[C::blanking_frame].left;
  pm[frame].top = pm[C::blanking_frame].top;
}

void move_to_pvarp_frvref(PanelModel& pm, Ctl frame) {
  pm[frame].left = pm[C::pvarp_frame].left;
  pm[frame].top = pm[C::ventricular_refractory_frame].top;
}

void show_frame_captions(PanelModel& pm, const TextLookup& text) {
  for (const CaptionText& c : kCaptions) pm[c.ctl].caption = text(c.text);
  // Joined from two strings, which is why this frame has no row in kCaptions.
  pm[C::serial_model_frame].caption = text(1) + QStringLiteral("  and  ") + text(3);
  pm[C::auto_measure_frame].caption = QStringLiteral("Auto Measure");
}

std::optional<QString> panel_hint(Ctl c) {
  switch (c) {
    case Ctl::mode_frame: return QStringLiteral("Mode");
    case Ctl::rate_frame: return QStringLiteral("Rate");
    case Ctl::amplitude_frame: return QStringLiteral("Amplitude");
    case Ctl::pulse_width_frame: return QStringLiteral("Pulse Width");
    case Ctl::refractory_frame: return QStringLiteral("Refrectory");
    case Ctl::sensing_frame: return QStringLiteral("Sensing");
    case Ctl::parameter_panel: return QStringLiteral("Ready");
    default: return std::nullopt;
  }
}

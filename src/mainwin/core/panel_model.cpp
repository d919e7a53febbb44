/*
 * Supplies the constant facts about each control and the state a new PanelModel starts in. kInfo
 * is indexed by Ctl and answers ctl_info and ctl_unit, which the lookup functions and the
 * constructor build on. The constructor first gives every control a default size from its unit and
 * kind, then lays the kDesign rows over it, so a design value wins over a default. The functions
 * key, find, children and all read only the control table and do not depend on the state of a
 * particular model.
 */
#include "mainwin/core/panel_model.h"

namespace {

// Generated from the same rows as the Ctl enumeration, so kInfo[i] describes the control whose
// value is i. Writing rows by hand here would break that match.
constexpr CtlInfo kInfo[] = {
#define PM_CTL_INFO(id, name, index, kind, parent) {name, index, CtlKind::kind, Ctl::parent},
    PM_PANEL_CONTROLS(PM_CTL_INFO)
#undef PM_CTL_INFO
};
// The constructor walks kInfo with an index that runs up to kCtlCount, so the two sizes have to
// agree.
static_assert(std::size(kInfo) == kCtlCount);

// Design state of the controls whose drawn values the program relies on (places the layout
// keeps, sizes of the window's fixed areas) or whose captions no routine writes.
struct Design {
  Ctl ctl;
  const char* caption;  // nullptr: keep the kind's default (empty)
  double left, top, width, height;  // negative: keep the kind's default
  // Rows that stop after the height get -1 here and leave the font alone. A given size also makes
  // the font bold, as for the two colon labels with 18.
  double font = -1;
};

// The constructor applies a number only when it is 0 or more. Zero is thus a real position, such
// as the top of battery_frame, and a negative coordinate cannot be given in a design row.
constexpr double k_ = -1;  // keep the default

// Each row names its control, so the order is free, unlike in kInfo. If a control had two rows,
// the later one would win for the values it gives.
constexpr Design kDesign[] = {
    // The window's fixed areas (pixels).
    {Ctl::interrogate_button, "Interrogate", k_, k_, k_, 22},
    {Ctl::program_button, "Program", k_, k_, k_, 30},
    {Ctl::cancel_button, "Cancel", k_, k_, k_, 30},
    {Ctl::ecg_size_button, nullptr, k_, k_, 17, 41},
    {Ctl::marker_frame, nullptr, k_, k_, 209, 73},
    {Ctl::ecg_frame, nullptr, k_, k_, 289, 89},
    {Ctl::interval_frame, "Interval", k_, k_, 209, 65},
    {Ctl::heart_rate_picture, nullptr, k_, k_, 28, 26},
    {Ctl::heart_rate_label, nullptr, k_, k_, 41, 25},
    // Frames (panel pixels); the placement pass sets every value but these.
    {Ctl::serial_model_frame, "Serial No. and Model", 8, 0, k_, k_},
    {Ctl::battery_frame, "Battery", k_, 0, k_, k_},
    {Ctl::battery_label, "......", 150, k_, k_, k_},
    {Ctl::mode_frame, "Mode", k_, 0, k_, k_},
    {Ctl::polarity_frame, "Polarity", k_, 0, k_, k_},
    {Ctl::model_name_frame, nullptr, k_, 64, k_, k_},
    {Ctl::rate_frame, "Rate", 8, k_, k_, k_},
    {Ctl::hysteresis_frame, "Hysteresis", 8, k_, k_, k_},
    {Ctl::upper_rate_frame, "Upper Rate", 8, k_, k_, k_},
    {Ctl::rate_drop_detection_frame, "1st - 2nd Detection", 568, k_, k_, k_},
    {Ctl::av_delay_frame, "AVI (Pace/Sen)", 8, k_, k_, k_},
    {Ctl::rate_drop_rate_frame, "RD Rate - Duration ", 552, k_, k_, k_},
    {Ctl::rate_drop_limits_frame, "Upper - Lower Limit", 552, k_, k_, k_},
    {Ctl::dynamic_av_delay_frame, "Dynamic AVI", 8, k_, k_, k_},
    {Ctl::features_frame, "Features", 8, 334, 250, 130},
    {Ctl::amplitude_frame, "Amplitude", k_, k_, k_, k_},
    {Ctl::ventricular_amplitude_frame, "Amplitude", k_, k_, k_, k_},
    {Ctl::pulse_width_frame, "Pulse Width", k_, k_, k_, k_},
    {Ctl::ventricular_pulse_width_frame, "Pulse Width", k_, k_, k_, k_},
    {Ctl::sensing_frame, "Sensing", k_, k_, k_, k_},
    {Ctl::ventricular_sensing_frame, "Sensing", k_, k_, k_, k_},
    {Ctl::refractory_frame, "Refrectory", k_, k_, k_, k_},
    {Ctl::ventricular_refractory_frame, "Refrectory", k_, k_, k_, k_},
    {Ctl::blanking_frame, "V Blanking", k_, k_, k_, k_},
    {Ctl::pvarp_frame, "PVARP", k_, k_, k_, k_},
    {Ctl::bivent_frame, "BiVent", k_, k_, k_, k_},
    {Ctl::lv_amplitude_frame, "LV Amp", k_, k_, k_, k_},
    {Ctl::lv_pulse_width_frame, "LV PW", k_, k_, k_, k_},
    {Ctl::a_lv_delay_frame, "A-LV Delay", k_, k_, k_, k_},
    {Ctl::auto_measure_frame, "AM", k_, k_, k_, k_},
    {Ctl::atrial_tachy_frame, "A - Tachy Therapy", k_, k_, k_, k_},
    {Ctl::antitachy_show_frame, "Antitachycardia Therapy", k_, k_, k_, k_},
    {Ctl::rate_response_show_frame, "Rate Response", k_, k_, k_, k_},
    {Ctl::rate_response_frame, "Rate Response", k_, k_, k_, k_},
    {Ctl::night_show_frame, "Night Para", k_, k_, k_, k_},
    {Ctl::night_rate_frame, "Night Rate Parameters", k_, k_, k_, k_},
    {Ctl::rate_drop_frame, "Rate Drop", k_, k_, k_, k_},
    // Inside the frames (twips).
    {Ctl::serial_label, "65535", k_, k_, k_, k_},
    {Ctl::rate_drop_button, nullptr, 240, 300, k_, k_},
    {Ctl::rate_drop_rate_button, nullptr, 120, 345, k_, k_},
    {Ctl::rate_drop_duration_button, nullptr, k_, 345, k_, k_},
    {Ctl::rate_drop_upper_button, nullptr, 195, 360, k_, k_},
    {Ctl::rate_drop_lower_button, nullptr, k_, 330, k_, k_},
    {Ctl::rate_drop_detection1_button, nullptr, 195, 315, k_, k_},
    {Ctl::rate_drop_detection2_button, nullptr, k_, 315, k_, k_},
    {Ctl::rate_response_show_box, "Show", 120, 360, k_, k_},
    {Ctl::antitachy_show_box, "Show", 360, 360, k_, k_},
    {Ctl::night_show_box, "Show", 120, 360, k_, k_},
    {Ctl::atrial_polarity_button, nullptr, 120, 240, k_, k_},
    {Ctl::auto_polarity_box, "Auto Pol", 240, k_, 1215, 255},
    {Ctl::lead_monitor_button, "Lead Monitor", k_, k_, k_, k_},
    {Ctl::hysteresis_search_box, "Search", k_, k_, k_, k_},
    {Ctl::dynamic_low_label, "less", 120, 240, k_, k_},
    {Ctl::dynamic_mid_label, "Between", k_, k_, k_, k_},
    {Ctl::dynamic_high_label, "Greater", k_, k_, k_, k_},
    {Ctl::sensor_rate_label, "Sensor Rate", 120, 255, k_, k_},
    {Ctl::rate_up_time_label, "UpTime(S)", k_, k_, k_, k_},
    {Ctl::rate_down_time_label, "DnTime(m)", k_, k_, k_, k_},
    {Ctl::rate_slope_label, "Slope", k_, k_, k_, k_},
    {Ctl::arc_box, " ARC", k_, 240, 735, 315},
    {Ctl::at_rate_label, "AT Rate(bpm)", 120, 375, k_, k_},
    {Ctl::at_entry_label, "AT Entry", k_, k_, k_, k_},
    {Ctl::at_exit_label, "Exit Counts", k_, k_, k_, k_},
    {Ctl::antitachy_box, "Enable", k_, 360, 855, 315},
    {Ctl::night_rate_label, "Night Rate", 120, 360, k_, k_},
    {Ctl::night_time_label, "Night Time", 120, 720, k_, k_},
    {Ctl::day_time_label, "Day Time", 120, 1080, k_, k_},
    {Ctl::night_rate_button, nullptr, k_, 360, k_, k_},
    {Ctl::night_hour_button, nullptr, k_, 720, k_, k_},
    {Ctl::night_minute_button, nullptr, k_, 735, k_, k_},
    {Ctl::day_hour_button, nullptr, k_, 1080, k_, k_},
    {Ctl::day_minute_button, nullptr, k_, 1095, k_, k_},
    {Ctl::night_box, "Enable", k_, 240, 855, 255},
    {Ctl::auto_day_rate_box, "Auto Day rate", 120, k_, 1575, 255},
    {Ctl::night_colon_label, ":", k_, k_, 120, k_, 18},
    {Ctl::day_colon_label, ":", k_, k_, 120, k_, 18},
    {Ctl::rate_drop_box, "Rate Drop", 120, 240, k_, k_},
    {Ctl::bivent_box, "Bivent", 120, 540, k_, k_},
    {Ctl::af_box, "AF", 120, 840, k_, k_},
    {Ctl::pvc_box, "PVC/PMT", 1800, 240, k_, k_},
    {Ctl::ncap_box, "NCAP", 1800, 540, k_, k_},
    {Ctl::vsp_box, "VSP", 1800, 840, k_, k_},
    {Ctl::lv_first_box, "LV First", k_, k_, k_, k_},
    {Ctl::lv_only_box, "LV Only", k_, k_, k_, k_},
};

void set_kind_default(PanelControl& c, const CtlInfo& info) {
  // The subtraction recovers the control's index from the address, so info must refer to an
  // element of kInfo itself; a copy would give a meaningless index.
  switch (ctl_unit(static_cast<Ctl>(&info - kInfo))) {
    case CtlUnit::Twips:
      c.left = 120;
      c.top = 240;
      c.width = 1200;
      // At 96 dots per inch a pixel is 15 twips, so these heights come to 17 and 25 pixels.
      c.height = info.kind == CtlKind::CheckBox ? 255 : 375;
      break;
    case CtlUnit::PanelPixels:
    case CtlUnit::WindowPixels:
      // Left and top are not touched for pixel controls and keep what PanelControl starts with,
      // unless a design row sets them.
      c.width = 100;
      c.height = 60;
      break;
  }
}

}  // namespace

const CtlInfo& ctl_info(Ctl c) { return kInfo[static_cast<std::size_t>(c)]; }

CtlUnit ctl_unit(Ctl c) {
  Ctl parent = ctl_info(c).parent;
  // The second test is for av_delay_picker, a window that is its own parent and not part of
  // main_form; without it the window would fall through to twips.
  if (parent == Ctl::main_form || parent == c) return CtlUnit::WindowPixels;
  if (parent == Ctl::parameter_panel) return CtlUnit::PanelPixels;
  return CtlUnit::Twips;
}

PanelModel::PanelModel() {
  for (std::size_t i = 0; i < kCtlCount; ++i) set_kind_default(ctl_[i], kInfo[i]);
  for (const Design& d : kDesign) {
    PanelControl& c = (*this)[d.ctl];
    if (d.caption) c.caption = QString::fromUtf8(d.caption);
    if (d.left >= 0) c.left = d.left;
    if (d.top >= 0) c.top = d.top;
    if (d.width >= 0) c.width = d.width;
    if (d.height >= 0) c.height = d.height;
    if (d.font >= 0) {
      c.font_size = d.font;
      c.font_bold = true;
    }
  }
  (*this)[Ctl::model_name_frame].visible = false;  // holds the model name, never shown
  (*this)[Ctl::marker_frame].visible = false;
}

QString PanelModel::key(Ctl c) {
  const CtlInfo& info = ctl_info(c);
  QString k = QString::fromLatin1(info.name);
  if (info.index >= 0) k += QStringLiteral("(%1)").arg(info.index);
  return k;
}

// Compares the full key, with case, so "polarity_button" finds nothing while "polarity_button(2)"
// finds atrial_polarity_button. The search is linear and builds a string for each control it
// passes, so keep the resulting Ctl rather than searching repeatedly.
std::optional<Ctl> PanelModel::find(QStringView key) {
  for (Ctl c : all())
    if (PanelModel::key(c) == key) return c;
  return std::nullopt;
}

// Lists direct children only, in table order: for parameter_panel that means its frames, not the
// buttons inside them. A control that holds nothing gives an empty list.
std::vector<Ctl> PanelModel::children(Ctl parent) {
  std::vector<Ctl> out;
  for (Ctl c : all())
    if (c != parent && ctl_info(c).parent == parent) out.push_back(c);
  return out;
}

// Builds a new vector on each call, so a caller that needs the list often should keep its result.
std::vector<Ctl> PanelModel::all() {
  std::vector<Ctl> out;
  out.reserve(kCtlCount);
  // The cast is valid because the enumerators run from 0 to kCtlCount - 1 without gaps.
  for (std::size_t i = 0; i < kCtlCount; ++i) out.push_back(static_cast<Ctl>(i));
  return out;
}

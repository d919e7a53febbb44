/*
 * Derives the Ctl enumeration, the control count and, in panel_model.cpp, the info table from one
 * macro list. Each use hands PM_PANEL_CONTROLS a small macro that turns a row into one piece of
 * code, so the results share the order of the rows and a Ctl value doubles as an array index. The
 * parent column forms a tree: rate_bpm_button sits in rate_frame, that in parameter_panel, and
 * that in main_form. The tree decides which controls belong to the panel and in which unit a
 * control's position is measured.
 */
#pragma once
// Every named control of the main window that the layout, the display update and the change
// marking address: the window areas, the parameter panel's frames and what sits in them.
// One line per control: identifier, name as the form calls it, array index (-1 for none),
// kind and the control it sits in. Array elements share their name ("polarity_button", "dynamic_av_delay").

#include <cstddef>

// The rows of the table below name these values without a prefix, and the info table in
// panel_model.cpp puts CtlKind:: in front, so a new kind has to be added here before a row can use
// it. The kind does not decide the unit of a position: parameter_panel is a Panel measured in
// window pixels, and a Label or FlatButton can be in window pixels or in twips depending on its
// parent.
enum class CtlKind { Window, Panel, Frame, FlatButton, Label, CheckBox, Picture, Grid };

// clang-format off
#define PM_PANEL_CONTROLS(X) \
  /* windows and the main window's areas (window pixels) */ \
  X(main_form,        "main_form",        -1, Window,     main_form) \
  X(av_delay_picker,          "av_delay_picker",          -1, Window,     av_delay_picker) \
  X(parameter_panel,         "parameter_panel",         -1, Panel,      main_form) \
  X(ecg_picture,     "ecg_picture",     -1, Picture,    main_form) \
  X(ecg_size_button,      "ecg_size_button",      -1, FlatButton, main_form) \
  X(command_log_list,        "command_log_list",        -1, Grid,       main_form) \
  X(interrogate_button,      "interrogate_button",      -1, FlatButton, main_form) \
  X(program_button,      "program_button",      -1, FlatButton, main_form) \
  X(cancel_button,   "cancel_button",   -1, FlatButton, main_form) \
  X(implant_info_frame, "implant_info_frame", -1, Frame,      main_form) \
  X(implant_info_label, "implant_info_label", -1, Label,      implant_info_frame) \
  X(ecg_frame,        "ecg_frame",        -1, Frame,      main_form) \
  X(marker_frame,       "marker_frame",       -1, Frame,      main_form) \
  X(interval_frame,      "interval_frame",      -1, Frame,      main_form) \
  X(heart_rate_picture,        "heart_rate_picture",        -1, Picture,    main_form) \
  X(heart_rate_label,        "heart_rate_label",        -1, Label,      main_form) \
  /* frames of the parameter panel (panel pixels) */ \
  X(serial_model_frame,       "serial_model_frame",       -1, Frame, parameter_panel) \
  X(battery_frame,       "battery_frame",       -1, Frame, parameter_panel) \
  X(mode_frame,         "mode_frame",         -1, Frame, parameter_panel) \
  X(polarity_frame,    "polarity_frame",    -1, Frame, parameter_panel) \
  X(rate_response_show_frame,        "rate_response_show_frame",        -1, Frame, parameter_panel) \
  X(antitachy_show_frame,        "antitachy_show_frame",        -1, Frame, parameter_panel) \
  X(night_show_frame,     "night_show_frame",     -1, Frame, parameter_panel) \
  X(model_name_frame,       "model_name_frame",       -1, Frame, parameter_panel) \
  X(rate_frame,        "rate_frame",        -1, Frame, parameter_panel) \
  X(amplitude_frame,         "amplitude_frame",         -1, Frame, parameter_panel) \
  X(pulse_width_frame,         "pulse_width_frame",         -1, Frame, parameter_panel) \
  X(hysteresis_frame,        "hysteresis_frame",        -1, Frame, parameter_panel) \
  X(sensing_frame,        "sensing_frame",        -1, Frame, parameter_panel) \
  X(refractory_frame,        "refractory_frame",        -1, Frame, parameter_panel) \
  X(blanking_frame,        "blanking_frame",        -1, Frame, parameter_panel) \
  X(upper_rate_frame,        "upper_rate_frame",        -1, Frame, parameter_panel) \
  X(ventricular_amplitude_frame,         "ventricular_amplitude_frame",         -1, Frame, parameter_panel) \
  X(ventricular_pulse_width_frame,        "ventricular_pulse_width_frame",        -1, Frame, parameter_panel) \
  X(pvarp_frame,        "pvarp_frame",        -1, Frame, parameter_panel) \
  X(rate_drop_frame,     "rate_drop_frame",     -1, Frame, parameter_panel) \
  X(rate_drop_detection_frame,     "rate_drop_detection_frame",     -1, Frame, parameter_panel) \
  X(av_delay_frame,        "av_delay_frame",        -1, Frame, parameter_panel) \
  X(ventricular_sensing_frame,       "ventricular_sensing_frame",       -1, Frame, parameter_panel) \
  X(ventricular_refractory_frame,       "ventricular_refractory_frame",       -1, Frame, parameter_panel) \
  X(auto_measure_frame,        "auto_measure_frame",        -1, Frame, parameter_panel) \
  X(rate_drop_rate_frame,   "rate_drop_rate_frame",   -1, Frame, parameter_panel) \
  X(rate_drop_limits_frame,    "rate_drop_limits_frame",    -1, Frame, parameter_panel) \
  X(dynamic_av_delay_frame,       "dynamic_av_delay_frame",       -1, Frame, parameter_panel) \
  X(lv_amplitude_frame,          "lv_amplitude_frame",          -1, Frame, parameter_panel) \
  X(lv_pulse_width_frame,        "lv_pulse_width_frame",        -1, Frame, parameter_panel) \
  X(a_lv_delay_frame,         "a_lv_delay_frame",         -1, Frame, parameter_panel) \
  X(bivent_frame,          "bivent_frame",          -1, Frame, parameter_panel) \
  X(rate_response_frame,      "rate_response_frame",      -1, Frame, parameter_panel) \
  X(atrial_tachy_frame,    "atrial_tachy_frame",    -1, Frame, parameter_panel) \
  X(night_rate_frame,  "night_rate_frame",  -1, Frame, parameter_panel) \
  X(features_frame,  "features_frame",  -1, Frame, parameter_panel) \
  /* inside the frames (twips of the frame) */ \
  X(serial_label,          "serial_label",          -1, Label,      serial_model_frame) \
  X(model_label,        "model_label",        -1, Label,      serial_model_frame) \
  X(battery_label,         "battery_label",         -1, Label,      battery_frame) \
  X(mode_button,          "mode_button",          -1, FlatButton, mode_frame) \
  X(atrial_polarity_button,       "polarity_button",          2, FlatButton, polarity_frame) \
  X(ventricular_polarity_button,       "polarity_button",          3, FlatButton, polarity_frame) \
  X(sensing_polarity_button,       "polarity_button",          1, FlatButton, polarity_frame) \
  X(lead_monitor_button,     "lead_monitor_button",     -1, FlatButton, polarity_frame) \
  X(auto_polarity_box,   "auto_polarity_box",   -1, CheckBox,   polarity_frame) \
  X(rate_response_show_box,        "rate_response_show_box",        -1, CheckBox,   rate_response_show_frame) \
  X(antitachy_show_box,        "antitachy_show_box",        -1, CheckBox,   antitachy_show_frame) \
  X(night_show_box,     "night_show_box",     -1, CheckBox,   night_show_frame) \
  X(rate_bpm_button,        "rate_bpm_button",        -1, FlatButton, rate_frame) \
  X(rate_ms_button,         "rate_ms_button",         -1, FlatButton, rate_frame) \
  X(amplitude_button,          "amplitude_button",          -1, FlatButton, amplitude_frame) \
  X(pulse_width_button,           "pulse_width_button",           -1, FlatButton, pulse_width_frame) \
  X(hysteresis_button,          "hysteresis_button",          -1, FlatButton, hysteresis_frame) \
  X(hysteresis_interval_button,         "hysteresis_interval_button",         -1, FlatButton, hysteresis_frame) \
  X(hysteresis_search_box,        "hysteresis_search_box",        -1, CheckBox,   hysteresis_frame) \
  X(sensitivity_button,         "sensitivity_button",         -1, FlatButton, sensing_frame) \
  X(refractory_button,         "refractory_button",         -1, FlatButton, refractory_frame) \
  X(blanking_button,          "blanking_button",          -1, FlatButton, blanking_frame) \
  X(upper_rate_button,         "upper_rate_button",         -1, FlatButton, upper_rate_frame) \
  X(upper_rate_mode_button,         "upper_rate_mode_button",         -1, FlatButton, upper_rate_frame) \
  X(ventricular_amplitude_button,          "ventricular_amplitude_button",          -1, FlatButton, ventricular_amplitude_frame) \
  X(ventricular_pulse_width_button,          "ventricular_pulse_width_button",          -1, FlatButton, ventricular_pulse_width_frame) \
  X(pvarp_button,       "pvarp_button",       -1, FlatButton, pvarp_frame) \
  X(rate_drop_button,      "rate_drop_button",      -1, FlatButton, rate_drop_frame) \
  X(rate_drop_detection1_button,     "rate_drop_detection1_button",     -1, FlatButton, rate_drop_detection_frame) \
  X(rate_drop_detection2_button,     "rate_drop_detection2_button",     -1, FlatButton, rate_drop_detection_frame) \
  X(paced_av_delay_button,         "paced_av_delay_button",         -1, FlatButton, av_delay_frame) \
  X(sensed_av_delay_button,         "sensed_av_delay_button",         -1, FlatButton, av_delay_frame) \
  X(dynamic_av_delay_button,       "dynamic_av_delay_button",       -1, FlatButton, av_delay_frame) \
  X(ventricular_sensitivity_button,         "ventricular_sensitivity_button",         -1, FlatButton, ventricular_sensing_frame) \
  X(ventricular_refractory_button,         "ventricular_refractory_button",         -1, FlatButton, ventricular_refractory_frame) \
  X(auto_measure_button,         "auto_measure_button",         -1, FlatButton, auto_measure_frame) \
  X(rate_drop_rate_button,    "rate_drop_rate_button",    -1, FlatButton, rate_drop_rate_frame) \
  X(rate_drop_duration_button,     "rate_drop_duration_button",     -1, FlatButton, rate_drop_rate_frame) \
  X(rate_drop_upper_button,      "rate_drop_upper_button",      -1, FlatButton, rate_drop_limits_frame) \
  X(rate_drop_lower_button,      "rate_drop_lower_button",      -1, FlatButton, rate_drop_limits_frame) \
  X(dynamic_low_label,       "dynamic_low_label",       -1, Label,      dynamic_av_delay_frame) \
  X(dynamic_rate1_button,        "dynamic_rate1_button",        -1, FlatButton, dynamic_av_delay_frame) \
  X(dynamic_mid_label,       "dynamic_mid_label",       -1, Label,      dynamic_av_delay_frame) \
  X(dynamic_rate2_button,        "dynamic_rate2_button",        -1, FlatButton, dynamic_av_delay_frame) \
  X(dynamic_high_label,       "dynamic_high_label",       -1, Label,      dynamic_av_delay_frame) \
  X(dynamic_av_delay_0,        "dynamic_av_delay",           0, FlatButton, dynamic_av_delay_frame) \
  X(dynamic_av_delay_1,        "dynamic_av_delay",           1, FlatButton, dynamic_av_delay_frame) \
  X(dynamic_av_delay_2,        "dynamic_av_delay",           2, FlatButton, dynamic_av_delay_frame) \
  X(lv_amplitude_button,         "lv_amplitude_button",         -1, FlatButton, lv_amplitude_frame) \
  X(lv_polarity_button,      "lv_polarity_button",      -1, FlatButton, lv_amplitude_frame) \
  X(lv_pulse_width_button,        "lv_pulse_width_button",        -1, FlatButton, lv_pulse_width_frame) \
  X(a_lv_delay_button,        "a_lv_delay_button",        -1, FlatButton, a_lv_delay_frame) \
  X(bivent_button,         "bivent_button",         -1, FlatButton, bivent_frame) \
  X(sensor_rate_label,       "sensor_rate_label",       -1, Label,      rate_response_frame) \
  X(rate_up_time_label,      "rate_up_time_label",      -1, Label,      rate_response_frame) \
  X(rate_down_time_label,      "rate_down_time_label",      -1, Label,      rate_response_frame) \
  X(rate_slope_label,       "rate_slope_label",       -1, Label,      rate_response_frame) \
  X(sensor_rate_button,        "sensor_rate_button",        -1, FlatButton, rate_response_frame) \
  X(rate_up_time_button,       "rate_up_time_button",       -1, FlatButton, rate_response_frame) \
  X(rate_down_time_button,       "rate_down_time_button",       -1, FlatButton, rate_response_frame) \
  X(rate_slope_button,        "rate_slope_button",        -1, FlatButton, rate_response_frame) \
  X(arc_box,       "arc_box",       -1, CheckBox,   rate_response_frame) \
  X(at_rate_label,     "at_rate_label",     -1, Label,      atrial_tachy_frame) \
  X(at_entry_label,    "at_entry_label",    -1, Label,      atrial_tachy_frame) \
  X(at_exit_label,     "at_exit_label",     -1, Label,      atrial_tachy_frame) \
  X(at_rate_button,      "at_rate_button",      -1, FlatButton, atrial_tachy_frame) \
  X(at_entry_button,     "at_entry_button",     -1, FlatButton, atrial_tachy_frame) \
  X(at_exit_button,      "at_exit_button",      -1, FlatButton, atrial_tachy_frame) \
  X(antitachy_box,     "antitachy_box",     -1, CheckBox,   atrial_tachy_frame) \
  X(night_rate_label,      "night_rate_label",      -1, Label,      night_rate_frame) \
  X(night_time_label,      "night_time_label",      -1, Label,      night_rate_frame) \
  X(day_time_label,       "day_time_label",       -1, Label,      night_rate_frame) \
  X(night_rate_button,    "night_rate_button",    -1, FlatButton, night_rate_frame) \
  X(night_box,      "night_box",      -1, CheckBox,   night_rate_frame) \
  X(night_hour_button,   "night_hour_button",   -1, FlatButton, night_rate_frame) \
  X(night_colon_label,      "night_colon_label",      -1, Label,      night_rate_frame) \
  X(night_minute_button,   "night_minute_button",   -1, FlatButton, night_rate_frame) \
  X(day_hour_button,    "day_hour_button",    -1, FlatButton, night_rate_frame) \
  X(day_colon_label,      "day_colon_label",      -1, Label,      night_rate_frame) \
  X(day_minute_button,    "day_minute_button",    -1, FlatButton, night_rate_frame) \
  X(auto_day_rate_box,   "auto_day_rate_box",   -1, CheckBox,   night_rate_frame) \
  X(rate_drop_box,     "rate_drop_box",     -1, CheckBox,   features_frame) \
  X(bivent_box,       "bivent_box",       -1, CheckBox,   features_frame) \
  X(af_box,        "af_box",        -1, CheckBox,   features_frame) \
  X(pvc_box,       "pvc_box",       -1, CheckBox,   features_frame) \
  X(ncap_box,      "ncap_box",      -1, CheckBox,   features_frame) \
  X(vsp_box,       "vsp_box",       -1, CheckBox,   features_frame) \
  /* the two check boxes of the AV delay picker that the change marking paints */ \
  X(lv_first_box,     "lv_first_box",     -1, CheckBox,   av_delay_picker) \
  X(lv_only_box,    "lv_only_box",    -1, CheckBox,   av_delay_picker)
// clang-format on

enum class Ctl : int {
// Uses only the identifier, but must accept all five columns because the table passes five
// arguments for each row. No values are given, so the enumerators count up from 0 in row order:
// main_form is 0, av_delay_picker 1, parameter_panel 2 and interrogate_button 6. Inserting or
// moving a row renumbers those after it, so a number kept outside the program would then mean
// another control. The comma left after the last row is allowed in an enumeration.
#define PM_CTL_ENUM(id, name, index, kind, parent) id,
  // The backslashes join the whole table into one logical line. That is why the notes between its
  // rows are block comments: a double-slash note would swallow the rows behind it. Every row
  // except the last needs its backslash, or the macro ends early and the remaining rows are read
  // as ordinary code.
  PM_PANEL_CONTROLS(PM_CTL_ENUM)
#undef PM_CTL_ENUM
};

// Each row expands to +1, so the initializer reads 0 +1 +1 and so on, and a table of three rows
// would give 3. The count therefore follows the table with no number to maintain by hand. It is a
// constant expression, so the static_assert in panel_model.cpp can compare it with the size of the
// info table. The semicolon stands on its own line because it has to come after the expansion and
// after the helper macro is removed.
inline constexpr std::size_t kCtlCount = 0
#define PM_CTL_COUNT(id, name, index, kind, parent) +1
    PM_PANEL_CONTROLS(PM_CTL_COUNT)
#undef PM_CTL_COUNT
    ;

// What the form knows of a control: its name, array index, kind and the control it sits in.
// A window is its own parent.
struct CtlInfo {
  // A string literal from the table, so it lives as long as the program and has no owner to free
  // it. The name alone does not identify a control: three share "polarity_button" and three share
  // "dynamic_av_delay", so use PanelModel::key, which adds the array index, wherever a unique text
  // is needed.
  const char* name;
  // Zero is a real index, so test for an array element with index >= 0, not with index != 0.
  // PanelModel::key returns the bare name for -1, as in "rate_frame", and otherwise appends the
  // index in round brackets, so atrial_polarity_button with index 2 becomes "polarity_button(2)".
  // The index need not follow the order of the rows: the atrial, ventricular and sensing polarity
  // buttons hold 2, 3 and 1.
  int index;
  // Decides the default height of a control inside a frame: set_kind_default gives a CheckBox 255
  // twips and other kinds 375. For controls measured in pixels the kind makes no difference to the
  // default size.
  CtlKind kind;
  // A walk up the tree has to stop where the parent equals the control, or it never ends. Both
  // main_form and av_delay_picker are such roots, so not every chain reaches main_form:
  // lv_first_box leads to av_delay_picker and stops there. PanelModel::children leaves the control
  // itself out for the same reason, as main_form would otherwise be listed as its own child.
  Ctl parent;
};

// Indexes a constant table with the enum value, so a lookup costs one array access and the
// reference stays valid for the whole run. There is no range check: a Ctl made by a cast from an
// integer must be at least 0 and below kCtlCount, otherwise the access goes past the table.
const CtlInfo& ctl_info(Ctl c);

// Units of a control's position and size: the window's pixels (with its shifted origin), the
// parameter panel's pixels, or twips of the frame or window it sits in.
enum class CtlUnit { WindowPixels, PanelPixels, Twips };
// Follows from the parent alone. parameter_panel lies directly in main_form and so is in window
// pixels, while the frames inside it are in panel pixels. What sits deeper is in twips, also
// outside the parameter panel: implant_info_label lies in implant_info_frame, and lv_first_box in
// the av_delay_picker window. Positions may be copied or compared directly only between controls
// with the same parent, because the unit and the origin both depend on it. Giving a control
// another parent in the table can therefore change the meaning of its stored numbers.
CtlUnit ctl_unit(Ctl c);

#pragma once
// The threshold window's parameter buttons open the main window's value pickers with the
// selector of the parameter and chamber in question. This decides which picker, with which
// selector, set-up, owner and place; the window's host opens it.

#include <QString>
#include <optional>

#include "common/program_state.h"
#include "pickers/picker_kind.h"
#include "threshold/threshold_window_model.h"

enum class PickerSelector { None, sel_param, sel_pw, sel_amp, sel_sens, sel_delay };
enum class PickerSetup { None, amplitude, sensitivity, paced_av_delay, sensed_av_delay };

struct PickerRequest {
  pickers::PickerKind picker = pickers::PickerKind::Frt;
  // upper_rate_row: the main window's upper-rate handler upper_rate_button.Click chooses, places and opens.
  bool upper_rate_handler = false;
  PickerSelector selector = PickerSelector::None;
  int selector_value = 0;
  PickerSetup setup = PickerSetup::None;
  QString caption;          // the window caption where the opener sets one
  int height_twips = 0;     // 0 keeps the picker's height
  bool owner_main = false;  // owned by the main window, else by the threshold window
  bool bring_to_front = true;
  float left = 0;  // place, as the toolkit reports positions
  float top = 0;
};

// The positions that place a picker beside the click.
struct PickerPlace {
  float mouse_x = 0, mouse_y = 0;  // the mouse-down in the button
  float window_left = 0, window_top = 0;
  float button_left = 0, button_top = 0;
  float twips_px_x = 15;
  float fpar_left = 0, fpar_top = 0;
  float tb1_height = 0;
};

// The click of a row button: sets thr_grid_refresh and the picker's selector in st, and tells
// what to open; nullopt when the click does nothing (sensed_av_delay_row unless the main window's mode
// button shows "VDD"; mode_row).
// `lmo_caption` is the caption of the mode button, `rate_caption` text 5.
std::optional<PickerRequest> row_button_click(ProgramState& st, const ThresholdWindowModel& w,
                                              ThrCtl button, const QString& lmo_caption,
                                              const QString& rate_text, const PickerPlace& place);

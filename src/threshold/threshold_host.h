#pragma once
// What the threshold test asks of the main window beyond the implant commands' effects: the
// captions of its parameter buttons, its state, and closing the test window. The application
// implements it; tests record it.

#include <QString>
#include <string_view>

struct PickerRequest;

class ThresholdHost {
 public:
  virtual ~ThresholdHost() = default;

  // Caption of a main-window parameter button as the display update wrote it ("rate_bpm_button", "mode_button",
  // "pulse_width_button", "ventricular_pulse_width_button", "lv_pulse_width_button", "amplitude_button", "ventricular_amplitude_button", "lv_amplitude_button", "sensitivity_button", "ventricular_sensitivity_button", "paced_av_delay_button", "sensed_av_delay_button", "upper_rate_button").
  virtual QString main_caption(std::string_view button) const = 0;

  // Unloads the threshold window; its unload ends the test (ThresholdRun::unload).
  virtual void close_window() = 0;
  virtual void enable_main_window() = 0;
  virtual bool is_closing() const = 0;
  // The menu entry "ECG Off".
  virtual void enable_ecg_off() = 0;
  // The interval labels atrial_interval_text, ventricular_interval_text and av_interval_text show their captions, just set to "0".
  virtual void zero_interval_labels() = 0;

  // The strip's threshold recording starts past the records of the implant's ".thx" log
  // (EcgStream::start_threshold_recording).
  virtual void start_threshold_recording() = 0;

  // Opens a value picker for the parameter row (see row_buttons.h).
  virtual void open_picker(const PickerRequest& request) = 0;

  // Draws the threshold window as the test left it, before a box of a step asks over it (the
  // window is otherwise drawn once the step's click returns).
  virtual void show_test_window() {}
};

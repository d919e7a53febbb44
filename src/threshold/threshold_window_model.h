#pragma once
// The threshold window's controls as the test logic sees them: caption, shown, enabled and the
// value of the options and the check box. The window only renders this model and reports
// clicks; tests assert on it.

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <string_view>

#include "threshold/thr_groups.h"

enum class ThrCtl {
  rate_row,
  mode_row,
  pulse_width_row,
  amplitude_row,
  sensitivity_row,
  paced_av_delay_row,
  sensed_av_delay_row,
  upper_rate_row,
  rate_label,
  mode_label,
  pulse_width_label,
  amplitude_label,
  sensitivity_label,
  paced_av_delay_label,
  sensed_av_delay_label,
  upper_rate_label,
  amplitude_option,
  pulse_width_option,
  sensitivity_option,
  chamber_list,
  start_button,
  end_button,
  automatic_box,
  Count
};

struct ThrControl {
  QString caption;
  bool visible = true;
  bool enabled = true;
  bool value = false;  // option selected, box checked
  // Row buttons: the main-window button whose caption (and so whose working value) they show.
  std::string_view source;
};

struct ThresholdWindowModel {
  ThresholdWindowModel();

  ThrControl& operator[](ThrCtl c) { return ctl[std::size_t(c)]; }
  const ThrControl& operator[](ThrCtl c) const { return ctl[std::size_t(c)]; }

  // The option selected (one at a time), and whether a test option counts: shown and selected.
  ThrOption selected_option() const;
  void select_option(ThrOption o);
  bool any_option_counts() const;

  static ThrCtl option_control(ThrOption o);
  static ThrCtl label(int n);  // rate_label .. upper_rate_label

  std::array<ThrControl, std::size_t(ThrCtl::Count)> ctl;
  QStringList chamber_items;  // chamber_list's list
  int chamber = -1;           // chamber_list's index: 0 atrium, 1 ventricle, 2 left ventricle
};

/*
 * Gives a new model its fixed captions and first selected option, then keeps the choice of test
 * option. That choice has no field of its own: it lives in the value flags of the three option
 * controls, which select_option() writes and the queries read back. The static functions turn an
 * option or a label number into the ThrCtl that operator[] takes.
 */
#include "threshold/threshold_window_model.h"

ThresholdWindowModel::ThresholdWindowModel() {
  auto& m = *this;
  for (ThrCtl c : {ThrCtl::paced_av_delay_row, ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row})
    m[c].caption = QStringLiteral("&Cancel");
  m[ThrCtl::paced_av_delay_label].caption = QStringLiteral("Pacing AV Interval");
  m[ThrCtl::sensed_av_delay_label].caption = QStringLiteral("Sensing AV Interval");
  // The fields are caption, visible, enabled, value and source. Amplitude alone starts with value
  // true, so a new model already has one option selected.
  m[ThrCtl::amplitude_option] = {QStringLiteral("Amplitude"), true, false, true, {}};
  m[ThrCtl::pulse_width_option] = {QStringLiteral("Pulse Width"), true, false, false, {}};
  m[ThrCtl::sensitivity_option] = {QStringLiteral("Sensitivity"), true, false, false, {}};
  m[ThrCtl::chamber_list].visible = false;
  m[ThrCtl::start_button].caption = QStringLiteral("&Start");
  m[ThrCtl::end_button].caption = QStringLiteral("&End");
  m[ThrCtl::automatic_box].caption = QStringLiteral("Automatic");
}

ThrCtl ThresholdWindowModel::option_control(ThrOption o) {
  switch (o) {
    case ThrOption::PulseWidth:
      return ThrCtl::pulse_width_option;
    case ThrOption::Sensitivity:
      return ThrCtl::sensitivity_option;
    default:
      return ThrCtl::amplitude_option;
  }
}

// Relies on the labels standing together in ThrCtl in row order: label(3) is rate_label + 2, which
// is pulse_width_label. n runs from 1 to 8.
ThrCtl ThresholdWindowModel::label(int n) { return ThrCtl(int(ThrCtl::rate_label) + n - 1); }

ThrOption ThresholdWindowModel::selected_option() const {
  if ((*this)[ThrCtl::sensitivity_option].value) return ThrOption::Sensitivity;
  if ((*this)[ThrCtl::pulse_width_option].value) return ThrOption::PulseWidth;
  if ((*this)[ThrCtl::amplitude_option].value) return ThrOption::Amplitude;
  return ThrOption::None;
}

void ThresholdWindowModel::select_option(ThrOption o) {
  // ThrOption::None equals none of these, so passing it clears all three.
  for (ThrOption x : {ThrOption::Amplitude, ThrOption::PulseWidth, ThrOption::Sensitivity})
    (*this)[option_control(x)].value = x == o;
}

bool ThresholdWindowModel::any_option_counts() const {
  for (ThrCtl c : {ThrCtl::amplitude_option, ThrCtl::pulse_width_option, ThrCtl::sensitivity_option})
    if ((*this)[c].visible && (*this)[c].value) return true;
  return false;
}

#include "threshold/threshold_window_model.h"

ThresholdWindowModel::ThresholdWindowModel() {
  auto& m = *this;
  for (ThrCtl c : {ThrCtl::thrpavd, ThrCtl::thrsavd, ThrCtl::thrupr})
    m[c].caption = QStringLiteral("&Cancel");
  m[ThrCtl::Label6].caption = QStringLiteral("Pacing AV Interval");
  m[ThrCtl::Label7].caption = QStringLiteral("Sensing AV Interval");
  m[ThrCtl::thropamp] = {QStringLiteral("Amplitude"), true, false, true, {}};
  m[ThrCtl::thrOPPW] = {QStringLiteral("Pulse Width"), true, false, false, {}};
  m[ThrCtl::thropsen] = {QStringLiteral("Sensitivity"), true, false, false, {}};
  m[ThrCtl::cmbChamber].visible = false;
  m[ThrCtl::thrstart].caption = QStringLiteral("&Start");
  m[ThrCtl::thrend].caption = QStringLiteral("&End");
  m[ThrCtl::chkAuto].caption = QStringLiteral("Automatic");
}

ThrCtl ThresholdWindowModel::option_control(ThrOption o) {
  switch (o) {
    case ThrOption::PulseWidth:
      return ThrCtl::thrOPPW;
    case ThrOption::Sensitivity:
      return ThrCtl::thropsen;
    default:
      return ThrCtl::thropamp;
  }
}

ThrCtl ThresholdWindowModel::label(int n) { return ThrCtl(int(ThrCtl::Label1) + n - 1); }

ThrOption ThresholdWindowModel::selected_option() const {
  if ((*this)[ThrCtl::thropsen].value) return ThrOption::Sensitivity;
  if ((*this)[ThrCtl::thrOPPW].value) return ThrOption::PulseWidth;
  if ((*this)[ThrCtl::thropamp].value) return ThrOption::Amplitude;
  return ThrOption::None;
}

void ThresholdWindowModel::select_option(ThrOption o) {
  for (ThrOption x : {ThrOption::Amplitude, ThrOption::PulseWidth, ThrOption::Sensitivity})
    (*this)[option_control(x)].value = x == o;
}

bool ThresholdWindowModel::any_option_counts() const {
  for (ThrCtl c : {ThrCtl::thropamp, ThrCtl::thrOPPW, ThrCtl::thropsen})
    if ((*this)[c].visible && (*this)[c].value) return true;
  return false;
}

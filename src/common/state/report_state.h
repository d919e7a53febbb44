#pragma once
// What the report windows leave program-wide: whether the report was saved since the displayed
// parameters last changed, and the parameter texts collected from the main window.

#include <QString>
#include <array>

#include "common/state/param_set.h"

struct ReportState {
  bool is_report_saved = false;  // set by the report and follow-up saves; the main window clears it
  // The implant's values (its twins) the saved report documents: a save counts only while the
  // implant holds them (an urgent set or a read since may have replaced them).
  ParamSet report_saved_twins{};
  // Texts of the programmed parameters (slots 0..60), written when the report window loads.
  // Slots a family's collector does not write keep an earlier opening's text.
  std::array<QString, 61> report_para_tbl;
};

#pragma once
// What the report windows leave program-wide: whether the report was saved since the displayed
// parameters last changed, and the parameter texts collected from the main window.

#include <QString>
#include <array>

struct ReportState {
  bool is_report_saved = false;  // set by the report and follow-up saves; the main window clears it
  // Texts of the programmed parameters (slots 0..60), written when the report window loads.
  // Slots a family's collector does not write keep an earlier opening's text.
  std::array<QString, 61> report_para_tbl;
};

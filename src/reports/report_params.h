#pragma once
// The report's parameter texts: copied from what the main window shows (captions of its
// buttons and labels, its check boxes, a few working flags) when the report window loads, so the
// report never decodes the parameter set a second time.

#include <QString>
#include <array>
#include <functional>

#include "common/state/param_set.h"
#include "models/model_family.h"

// What the collectors read of the main window.
struct MainWindowTexts {
  // Caption of a control by its key ("rate_bpm_button", "polarity_button(2)", "hysteresis_frame"); empty for an unknown key.
  std::function<QString(const QString&)> caption;
  // Value of a check box by its key (1 ticked).
  std::function<int(const QString&)> value;
  QString model;  // model label
  QString serial_text;    // serial number label (with its family letter)
  QString battery_text;   // battery label
};

// Cells of the report window that the collectors write directly.
struct ReportHeaderCells {
  QString model_line;  // model_heading(28)
  QString serial_number_text;     // hidden serial box (plus families only)
  QString battery;     // value_cell(26)
  QString mode;        // value_cell(25)
};

using ReportParaTable = std::array<QString, 61>;

// A caption followed directly by its unit ("72" + "bpm"); a placeholder (dashes and dots only,
// "--", "---", "......": no value to show) is kept as it is: a unit never follows it.
QString caption_with_unit(const QString& caption, const QString& unit);

// The older families' collector: header cells and slots 0..35 (36..45 for the rate-response
// and the tachycardia families), slot 46 the family code.
ReportHeaderCells older_family_header_cells(const MainWindowTexts& mw, const ParamSet& par, int model_code,
                            ReportParaTable& tbl);

// The plus families' collector: header cells and slots 0..54.
ReportHeaderCells plus_family_header_cells(const MainWindowTexts& mw, const ParamSet& par, int model_code,
                            ReportParaTable& tbl);

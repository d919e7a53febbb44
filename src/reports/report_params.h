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
  // Caption of a control by its key ("lrbpm", "fpol(2)", "Frhys"); empty for an unknown key.
  std::function<QString(const QString&)> caption;
  // Value of a check box by its key (1 ticked).
  std::function<int(const QString&)> value;
  QString model;  // model label
  QString sno;    // serial number label (with its family letter)
  QString bats;   // battery label
};

// Cells of the report window that the collectors write directly.
struct ReportHeaderCells {
  QString model_line;  // lblModel(28)
  QString pacerno;     // hidden serial box (plus families only)
  QString battery;     // Label2(26)
  QString mode;        // Label2(25)
};

using ReportParaTable = std::array<QString, 61>;

// The older families' collector: header cells and slots 0..35 (36..45 for the rate-response
// and the tachycardia families), slot 46 the family code.
ReportHeaderCells Old_Model(const MainWindowTexts& mw, const ParamSet& par, int model_code,
                            ReportParaTable& tbl);

// The plus families' collector: header cells and slots 0..54.
ReportHeaderCells new_model(const MainWindowTexts& mw, const ParamSet& par, int model_code,
                            ReportParaTable& tbl);

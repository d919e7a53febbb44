#pragma once
// The patient report of the plus families as a PDF: a framed title, the model line, a copy of
// every visible label and text box of the report window at its place (one millimetre of the
// window to one of the page), the statistics counts and page, then the strip pages.

#include <QDateTime>
#include <QString>
#include <vector>

#include "common/program_state.h"
#include "reports/report_pdf_old.h"
#include "reports/stored_stats.h"

class ImplantFile;

// One label or text box of the report window as the copy reads it.
struct WindowControl {
  QString name;        // control name ("Label2", "txtRemark")
  int index = -1;      // index in its control array, -1 for none
  bool is_label = true;
  bool visible = true;
  double left_twips = 0, top_twips = 0;
  QString text;        // caption or text (line breaks as CR LF)
};

bool make_report_pdf_N(const QString& path, const std::vector<WindowControl>& controls,
                       const QString& model_line, const QString& pacerno, ProgramState& st,
                       ImplantFile& file, ReportStats& stats, const QDateTime& now,
                       const ReportFiles& files, QString* error = nullptr);

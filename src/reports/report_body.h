#pragma once
// The first page of the older families' patient report: logo, model line,
// implant kind, patient data, the leads table (with the left ventricle on the CRT family) and the
// pacemaker data table, in which every value the report window's preview shows is printed in
// its own chamber's column, and the remark. All of it is laid out in points and kept inside the
// page frame: long texts are wrapped or set smaller, and a table that does not fit goes on.

#include <QDateTime>

#include "reports/report_doc.h"
#include "reports/report_inputs.h"

struct ReportFiles {
  QString afm_folder;
  QString logo_file;
};

// Draws the first page's contents from its top; the page stays open. Returns nothing: the
// current position is below the remark row.
void report_first_page(ReportDoc& doc, const ReportWindowData& w, const MainWindowState& mw,
                       const ReportFiles& files, const QDateTime& now);


#pragma once
// The patient report of the plus families as a PDF: the same first page as the older families'
// report (patient data, leads with the left ventricle on the CRT family, every programmed
// value in its chamber's column), then the stored statistics: the counts with their rate charts
// on a page of their own, the statistics page, and the strip pages.

#include <QDateTime>
#include <QString>

#include "common/program_state.h"
#include "reports/report_body.h"
#include "reports/stored_stats.h"

class ImplantFile;

// Loads the stored statistics into stats and writes the document to path. False with the
// reason in error when the build stopped: path is then left as it was.
bool make_report_pdf_N(const QString& path, const ReportWindowData& win,
                       const MainWindowState& mw, ProgramState& st, ImplantFile& file,
                       ReportStats& stats, const QDateTime& now, const ReportFiles& files,
                       QString* error = nullptr);

#pragma once
// The patient report of the plus families as a PDF: page 1 opens with the summary framed across
// the page and the model line, copies the report window as it shows the implant (patient data,
// leads with the left ventricle on the CRT family, the parameter preview, the remark and what
// the window says of the values shown), then the counts of the stored statistics with their
// rate charts; page 2 is the statistics page; the strip pages follow. No page frame.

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

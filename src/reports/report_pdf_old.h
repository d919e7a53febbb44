#pragma once
// The patient report of the older families as a PDF: patient data, leads, pacemaker data from
// the preview, remark, statistics counts with their chart, then the marker and threshold strip
// pages when the implant's recordings hold data.

#include <QString>

#include "common/program_state.h"
#include "reports/report_body.h"
#include "reports/report_inputs.h"
#include "reports/stored_stats.h"

class ImplantFile;

// Loads the stored statistics into stats and writes the document to path. False with the
// reason in error when the build stopped: path is then left as it was.
bool make_report_pdf(const QString& path, const ReportWindowData& win, const MainWindowState& mw,
                     ProgramState& st, ImplantFile& file, ReportStats& stats,
                     const QDateTime& now, const ReportFiles& files, QString* error = nullptr);

#pragma once
// The plus families' statistics in their report: the counts block under the window copy on
// page 1 and the statistics page (AV conduction, lead impedance by month, AT and AF episodes,
// other counts). The episode tables are emptied once printed.

#include <QDateTime>
#include <functional>

#include "docwriters/pdf_writer.h"
#include "reports/stored_stats.h"

bool is_atrial_mode(int mode_idx);
bool is_ventricular_mode(int mode_idx);

// Counts block from yS (millimetres).
void counts_block_N(PdfWriter& p, double x, double yS, int model_code, int mode_idx,
                    const ReportStats& s);

// The statistics page (opened by the caller); now is the build's date and time. A table that
// would run past the page's foot goes on the page next_page opens (it returns the top to go on
// at, in millimetres).
void statistics_page_N(PdfWriter& p, int model_code, int mode_idx, ReportStats& s,
                       const QDateTime& now, const std::function<double()>& next_page = {});

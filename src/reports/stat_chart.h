#pragma once
// The older families' statistics chart in a report PDF: paced and sensed shares per chamber
// (two-chamber families) or of all events with the sensed rate bins (one-chamber families).

#include "docwriters/pdf_writer.h"
#include "reports/stored_stats.h"

// Draws the chart with its top-left reference at (x, y) in the current unit.
void statGraph(PdfWriter& pdf, double x, double y, int model_code, const ReportStats& s);

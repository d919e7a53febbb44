#pragma once
// The plus families' statistics charts: paced and sensed events by rate (atrium, ventricle),
// the AV sequences, and the monthly lead impedance trend. Each draws at (x, y) in the
// document's current unit; only the plus families draw anything.

#include "docwriters/pdf_writer.h"
#include "reports/stored_stats.h"

void A_Rate_Histogram_N(PdfWriter& pdf, double x, double y, int model_code, const ReportStats& s);
void V_Rate_Histogram_N(PdfWriter& pdf, double x, double y, int model_code, const ReportStats& s);
void AV_Histogram_N(PdfWriter& pdf, double x, double y, int model_code, const ReportStats& s);
void Impd_Histogram_N(PdfWriter& pdf, double x, double y, int model_code, int mode_idx,
                      const ReportStats& s);

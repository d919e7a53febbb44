#pragma once
// What the report documents print of the report window: the patient and lead boxes, the
// remark, the implant kind, the model line, the estimated life and the parameter preview.

#include <QDateTime>
#include <QString>

#include "reports/patient_record.h"
#include "reports/report_preview.h"

struct ReportWindowData {
  PatientRecord patient;       // the typed patient boxes
  QString replacement_date_box;              // follow-up date box
  QString pwave, rwave;        // P/R wave boxes
  LeadBoxes leads;             // impedance and threshold boxes
  QString lv_thrimpl;          // left ventricle's threshold box (CRT family)
  QString remark;
  QString remark_title = QStringLiteral("Remark");
  bool op_implant = false;
  bool op_replacement = false;
  QString model_line;          // model_heading(28)
  QString summary_caption;     // patient_summary_label, with the date and time of opening
  QString serial_number_text;             // hidden serial box (plus families)
  QString battery;             // value_cell(26) is in the preview; kept here for the window
  QString life;                // life_value_label
  QString notice;              // what the page says about the values shown (empty: nothing)
  // The heading of the parameter grid: "PACEMAKER DATA", or what the values are when no
  // pacemaker was read (see report_grid_heading).
  QString data_heading = QStringLiteral("PACEMAKER DATA");
  bool no_pacemaker_read = false;  // the values are a model's nominal set: no implant, no serial
  ReportPreview preview;
};

// What the older report reads of the main window besides the preview.
struct MainWindowState {
  int model_code = 0;
  QString serial_text;                  // serial label
  bool rate_response_frame_visible = false;  // rate response frame shown
  bool antitachy_ticked = false;
};

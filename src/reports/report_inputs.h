#pragma once
// What the report documents print of the report window: the patient and lead boxes, the
// remark, the implant kind, the model line, the estimated life and the parameter preview.

#include <QDateTime>
#include <QString>

#include "reports/patient_record.h"
#include "reports/report_preview.h"

struct ReportWindowData {
  PatientRecord patient;       // the typed patient boxes
  QString repldt;              // follow-up date box
  QString pwave, rwave;        // P/R wave boxes
  LeadBoxes leads;             // impedance and threshold boxes
  QString lv_thrimpl;          // left ventricle's threshold box (CRT family)
  QString remark;
  QString remark_title = QStringLiteral("Remark");
  bool op_implant = false;
  bool op_replacement = false;
  QString model_line;          // lblModel(28)
  QString pacerno;             // hidden serial box (plus families)
  QString battery;             // Label2(26) is in the preview; kept here for the window
  QString life;                // lblLifeVal
  ReportPreview preview;
};

// What the older report reads of the main window besides the preview.
struct MainWindowState {
  int model_code = 0;
  QString sno;                  // serial label
  bool frm_rr_visible = false;  // rate response frame shown
  bool enatachy_ticked = false;
};

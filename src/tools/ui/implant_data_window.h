#pragma once
// frmPinfo: the patient record kept inside the implant, read into the fields and written back.

#include <QDialog>

#include "tools/implant_record.h"
#include "tools/ui/tool_context.h"

class QCalendarWidget;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ImplantDataWindow : public QDialog {
  Q_OBJECT

 public:
  // `serial_label` is the main window's serial label (sno).
  ImplantDataWindow(ToolContext ctx, const QString& serial_label, QWidget* owner = nullptr);

  QLineEdit *pname = nullptr, *txtAge = nullptr, *impldt = nullptr, *drname = nullptr,
            *hname = nullptr, *pacerno = nullptr;
  QLineEdit *athr = nullptr, *vthr = nullptr, *lvthr = nullptr;
  QLineEdit *txtAldno = nullptr, *txtVldno = nullptr, *txtLVldno = nullptr;
  QLineEdit *aimp = nullptr, *vimp = nullptr, *lvImp = nullptr;
  QRadioButton *opMale = nullptr, *opFemale = nullptr;
  QComboBox *cmbALead = nullptr, *cmbVLead = nullptr, *cmbLVLead = nullptr;
  QPushButton *cmdRDinfo = nullptr, *cmdWRinfo = nullptr, *cmdCncl = nullptr, *cmdCal1 = nullptr;
  QCalendarWidget* Cal1 = nullptr;
  tools::ImplantPatientRecord record_bytes{};

  tools::PatientRecordFields fields() const;
  void show_fields(const tools::PatientRecordFields& f);

  void cmdRDinfo_Click();
  void cmdWRinfo_Click();
  void cmdCal1_Click();
  void Cal1_picked(const QDate& date);
  // The KeyUp check of a numeric box: the released key, then the whole value.
  void numeric_key_up(QLineEdit* box, int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;  // frmPinfo.Unload
  void mousePressEvent(QMouseEvent* e) override;

 private:
  ToolContext ctx_;
  bool busy_ = false;  // one Read or Write at a time
};

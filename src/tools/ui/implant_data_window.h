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
  // `serial_label` is the main window's serial label (serial_label).
  ImplantDataWindow(ToolContext ctx, const QString& serial_label, QWidget* owner = nullptr);

  QLineEdit *patient_name_box = nullptr, *age_box = nullptr, *implant_date_box = nullptr, *doctor_name_box = nullptr,
            *hospital_name_box = nullptr, *serial_number_box = nullptr;
  QLineEdit *atrial_threshold_box = nullptr, *ventricular_threshold_box = nullptr, *lv_threshold_box = nullptr;
  QLineEdit *atrial_lead_serial_box = nullptr, *ventricular_lead_serial_box = nullptr, *lv_lead_serial_box = nullptr;
  QLineEdit *atrial_impedance = nullptr, *ventricular_impedance = nullptr, *lv_impedance = nullptr;
  QRadioButton *male_option = nullptr, *female_option = nullptr;
  QComboBox *atrial_lead_list = nullptr, *ventricular_lead_list = nullptr, *lv_lead_list = nullptr;
  QPushButton *read_button = nullptr, *write_button = nullptr, *close_button = nullptr, *calendar_button = nullptr;
  QCalendarWidget* calendar = nullptr;
  tools::ImplantPatientRecord record_bytes{};

  tools::PatientRecordFields fields() const;
  void show_fields(const tools::PatientRecordFields& f);

  void on_read_record_clicked();
  // Read and Write as the main window offers its commands (none while the values are
  // unconfirmed).
  void show_offered_commands();
  void on_write_record_clicked();
  void on_calendar_clicked();
  void on_calendar_picked(const QDate& date);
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

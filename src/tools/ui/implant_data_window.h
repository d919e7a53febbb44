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
  // `serial_label` is the main window's serial label (serial_label); `implant` names the implant
  // in hand as the main window does ("Marvik-DR #K 4660").
  ImplantDataWindow(ToolContext ctx, const QString& serial_label, QWidget* owner = nullptr,
                    const QString& implant = QString());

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

  // Whether the fields hold what was neither read from the implant nor written into it.
  bool typed_unwritten() const;
  // A record kept for this implant (tools::KeptImplantRecord) typed in again, still unwritten.
  void take_back(const tools::PatientRecordFields& kept);
  // The program closes the window (`what_happened`: another implant read, a log opened). A
  // record typed and not written is asked about, naming its implant: YES (or no answer) keeps
  // it in `kept` for that implant, NO lets it go.
  void close_by_program(const QString& what_happened, tools::KeptImplantRecords& kept);
  // The implant the window was opened for.
  const ImplantIdentity& implant() const { return who_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;  // frmPinfo.Unload
  void mousePressEvent(QMouseEvent* e) override;

 private:
  ToolContext ctx_;
  bool busy_ = false;  // one Read or Write at a time
  const ImplantIdentity who_;
  const QString implant_name_;
  // The fields as the implant holds them, as far as the window knows: as opened (nothing known),
  // then as last read or written.
  tools::PatientRecordFields held_;
};

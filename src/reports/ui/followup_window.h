#pragma once
// The follow-up sheet of a visit: contact data kept in the implant's follow-up record with its
// visit count, patient and implant data from the patient data record, and the lead and
// programmed values as the report window shows them. Saves a one-page PDF and prints itself.

#include <QDialog>
#include <map>

#include "common/program_state.h"
#include "logs/implant_file.h"
#include "reports/followup_pdf.h"
#include "reports/followup_record.h"
#include "reports/kept_typed_data.h"
#include "reports/report_params.h"
#include "reports/report_pdf_old.h"

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class ReportWindow;

// What the clinician is told when the implant has no patient data file (at `path`).
QString no_patient_data_text(const QString& path);

class QScrollArea;

class FollowupWindow : public QDialog {
  Q_OBJECT
 public:
  FollowupWindow(ProgramState& st, ImplantFile& file, ReportWindow& report,
                 const MainWindowTexts& main, const ReportFiles& files,
                 QWidget* parent = nullptr);

  bool save_followup_pdf();
  bool print_followup();
  bool save_followup_record();
  // Whether the contact boxes (and the birth date) hold anything the follow-up record does not.
  bool contacts_unsaved() const;
  // The contact data into the follow-up record without counting a visit (no sheet was made).
  bool save_contacts_only();
  void pick_birth_date(const QDate& day);
  QString followup_file_name() const { return followup_file_name_; }
  FollowupSheet sheet() const;
  QString text_of(const QString& name) const;
  // The implant's model, measurements, programmed values, life and values notice as the report
  // window shows them now; typed boxes stay.
  void show_implant_values();
  // Closed with its report, which asked about the typed data already.
  void close_without_asking();
  // The contact boxes typed over what the record holds, kept for the implant (its report's
  // question went unanswered where the sheet cannot stay open).
  void keep_contacts(KeptTypedData& kept) const;
  // Sizes the sheet again for `room` (global pixels, a part of the screen).
  void fit_in(const QRect& room);

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void build();
  void load_followup();
  void show_value(const char* label, const QString& text);
  void LoadFileName(const QString& ending);
  QLabel* value(const char* name, int left, int top, int width, int height);
  QLineEdit* box(const char* name, int left, int top, int width, int height);

  void limit_boxes();
  FollowupRecord typed_contacts() const;
  // Contacts kept for this implant since its sheet last closed unanswered: typed in again.
  void take_back_kept_contacts();
  bool write_contacts(bool count_visit);
  // Whether the sheet carries anything of this visit (patient data, implant values, typed
  // contacts, adjustments or comments).
  bool sheet_has_values() const;

  ProgramState& st_;
  QString birth_date_;  // the picked or stored birth date; empty while none is known
  FollowupRecord stored_;  // the contact texts as last loaded from or saved to the record
  bool closing_asked_ = false;  // the report asked about the typed data and closes the sheet
  bool visit_counted_ = false;  // this opening's visit is in the record's count
  bool no_patient_data_ = false;    // no patient data file: the sheet keeps its design texts
  bool patient_data_read_ = false;  // the patient data record filled the sheet
  ImplantFile& file_;
  ReportWindow& report_;
  MainWindowTexts main_;
  ReportFiles files_;
  QString followup_file_name_;
  QToolBar* followup_tool_bar = nullptr;
  QWidget* page_ = nullptr;  // the sheet below the toolbar, at its design size
  QScrollArea* scroll_ = nullptr;  // shows the sheet below the toolbar
  QCalendarWidget* birth_date_calendar = nullptr;
  std::map<QString, QLabel*> labels_;
  std::map<QString, QLineEdit*> boxes_;
  QPlainTextEdit* comments_box = nullptr;
};

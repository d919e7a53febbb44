#pragma once
// The patient report window: patient and implant data (kept in the implant's patient data
// record), the leads grid, the preview of the programmed parameters as the main window showed
// them at opening, and the commands that save the report as PDF or JPEG, print it and open the
// follow-up sheet. Every widget carries its control name as object name.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

#include "common/program_state.h"
#include "logs/implant_file.h"
#include "reports/kept_typed_data.h"
#include "reports/report_inputs.h"
#include "reports/report_params.h"
#include "reports/report_pdf_old.h"
#include "reports/report_window_logic.h"
#include "reports/stored_stats.h"

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QToolBar;
class FollowupWindow;

struct ReportContext {
  ProgramState* st = nullptr;    // the program's state; the window keeps its own copy of it
  // Captions and check boxes of the main window as it shows the implant's own values (the
  // twins), not edits that were never programmed.
  MainWindowTexts main;
  PreviewInputs live;            // mode_button, hysteresis_frame, the lead and threshold texts (model_code is st's)
  QString pacer_info;            // the main window's information panel caption
  // The estimated life of the values the implant holds (" 7 Yrs 3 Mon"); empty: the life line
  // of pacer_info.
  QString life;
  // Said on the page when the values shown may not be all the implant holds (see
  // implant_values_notice); empty when they are.
  QString notice;
  bool rate_response_frame_visible = false;   // the main window's rate response frame
  bool antitachy_ticked = false;  // its anti-tachycardia check box
  ReportFiles files;             // metric folder and logo
  std::function<void()> close_recording_viewer;  // closes the recording viewer when open
  // The main window's billboard, the wait notice of the plus families' and the follow-up builds.
  std::function<void(const QString&)> show_billboard;
  std::function<void()> unload_billboard;
  // The global y of the main window's toolbar's bottom: the report and the sheet opened over it
  // stay below it, so that its Urgent can be clicked while they are open. Empty: no such line.
  std::function<int()> toolbar_bottom;
  // Patient data typed in a report, and contact data typed in its follow-up sheet, that the
  // program closed while the question about them went unanswered (Escape), by the implant's
  // record file: kept, never written unasked, typed in again when that implant's report or sheet
  // opens, and asked about at the program's close. Owned by the application; none: not kept.
  KeptTypedDataMap* typed_kept = nullptr;
};

class ReportWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ReportWindow(const ReportContext& ctx, QWidget* parent = nullptr);
  ~ReportWindow() override;

  // The output commands (also the toolbar's). Each returns false when it ended early.
  bool on_save_pdf_clicked();
  bool on_save_jpeg_clicked();
  bool on_print_clicked();
  void follow_up();
  // Sizes the window again for `room` (global pixels, a part of the screen): the page scrolls
  // where the room is smaller than it.
  void fit_in(const QRect& room);
  // The record save (the window's hidden Save).
  bool on_save_record_clicked();

  // Window contents as the documents read them.
  ReportWindowData window_data() const;
  const ReportPreview& preview() const { return preview_; }
  QString report_file_name() const { return report_file_name_; }
  // The picture of the client area as the snapshot and the printout take it.
  QImage snapshot();
  // A day picked in the calendar for the implant date (true) or the follow-up date.
  void pick_day(bool for_implant, const QDate& day);
  // One key pressed in the remark box (the key itself always reaches the box).
  void remark_key(int key_code);

  // What the follow-up sheet reads of this window.
  QString text_of(const QString& name) const;
  const ReportContext& context() const { return ctx_; }

  // The implant the window was opened for: the program's state as it was then. Every file the
  // window reads or writes is this implant's, whatever implant the program has in hand later.
  ProgramState& implant() { return implant_; }
  ImplantFile& implant_file() { return file_; }
  // The statistics the last report printed (this implant's stored ones).
  const ReportStats& stats() const { return stats_; }
  // Marks the report saved for the main window, while it still shows this implant.
  void mark_report_saved();

  // The program closes the window with its follow-up sheet (another implant read, another family
  // chosen, a log opened, the program ending). Typed data its implant's records do not hold is
  // offered for saving into them, never into another implant's. With may_stay, a question closed
  // without an answer (or a save that failed) keeps the window open: false is returned.
  bool close_by_program(ReportCloseCause cause, bool may_stay = false);
  // Whether the window is the report of that implant (the same files, the same family).
  bool is_report_of(const ProgramState& st) const;
  // The same implant read or programmed again: the values, life and notice as it holds them now
  // (context built as at opening); typed boxes stay.
  void refresh_values(const ReportContext& now);
  // Whether the patient boxes hold anything the implant's record does not.
  bool patient_data_unsaved() const;
  // Whether closing the open window now would ask about typed data (its own or its sheet's).
  bool holds_unsaved_typed_data() const;
  // The implant as the main window named it when the report opened ("Marvik-DR #70").
  QString implant_name() const;
  // The implant's record file: the key of its typed data kept aside.
  QString record_key() const;

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Offers typed data the implant's records do not hold for saving, once; false when the
  // window is to stay open (with may_stay: no answer, or a save that failed).
  bool offer_typed_data(ReportCloseCause cause, bool may_stay);
  void build();
  void load();
  void fill_values(bool leads_too);
  bool save_record(bool mark_saved);
  // After a document is written: the typed record is saved with it (nothing to keep, and no
  // record written, with no implant in hand).
  bool save_record_with_document();
  PatientRecord typed_record() const;
  void show_patient_info();
  void take_back_kept_typed_data();
  // The question about typed data went unanswered where the window cannot stay: what was typed
  // (the patient boxes, the sheet's contacts) is kept for the implant.
  void keep_typed_data(bool patient, FollowupWindow* sheet);
  void LoadFileName(const QString& ending);
  void apply_preview();
  void write_back_leads(const LeadBoxes& leads);
  void open_calendar(bool for_implant);
  void limit_patient_boxes();
  void keep_notice_in_view(const QScrollArea& scroll);
  void keep_life_in_view();
  // The checked file for a document the user chose, or nullopt after saying why not.
  std::optional<QString> checked_target(const QString& chosen, const QString& ext);
  QLineEdit* line(const char* name, int left, int top, int width, int height,
                  const QString& text = QString());
  QPlainTextEdit* block(const char* name, int left, int top, int width, int height);
  QLabel* label(const char* name, const QString& text, int left, int top, int width = 0,
                int height = 0);

  ReportContext ctx_;
  ProgramState implant_;
  ImplantFile file_;
  ReportStats stats_;
  ReportPreview preview_;
  std::map<QString, QLabel*> cells_;
  std::map<QString, QLineEdit*> lines_;
  std::map<QString, QPlainTextEdit*> blocks_;
  QToolBar* print_toolbar = nullptr;
  QWidget* page_ = nullptr;  // everything below the toolbar, at its design size
  QScrollArea* scroll_ = nullptr;  // shows the page below the toolbar
  QLabel* model_heading = nullptr;
  // Sizes the model line to the room before the Implantation option.
  void fit_model_heading();
  QLabel* patient_summary_label = nullptr;
  QLabel* life_value_label = nullptr;
  QLabel* remark_label = nullptr;
  QLabel* notice_label = nullptr;
  QLabel* wait_notice = nullptr;
  QRadioButton* implantation_option = nullptr;
  QRadioButton* replacement_option = nullptr;
  QCalendarWidget* calendar = nullptr;
  QString pacerno_;
  QString report_file_name_;
  bool cal_for_implant = false;
  bool closing_asked_ = false;  // the program asked about the typed data and closes the window
  PatientRecord stored_;  // the patient boxes as last loaded from or saved to the record
  QPointer<FollowupWindow> followup_;
  RemarkKeyCounter remark_keys_;
};

/*
 * Shows a one-page follow-up sheet, saves it as a PDF or prints it, and files the patient's
 * contact data with a visit count. The constructor builds the widgets, fits them to the screen,
 * then loads the saved records and the implant values shown in the report window. Widgets are
 * registered by name, and sheet() reads them back through text_of() to make the PDF. What was
 * typed is found by comparing typed_contacts() with stored_, the contacts as last loaded or saved;
 * saving, closing and the hand-over through keep_contacts() all rest on that comparison.
 */
#include "reports/ui/followup_window.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFontMetrics>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolBar>
#include <algorithm>

#include <QCoreApplication>

#include "common/message_box.h"
#include "common/ui/fit_screen.h"
#include "common/ui/keep_on_screen.h"
#include "common/ui/text_limit.h"
#include "logs/log_paths.h"
#include "reports/patient_record.h"
#include "reports/report_file_names.h"
#include "reports/report_window_logic.h"
#include "reports/ui/calendar_escape.h"
#include "reports/ui/report_services.h"
#include "reports/ui/report_window.h"

namespace {
// The layout is written in twips, 15 to a pixel, and the division drops the rest: 10440 gives 696
// and 500 gives 33.
int px(int twips) { return twips / 15; }
const QString kTitle = QStringLiteral("Medvolta  Pacemaker Patient Follow Up");
// Stands in a value label until loading fills it, so a value that was not found prints as dashes.
const QString kDash3 = QStringLiteral("---");
}  // namespace

FollowupWindow::FollowupWindow(ProgramState& st, ImplantFile& file, ReportWindow& report,
                               const MainWindowTexts& main, const ReportFiles& files,
                               QWidget* parent)
    : QDialog(parent), st_(st), file_(file), report_(report), main_(main), files_(files) {
  setObjectName(QStringLiteral("followup_sheet_form"));
  setWindowTitle(QStringLiteral("Follow-Up"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(px(10440), px(11850));
  // build() has to run before limit_boxes() and load_followup(): both look widgets up by name, and
  // a name not yet registered would yield a null pointer.
  build();
  // On a small screen the sheet scrolls below the toolbar; the printout is the whole sheet.
  const FittedWindow fitted = fit_in_screen(*this, QSize(px(10440), px(11850)), followup_tool_bar);
  page_ = fitted.page;
  scroll_ = fitted.scroll;
  limit_boxes();
  load_followup();
}

// Uses the same full sheet size as the constructor, 696 by 790 pixels; a change of the sheet's
// size has to reach both places.
void FollowupWindow::fit_in(const QRect& room) {
  refit_in(*this, FittedWindow{page_, scroll_}, QSize(px(10440), px(11850)), room);
}

void FollowupWindow::limit_boxes() {
  // The contact boxes hold what the follow-up record holds. The adjustments and the comment
  // are not stored; their limits keep them inside the sheet's cells.
  const struct { const char* box; const char* field; int length; } limits[] = {
      {"patient_id_box", "ID number", 20},         {"cell_phone_box", "Cell phone", 15},
      {"home_phone_box", "Home phone", 15},      {"email_box", "E-mail", 50},
      {"adjustment_box_13", "Adjustment", 20},       {"adjustment_box_14", "Adjustment", 20},
      {"adjustment_box_15", "Adjustment", 20},       {"adjustment_box_16", "Adjustment", 20},
      {"adjustment_box_17", "Adjustment", 20},       {"adjustment_box_18", "Adjustment", 20}};
  // The names have to match those given to box() in build(), because the lookup would add a null
  // entry for an unknown one.
  for (const auto& l : limits)
    TextLimiter::attach(boxes_[QString::fromLatin1(l.box)],
                        TextLimit{QString::fromLatin1(l.field), l.length, false});
  TextLimiter::attach(comments_box, TextLimit{QStringLiteral("Comments"), 70, false});
}

// Makes a framed label and registers it under its object name, the key that show_value(),
// text_of() and load_followup() use. Names must be unique: a second label of the same name would
// take the first one's place in the map, leaving the first on the sheet with no way to fill it.
// Position and size are in twips, and the label belongs to its Qt parent.
QLabel* FollowupWindow::value(const char* name, int left, int top, int width, int height) {
  auto* l = new QLabel(kDash3, this);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(px(left), px(top), px(width), px(height));
  l->setFrameShape(QFrame::Box);
  labels_[l->objectName()] = l;
  return l;
}

// The editable counterpart of value(), registered in boxes_ instead. It starts empty rather than
// with dashes, since its text is read back as typed data.
QLineEdit* FollowupWindow::box(const char* name, int left, int top, int width, int height) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(px(left), px(top), px(width), px(height));
  boxes_[e->objectName()] = e;
  return e;
}

void FollowupWindow::build() {
  followup_tool_bar = new QToolBar(this);
  followup_tool_bar->setObjectName(QStringLiteral("followup_tool_bar"));
  followup_tool_bar->setGeometry(0, 0, px(10440), px(1080));
  followup_tool_bar->addAction(QStringLiteral("Save As PDF"), this, [this] { save_followup_pdf(); });
  followup_tool_bar->addAction(QStringLiteral("Print"), this, [this] { print_followup(); });
  // Goes through reject(), so this button asks about unsaved contacts just as Escape does.
  followup_tool_bar->addAction(QStringLiteral("Close"), this, [this] { reject(); });

  // Captions are not registered by name: they appear on the window and its printout, but sheet()
  // does not carry them to the PDF.
  const auto title = [this](const QString& text, int left, int top, int width = 1800) {
    auto* l = new QLabel(text, this);
    l->setGeometry(px(left), px(top), px(width), px(360));
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("followup_logo"));
  logo->setGeometry(px(360), px(1200), px(1440), px(1440));
  logo->setPixmap(QPixmap(files_.logo_file).scaled(logo->size(), Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation));
  QLabel* hosp = value("hospital_value", 1800, 1320, 8295, 735);
  hosp->setAlignment(Qt::AlignCenter);
  hosp->setFrameShape(QFrame::NoFrame);
  QLabel* t = value("followup_title_label", 2790, 2280, 6000, 420);
  // load_followup() reads this text back and hands it to followup_title() with the visit count, so
  // it has to be set before loading.
  t->setText(kTitle);
  t->setFrameShape(QFrame::NoFrame);
  title(QStringLiteral("Patient Name:"), 480, 2760);
  value("patient_name_value", 2280, 2760, 2895, 360);
  title(QStringLiteral("ID No. :"), 480, 3240);
  box("patient_id_box", 2280, 3240, 2895, 360);
  title(QStringLiteral("Birth Date :"), 480, 3720);
  value("birth_date_value", 2280, 3720, 2295, 360);
  auto* cal_button = new QToolBar(this);
  cal_button->setObjectName(QStringLiteral("birth_date_button"));
  cal_button->setGeometry(px(4680), px(3720), px(500), px(360));
  title(QStringLiteral("Address :"), 480, 4200);
  value("address_value", 2280, 4200, 2895, 825)->setWordWrap(true);
  title(QStringLiteral("Cell Phone :"), 5520, 2760);
  box("cell_phone_box", 7440, 2760, 2655, 360);
  title(QStringLiteral("Home Phone :"), 5520, 3240);
  box("home_phone_box", 7440, 3240, 2655, 360);
  title(QStringLiteral("E Mail :"), 5520, 3720);
  box("email_box", 7440, 3720, 2655, 360);
  // The longest caption: two lines beside its value at most, in a smaller size where the
  // font in use would break it into three.
  QLabel* implant_date_title = title(QStringLiteral("Implant / Replacement Date :"), 5520, 4200, 1900);
  implant_date_title->setObjectName(QStringLiteral("implant_date_title"));
  QFont f = implant_date_title->font();
  // The label's font and f change together, because the height is measured with the label's font
  // and the line spacing with f. Each round takes half a point off and the loop ends at 6 points
  // at the latest: from 9 points that is at most six rounds. A font sized in pixels reports -1
  // points and is left as it is.
  while (f.pointSizeF() > 6 &&
         implant_date_title->heightForWidth(implant_date_title->width()) >
             2 * QFontMetrics(f).lineSpacing()) {
    f.setPointSizeF(f.pointSizeF() - 0.5);
    implant_date_title->setFont(f);
  }
  // Never lower than the 24 pixels of the other captions, and taller when the text wraps, so that
  // the second line is not cut off.
  implant_date_title->setFixedHeight(
      std::max(px(360), implant_date_title->heightForWidth(implant_date_title->width())));
  value("implant_date_value", 7440, 4200, 2655, 360);
  QLabel* banner = value("interrogation_label", 720, 5280, 9375, 495);
  banner->setText(QStringLiteral("PACEMAKER INTERROGATION"));
  banner->setAlignment(Qt::AlignCenter);
  banner->setStyleSheet(QStringLiteral("background: rgb(255,128,128);"));
  // Below the banner: what the values shown are, when they may not be all the implant holds.
  QLabel* notice = value("implant_values_notice", 720, 5775, 9375, 225);
  notice->setFrameShape(QFrame::NoFrame);
  notice->setAlignment(Qt::AlignCenter);
  QFont nf = notice->font();
  nf.setBold(true);
  nf.setPointSizeF(7);
  notice->setFont(nf);
  notice->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
  title(QStringLiteral("Doctor :"), 720, 6000, 1080);
  value("doctor_name_value", 1800, 6000, 3600, 360);
  title(QStringLiteral("Pacemakers Model :"), 5520, 6000, 1680);
  value("pacer_model_value", 7200, 6000, 2895, 360);
  title(QStringLiteral("Interrogation Date :"), 720, 6600, 2400);
  value("interrogation_date_value", 3120, 6600, 2295, 360);
  title(QStringLiteral("Leads Model :"), 5520, 6600, 1680);
  value("lead_model_value", 7200, 6600, 2895, 360);

  // The first six captions belong to the rows made in the loop below and share its index with ra
  // and rv; the last two head the full-width rows under them. In the sixth row the columns hold
  // the AV and PV delays instead of atrium and ventricle values.
  const char* row_titles[] = {"Stimulation Threshold:", "Sensitivity Threshold:", "Impedance:",
                              "Voltage:", "Sensitity:", "AV / PV Delay :",
                              "Esimated Battery Life:", "Comments:"};
  const char* ra[] = {"ra_stimulation_threshold_value", "ra_sensing_threshold_value", "ra_impedance_value", "ra_amplitude_value", "ra_sensitivity_value",
                      "av_delay_value"};
  const char* rv[] = {"rv_stimulation_threshold_value", "rv_sensing_threshold_value", "rv_impedance_value", "rv_amplitude_value", "rv_sensitivity_value",
                      "pv_delay_value"};
  const QString grid_style = QStringLiteral("background: rgb(192,192,255);");
  const auto grid_title = [&](const QString& text, int top, int left, int width) {
    auto* l = new QLabel(text, this);
    l->setGeometry(px(left), px(top), px(width), px(420));
    l->setStyleSheet(grid_style);
    return l;
  };
  grid_title(QString(), 7200, 720, 2505);
  grid_title(QStringLiteral("Right Atrium (RA)"), 7200, 3240, 2205);
  grid_title(QStringLiteral("Right Ventricle (RV)"), 7200, 5520, 2205);
  grid_title(QStringLiteral("Adjustments :"), 7200, 7800, 2200);
  for (int r = 0; r < 6; ++r) {
    // Rows are 480 apart and 420 high, which leaves a gap of 4 pixels. The sixth starts at 10080,
    // so the battery row continues the pattern at 10560.
    const int top = 7680 + 480 * r;
    grid_title(QString::fromLatin1(row_titles[r]), top, 720, 2505);
    // Grid cells start empty, not with the dashes value() puts in: sheet_has_values() takes text
    // in a cell for a value, so dashes would make an empty sheet count as a visit.
    value(ra[r], 3240, top, 2205, 420)->setText(QString());
    value(rv[r], 5520, top, 2205, 420)->setText(QString());
    // Rows 0 to 5 give the boxes 13 to 18, the numbers limit_boxes() and sheet() use. The
    // temporary name lives until box() returns, and box() makes its own QString of it.
    box(QStringLiteral("adjustment_box_%1").arg(13 + r).toLatin1().constData(), 7800, top, 2200, 420);
  }
  grid_title(QString::fromLatin1(row_titles[6]), 10560, 720, 2505);
  value("battery_life_value", 3240, 10560, 6705, 420)->setText(QString());
  grid_title(QString::fromLatin1(row_titles[7]), 11040, 720, 2505);
  // Not in boxes_, which holds line edits only; text_of() has a branch of its own for it.
  comments_box = new QPlainTextEdit(this);
  comments_box->setObjectName(QStringLiteral("comments_box"));
  comments_box->setGeometry(px(3210), px(11040), px(6700), px(660));

  birth_date_calendar = new QCalendarWidget(this);
  birth_date_calendar->setObjectName(QStringLiteral("birth_date_calendar"));
  birth_date_calendar->hide();
  // Opens the picker just below the button at 40 % of the window's size, about 278 by 316 pixels
  // for the full sheet. Selecting today only sets where the picker opens: the birth date changes
  // on a click in the calendar, not on a selection made by code.
  cal_button->addAction(kDash3, this, [this, cal_button] {
    birth_date_calendar->resize(int(0.4 * width()), int(0.4 * height()));
    birth_date_calendar->move(cal_button->x(), cal_button->y() + 10);
    birth_date_calendar->setSelectedDate(QDate::currentDate());
    birth_date_calendar->show();
    birth_date_calendar->raise();
  });
  connect(birth_date_calendar, &QCalendarWidget::clicked, this, &FollowupWindow::pick_birth_date);
}

// Proposes the name the save dialog starts with; save_followup_pdf() replaces it with the path
// finally written to.
void FollowupWindow::LoadFileName(const QString& ending) {
  followup_file_name_ = default_report_file_name(st_.model_code, st_.serial_no, ending,
                                                 st_.is_log_chosen ? QString() : st_.log_base_path);
}

// For names registered by value() only: another name would add a null label to the map and then
// call it.
void FollowupWindow::show_value(const char* label, const QString& text) {
  labels_[QString::fromLatin1(label)]->setText(text);
}

QString no_patient_data_text(const QString& path) {
  return QStringLiteral(
             "No patient data file %1: the follow-up sheet shows no patient, implant or lead "
             "values. Save the patient data in the report window, then open the sheet again.")
      .arg(QDir::toNativeSeparators(path));
}

// Meant to run once, from the constructor. A missing patient file sets no_patient_data_, a file
// that was read sets patient_data_read_, and a file that is there but could not be read sets
// neither: the patient labels then keep their dashes while the grid is still filled.
// show_implant_values() tests both flags, so it comes last.
void FollowupWindow::load_followup() {
  // The patient and the implant come from the implant's saved patient data record, where the
  // report window reads and saves it.
  const QString imd = implant_record_path(st_, file_, QStringLiteral(".imd"), true);
  if (!QFileInfo(imd).isFile()) {
    // No patient or implant values: the clinician is told why rather than shown a sheet of
    // empty values. The contact record is the sheet's own and is read all the same.
    no_patient_data_ = true;
    // With no implant in hand there is no patient data file to name.
    const QString why =
        no_implant_in_hand(st_)
            ? QStringLiteral("No pacemaker has been read: the follow-up sheet shows no patient, "
                             "implant or lead values.")
            : no_patient_data_text(imd);
    message_box().ask(MessageRequest{why.toStdString(), "OK", "", "info", "Follow-Up"});
  } else if (const std::optional<PatientRecord> rec = read_patient_record_file(imd)) {
    // A damaged patient record is told by the report window, which read it too.
    const auto f = [&](PatientRecord::Field field) { return (*rec)[field]; };
    labels_[QStringLiteral("hospital_value")]->setText(f(PatientRecord::Hospital) + " - " +
                                                       f(PatientRecord::Unit));
    show_value("patient_name_value", f(PatientRecord::PatientName) + ".");
    show_value("address_value", f(PatientRecord::Address) + ".");
    show_value("doctor_name_value", f(PatientRecord::DoctorName) + ".");
    show_value("lead_model_value", f(PatientRecord::RaLeadSerial) + " / " + f(PatientRecord::RvLeadSerial));
    show_value("implant_date_value", f(PatientRecord::ImplantDate) + ".");
    patient_data_read_ = true;
  }
  bool has = false;
  QString followup_damage;
  const FollowupRecord f = load_followup_record(st_, file_, &has, &followup_damage);
  if (!followup_damage.isEmpty())
    message_box().ask(MessageRequest{followup_damage.toStdString(), "OK", "", "excl", "Follow-Up"});
  if (has) {
    boxes_[QStringLiteral("patient_id_box")]->setText(blank_controls(f.patient_id));
    birth_date_ = f.birth_date;
    if (!birth_date_.isEmpty()) labels_[QStringLiteral("birth_date_value")]->setText(birth_date_);
    boxes_[QStringLiteral("email_box")]->setText(blank_controls(f.email));
    boxes_[QStringLiteral("home_phone_box")]->setText(blank_controls(f.home_phone));
    boxes_[QStringLiteral("cell_phone_box")]->setText(blank_controls(f.cell_phone));
  }
  // Taken from the boxes after the stored texts went in, so a change made on the way, such as by
  // blank_controls(), does not count as typed. It has to come before the kept texts are put back:
  // those must differ from stored_ to be seen as unsaved.
  stored_ = typed_contacts();
  take_back_kept_contacts();
  QLabel* title = labels_[QStringLiteral("followup_title_label")];
  title->setText(followup_title(title->text(), f.followup_count));
  if (!no_patient_data_)
    labels_[QStringLiteral("interrogation_date_value")]->setText(dd_mm_yy(QDate::currentDate()));
  show_implant_values();
}

void FollowupWindow::show_implant_values() {
  // What the implant holds, as the report window shows it now: after the same implant was read
  // or programmed again while the sheet is open, never the values of before. Without a patient
  // data file the sheet shows none of it.
  if (no_patient_data_) return;
  if (patient_data_read_)
    show_value("pacer_model_value", main_.model.trimmed() + " #" + main_.serial_text.trimmed());
  FollowupSheet grid;
  // The grid takes its texts from the report window's fields by name, through this callback, and
  // not from the implant file.
  fill_followup_grid(grid, st_.model_code, [this](const QString& name) {
    return report_.text_of(name);
  });
  // Pairs each grid label with the sheet member that fills it. sheet() reads the same labels back
  // into the same members, so a new cell needs an entry in both and a label in build().
  const std::pair<const char*, QString FollowupSheet::*> cells[] = {
      {"ra_stimulation_threshold_value", &FollowupSheet::sti_thr_ra}, {"rv_stimulation_threshold_value", &FollowupSheet::sti_thr_rv},
      {"ra_sensing_threshold_value", &FollowupSheet::sen_thr_ra}, {"rv_sensing_threshold_value", &FollowupSheet::sen_thr_rv},
      {"ra_impedance_value", &FollowupSheet::a_imp},          {"rv_impedance_value", &FollowupSheet::v_imp},
      {"ra_amplitude_value", &FollowupSheet::a_amp},          {"rv_amplitude_value", &FollowupSheet::v_amp},
      {"ra_sensitivity_value", &FollowupSheet::a_sens},        {"rv_sensitivity_value", &FollowupSheet::v_sens},
      {"av_delay_value", &FollowupSheet::av_delay},    {"pv_delay_value", &FollowupSheet::pv_delay},
      {"battery_life_value", &FollowupSheet::bat_life}};
  for (const auto& [label, field] : cells) show_value(label, grid.*field);
  labels_[QStringLiteral("implant_values_notice")]->setText(grid.notice);
}

// Looks in the labels, then the line edits, then the comments box. It searches with find(), so an
// unknown name gives an empty text and adds nothing to the maps.
QString FollowupWindow::text_of(const QString& name) const {
  if (const auto it = labels_.find(name); it != labels_.end()) return it->second->text();
  if (const auto it = boxes_.find(name); it != boxes_.end()) return it->second->text();
  if (name == QLatin1String("comments_box")) return comments_box->toPlainText();
  return {};
}

// Takes a snapshot of what the window shows at this moment, typed boxes included. The hospital and
// unit come from the report window, as the sheet's own label holds them joined into one text.
FollowupSheet FollowupWindow::sheet() const {
  FollowupSheet s;
  s.hospital = report_.text_of(QStringLiteral("hospital_box"));
  s.unit = report_.text_of(QStringLiteral("unit_box"));
  const auto t = [this](const char* n) { return text_of(QString::fromLatin1(n)); };
  s.title = t("followup_title_label");
  s.patient_name = t("patient_name_value");
  s.id_no = t("patient_id_box");
  s.birth_date = t("birth_date_value");
  s.address = t("address_value");
  s.cell_phone = t("cell_phone_box");
  s.home_phone = t("home_phone_box");
  s.email = t("email_box");
  s.implant_date = t("implant_date_value");
  s.doctor = t("doctor_name_value");
  s.pacer_model = t("pacer_model_value");
  s.interrogation_date = t("interrogation_date_value");
  s.lead_model = t("lead_model_value");
  s.sti_thr_ra = t("ra_stimulation_threshold_value");
  s.sti_thr_rv = t("rv_stimulation_threshold_value");
  s.sen_thr_ra = t("ra_sensing_threshold_value");
  s.sen_thr_rv = t("rv_sensing_threshold_value");
  s.a_imp = t("ra_impedance_value");
  s.v_imp = t("rv_impedance_value");
  s.a_amp = t("ra_amplitude_value");
  s.v_amp = t("rv_amplitude_value");
  s.a_sens = t("ra_sensitivity_value");
  s.v_sens = t("rv_sensitivity_value");
  s.av_delay = t("av_delay_value");
  s.pv_delay = t("pv_delay_value");
  s.bat_life = t("battery_life_value");
  s.notice = t("implant_values_notice");
  // Index 0 is adjustment_box_13 and index 5 is adjustment_box_18.
  for (int i = 0; i < 6; ++i) s.adjustments[std::size_t(i)] = text_of(QStringLiteral("adjustment_box_%1").arg(13 + i));
  // The edit box separates lines with a bare line feed; the sheet's text gets a carriage return
  // before each one.
  s.comments = QString(t("comments_box")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return s;
}

FollowupRecord FollowupWindow::typed_contacts() const {
  FollowupRecord texts;
  texts.patient_id = text_of(QStringLiteral("patient_id_box"));
  texts.birth_date = birth_date_;  // never the "---" shown while no date is known
  texts.email = text_of(QStringLiteral("email_box"));
  texts.home_phone = text_of(QStringLiteral("home_phone_box"));
  texts.cell_phone = text_of(QStringLiteral("cell_phone_box"));
  return texts;
}

// Hands the typed contacts over so that a later sheet can take them back. All texts are copied,
// but the flags mark the ones that differ from stored_, and only those are put back by
// take_back_kept_contacts().
void FollowupWindow::keep_contacts(KeptTypedData& kept) const {
  const FollowupRecord now = typed_contacts();
  for (std::size_t i = 0; i < kContactFields.size(); ++i)
    kept.contacts_changed[i] = (now.*kContactFields[i]).trimmed() != (stored_.*kContactFields[i]).trimmed();
  kept.contacts = now;
  kept.contacts_path = implant_record_path(st_, file_, kFollowupExt, true);
}

// Puts contacts kept from an earlier sheet back into the boxes, provided they were kept under the
// key of the record now in the report window. stored_ is left alone on purpose, which is what
// keeps these texts unsaved.
void FollowupWindow::take_back_kept_contacts() {
  KeptTypedDataMap* all = report_.context().typed_kept;
  if (!all || no_implant_in_hand(st_)) return;
  const auto kept = all->find(report_.record_key());
  if (kept == all->end() || !kept->second.contacts) return;
  // Typed again over what the record holds: still not saved, and asked about at the next close.
  const FollowupRecord& c = *kept->second.contacts;
  const std::array<bool, 5>& changed = kept->second.contacts_changed;
  // The order has to be that of kContactFields, since keep_contacts() set the flags through that
  // index. The null name stands for the birth date, which has no box and is kept in birth_date_
  // and its label.
  const std::pair<const char*, const QString*> boxes[] = {{"patient_id_box", &c.patient_id},
                                                          {nullptr, &c.birth_date},
                                                          {"cell_phone_box", &c.cell_phone},
                                                          {"home_phone_box", &c.home_phone},
                                                          {"email_box", &c.email}};
  for (std::size_t i = 0; i < kContactFields.size(); ++i) {
    if (!changed[i]) continue;
    if (boxes[i].first) {
      boxes_[QString::fromLatin1(boxes[i].first)]->setText(*boxes[i].second);
    } else {
      birth_date_ = *boxes[i].second;
      if (!birth_date_.isEmpty()) labels_[QStringLiteral("birth_date_value")]->setText(birth_date_);
    }
  }
  // Kept contacts are taken back once. This comes after the loop because c and the pointers in
  // boxes refer to the data dropped here. The map entry goes too, unless it still holds patient
  // data.
  kept->second.contacts.reset();
  if (!kept->second.patient) all->erase(kept);
}

// Spaces at either end do not count: a stored "123" and a typed "123 " are the same contact.
bool FollowupWindow::contacts_unsaved() const {
  const FollowupRecord now = typed_contacts();
  for (QString FollowupRecord::*field : kContactFields)
    if ((now.*field).trimmed() != (stored_.*field).trimmed()) return true;
  return false;
}

// Files the changed contacts and, with count_visit, the visit. When saving fails the error is
// shown and stored_ stays as it was, so the contacts still count as unsaved and closing asks about
// them.
bool FollowupWindow::write_contacts(bool count_visit) {
  const FollowupRecord texts = typed_contacts();
  // Only the boxes changed since the record was read go to it: a box the sheet did not fill
  // never writes over a contact stored at an earlier visit.
  std::array<bool, 5> changed{};
  std::size_t i = 0;
  for (QString FollowupRecord::*field : kContactFields)
    changed[i++] = (texts.*field).trimmed() != (stored_.*field).trimmed();
  QString error;
  // The leading :: picks the free function; without it the name would find the member of the same
  // name, which takes no arguments.
  if (::save_followup_record(st_, file_, texts, &error, count_visit, &changed)) {
    // Moves stored_ on for the written fields only, so it goes on describing what the record
    // holds.
    for (std::size_t k = 0; k < kContactFields.size(); ++k)
      if (changed[k]) stored_.*kContactFields[k] = texts.*kContactFields[k];
    return true;
  }
  message_box().ask(MessageRequest{error.toStdString(), "OK", "", "excl", "Follow-Up"});
  return false;
}

bool FollowupWindow::sheet_has_values() const {
  // A visit is a sheet with something of the patient or the implant on it, or typed for it:
  // the contacts as they were stored are not this visit's.
  if (patient_data_read_ || contacts_unsaved()) return true;
  const FollowupSheet s = sheet();
  // The interrogation date, the title and the notice are left out: loading fills them without
  // anyone's input, so they say nothing about a visit.
  const QString* values[] = {&s.sti_thr_ra, &s.sti_thr_rv, &s.sen_thr_ra, &s.sen_thr_rv, &s.a_imp,
                             &s.v_imp,      &s.a_amp,      &s.v_amp,      &s.a_sens,     &s.v_sens,
                             &s.av_delay,   &s.pv_delay,   &s.bat_life,   &s.comments};
  for (const QString* v : values)
    if (!v->trimmed().isEmpty()) return true;
  for (const QString& a : s.adjustments)
    if (!a.trimmed().isEmpty()) return true;
  return false;
}

bool FollowupWindow::save_followup_record() {
  // With no implant in hand the sheet is kept as a document only: no visit or contact is filed.
  if (no_implant_in_hand(st_)) return true;
  // One opening of the sheet is one visit, however often its PDF is saved: the number it shows
  // was counted once. A sheet with no values counts none.
  const bool visit = !visit_counted_ && sheet_has_values();
  if (!write_contacts(visit)) return false;
  // Set only after the write succeeded, so a failed first save leaves the visit to be counted by
  // the next one. After a success, later saves still write changed contacts but count no visit.
  if (visit) visit_counted_ = true;
  return true;
}

// For the question on closing: the contacts are filed, the visit count is not touched.
bool FollowupWindow::save_contacts_only() { return write_contacts(false); }

// Saves in a fixed order: choose the path, check it, write the PDF, file the contacts and visit,
// mark the report as saved. A step that fails ends the run with false, and the later steps do not
// happen. A cancelled dialog ends it without a message.
bool FollowupWindow::save_followup_pdf() {
  LoadFileName(QStringLiteral("_followup.PDF"));
  const auto chosen = report_save_dialog().save_file(this, followup_file_name_,
                                                     QStringLiteral("PDF Files (*.pdf)"));
  if (!chosen) return false;
  const auto tell = [](const QString& text) {
    message_box().ask(MessageRequest{text.toStdString(), "OK", "", "excl", "Follow-Up"});
  };
  const DocumentTarget target = document_target(*chosen, QStringLiteral(".pdf"),
                                                QCoreApplication::applicationDirPath());
  if (!target.refusal.isEmpty()) {
    tell(QStringLiteral("Nothing was saved.\r\n") + target.refusal);
    return false;
  }
  followup_file_name_ = target.path;
  QString error;
  const ReportContext& rc = report_.context();
  if (rc.show_billboard) rc.show_billboard(QStringLiteral("Please wait, Order in Progress >>>>"));
  const bool built = make_followup_pdf(sheet(), followup_file_name_, files_.afm_folder,
                                       files_.logo_file, &error);
  // Taken down before the result is looked at, so the notice is gone on failure too and does not
  // stay up beside the error message.
  if (rc.unload_billboard) rc.unload_billboard();
  if (!built) {
    // No sheet, no visit: the count and the saved mark stay as they were.
    tell(QStringLiteral("The follow-up report could not be written to %1.\r\n")
             .arg(followup_file_name_)
             .append(error));
    return false;
  }
  // The PDF is already written at this point and stays even if filing fails; the report is then
  // not marked as saved.
  if (!save_followup_record()) return false;
  report_.mark_report_saved();
  return true;
}

// Prints a picture of the sheet on a white background. The normal colours are back before the
// printer is called, so a cancelled or failed print cannot leave the window white. Printing files
// no contacts and counts no visit.
bool FollowupWindow::print_followup() {
  const QPalette before = page_->palette();
  QPalette white = before;
  white.setColor(QPalette::Window, Qt::white);
  page_->setPalette(white);
  const QImage picture = page_->grab().toImage();
  page_->setPalette(before);
  QString error;
  if (!report_printer().print_page(this, picture, false, &error)) {
    message_box().ask(MessageRequest{error.toStdString(), "OK", "", "excl", "Print"});
    return false;
  }
  return true;
}

// The member and the label are set together: typed_contacts() saves birth_date_, so a date put in
// the label alone would be shown but never filed.
void FollowupWindow::pick_birth_date(const QDate& day) {
  birth_date_ = picked_date_text(day);
  labels_[QStringLiteral("birth_date_value")]->setText(birth_date_);
  birth_date_calendar->hide();
}

void FollowupWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  keep_on_screen(*this);
  birth_date_calendar->hide();
}

// A press that reaches the window itself, outside the picker, closes the picker without choosing a
// day.
void FollowupWindow::mousePressEvent(QMouseEvent* e) {
  birth_date_calendar->hide();
  QDialog::mousePressEvent(e);
}

// The flag is set first because close() on a visible dialog leads to reject(), which would
// otherwise put its question.
void FollowupWindow::close_without_asking() {
  closing_asked_ = true;
  close();
}

void FollowupWindow::reject() {
  // Escape, Close and the close box: contact data not yet saved is offered as the report offers
  // its patient data; a question closed without an answer (or a save that failed) keeps the
  // sheet open.
  if (!closing_asked_ && isVisible() && !no_implant_in_hand(st_) && contacts_unsaved()) {
    MessageRequest q;
    q.text = unsaved_typed_data_question(ReportCloseCause::sheet_closed, report_.implant_name(),
                                         false, true)
                 .toStdString();
    q.button1 = "YES";
    q.button2 = "NO";
    q.icon = "excl";
    q.title = "Follow-Up";
    // 1 is YES and 0 is no answer. If the save fails, write_contacts() has already shown why, so
    // the sheet just stays open. NO goes on to close and leaves the record unchanged.
    const int answer = message_box().ask(q);
    if (answer == 0) return;
    if (answer == 1 && !save_contacts_only()) return;
  }
  QDialog::reject();
}

void FollowupWindow::keyPressEvent(QKeyEvent* e) {
  // Escape with the calendar open closes the calendar only; a second one closes the window.
  if (!escape_hides(birth_date_calendar, e)) QDialog::keyPressEvent(e);
}

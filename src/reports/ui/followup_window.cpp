#include "reports/ui/followup_window.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolBar>

#include <QCoreApplication>

#include "common/message_box.h"
#include "common/ui/fit_screen.h"
#include "common/ui/keep_on_screen.h"
#include "common/ui/text_limit.h"
#include "logs/log_paths.h"
#include "reports/patient_record.h"
#include "reports/report_file_names.h"
#include "reports/report_window_logic.h"
#include "reports/ui/report_services.h"
#include "reports/ui/report_window.h"

namespace {
int px(int twips) { return twips / 15; }
const QString kTitle = QStringLiteral("Medvolta  Pacemaker Patient Follow Up");
const QString kDash3 = QStringLiteral("---");
// A value the sheet does not have.
const QString kNone = QStringLiteral("--");
}  // namespace

FollowupWindow::FollowupWindow(ProgramState& st, ImplantFile& file, ReportWindow& report,
                               const MainWindowTexts& main, const ReportFiles& files,
                               QWidget* parent)
    : QDialog(parent), st_(st), file_(file), report_(report), main_(main), files_(files) {
  setObjectName(QStringLiteral("frmFollowup"));
  setWindowTitle(QStringLiteral("Follow-Up"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(px(10440), px(11850));
  build();
  // On a small screen the sheet scrolls below the toolbar; the printout is the whole sheet.
  page_ = fit_in_screen(*this, QSize(px(10440), px(11850)), tbFollowup).page;
  limit_boxes();
  load_followup();
}

void FollowupWindow::limit_boxes() {
  // The contact boxes hold what the follow-up record holds. The adjustments and the comment
  // are not stored; their limits keep them inside the sheet's cells.
  const struct { const char* box; const char* field; int length; } limits[] = {
      {"txtID", "ID number", 20},         {"txtCell", "Cell phone", 15},
      {"txtHome", "Home phone", 15},      {"txtEmail", "E-mail", 50},
      {"Text13", "Adjustment", 20},       {"Text14", "Adjustment", 20},
      {"Text15", "Adjustment", 20},       {"Text16", "Adjustment", 20},
      {"Text17", "Adjustment", 20},       {"Text18", "Adjustment", 20}};
  for (const auto& l : limits)
    TextLimiter::attach(boxes_[QString::fromLatin1(l.box)],
                        TextLimit{QString::fromLatin1(l.field), l.length, false});
  TextLimiter::attach(txtComments, TextLimit{QStringLiteral("Comments"), 70, false});
}

QLabel* FollowupWindow::value(const char* name, int left, int top, int width, int height) {
  auto* l = new QLabel(kDash3, this);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(px(left), px(top), px(width), px(height));
  l->setFrameShape(QFrame::Box);
  labels_[l->objectName()] = l;
  return l;
}

QLineEdit* FollowupWindow::box(const char* name, int left, int top, int width, int height) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(px(left), px(top), px(width), px(height));
  boxes_[e->objectName()] = e;
  return e;
}

void FollowupWindow::build() {
  tbFollowup = new QToolBar(this);
  tbFollowup->setObjectName(QStringLiteral("tbFollowup"));
  tbFollowup->setGeometry(0, 0, px(10440), px(1080));
  tbFollowup->addAction(QStringLiteral("Save As PDF"), this, [this] { save_followup_pdf(); });
  tbFollowup->addAction(QStringLiteral("Print"), this, [this] { print_followup(); });
  tbFollowup->addAction(QStringLiteral("Close"), this, [this] { reject(); });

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
  logo->setObjectName(QStringLiteral("picLogo"));
  logo->setGeometry(px(360), px(1200), px(1440), px(1440));
  logo->setPixmap(QPixmap(files_.logo_file).scaled(logo->size(), Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation));
  QLabel* hosp = value("lblHospital", 1800, 1320, 8295, 735);
  hosp->setAlignment(Qt::AlignCenter);
  hosp->setFrameShape(QFrame::NoFrame);
  QLabel* t = value("lblFollowup", 2790, 2280, 6000, 420);
  t->setText(kTitle);
  t->setFrameShape(QFrame::NoFrame);
  title(QStringLiteral("Patient Name:"), 480, 2760);
  value("lblPName", 2280, 2760, 2895, 360);
  title(QStringLiteral("ID No. :"), 480, 3240);
  box("txtID", 2280, 3240, 2895, 360);
  title(QStringLiteral("Birth Date :"), 480, 3720);
  value("lblDOBVal", 2280, 3720, 2295, 360);
  auto* cal_button = new QToolBar(this);
  cal_button->setObjectName(QStringLiteral("btCalDOB"));
  cal_button->setGeometry(px(4680), px(3720), px(500), px(360));
  title(QStringLiteral("Address :"), 480, 4200);
  value("lblAdd", 2280, 4200, 2895, 825)->setWordWrap(true);
  title(QStringLiteral("Cell Phone :"), 5520, 2760);
  box("txtCell", 7440, 2760, 2655, 360);
  title(QStringLiteral("Home Phone :"), 5520, 3240);
  box("txtHome", 7440, 3240, 2655, 360);
  title(QStringLiteral("E Mail :"), 5520, 3720);
  box("txtEmail", 7440, 3720, 2655, 360);
  title(QStringLiteral("Implant / Replacement Date :"), 5520, 4200, 1900)->setFixedHeight(px(720));
  value("lblImplDT", 7440, 4200, 2655, 360);
  QLabel* banner = value("lblInterrogation", 720, 5280, 9375, 495);
  banner->setText(QStringLiteral("PACEMAKER INTERROGATION"));
  banner->setAlignment(Qt::AlignCenter);
  banner->setStyleSheet(QStringLiteral("background: rgb(255,128,128);"));
  title(QStringLiteral("Doctor :"), 720, 6000, 1080);
  value("lblDrName", 1800, 6000, 3600, 360);
  title(QStringLiteral("Pacemakers Model :"), 5520, 6000, 1680);
  value("lblPacerModel", 7200, 6000, 2895, 360);
  title(QStringLiteral("Interrogation Date :"), 720, 6600, 2400);
  value("lblIntrDT", 3120, 6600, 2295, 360);
  title(QStringLiteral("Leads Model :"), 5520, 6600, 1680);
  value("lblLeadModel", 7200, 6600, 2895, 360);

  const char* row_titles[] = {"Stimulation Threshold:", "Sensitivity Threshold:", "Impedance:",
                              "Voltage:", "Sensitity:", "AV / PV Delay :",
                              "Esimated Battery Life:", "Comments:"};
  const char* ra[] = {"lblStiThrRA", "lblSenThrRA", "lblAImp", "lblAAmp", "lblASens",
                      "lblAVDelay"};
  const char* rv[] = {"lblStiThrRV", "lblSenThrRV", "lblVimp", "lblVAmp", "lblVSens",
                      "lblPVDelay"};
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
    const int top = 7680 + 480 * r;
    grid_title(QString::fromLatin1(row_titles[r]), top, 720, 2505);
    value(ra[r], 3240, top, 2205, 420)->setText(QString());
    value(rv[r], 5520, top, 2205, 420)->setText(QString());
    box(QStringLiteral("Text%1").arg(13 + r).toLatin1().constData(), 7800, top, 2200, 420);
  }
  grid_title(QString::fromLatin1(row_titles[6]), 10560, 720, 2505);
  value("lblBatLife", 3240, 10560, 6705, 420)->setText(QString());
  grid_title(QString::fromLatin1(row_titles[7]), 11040, 720, 2505);
  txtComments = new QPlainTextEdit(this);
  txtComments->setObjectName(QStringLiteral("txtComments"));
  txtComments->setGeometry(px(3210), px(11040), px(6700), px(660));

  calDOB = new QCalendarWidget(this);
  calDOB->setObjectName(QStringLiteral("calDOB"));
  calDOB->hide();
  cal_button->addAction(kDash3, this, [this, cal_button] {
    calDOB->resize(int(0.4 * width()), int(0.4 * height()));
    calDOB->move(cal_button->x(), cal_button->y() + 10);
    calDOB->setSelectedDate(QDate::currentDate());
    calDOB->show();
    calDOB->raise();
  });
  connect(calDOB, &QCalendarWidget::clicked, this, &FollowupWindow::pick_birth_date);
}

void FollowupWindow::LoadFileName(const QString& ending) {
  followup_file_name_ = default_report_file_name(st_.model_code, st_.serial_no, ending);
}

void FollowupWindow::load_followup() {
  // The patient and the implant are the report window's: the record it loaded and whatever was
  // typed there since, saved or not.
  const auto r = [this](const char* box) { return report_.text_of(QString::fromLatin1(box)); };
  const auto one_line = [](QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral(" ")); };
  const auto filled = [](const QString& t) { return !t.trimmed().isEmpty(); };
  const auto set = [this](const char* label, const QString& text) {
    labels_[QString::fromLatin1(label)]->setText(text.trimmed().isEmpty() ? kNone : text);
  };
  const QString hospital = one_line(r("txtHospName")), unit = one_line(r("txtUnit"));
  // The sheet's heading: the hospital and its unit, as far as they are known.
  labels_[QStringLiteral("lblHospital")]->setText(
      filled(hospital) && filled(unit) ? hospital + " - " + unit : filled(hospital) ? hospital : unit);
  const auto stop = [&](const QString& t) { return filled(t) ? t + "." : QString(); };
  set("lblPName", stop(r("txtPname")));
  set("lblAdd", stop(r("txtAddress")));
  set("lblDrName", stop(r("txtDrName")));
  set("lblPacerModel", main_.model.trimmed() + " #" + main_.sno.trimmed());
  const QString ra_lead = r("ldsrno").trimmed(), rv_lead = r("Vldsrno").trimmed();
  set("lblLeadModel", filled(ra_lead) || filled(rv_lead)
                          ? (filled(ra_lead) ? ra_lead : kNone) + " / " +
                                (filled(rv_lead) ? rv_lead : kNone)
                          : QString());
  set("lblImplDT", stop(r("impldt")));
  set("lblDOBVal", QString());
  bool has = false;
  // A damaged patient record is told by the report window, which read it; the follow-up record
  // is this window's own.
  QString followup_damage;
  const FollowupRecord f = load_followup_record(st_, file_, &has, &followup_damage);
  if (!followup_damage.isEmpty())
    message_box().ask(MessageRequest{followup_damage.toStdString(), "OK", "", "excl", "Follow-Up"});
  if (has) {
    boxes_[QStringLiteral("txtID")]->setText(blank_controls(f.patient_id));
    birth_date_ = f.birth_date;
    if (!birth_date_.isEmpty()) labels_[QStringLiteral("lblDOBVal")]->setText(birth_date_);
    boxes_[QStringLiteral("txtEmail")]->setText(blank_controls(f.email));
    boxes_[QStringLiteral("txtHome")]->setText(blank_controls(f.home_phone));
    boxes_[QStringLiteral("txtCell")]->setText(blank_controls(f.cell_phone));
  }
  QLabel* title = labels_[QStringLiteral("lblFollowup")];
  title->setText(followup_title(title->text(), f.followup_count));
  labels_[QStringLiteral("lblIntrDT")]->setText(dd_mm_yy(QDate::currentDate()));

  FollowupSheet grid;
  fill_followup_grid(grid, st_.model_code, [this](const QString& name) {
    return report_.text_of(name);
  });
  const std::pair<const char*, QString FollowupSheet::*> cells[] = {
      {"lblStiThrRA", &FollowupSheet::sti_thr_ra}, {"lblStiThrRV", &FollowupSheet::sti_thr_rv},
      {"lblSenThrRA", &FollowupSheet::sen_thr_ra}, {"lblSenThrRV", &FollowupSheet::sen_thr_rv},
      {"lblAImp", &FollowupSheet::a_imp},          {"lblVimp", &FollowupSheet::v_imp},
      {"lblAAmp", &FollowupSheet::a_amp},          {"lblVAmp", &FollowupSheet::v_amp},
      {"lblASens", &FollowupSheet::a_sens},        {"lblVSens", &FollowupSheet::v_sens},
      {"lblAVDelay", &FollowupSheet::av_delay},    {"lblPVDelay", &FollowupSheet::pv_delay},
      {"lblBatLife", &FollowupSheet::bat_life}};
  for (const auto& [label, field] : cells) set(label, grid.*field);
}

QString FollowupWindow::text_of(const QString& name) const {
  if (const auto it = labels_.find(name); it != labels_.end()) return it->second->text();
  if (const auto it = boxes_.find(name); it != boxes_.end()) return it->second->text();
  if (name == QLatin1String("txtComments")) return txtComments->toPlainText();
  return {};
}

FollowupSheet FollowupWindow::sheet() const {
  FollowupSheet s;
  s.hospital = report_.text_of(QStringLiteral("txtHospName"));
  s.unit = report_.text_of(QStringLiteral("txtUnit"));
  const auto t = [this](const char* n) { return text_of(QString::fromLatin1(n)); };
  s.title = t("lblFollowup");
  s.patient_name = t("lblPName");
  s.id_no = t("txtID");
  s.birth_date = t("lblDOBVal");
  s.address = t("lblAdd");
  s.cell_phone = t("txtCell");
  s.home_phone = t("txtHome");
  s.email = t("txtEmail");
  s.implant_date = t("lblImplDT");
  s.doctor = t("lblDrName");
  s.pacer_model = t("lblPacerModel");
  s.interrogation_date = t("lblIntrDT");
  s.lead_model = t("lblLeadModel");
  s.sti_thr_ra = t("lblStiThrRA");
  s.sti_thr_rv = t("lblStiThrRV");
  s.sen_thr_ra = t("lblSenThrRA");
  s.sen_thr_rv = t("lblSenThrRV");
  s.a_imp = t("lblAImp");
  s.v_imp = t("lblVimp");
  s.a_amp = t("lblAAmp");
  s.v_amp = t("lblVAmp");
  s.a_sens = t("lblASens");
  s.v_sens = t("lblVSens");
  s.av_delay = t("lblAVDelay");
  s.pv_delay = t("lblPVDelay");
  s.bat_life = t("lblBatLife");
  for (int i = 0; i < 6; ++i) s.adjustments[std::size_t(i)] = text_of(QStringLiteral("Text%1").arg(13 + i));
  s.comments = QString(t("txtComments")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return s;
}

bool FollowupWindow::save_followup_record() {
  FollowupRecord texts;
  texts.patient_id = text_of(QStringLiteral("txtID"));
  texts.birth_date = birth_date_;  // never the "---" shown while no date is known
  texts.email = text_of(QStringLiteral("txtEmail"));
  texts.home_phone = text_of(QStringLiteral("txtHome"));
  texts.cell_phone = text_of(QStringLiteral("txtCell"));
  QString error;
  if (::save_followup_record(st_, file_, texts, &error)) return true;
  message_box().ask(MessageRequest{error.toStdString(), "OK", "", "excl", "Follow-Up"});
  return false;
}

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
  if (rc.unload_billboard) rc.unload_billboard();
  if (!built) {
    // No sheet, no visit: the count and the saved mark stay as they were.
    tell(QStringLiteral("The follow-up report could not be written to %1.\r\n")
             .arg(followup_file_name_)
             .append(error));
    return false;
  }
  if (!save_followup_record()) return false;
  report_.mark_report_saved();
  return true;
}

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

void FollowupWindow::pick_birth_date(const QDate& day) {
  birth_date_ = picked_date_text(day);
  labels_[QStringLiteral("lblDOBVal")]->setText(birth_date_);
  calDOB->hide();
}

void FollowupWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  keep_on_screen(*this);
  calDOB->hide();
}

void FollowupWindow::mousePressEvent(QMouseEvent* e) {
  calDOB->hide();
  QDialog::mousePressEvent(e);
}

#include "reports/ui/report_window.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/ui/fit_screen.h"
#include "common/ui/blocking_windows.h"
#include "common/ui/keep_on_screen.h"
#include "common/ui/text_limit.h"
#include "logs/log_paths.h"
#include "models/identification.h"
#include "models/param_twins.h"
#include "reports/report_file_names.h"
#include "reports/report_pdf_new.h"
#include "reports/report_snapshot.h"
#include "reports/ui/calendar_escape.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"

namespace {

int px(int twips) { return twips / 15; }

// The heading's design size; a longer model line is drawn smaller than this.
constexpr double kModelHeadingPoints = 18;
constexpr double kModelHeadingLeastPoints = 9;


// The client area: the design's width; its height leaves a row below the grid for the rate
// drop's detection counts and room for the remark box below the leads grid, where it hides no
// cell of the grid.
constexpr int kClientWidth = 18375;
constexpr int kClientHeight = 12000;

// Characters a cell of the printed lead table holds, as many as a lead serial number.
constexpr int kLeadCellChars = 20;

const QString kHeaderStyle = QStringLiteral("background: rgb(128,128,255);");
const QString kCellStyle = QStringLiteral("background: rgb(192,192,255);");

QString to_crlf(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                     .replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }
QString from_crlf(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// The boxes of the patient record, in field order.
const char* const kRecordBoxes[PatientRecord::FieldCount] = {
    "patient_name_line",   "age_box",        "address_box",     "diagnosis_box",          "doctor_name_line",
    "hospital_box", "unit_box",      "city_box",        "technician_box",  "sponsor_box",
    "ra_placement_box", "rv_placement_box", "ra_lead_serial",    "rv_lead_serial",        "lv_lead_serial",
    "implant_date_box"};

}  // namespace

ReportWindow::ReportWindow(const ReportContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), implant_(*ctx.st) {
  // The report is of what the implant holds: edits never programmed stay in the main window.
  restore_from_twins(implant_);
  setObjectName(QStringLiteral("Fprin"));
  setWindowTitle(QStringLiteral("Patient Information"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(px(kClientWidth), px(kClientHeight));
  build();
  // On a small screen the page scrolls below the toolbar; pictures are of the whole page.
  const FittedWindow fitted = fit_in_screen(*this, QSize(px(kClientWidth), px(kClientHeight)),
                                            print_toolbar, {wait_notice});
  page_ = fitted.page;
  scroll_ = fitted.scroll;
  limit_patient_boxes();
  load();
  keep_notice_in_view(*fitted.scroll);
}

void ReportWindow::fit_in(const QRect& room) {
  refit_in(*this, FittedWindow{page_, scroll_}, QSize(px(kClientWidth), px(kClientHeight)), room);
  keep_notice_in_view(*scroll_);
  keep_life_in_view();
}

void ReportWindow::keep_notice_in_view(const QScrollArea& scroll) {
  // The notice says the values shown may not be all the implant holds: on a screen narrower than
  // the page it must not sit in the part that only the horizontal scroll shows. It moves left
  // into the free room beside the summary line, and wraps narrower only where that is not enough.
  const bool scrolls_down = page_->height() > scroll.height();
  const int bar = scrolls_down ? scroll.style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  const int visible_right = scroll.width() - bar - px(120);
  QRect g = notice_label->geometry();
  if (g.right() <= visible_right) return;
  const int leftmost = patient_summary_label->geometry().right() + px(180);
  const int left = std::max(leftmost, visible_right - g.width());
  g.setLeft(left);
  g.setRight(std::max(visible_right, left + px(3600)));
  notice_label->setGeometry(g);
}

void ReportWindow::keep_life_in_view() {
  // On a screen narrower than the page the life value, at the grid's right edge, would be cut
  // at the window's edge: it moves left beside its caption, and the pair into the room after
  // the battery value where that is not enough. On a screen wide enough both stay as designed.
  QLabel* caption = cells_[QStringLiteral("lblLife")];
  QLabel* value = life_value_label;
  const QLabel* battery = cells_[QStringLiteral("value_cell(26)")];
  caption->move(px(preview_.find(QStringLiteral("lblLife"))->left), caption->y());
  value->move(px(preview_.find(QStringLiteral("life_value_label"))->left), value->y());
  if (!scroll_) return;
  const bool scrolls_down = page_->height() > scroll_->height();
  const int bar = scrolls_down ? scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  const int visible_right = scroll_->width() - bar - 2 * scroll_->frameWidth() - px(60);
  if (value->geometry().right() <= visible_right) return;
  const int gap = px(120);
  value->move(std::max(caption->geometry().right() + gap, visible_right - value->width()), value->y());
  const int over = value->geometry().right() - visible_right;
  if (over <= 0) return;
  caption->move(std::max(battery->geometry().right() + gap, caption->x() - over), caption->y());
  value->move(caption->geometry().right() + gap, value->y());
}

void ReportWindow::limit_patient_boxes() {
  // Each patient box holds what its field of the patient record holds, and says so.
  const char* const names[PatientRecord::FieldCount] = {
      "Patient name", "Age",         "Address",      "Diagnosis",      "Doctor name",
      "Hospital",     "Unit",        "City/Country", "Technician",     "Sponsor",
      "RA placement", "RV placement", "RA lead serial number", "RV lead serial number",
      "LV lead serial number", "Implant date"};
  for (int f = 0; f < PatientRecord::FieldCount; ++f) {
    const QString box = QString::fromLatin1(kRecordBoxes[f]);
    const TextLimit limit{QString::fromLatin1(names[f]),
                          PatientRecord::layout()[std::size_t(f)].length, true};
    if (lines_.count(box)) TextLimiter::attach(lines_[box], limit);
    else TextLimiter::attach(blocks_[box], limit);
  }
  // The remark is not stored; its limit keeps it on one line of the report's remark box.
  TextLimiter::attach(blocks_[QStringLiteral("remark_box")],
                      TextLimit{QStringLiteral("Remark"), 71, false});
  // The lead values and the follow-up date are printed, not stored: each holds what its cell
  // of the printed lead table holds, as the lead serial numbers do.
  const struct { const char* box; const char* field; int length; } printed[] = {
      {"atrial_impedance", "RA impedance", kLeadCellChars},
      {"ventricular_impedance", "RV impedance", kLeadCellChars},
      {"lv_impedance", "LV impedance", kLeadCellChars},
      {"p_wave_box", "P wave", kLeadCellChars},
      {"r_wave_box", "R wave", kLeadCellChars},
      {"ra_stimulation_threshold", "RA stimulation threshold", kLeadCellChars},
      {"rv_stimulation_threshold", "RV stimulation threshold", kLeadCellChars},
      {"lv_stimulation_threshold", "LV stimulation threshold", kLeadCellChars},
      {"ra_sensing_threshold", "RA sensitivity threshold", kLeadCellChars},
      {"rv_sensing_threshold", "RV sensitivity threshold", kLeadCellChars},
      {"lv_sensing_threshold", "LV sensitivity threshold", kLeadCellChars},
      {"replacement_date_box", "Follow-up date",
       PatientRecord::layout()[std::size_t(PatientRecord::ImplantDate)].length}};
  for (const auto& b : printed)
    TextLimiter::attach(lines_[QString::fromLatin1(b.box)],
                        TextLimit{QString::fromLatin1(b.field), b.length, false});
}

ReportWindow::~ReportWindow() = default;

QLineEdit* ReportWindow::line(const char* name, int left, int top, int width, int height,
                              const QString& text) {
  auto* e = new QLineEdit(text, this);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(px(left), px(top), px(width), px(height));
  lines_[e->objectName()] = e;
  return e;
}

QPlainTextEdit* ReportWindow::block(const char* name, int left, int top, int width,
                                    int height) {
  auto* e = new QPlainTextEdit(this);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(px(left), px(top), px(width), px(height));
  blocks_[e->objectName()] = e;
  return e;
}

QLabel* ReportWindow::label(const char* name, const QString& text, int left, int top, int width,
                            int height) {
  auto* l = new QLabel(text, this);
  l->setObjectName(QString::fromLatin1(name));
  if (width > 0) l->setGeometry(px(left), px(top), px(width), px(height > 0 ? height : 300));
  else {
    l->move(px(left), px(top));
    l->adjustSize();
  }
  return l;
}

void ReportWindow::build() {
  print_toolbar = new QToolBar(this);
  print_toolbar->setObjectName(QStringLiteral("print_toolbar"));
  print_toolbar->setGeometry(0, 0, px(kClientWidth), px(1080));
  // Each asks in a dialog: asked while an urgent call runs, it is taken once the call has ended.
  print_toolbar->addAction(QStringLiteral("Save As PDF"), this, [this] {
    if (!blocking::put_off_for_urgent(this, [this] { on_save_pdf_clicked(); })) on_save_pdf_clicked();
  });
  print_toolbar->addSeparator();
  print_toolbar->addAction(QStringLiteral("Save As JPG"), this, [this] {
    if (!blocking::put_off_for_urgent(this, [this] { on_save_jpeg_clicked(); })) on_save_jpeg_clicked();
  });
  print_toolbar->addSeparator();
  print_toolbar->addAction(QStringLiteral("Print"), this, [this] {
    if (!blocking::put_off_for_urgent(this, [this] { on_print_clicked(); })) on_print_clicked();
  });
  print_toolbar->addSeparator();
  print_toolbar->addAction(QStringLiteral("Close"), this, [this] { reject(); });
  print_toolbar->addSeparator();
  print_toolbar->addAction(QStringLiteral("Follow-Up"), this, [this] { follow_up(); });

  // The logo installed beside the program.
  QLabel* logo = label("report_logo", QString(), 360, 1080, 1230, 1485);
  logo->setPixmap(QPixmap(ctx_.files.logo_file));
  logo->setAlignment(Qt::AlignCenter);
  model_heading = label("model_heading(28)", QStringLiteral("Model"), 1920, 1200);
  QFont big = model_heading->font();
  big.setPointSizeF(18);
  big.setBold(true);
  model_heading->setFont(big);
  model_heading->adjustSize();
  implantation_option = new QRadioButton(QStringLiteral("Implantation"), this);
  implantation_option->setObjectName(QStringLiteral("implantation_option"));
  implantation_option->setGeometry(px(9360), px(1200), px(2535), px(555));
  replacement_option = new QRadioButton(QStringLiteral("Replacement"), this);
  replacement_option->setObjectName(QStringLiteral("replacement_option"));
  replacement_option->setGeometry(px(12480), px(1200), px(2895), px(555));
  patient_summary_label = label("patient_summary_label", QStringLiteral("Patient Information Summary:"), 1920, 1920);

  // Patient block.
  const LinkState& ls = implant_;
  label("value_cell(0)", load_lang_string(ls, 64), 360, 2640);
  line("patient_name_line", 1920, 2640, 3255, 420);
  label("age_label", QStringLiteral("Age"), 360, 3240);
  line("age_box", 1920, 3240, 1095, 420);
  label("address_label", QStringLiteral("Address"), 360, 3840);
  block("address_box", 1920, 3840, 3255, 765);
  label("diagnosis_label", QStringLiteral("DX"), 360, 4920);
  block("diagnosis_box", 1920, 4800, 3255, 885);
  label("value_cell(30)", load_lang_string(ls, 67), 360, 5880);
  // The date format is a hint, never a value: an empty box prints as no date.
  line("implant_date_box", 1920, 5880, 1695, 420)->setPlaceholderText(QStringLiteral("DD-MM-YY"));
  label("value_cell(31)", load_lang_string(ls, 68), 360, 6480);
  line("replacement_date_box", 1920, 6480, 1695, 420)->setPlaceholderText(QStringLiteral("DD-MM-YY"));
  label("value_cell(1)", load_lang_string(ls, 65), 5400, 2640);
  line("doctor_name_line", 6840, 2640, 3135, 420);
  label("value_cell(2)", load_lang_string(ls, 66), 5400, 3360);
  block("hospital_box", 6840, 3240, 3135, 765);
  label("unit_label", QStringLiteral("UNIT"), 5400, 4320);
  block("unit_box", 6840, 4200, 3135, 735);
  label("city_label", QStringLiteral("City/Country"), 5400, 5160);
  line("city_box", 6840, 5160, 3135, 420);
  label("technician_label", QStringLiteral("Technician"), 5400, 5760);
  line("technician_box", 6840, 5760, 3135, 420);
  label("sponsor_label", QStringLiteral("Sponsor"), 5400, 6360);
  line("sponsor_box", 6840, 6360, 3135, 420);
  for (const auto& [name, left, top, forImplant] :
       {std::tuple{"implant_date_button", 3840, 5880, true}, std::tuple{"replacement_date_button", 3840, 6480, false}}) {
    auto* b = new QToolBar(this);  // a small flat button
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(px(left), px(top), px(420), px(420));
    const bool f = forImplant;
    b->addAction(QStringLiteral("..."), this, [this, f] { open_calendar(f); });
  }

  // Leads grid.
  QLabel* head = label("leads_heading", QStringLiteral("LEADS DATA"), 1920, 7080, 8040, 375);
  head->setAlignment(Qt::AlignCenter);
  head->setStyleSheet(kHeaderStyle);
  const auto gcell = [&](const char* name, const QString& text, int left, int row) {
    QLabel* l = label(name, text, left, 7560 + 480 * row, 2610, 420);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(kCellStyle);
  };
  const auto gbox = [&](const char* name, int left, int row, const QString& text = QString()) {
    line(name, left, 7560 + 480 * row, 2610, 420, text);
  };
  gcell("company_cell", QStringLiteral(" Korvani Medvolta Ltd."), 1950, 0);
  gcell("ra_heading", QStringLiteral("Right Atrium (RA)"), 4635, 0);
  gcell("rv_heading", QStringLiteral("Right Ventricle (RV)"), 7320, 0);
  gcell("placement_label", QStringLiteral("Placement:"), 1950, 1);
  gbox("ra_placement_box", 4680, 1);
  gbox("rv_placement_box", 7320, 1);
  gcell("value_cell(24)", QStringLiteral("Impedance:"), 1950, 2);
  gbox("atrial_impedance", 4680, 2);
  gbox("ventricular_impedance", 7320, 2);
  gcell("wave_label", QStringLiteral("P/R Wave:"), 1950, 3);
  gbox("p_wave_box", 4680, 3);
  gbox("r_wave_box", 7320, 3);
  gcell("value_cell(27)", QStringLiteral("Stimulation ") + load_lang_string(ls, 108), 1950, 4);
  gbox("ra_stimulation_threshold", 4680, 4);
  gbox("rv_stimulation_threshold", 7320, 4);
  gcell("value_cell(29)", load_lang_string(ls, 8) + QStringLiteral(" ") + load_lang_string(ls, 108),
        1950, 5);
  gbox("ra_sensing_threshold", 4680, 5);
  gbox("rv_sensing_threshold", 7320, 5);
  gcell("value_cell(3)", load_lang_string(ls, 69), 1950, 6);
  gbox("ra_lead_serial", 4680, 6, QStringLiteral(" "));
  gbox("rv_lead_serial", 7320, 6, QStringLiteral(" "));
  // Left ventricle extras, shown for the CRT plus family only: a column of their own beside the
  // grid, headed "LV", each box in the row whose caption names it (impedance, stimulation
  // threshold, lead serial number), as the printed lead table has them.
  QLabel* lv_head = label("lv_label", QStringLiteral("LV"), 360, 7560, 1530, 420);
  lv_head->setAlignment(Qt::AlignCenter);
  lv_head->setStyleSheet(kCellStyle);
  line("lv_impedance", 360, 7560 + 480 * 2, 1530, 420, QStringLiteral(" "));
  line("lv_stimulation_threshold", 360, 7560 + 480 * 4, 1530, 420);
  line("lv_lead_serial", 360, 7560 + 480 * 6, 1530, 420, QStringLiteral(" "));
  line("lv_sensing_threshold", 13320, 2040, 495, 285);

  // Pacemaker data grid.
  QLabel* ph = label("pacemaker_heading", QStringLiteral("PACEMAKER DATA"), 10200, 2640, 7680, 375);
  ph->setAlignment(Qt::AlignCenter);
  ph->setStyleSheet(kHeaderStyle);
  for (const QString& name : preview_.order()) {
    const PreviewCell& c = *preview_.find(name);
    QLabel* l = label(name.toLatin1().constData(), c.caption, c.left, c.top);
    if (c.is_caption) l->setStyleSheet(kCellStyle);
    cells_[name] = l;
  }
  life_value_label = cells_[QStringLiteral("life_value_label")];

  remark_label = label("remark_label", QStringLiteral("Remark"), 360, 11040, 1500, 420);
  remark_label->setStyleSheet(kCellStyle);
  QPlainTextEdit* remark = block("remark_box", 1950, 11040, 7980, 780);

  // Above the grid: what the values shown are, when they may not be all the implant holds.
  // Its last line sits right above the grid; the screen's own changes it names may take up to
  // three lines, upwards into the free room beside the option buttons.
  notice_label = label("implant_values_notice", QString(), 10200, 1830, 8040, 780);
  notice_label->setWordWrap(true);
  notice_label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  QFont nf_bold = notice_label->font();
  nf_bold.setBold(true);
  notice_label->setFont(nf_bold);
  notice_label->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
  notice_label->hide();
  remark->installEventFilter(this);

  // The older families' wait notice: a box of its own, so no data box is written over.
  wait_notice = new QLabel(QStringLiteral("   Please Wait, Order in Progress >>>>>"), this);
  wait_notice->setObjectName(QStringLiteral("wait_notice"));
  QFont nf = wait_notice->font();
  nf.setPointSize(18);
  wait_notice->setFont(nf);
  wait_notice->setStyleSheet(QStringLiteral("background: rgb(255,255,192); color: black;"));
  wait_notice->resize(12 * int(wait_notice->text().size()), wait_notice->sizeHint().height());
  wait_notice->move((width() - wait_notice->width()) / 2, (height() - wait_notice->height()) / 2);
  wait_notice->hide();

  calendar = new QCalendarWidget(this);
  calendar->setObjectName(QStringLiteral("calendar"));
  calendar->hide();
  connect(calendar, &QCalendarWidget::clicked, this,
          [this](const QDate& d) { pick_day(cal_for_implant, d); });
}

void ReportWindow::load() {
  remark_keys_ = {};
  findChild<QLabel*>(QStringLiteral("lv_label"))->hide();
  for (const char* n : {"lv_impedance", "lv_stimulation_threshold", "lv_sensing_threshold", "lv_lead_serial"}) lines_[n]->hide();
  const QDateTime now = QDateTime::currentDateTime();
  lines_[QStringLiteral("replacement_date_box")]->setText(dd_mm_yy(now.date()));
  patient_summary_label->setText(QStringLiteral("Patient Information Summary:") + QStringLiteral("  ") +
                    now.toString(QStringLiteral("dd-MM-yy")) + QStringLiteral(" - ") +
                    now.toString(QStringLiteral("HH:mm:ss")));
  patient_summary_label->adjustSize();
  if (ctx_.close_recording_viewer) ctx_.close_recording_viewer();
  show_patient_info();
  stored_ = typed_record();
  take_back_kept_typed_data();
  fill_values(true);
}

void ReportWindow::refresh_values(const ReportContext& now) {
  // The same implant, read or programmed again: its values, life and notice as it holds them
  // now; what was typed (patient and lead boxes) stays. Another implant's values never come in:
  // its report is its own.
  if (!is_report_of(*now.st)) return;
  ctx_.main = now.main;
  ctx_.live = now.live;
  ctx_.pacer_info = now.pacer_info;
  ctx_.life = now.life;
  ctx_.notice = now.notice;
  ctx_.rate_response_frame_visible = now.rate_response_frame_visible;
  ctx_.antitachy_ticked = now.antitachy_ticked;
  static_cast<ModelState&>(implant_) = *now.st;
  restore_from_twins(implant_);
  preview_ = ReportPreview();
  fill_values(false);
  // The sheet open over the report prints what the implant holds now, as the report shows it.
  if (followup_) followup_->show_implant_values();
}

void ReportWindow::fill_values(bool leads_too) {
  ProgramState& st = implant_;
  life_value_label->setText(ctx_.life.isEmpty() ? life_from_pacer_info(ctx_.pacer_info) : ctx_.life);
  // No pacemaker read: a model's nominal values, said so, not an implant's pending changes.
  const bool nominal = no_implant_in_hand(st);
  const QString notice = nominal ? kNoPacemakerReadNotice : ctx_.notice;
  notice_label->setText(notice);
  notice_label->setVisible(!notice.isEmpty());
  findChild<QLabel*>(QStringLiteral("pacemaker_heading"))->setText(report_grid_heading(nominal));
  preview_[QStringLiteral("life_value_label")].caption = life_value_label->text();
  PreviewInputs in = ctx_.live;
  in.model_code = st.model_code;
  LeadBoxes leads;
  ReportHeaderCells head;
  if (is_plus_family(st.model_code)) {
    head = plus_family_header_cells(ctx_.main, st.par, st.model_code, st.report_para_tbl);
  } else {
    head = older_family_header_cells(ctx_.main, st.par, st.model_code, st.report_para_tbl);
  }
  preview_.v(26).caption = head.battery;
  preview_.v(25).caption = head.mode;
  if (nominal) {
    head.model_line = no_pacemaker_model_line(ctx_.main.model);
    head.serial_number_text.clear();
  }
  model_heading->setText(head.model_line);
  fit_model_heading();
  pacerno_ = head.serial_number_text;
  if (is_plus_family(st.model_code)) {
    fill_plus_report(preview_, leads, st.report_para_tbl, in);
    if (leads_too) write_back_leads(leads);
    if (is_plus_crt_family(st.model_code)) {
      findChild<QLabel*>(QStringLiteral("lv_label"))->show();
      for (const char* n : {"lv_impedance", "lv_stimulation_threshold", "lv_lead_serial"}) lines_[n]->show();
    }
  } else {
    fill_report(preview_, leads, st.report_para_tbl, in);
    if (leads_too) write_back_leads(leads);
  }
  apply_preview();
  keep_life_in_view();
}

void ReportWindow::write_back_leads(const LeadBoxes& leads) {
  lines_[QStringLiteral("atrial_impedance")]->setText(leads.atrial_impedance);
  lines_[QStringLiteral("ventricular_impedance")]->setText(leads.ventricular_impedance);
  lines_[QStringLiteral("lv_impedance")]->setText(leads.lv_impedance);
  lines_[QStringLiteral("ra_stimulation_threshold")]->setText(leads.ra_stimulation_threshold);
  lines_[QStringLiteral("ra_sensing_threshold")]->setText(leads.ra_sensing_threshold);
  lines_[QStringLiteral("rv_stimulation_threshold")]->setText(leads.rv_stimulation_threshold);
  lines_[QStringLiteral("rv_sensing_threshold")]->setText(leads.rv_sensing_threshold);
  lines_[QStringLiteral("lv_stimulation_threshold")]->setText(leads.lv_stimulation_threshold);
}

void ReportWindow::apply_preview() {
  for (const auto& [name, l] : cells_) {
    const PreviewCell* c = preview_.find(name);
    if (!c) continue;
    l->setText(c->caption);
    l->adjustSize();
    l->setVisible(c->visible);
  }
}

void ReportWindow::LoadFileName(const QString& ending) {
  report_file_name_ = default_report_file_name(
      implant_.model_code, implant_.serial_no, ending,
      implant_.is_log_chosen ? QString() : implant_.log_base_path);
}

void ReportWindow::show_patient_info() {
  LoadFileName(QStringLiteral(".imd"));
  // The implant's own record (beside the usual path when another implant's files are there).
  QString damage;
  const auto rec = load_patient_record(implant_, file_, true, &damage);
  if (!rec) return;
  if (!damage.isEmpty())
    message_box().ask(
        MessageRequest{damage.toStdString(), "OK", "", "excl", "Patient Information"});
  for (int f = 0; f < PatientRecord::FieldCount; ++f) {
    const QString name = QString::fromLatin1(kRecordBoxes[f]);
    const QString text = blank_controls(rec->text[std::size_t(f)]);
    if (lines_.count(name)) lines_[name]->setText(text);
    else blocks_[name]->setPlainText(from_crlf(text));
  }
}

QString ReportWindow::record_key() const {
  // The implant itself, not its serial number alone: implants of no known family share the log
  // root and may share a serial number.
  return kept_typed_data_key(implant_identity(implant_),
                             default_report_file_name(implant_.model_code, implant_.serial_no,
                                                      QStringLiteral(".imd"),
                                                      implant_.is_log_chosen ? QString()
                                                                             : implant_.log_base_path));
}

void ReportWindow::take_back_kept_typed_data() {
  if (!ctx_.typed_kept || no_implant_in_hand(implant_)) return;
  const auto kept = ctx_.typed_kept->find(record_key());
  if (kept == ctx_.typed_kept->end() || !kept->second.patient) return;
  // Typed again over what the record holds: still not saved, and asked about at the next close.
  for (int f = 0; f < PatientRecord::FieldCount; ++f) {
    const QString name = QString::fromLatin1(kRecordBoxes[f]);
    const QString& text = kept->second.patient->text[std::size_t(f)];
    if (lines_.count(name)) lines_[name]->setText(text);
    else blocks_[name]->setPlainText(from_crlf(text));
  }
  kept->second.patient.reset();
  // The sheet's contacts stay kept until the sheet opens again.
  if (!kept->second.contacts) ctx_.typed_kept->erase(kept);
}

void ReportWindow::keep_typed_data(bool patient, FollowupWindow* sheet) {
  if (!ctx_.typed_kept || (!patient && !sheet)) return;
  KeptTypedData& k = (*ctx_.typed_kept)[record_key()];
  k.implant = implant_name();
  k.who = implant_identity(implant_);
  if (patient) {
    k.patient = typed_record();
    k.patient_path = implant_record_path(implant_, file_, kPatientDataExt, implant_.is_log_chosen);
  }
  if (sheet) sheet->keep_contacts(k);
}

QString ReportWindow::text_of(const QString& name) const {
  if (const auto it = lines_.find(name); it != lines_.end()) return it->second->text();
  if (const auto it = blocks_.find(name); it != blocks_.end())
    return to_crlf(it->second->toPlainText());
  if (const auto it = cells_.find(name); it != cells_.end()) return it->second->text();
  if (name == QLatin1String("serial_number_text")) return pacerno_;
  if (name == QLatin1String("implant_values_notice")) return notice_label->text();
  return {};
}

ReportWindowData ReportWindow::window_data() const {
  ReportWindowData w;
  for (int f = 0; f < PatientRecord::FieldCount; ++f)
    w.patient.text[std::size_t(f)] = text_of(QString::fromLatin1(kRecordBoxes[f]));
  w.replacement_date_box = text_of(QStringLiteral("replacement_date_box"));
  w.pwave = text_of(QStringLiteral("p_wave_box"));
  w.rwave = text_of(QStringLiteral("r_wave_box"));
  w.leads.atrial_impedance = text_of(QStringLiteral("atrial_impedance"));
  w.leads.ventricular_impedance = text_of(QStringLiteral("ventricular_impedance"));
  w.leads.lv_impedance = text_of(QStringLiteral("lv_impedance"));
  w.leads.ra_stimulation_threshold = text_of(QStringLiteral("ra_stimulation_threshold"));
  w.leads.ra_sensing_threshold = text_of(QStringLiteral("ra_sensing_threshold"));
  w.leads.rv_stimulation_threshold = text_of(QStringLiteral("rv_stimulation_threshold"));
  w.leads.rv_sensing_threshold = text_of(QStringLiteral("rv_sensing_threshold"));
  w.lv_thrimpl = text_of(QStringLiteral("lv_stimulation_threshold"));
  w.remark = text_of(QStringLiteral("remark_box"));
  w.remark_title = remark_label->text();
  w.op_implant = implantation_option->isChecked();
  w.op_replacement = replacement_option->isChecked();
  w.model_line = model_heading->text();
  w.summary_caption = patient_summary_label->text();
  w.serial_number_text = pacerno_;
  w.life = life_value_label->text();
  w.notice = notice_label->text();
  w.no_pacemaker_read = no_implant_in_hand(implant_);
  w.data_heading = report_grid_heading(w.no_pacemaker_read);
  w.preview = preview_;
  return w;
}

namespace {

void tell(const QString& text) {
  message_box().ask(MessageRequest{text.toStdString(), "OK", "", "excl", "Patient Information"});
}

}  // namespace

void ReportWindow::mark_report_saved() {
  // Another implant in hand has a report of its own to save. The save documents the values the
  // implant holds now, and counts as saved only while it holds them.
  if (is_report_of(*ctx_.st)) {
    ctx_.st->is_report_saved = true;
    ctx_.st->report_saved_twins = ctx_.st->pm;
  }
  implant_.is_report_saved = true;
}

PatientRecord ReportWindow::typed_record() const {
  PatientRecord rec;
  for (int f = 0; f < PatientRecord::FieldCount; ++f)
    rec.text[std::size_t(f)] = text_of(QString::fromLatin1(kRecordBoxes[f]));
  return rec;
}

bool ReportWindow::patient_data_unsaved() const {
  const PatientRecord now = typed_record();
  for (int f = 0; f < PatientRecord::FieldCount; ++f)
    if (now.text[std::size_t(f)].trimmed() != stored_.text[std::size_t(f)].trimmed()) return true;
  return false;
}

bool ReportWindow::offer_typed_data(ReportCloseCause cause, bool may_stay) {
  // Without an implant in hand there is no record to keep typed data in: nothing to offer.
  if (no_implant_in_hand(implant_)) return true;
  FollowupWindow* sheet = followup_ && followup_->isVisible() ? followup_.data() : nullptr;
  const bool patient = patient_data_unsaved();
  const bool contacts = sheet && sheet->contacts_unsaved();
  if (!patient && !contacts) return true;
  MessageRequest q;
  q.text = unsaved_typed_data_question(cause, implant_name(), patient, contacts).toStdString();
  q.button1 = "YES";
  q.button2 = "NO";
  q.icon = "excl";
  q.title = "Patient Information";
  const int answer = message_box().ask(q);
  if (answer == 0 && may_stay) return false;
  // Not answered where the window cannot stay (another implant read, another family, a log
  // opened): the typed data is neither written nor lost, as when the window stays.
  if (answer == 0) keep_typed_data(patient, contacts ? sheet : nullptr);
  if (answer == 1) {
    bool saved = true;
    if (patient) saved = save_record(true) && saved;
    if (contacts) saved = sheet->save_contacts_only() && saved;
    if (!saved && may_stay) return false;
  }
  return true;
}

QString ReportWindow::implant_name() const {
  return ctx_.main.model.trimmed() + QStringLiteral(" #") + ctx_.main.serial_text.trimmed();
}

bool ReportWindow::close_by_program(ReportCloseCause cause, bool may_stay) {
  if (!isVisible()) return true;
  if (!offer_typed_data(cause, may_stay)) return false;
  // Asked once: the sheet and the window close without asking again.
  closing_asked_ = true;
  if (followup_) followup_->close_without_asking();
  close();
  closing_asked_ = false;
  return true;
}

void ReportWindow::reject() {
  // Escape, Close and the close box: typed data not yet saved is offered as the program offers
  // it when it closes the window; a question closed without an answer keeps the window open.
  if (!closing_asked_ && isVisible() && !offer_typed_data(ReportCloseCause::report_closed, true))
    return;
  QDialog::reject();
}

bool ReportWindow::holds_unsaved_typed_data() const {
  if (!isVisible() || no_implant_in_hand(implant_)) return false;
  return patient_data_unsaved() || (followup_ && followup_->isVisible() && followup_->contacts_unsaved());
}

bool ReportWindow::is_report_of(const ProgramState& now) const {
  return now.model_code == implant_.model_code && now.model_id == implant_.model_id &&
         now.serial_no == implant_.serial_no && now.is_log_chosen == implant_.is_log_chosen &&
         (!now.is_log_chosen || now.log_base_path == implant_.log_base_path);
}

bool ReportWindow::save_record(bool mark_saved) {
  const PatientRecord rec = typed_record();
  QString error;
  if (!save_patient_record(implant_, file_, rec, implant_.is_log_chosen, &error)) {
    tell(QStringLiteral("The patient data could not be saved.\r\n") + error);
    return false;
  }
  stored_ = rec;
  if (mark_saved) mark_report_saved();
  return true;
}

bool ReportWindow::on_save_record_clicked() { return save_record(true); }

bool ReportWindow::save_record_with_document() {
  // With no implant in hand the document is the nominal set's alone: no patient is kept.
  if (no_implant_in_hand(implant_)) {
    mark_report_saved();
    return true;
  }
  return on_save_record_clicked();
}

std::optional<QString> ReportWindow::checked_target(const QString& chosen, const QString& ext) {
  const DocumentTarget t =
      document_target(chosen, ext, QCoreApplication::applicationDirPath());
  if (!t.refusal.isEmpty()) {
    tell(QStringLiteral("Nothing was saved.\r\n") + t.refusal);
    return std::nullopt;
  }
  return t.path;
}

bool ReportWindow::on_save_pdf_clicked() {
  if (ctx_.close_recording_viewer) ctx_.close_recording_viewer();
  LoadFileName(QStringLiteral(".PDF"));
  const auto chosen =
      report_save_dialog().save_file(this, report_file_name_, QStringLiteral("PDF Files (*.pdf)"));
  if (!chosen) return false;
  const auto target = checked_target(*chosen, QStringLiteral(".pdf"));
  if (!target) return false;
  report_file_name_ = *target;
  ProgramState& st = implant_;
  const QDateTime now = QDateTime::currentDateTime();
  bool built = false;
  QString error;
  const ReportWindowData data = window_data();
  const MainWindowState mw{st.model_code, ctx_.main.serial_text, ctx_.rate_response_frame_visible,
                           ctx_.antitachy_ticked};
  if (is_plus_family(st.model_code)) {
    if (ctx_.show_billboard)
      ctx_.show_billboard(QStringLiteral("Please wait, Order in Progress >>>>"));
    built = make_report_pdf_N(report_file_name_, data, mw, st, file_, stats_, now, ctx_.files,
                              &error);
    if (ctx_.unload_billboard) ctx_.unload_billboard();
  } else {
    wait_notice->move((width() - wait_notice->width()) / 2, (height() - wait_notice->height()) / 2);
    wait_notice->show();
    wait_notice->raise();
    wait_notice->repaint();
    built = make_report_pdf(report_file_name_, data, mw, st, file_, stats_, now, ctx_.files,
                            &error);
    wait_notice->hide();
  }
  if (!built) {
    // The typed patient data is kept; the report is not counted as saved.
    tell(QStringLiteral("The report could not be written to %1.\r\n").arg(report_file_name_) +
         error);
    if (!no_implant_in_hand(implant_)) save_record(false);
    return false;
  }
  return save_record_with_document();
}

QImage ReportWindow::snapshot() {
  // The whole client area at its design size: the band where the hidden toolbar stands shows
  // the window's background (white on paper), the page below it.
  const QImage page = page_->grab().toImage();
  QImage whole(px(kClientWidth), px(kClientHeight), QImage::Format_RGB32);
  whole.fill(page_->palette().color(page_->backgroundRole()));
  QPainter painter(&whole);
  painter.drawImage(0, whole.height() - page.height(), page);
  return whole;
}

bool ReportWindow::on_save_jpeg_clicked() {
  if (ctx_.close_recording_viewer) ctx_.close_recording_viewer();
  LoadFileName(QStringLiteral(".jpg"));
  const auto chosen = report_save_dialog().save_file_keeping_existing(
      this, report_file_name_, QStringLiteral("JPG Files (*.jpg)"));
  if (!chosen) return false;
  const auto target = checked_target(*chosen, QStringLiteral(".jpg"));
  if (!target) return false;
  report_file_name_ = *target;
  // An existing picture is kept: the snapshot goes to the first free numbered name beside it.
  const auto free_name = free_snapshot_name(report_file_name_);
  if (!free_name) {
    tell(QStringLiteral("Nothing was saved.\r\n%1 already exists and is kept; no numbered name "
                        "beside it is free.")
             .arg(QDir::toNativeSeparators(report_file_name_)));
    return false;
  }
  if (*free_name != report_file_name_) {
    MessageRequest q;
    q.text = QStringLiteral("%1 already exists and is kept.\r\nThe picture will be saved as %2.")
                 .arg(QFileInfo(report_file_name_).fileName(), QFileInfo(*free_name).fileName())
                 .toStdString();
    q.button1 = "OK";
    q.button2 = "Cancel";
    q.icon = "excl";
    q.title = "Save As JPG";
    if (message_box().ask(q) != 1) return false;
  }
  print_toolbar->hide();
  const QImage picture = snapshot();
  QString error;
  const bool written = SaveFormImageToFile(picture, *free_name, &error);
  bool ok = false;
  if (!written) tell(QStringLiteral("The picture could not be saved.\r\n") + error);
  if (written) ok = save_record_with_document();
  print_toolbar->show();
  return ok;
}

bool ReportWindow::on_print_clicked() {
  if (ctx_.close_recording_viewer) ctx_.close_recording_viewer();
  print_toolbar->hide();
  const QPalette before = page_->palette();
  QPalette white = before;
  white.setColor(QPalette::Window, Qt::white);
  page_->setPalette(white);
  const QImage picture = snapshot();
  page_->setPalette(before);
  print_toolbar->show();
  QString error;
  if (!report_printer().print_page(this, picture, true, &error)) {
    message_box().ask(MessageRequest{error.toStdString(), "OK", "", "excl", "Print"});
    return false;
  }
  return true;
}

void ReportWindow::follow_up() {
  // A child on the heap: when the program closes this window while the sheet runs (another
  // implant read by the wand's key), both end together and neither is deleted twice.
  auto* w = new FollowupWindow(implant_, file_, *this, ctx_.main, ctx_.files, this);
  w->setAttribute(Qt::WA_DeleteOnClose);
  followup_ = w;
  if (parentWidget()) {
    const QWidget* main = parentWidget()->window();
    if (ctx_.toolbar_bottom)
      centre_clear_of(*w, *main, ctx_.toolbar_bottom(), [w](const QRect& room) { w->fit_in(room); });
    else
      w->move((main->width() - w->width()) / 2, (main->height() - w->height()) / 2);
  }
  blocking::run(*w);  // this window may be gone once it returns
}

void ReportWindow::open_calendar(bool for_implant) {
  cal_for_implant = for_implant;
  QWidget* b = findChild<QWidget*>(for_implant ? QStringLiteral("implant_date_button") : QStringLiteral("replacement_date_button"));
  calendar->setSelectedDate(QDate::currentDate());
  calendar->adjustSize();
  calendar->move(b->x(), b->y() + 10);
  calendar->show();
  calendar->raise();
}

void ReportWindow::pick_day(bool for_implant, const QDate& day) {
  lines_[for_implant ? QStringLiteral("implant_date_box") : QStringLiteral("replacement_date_box")]->setText(
      picked_date_text(day));
  calendar->hide();
}

void ReportWindow::remark_key(int key_code) {
  if (remark_keys_.key(key_code))
    message_box().ask(MessageRequest{"CHARACTER LIMIT HAS REACHED", "OK", "", "info",
                                     "Information"});
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == blocks_[QStringLiteral("remark_box")]) {
    const auto* k = static_cast<QKeyEvent*>(event);
    int code = k->key();
    if (k->key() == Qt::Key_Delete) code = kDeleteKeyCode;
    else if (k->key() == Qt::Key_Backspace) code = kBackspaceKeyCode;
    else if (code == kDeleteKeyCode || code == kBackspaceKeyCode) code = 0;  // other keys count
    remark_key(code);
  }
  return QDialog::eventFilter(watched, event);
}

void ReportWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Wider than a small screen: centred over the main window it would hide its toolbar.
  keep_on_screen(*this);
  lines_[QStringLiteral("patient_name_line")]->setFocus();
  calendar->hide();
}

void ReportWindow::mousePressEvent(QMouseEvent* e) {
  // A click on the window's background closes the calendar.
  calendar->hide();
  QDialog::mousePressEvent(e);
}

void ReportWindow::keyPressEvent(QKeyEvent* e) {
  // Escape with the calendar open closes the calendar only; a second one closes the window.
  if (!escape_hides(calendar, e)) QDialog::keyPressEvent(e);
}

void ReportWindow::fit_model_heading() {
  // The implant kind's options keep their place: a model line too long for the room before them
  // is drawn smaller, whole, rather than under them.
  QFont f = model_heading->font();
  f.setPointSizeF(kModelHeadingPoints);
  const int room = implantation_option->x() - model_heading->x() - px(120);
  while (f.pointSizeF() > kModelHeadingLeastPoints &&
         QFontMetrics(f).horizontalAdvance(model_heading->text()) > room)
    f.setPointSizeF(f.pointSizeF() - 1);
  model_heading->setFont(f);
  model_heading->adjustSize();
}

/*
 * Shows the patient record of one implant in a form, reads it from the implant, writes it back and
 * checks the numeric entries. Data moves as one snapshot: fields() collects the widgets into a
 * PatientRecordFields, show_fields() puts one back, and held_ keeps the snapshot last known to
 * match the implant. A difference between fields() and held_ means typed, unwritten work, which
 * decides whether close_by_program() asks before closing. Read and Write share busy_ and the
 * program's offer of implant commands.
 */
#include "tools/ui/implant_data_window.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "common/ui/text_limit.h"
#include "link/command_cycle.h"
#include "link/unknown_outcome.h"
#include "models/identification.h"

namespace {
// A numeric box starts with one space, not empty. The first held_ snapshot contains that space
// too, so an untouched box does not count as typed.
QLineEdit* numeric(QWidget* parent) { return new QLineEdit(" ", parent); }
}  // namespace

// The identity is fixed here from the state at opening and is const, so a record kept later goes
// to this implant even if the program has moved on to another. Without an implant name, the
// trimmed serial label stands in for it in the closing question.
ImplantDataWindow::ImplantDataWindow(ToolContext ctx, const QString& serial_label, QWidget* owner,
                                     const QString& implant)
    : QDialog(owner),
      ctx_(ctx),
      who_(implant_identity(ctx.st)),
      implant_name_(implant.isEmpty() ? serial_label.trimmed() : implant) {
  setWindowTitle("Implant Data");
  setModal(false);
  auto T = [&](int n) { return load_lang_string(ctx_.st, n); };
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Korvani Medvolta ltd", this), 0, 0, 1, 4);

  auto* form = new QFormLayout;
  patient_name_box = new QLineEdit(this);
  patient_name_box->setPlaceholderText("10 Characters only");
  age_box = numeric(this);
  male_option = new QRadioButton(T(84), this);
  female_option = new QRadioButton(T(85), this);
  male_option->setChecked(true);
  implant_date_box = new QLineEdit(this);
  implant_date_box->setPlaceholderText("DD/MM/YY");
  calendar_button = new QPushButton("....", this);
  doctor_name_box = new QLineEdit(this);
  doctor_name_box->setPlaceholderText("10 Characters only");
  hospital_name_box = new QLineEdit(this);
  hospital_name_box->setPlaceholderText("10 Characters only");
  // The implant stores each name in 10 single-byte characters: the boxes refuse more, and
  // characters it cannot store, and say why.
  TextLimiter::attach(patient_name_box, TextLimit{T(64).trimmed(), 10, false});
  TextLimiter::attach(doctor_name_box, TextLimit{T(65).trimmed(), 10, false});
  TextLimiter::attach(hospital_name_box, TextLimit{T(66).trimmed(), 10, false});
  serial_number_box = new QLineEdit(serial_label, this);
  // Display only: the serial number is not part of fields(), so it never makes the record count as
  // unwritten.
  serial_number_box->setEnabled(false);
  auto* sex = new QHBoxLayout;
  sex->addWidget(male_option), sex->addWidget(female_option);
  auto* date = new QHBoxLayout;
  date->addWidget(implant_date_box), date->addWidget(calendar_button);
  form->addRow(T(64), patient_name_box);
  form->addRow(T(83), age_box);
  form->addRow(sex);
  form->addRow(T(67) + " " + T(71), date);
  form->addRow(T(65), doctor_name_box);
  form->addRow(T(66), hospital_name_box);
  form->addRow(T(70), serial_number_box);
  grid->addLayout(form, 1, 0, 1, 2);

  auto* leads = new QGroupBox(T(69) + "-" + T(3), this);
  auto* lg = new QGridLayout(leads);
  atrial_lead_list = new QComboBox(leads);
  // fields() keeps the position in each list, not its text, with 0 for "No Lead". Reordering or
  // inserting entries changes what an index already kept or compared stands for.
  atrial_lead_list->addItems({"No Lead", "K7-4962RA", "K13-4955RV"});
  ventricular_lead_list = new QComboBox(leads);
  ventricular_lead_list->addItems({"No Lead", "K7-4962RV", "K13-4955RV"});
  lv_lead_list = new QComboBox(leads);
  lv_lead_list->addItems({"No Lead", "K7-4962RV", "K13-4955RV"});
  atrial_lead_serial_box = numeric(leads), ventricular_lead_serial_box = numeric(leads), lv_lead_serial_box = numeric(leads);
  lg->addWidget(new QLabel(T(3), leads), 0, 0);
  lg->addWidget(new QLabel(T(1), leads), 1, 0);
  lg->addWidget(atrial_lead_list, 0, 1), lg->addWidget(ventricular_lead_list, 0, 2), lg->addWidget(lv_lead_list, 0, 3);
  lg->addWidget(atrial_lead_serial_box, 1, 1), lg->addWidget(ventricular_lead_serial_box, 1, 2), lg->addWidget(lv_lead_serial_box, 1, 3);
  grid->addWidget(leads, 2, 0, 1, 4);

  auto* thr = new QGroupBox(T(108) + " mV", this);
  auto* tg = new QHBoxLayout(thr);
  atrial_threshold_box = numeric(thr), ventricular_threshold_box = numeric(thr), lv_threshold_box = numeric(thr);
  tg->addWidget(atrial_threshold_box), tg->addWidget(ventricular_threshold_box), tg->addWidget(lv_threshold_box);
  auto* imp = new QGroupBox(T(104) + " Ohms)", this);
  auto* ig = new QHBoxLayout(imp);
  atrial_impedance = numeric(imp), ventricular_impedance = numeric(imp), lv_impedance = numeric(imp);
  ig->addWidget(atrial_impedance), ig->addWidget(ventricular_impedance), ig->addWidget(lv_impedance);
  grid->addWidget(thr, 3, 0, 1, 2);
  grid->addWidget(imp, 3, 2, 1, 2);

  read_button = new QPushButton(T(79), this);
  write_button = new QPushButton(T(80), this);
  close_button = new QPushButton(T(128), this);
  grid->addWidget(read_button, 4, 0), grid->addWidget(write_button, 4, 1),
      grid->addWidget(close_button, 4, 2);

  // The calendar is a child of the dialog but in no layout, so on_calendar_clicked() must place
  // and raise it itself.
  calendar = new QCalendarWidget(this);
  calendar->setWindowFlag(Qt::SubWindow);
  calendar->hide();

  show_offered_commands();
  connect(read_button, &QPushButton::clicked, this, [this] { on_read_record_clicked(); });
  connect(write_button, &QPushButton::clicked, this, [this] { on_write_record_clicked(); });
  connect(close_button, &QPushButton::clicked, this, [this] { close(); });
  connect(calendar_button, &QPushButton::clicked, this, [this] { on_calendar_clicked(); });
  connect(calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) { on_calendar_picked(d); });
  // Only these ten numeric boxes are filtered. eventFilter() casts the watched object to QLineEdit
  // without a check, so nothing but line edits may be added here.
  for (QLineEdit* box :
       {age_box, atrial_lead_serial_box, ventricular_lead_serial_box, lv_lead_serial_box, atrial_impedance, ventricular_impedance, lv_impedance, atrial_threshold_box, ventricular_threshold_box, lv_threshold_box})
    box->installEventFilter(this);
  // Taken last, once the boxes have their starting texts. Taken earlier, the prefilled spaces
  // would differ from held_ and an untouched window would ask about unwritten data.
  held_ = fields();
}

bool ImplantDataWindow::typed_unwritten() const { return fields() != held_; }

// held_ is left alone on purpose of the comparison: the restored record still differs from what
// the implant is known to hold, so closing asks about it again.
void ImplantDataWindow::take_back(const tools::PatientRecordFields& kept) { show_fields(kept); }

// A hidden window is left as it is, without a question. Otherwise the question comes first and the
// close after it, because fields() must be read while the widgets still exist.
void ImplantDataWindow::close_by_program(const QString& what_happened,
                                         tools::KeptImplantRecords& kept) {
  if (!isVisible()) return;
  if (typed_unwritten()) {
    MessageRequest q;
    q.text = tools::unwritten_record_question(what_happened, implant_name_).toStdString();
    q.button1 = "YES";
    // NO is the second button, so answer 2 is the only one that drops the record. Changing the
    // order of the buttons means changing the test below.
    q.button2 = "NO";
    q.icon = "excl";
    q.title = "Implant Data";
    // Not answered: kept, as on YES; never lost without a word.
    if (message_box().ask(q) != 2)
      kept[tools::kept_record_key(who_)] = tools::KeptImplantRecord{implant_name_, who_, fields()};
  }
  close();
}

void ImplantDataWindow::closeEvent(QCloseEvent* e) {
  // The close button and close_by_program() both go through close() and so reach this call.
  ctx_.fx.but_stat(true, true);
  QDialog::closeEvent(e);
}

tools::PatientRecordFields ImplantDataWindow::fields() const {
  tools::PatientRecordFields f;
  f.patient_name = patient_name_box->text();
  f.doctor_name = doctor_name_box->text();
  f.hospital_name = hospital_name_box->text();
  f.age = age_box->text();
  f.male = male_option->isChecked();
  f.implant_date = implant_date_box->text();
  f.a_lead = atrial_lead_list->currentIndex();
  f.v_lead = ventricular_lead_list->currentIndex();
  f.lv_lead = lv_lead_list->currentIndex();
  f.a_thr = atrial_threshold_box->text(), f.v_thr = ventricular_threshold_box->text(), f.lv_thr = lv_threshold_box->text();
  f.a_serial = atrial_lead_serial_box->text(), f.v_serial = ventricular_lead_serial_box->text(), f.lv_serial = lv_lead_serial_box->text();
  f.a_imp = atrial_impedance->text(), f.v_imp = ventricular_impedance->text(), f.lv_imp = lv_impedance->text();
  return f;
}

// Choosing one sex option clears the other, as radio buttons with the same parent exclude each
// other. held_ is not touched, so the caller decides whether the shown values count as the
// implant's.
void ImplantDataWindow::show_fields(const tools::PatientRecordFields& f) {
  patient_name_box->setText(f.patient_name);
  doctor_name_box->setText(f.doctor_name);
  hospital_name_box->setText(f.hospital_name);
  age_box->setText(f.age);
  (f.male ? male_option : female_option)->setChecked(true);
  implant_date_box->setText(f.implant_date);
  atrial_lead_list->setCurrentIndex(f.a_lead);
  ventricular_lead_list->setCurrentIndex(f.v_lead);
  lv_lead_list->setCurrentIndex(f.lv_lead);
  atrial_threshold_box->setText(f.a_thr), ventricular_threshold_box->setText(f.v_thr), lv_threshold_box->setText(f.lv_thr);
  atrial_lead_serial_box->setText(f.a_serial), ventricular_lead_serial_box->setText(f.v_serial), lv_lead_serial_box->setText(f.lv_serial);
  atrial_impedance->setText(f.a_imp), ventricular_impedance->setText(f.v_imp), lv_impedance->setText(f.lv_imp);
}

// Close stays enabled whatever the offer is. The buttons change only when this runs, so the two
// command handlers test the offer again themselves.
void ImplantDataWindow::show_offered_commands() {
  const bool offered = implant_commands_offered(ctx_.st);
  read_button->setEnabled(offered);
  write_button->setEnabled(offered);
}

void ImplantDataWindow::on_read_record_clicked() {
  if (busy_ || !implant_commands_offered(ctx_.st)) return;
  busy_ = true;
  // Starts as a copy of the boxes, so a field the read leaves alone comes back as it was. If the
  // read fails, neither the boxes nor held_ change.
  tools::PatientRecordFields f = fields();
  if (tools::read_implant_record(ctx_.st, ctx_.port, ctx_.fx, ctx_.log, record_bytes, f)) {
    show_fields(f);
    // Read back from the widgets instead of copied from f: a box or list may hold a value
    // differently from how it was given, and that difference would look like typing.
    held_ = fields();
  }
  busy_ = false;
}

void ImplantDataWindow::on_write_record_clicked() {
  if (busy_ || !implant_commands_offered(ctx_.st)) return;
  busy_ = true;
  // The snapshot is taken before the exchange and becomes held_ only on success. Text changed
  // while the write is running therefore still counts as unwritten, and a failed write leaves the
  // record unwritten.
  const tools::PatientRecordFields written = fields();
  if (tools::write_implant_record(ctx_.st, ctx_.port, ctx_.fx, ctx_.log, written)) held_ = written;
  busy_ = false;
  // The offer depends on the program state that was handed to the write, so the buttons are set
  // again whether it succeeded or not.
  show_offered_commands();
}

void ImplantDataWindow::on_calendar_clicked() {
  // Button position and calendar position are both in the dialog's coordinates, so the calendar
  // opens with its corner on the button and covers half the dialog's width and height.
  calendar->setGeometry(calendar_button->x(), calendar_button->y(), width() / 2, height() / 2);
  // Selecting a date from code does not emit clicked, so today's date is only highlighted and the
  // date box keeps its text.
  calendar->setSelectedDate(QDate::currentDate());
  calendar->show();
  calendar->raise();
}

// Day and month get no leading zero and the year keeps its last two digits: 7 March 2024 becomes
// "7/3/24".
void ImplantDataWindow::on_calendar_picked(const QDate& d) {
  implant_date_box->setText(QString::number(d.day()) + "/" + QString::number(d.month()) + "/" +
                  QString::number(d.year() % 100));
  calendar->hide();
}

void ImplantDataWindow::mousePressEvent(QMouseEvent* e) {
  // A press on the dialog's own surface dismisses the calendar without a choice. Presses that a
  // child widget handles do not arrive here.
  if (calendar->isVisible()) calendar->hide();
  QDialog::mousePressEvent(e);
}

bool ImplantDataWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    // The event is passed on afterwards, so the box still gets its normal key handling.
    numeric_key_up(static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event)->key());
  }
  return QDialog::eventFilter(watched, event);
}

// Runs on release, when the character is already in the box, so a refused key is undone by
// resetting the whole text. The value check follows in either case.
void ImplantDataWindow::numeric_key_up(QLineEdit* box, int key) {
  const bool thr = box == atrial_threshold_box || box == ventricular_threshold_box || box == lv_threshold_box;
  const bool allowed = (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Left ||
                       key == Qt::Key_Right || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                       (thr && key == Qt::Key_Period);
  if (!allowed) {
    ask(load_lang_string(ctx_.st, 168), "OK");
    box->setText(" ");
    box->setFocus();
  }
  // Thresholds are checked in tenths, since only they may contain a period: "2.5" becomes 25 and
  // "25.5" becomes 255, the highest accepted, while "25.6" becomes 256 and is refused. Age is
  // checked unscaled against 255, lead serials and impedances against 65535.
  const double v = num::val(box->text().toStdString()) * (thr ? 10 : 1);
  const double max = thr || box == age_box ? 255 : 65535;
  if (v < 0 || v > max) {
    const QString text =
        thr ? "Invalid Threshold Value"
            : (box == lv_impedance ? load_lang_string(ctx_.st, 215) : QString("Invalid Value"));
    ask(text, "OK");
    box->clear();
    box->setFocus();
  }
}

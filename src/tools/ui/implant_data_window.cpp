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
#include "common/numbers.h"
#include "common/ui/text_limit.h"
#include "link/command_cycle.h"

namespace {
QLineEdit* numeric(QWidget* parent) { return new QLineEdit(" ", parent); }
}  // namespace

ImplantDataWindow::ImplantDataWindow(ToolContext ctx, const QString& serial_label, QWidget* owner)
    : QDialog(owner), ctx_(ctx) {
  setWindowTitle("Implant Data");
  setModal(false);
  auto T = [&](int n) { return load_lang_string(ctx_.st, n); };
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Korvani Medvolta ltd", this), 0, 0, 1, 4);

  auto* form = new QFormLayout;
  pname = new QLineEdit(this);
  pname->setPlaceholderText("10 Characters only");
  txtAge = numeric(this);
  opMale = new QRadioButton(T(84), this);
  opFemale = new QRadioButton(T(85), this);
  opMale->setChecked(true);
  impldt = new QLineEdit(this);
  impldt->setPlaceholderText("DD/MM/YY");
  cmdCal1 = new QPushButton("....", this);
  drname = new QLineEdit(this);
  drname->setPlaceholderText("10 Characters only");
  hname = new QLineEdit(this);
  hname->setPlaceholderText("10 Characters only");
  // The implant stores each name in 10 single-byte characters: the boxes refuse more, and
  // characters it cannot store, and say why.
  TextLimiter::attach(pname, TextLimit{T(64).trimmed(), 10, false});
  TextLimiter::attach(drname, TextLimit{T(65).trimmed(), 10, false});
  TextLimiter::attach(hname, TextLimit{T(66).trimmed(), 10, false});
  pacerno = new QLineEdit(serial_label, this);
  pacerno->setEnabled(false);
  auto* sex = new QHBoxLayout;
  sex->addWidget(opMale), sex->addWidget(opFemale);
  auto* date = new QHBoxLayout;
  date->addWidget(impldt), date->addWidget(cmdCal1);
  form->addRow(T(64), pname);
  form->addRow(T(83), txtAge);
  form->addRow(sex);
  form->addRow(T(67) + " " + T(71), date);
  form->addRow(T(65), drname);
  form->addRow(T(66), hname);
  form->addRow(T(70), pacerno);
  grid->addLayout(form, 1, 0, 1, 2);

  auto* leads = new QGroupBox(T(69) + "-" + T(3), this);
  auto* lg = new QGridLayout(leads);
  cmbALead = new QComboBox(leads);
  cmbALead->addItems({"No Lead", "K7-4962RA", "K13-4955RV"});
  cmbVLead = new QComboBox(leads);
  cmbVLead->addItems({"No Lead", "K7-4962RV", "K13-4955RV"});
  cmbLVLead = new QComboBox(leads);
  cmbLVLead->addItems({"No Lead", "K7-4962RV", "K13-4955RV"});
  txtAldno = numeric(leads), txtVldno = numeric(leads), txtLVldno = numeric(leads);
  lg->addWidget(new QLabel(T(3), leads), 0, 0);
  lg->addWidget(new QLabel(T(1), leads), 1, 0);
  lg->addWidget(cmbALead, 0, 1), lg->addWidget(cmbVLead, 0, 2), lg->addWidget(cmbLVLead, 0, 3);
  lg->addWidget(txtAldno, 1, 1), lg->addWidget(txtVldno, 1, 2), lg->addWidget(txtLVldno, 1, 3);
  grid->addWidget(leads, 2, 0, 1, 4);

  auto* thr = new QGroupBox(T(108) + " mV", this);
  auto* tg = new QHBoxLayout(thr);
  athr = numeric(thr), vthr = numeric(thr), lvthr = numeric(thr);
  tg->addWidget(athr), tg->addWidget(vthr), tg->addWidget(lvthr);
  auto* imp = new QGroupBox(T(104) + " Ohms)", this);
  auto* ig = new QHBoxLayout(imp);
  aimp = numeric(imp), vimp = numeric(imp), lvImp = numeric(imp);
  ig->addWidget(aimp), ig->addWidget(vimp), ig->addWidget(lvImp);
  grid->addWidget(thr, 3, 0, 1, 2);
  grid->addWidget(imp, 3, 2, 1, 2);

  cmdRDinfo = new QPushButton(T(79), this);
  cmdWRinfo = new QPushButton(T(80), this);
  cmdCncl = new QPushButton(T(128), this);
  grid->addWidget(cmdRDinfo, 4, 0), grid->addWidget(cmdWRinfo, 4, 1),
      grid->addWidget(cmdCncl, 4, 2);

  Cal1 = new QCalendarWidget(this);
  Cal1->setWindowFlag(Qt::SubWindow);
  Cal1->hide();

  connect(cmdRDinfo, &QPushButton::clicked, this, [this] { cmdRDinfo_Click(); });
  connect(cmdWRinfo, &QPushButton::clicked, this, [this] { cmdWRinfo_Click(); });
  connect(cmdCncl, &QPushButton::clicked, this, [this] { close(); });
  connect(cmdCal1, &QPushButton::clicked, this, [this] { cmdCal1_Click(); });
  connect(Cal1, &QCalendarWidget::clicked, this, [this](const QDate& d) { Cal1_picked(d); });
  for (QLineEdit* box :
       {txtAge, txtAldno, txtVldno, txtLVldno, aimp, vimp, lvImp, athr, vthr, lvthr})
    box->installEventFilter(this);
}

void ImplantDataWindow::closeEvent(QCloseEvent* e) {
  ctx_.fx.but_stat(true, true);
  QDialog::closeEvent(e);
}

tools::PatientRecordFields ImplantDataWindow::fields() const {
  tools::PatientRecordFields f;
  f.patient_name = pname->text();
  f.doctor_name = drname->text();
  f.hospital_name = hname->text();
  f.age = txtAge->text();
  f.male = opMale->isChecked();
  f.implant_date = impldt->text();
  f.a_lead = cmbALead->currentIndex();
  f.v_lead = cmbVLead->currentIndex();
  f.lv_lead = cmbLVLead->currentIndex();
  f.a_thr = athr->text(), f.v_thr = vthr->text(), f.lv_thr = lvthr->text();
  f.a_serial = txtAldno->text(), f.v_serial = txtVldno->text(), f.lv_serial = txtLVldno->text();
  f.a_imp = aimp->text(), f.v_imp = vimp->text(), f.lv_imp = lvImp->text();
  return f;
}

void ImplantDataWindow::show_fields(const tools::PatientRecordFields& f) {
  pname->setText(f.patient_name);
  drname->setText(f.doctor_name);
  hname->setText(f.hospital_name);
  txtAge->setText(f.age);
  (f.male ? opMale : opFemale)->setChecked(true);
  impldt->setText(f.implant_date);
  cmbALead->setCurrentIndex(f.a_lead);
  cmbVLead->setCurrentIndex(f.v_lead);
  cmbLVLead->setCurrentIndex(f.lv_lead);
  athr->setText(f.a_thr), vthr->setText(f.v_thr), lvthr->setText(f.lv_thr);
  txtAldno->setText(f.a_serial), txtVldno->setText(f.v_serial), txtLVldno->setText(f.lv_serial);
  aimp->setText(f.a_imp), vimp->setText(f.v_imp), lvImp->setText(f.lv_imp);
}

void ImplantDataWindow::cmdRDinfo_Click() {
  if (busy_) return;
  busy_ = true;
  tools::PatientRecordFields f = fields();
  if (tools::read_implant_record(ctx_.st, ctx_.port, ctx_.fx, ctx_.log, record_bytes, f))
    show_fields(f);
  busy_ = false;
}

void ImplantDataWindow::cmdWRinfo_Click() {
  if (busy_) return;
  busy_ = true;
  tools::write_implant_record(ctx_.st, ctx_.port, ctx_.fx, ctx_.log, fields());
  busy_ = false;
}

void ImplantDataWindow::cmdCal1_Click() {
  Cal1->setGeometry(cmdCal1->x(), cmdCal1->y(), width() / 2, height() / 2);
  Cal1->setSelectedDate(QDate::currentDate());
  Cal1->show();
  Cal1->raise();
}

void ImplantDataWindow::Cal1_picked(const QDate& d) {
  impldt->setText(QString::number(d.day()) + "/" + QString::number(d.month()) + "/" +
                  QString::number(d.year() % 100));
  Cal1->hide();
}

void ImplantDataWindow::mousePressEvent(QMouseEvent* e) {
  if (Cal1->isVisible()) Cal1->hide();
  QDialog::mousePressEvent(e);
}

bool ImplantDataWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    numeric_key_up(static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event)->key());
  }
  return QDialog::eventFilter(watched, event);
}

void ImplantDataWindow::numeric_key_up(QLineEdit* box, int key) {
  const bool thr = box == athr || box == vthr || box == lvthr;
  const bool allowed = (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Left ||
                       key == Qt::Key_Right || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                       (thr && key == Qt::Key_Period);
  if (!allowed) {
    ask(load_lang_string(ctx_.st, 168), "OK");
    box->setText(" ");
    box->setFocus();
  }
  const double v = num::val(box->text().toStdString()) * (thr ? 10 : 1);
  const double max = thr || box == txtAge ? 255 : 65535;
  if (v < 0 || v > max) {
    const QString text =
        thr ? "Invalid Threshold Value"
            : (box == lvImp ? load_lang_string(ctx_.st, 215) : QString("Invalid Value"));
    ask(text, "OK");
    box->clear();
    box->setFocus();
  }
}

#include "tools/ui/clock_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "common/lang_strings.h"
#include "tools/implant_clock.h"

ClockWindow::ClockWindow(ToolContext ctx, QWidget* owner) : QDialog(owner), ctx_(ctx) {
  setWindowTitle("Date and Time");
  setModal(false);
  auto* grid = new QGridLayout(this);
  auto* pacer_head = new QLabel(load_lang_string(ctx_.st, 77), this);
  auto* system_head = new QLabel(load_lang_string(ctx_.st, 78), this);
  Label2 = new QLabel("Pacemaker Clock Time", this);
  Label4 = new QLabel("System Clock  Time", this);
  btpacerDTTM = new QPushButton(load_lang_string(ctx_.st, 79), this);
  btsysDTTM = new QPushButton(load_lang_string(ctx_.st, 76), this);
  grid->addWidget(pacer_head, 0, 0);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(btpacerDTTM, 1, 1);
  grid->addWidget(system_head, 2, 0);
  grid->addWidget(Label4, 3, 0);
  grid->addWidget(btsysDTTM, 3, 1);
  connect(btpacerDTTM, &QPushButton::clicked, this, [this] { btpacerDTTM_Click(); });
  connect(btsysDTTM, &QPushButton::clicked, this, [this] { btsysDTTM_Click(); });
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, [this] { refresh_pc_clock(); });
  refresh_pc_clock();
  Timer1.start();
}

void ClockWindow::refresh_pc_clock() { Label4->setText(tools::pc_clock_text(now())); }

void ClockWindow::btpacerDTTM_Click() {
  if (busy_) return;
  busy_ = true;
  QString text;
  if (tools::read_implant_clock(ctx_.st, ctx_.port, ctx_.fx, ctx_.log, text) ==
      tools::ClockOutcome::Done)
    Label2->setText(text);
  busy_ = false;
}

void ClockWindow::btsysDTTM_Click() {
  if (busy_) return;
  busy_ = true;
  tools::set_implant_clock(ctx_.st, ctx_.port, ctx_.fx, ctx_.log, now);
  busy_ = false;
}

void ClockWindow::closeEvent(QCloseEvent* e) {
  Timer1.stop();
  QDialog::closeEvent(e);
}

/*
 * Shows the implant's clock beside the computer's and lets the user read or set the former. A
 * one-second timer redraws the computer's time, while the implant's changes only after a completed
 * read. Both commands share one busy flag, which refuses a second command and keeps the window
 * open until the running one returns.
 */
#include "tools/ui/clock_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "common/lang_strings.h"
#include "common/ui/blocking_windows.h"
#include "link/unknown_outcome.h"
#include "tools/implant_clock.h"

ClockWindow::ClockWindow(ToolContext ctx, QWidget* owner) : QDialog(owner), ctx_(ctx) {
  setWindowTitle("Date and Time");
  setModal(false);
  auto* grid = new QGridLayout(this);
  auto* pacer_head = new QLabel(load_lang_string(ctx_.st, 77), this);
  auto* system_head = new QLabel(load_lang_string(ctx_.st, 78), this);
  implant_clock_label = new QLabel("Pacemaker Clock Time", this);
  pc_clock_label = new QLabel("System Clock  Time", this);
  read_clock_button = new QPushButton(load_lang_string(ctx_.st, 79), this);
  set_clock_button = new QPushButton(load_lang_string(ctx_.st, 76), this);
  grid->addWidget(pacer_head, 0, 0);
  grid->addWidget(implant_clock_label, 1, 0);
  grid->addWidget(read_clock_button, 1, 1);
  grid->addWidget(system_head, 2, 0);
  grid->addWidget(pc_clock_label, 3, 0);
  grid->addWidget(set_clock_button, 3, 1);
  connect(read_clock_button, &QPushButton::clicked, this, [this] { on_read_implant_clock_clicked(); });
  connect(set_clock_button, &QPushButton::clicked, this, [this] { on_set_implant_clock_clicked(); });
  pc_clock_timer.setInterval(1000);
  connect(&pc_clock_timer, &QTimer::timeout, this, [this] { refresh_pc_clock(); });
  // Fills the label at once; the timer's first tick comes only a second later.
  refresh_pc_clock();
  pc_clock_timer.start();
  show_offered_commands();
}

void ClockWindow::show_offered_commands() {
  const bool offered = implant_commands_offered(ctx_.st);
  read_clock_button->setEnabled(offered);
  set_clock_button->setEnabled(offered);
}

void ClockWindow::refresh_pc_clock() { pc_clock_label->setText(tools::pc_clock_text(now())); }

void ClockWindow::on_read_implant_clock_clicked() {
  // The button's enabled state may be older than the program state, so the offer is checked again
  // at the click.
  if (busy_ || !implant_commands_offered(ctx_.st)) return;
  busy_ = true;
  QString text;
  // Any outcome but Done leaves the previous text standing.
  if (tools::read_implant_clock(ctx_.st, ctx_.port, ctx_.fx, ctx_.log, text) ==
      tools::ClockOutcome::Done)
    implant_clock_label->setText(text);
  busy_ = false;
}

void ClockWindow::on_set_implant_clock_clicked() {
  if (busy_ || !implant_commands_offered(ctx_.st)) return;
  busy_ = true;
  // `now` is handed over uncalled, so the time is not fixed at the click.
  tools::set_implant_clock(ctx_.st, ctx_.port, ctx_.fx, ctx_.log, now);
  busy_ = false;
  show_offered_commands();
}

// A message loop running in this window also holds it open, even when no command is busy.
bool ClockWindow::may_close() const { return !busy_ && !blocking::loop_runs_in(this); }

void ClockWindow::closeEvent(QCloseEvent* e) {
  if (!may_close()) {
    e->ignore();
    return;
  }
  pc_clock_timer.stop();
  QDialog::closeEvent(e);
}

// Escape arrives here without a close event, so the same check is needed again.
void ClockWindow::reject() {
  if (!may_close()) return;
  QDialog::reject();
}

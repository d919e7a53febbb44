#pragma once
// frmDTTM: the implant's clock beside the PC's clock; reads the implant's clock and sets it from
// the PC's clock.

#include <QDateTime>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "tools/ui/tool_context.h"

class QLabel;
class QPushButton;

class ClockWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ClockWindow(ToolContext ctx, QWidget* owner = nullptr);

  QLabel* implant_clock_label = nullptr;  // the implant's clock
  QLabel* pc_clock_label = nullptr;  // the PC's clock
  QPushButton* read_clock_button = nullptr;
  QPushButton* set_clock_button = nullptr;
  QTimer pc_clock_timer;

  // The PC clock the window shows and sends; tests fix it.
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

  void on_read_implant_clock_clicked();
  void on_set_implant_clock_clicked();
  void refresh_pc_clock();
  // Read and Set as the main window offers its commands (none while the values are unconfirmed).
  void show_offered_commands();

 protected:
  void closeEvent(QCloseEvent* e) override;  // frmDTTM.Unload: the PC clock stops
  // Escape and the program's reject: the same guard as the close button.
  void reject() override;

 private:
  ToolContext ctx_;
  bool busy_ = false;  // one clock command at a time
  // Not while a clock command waits for its reply, nor while a box of this window is open: the
  // window is deleted on close, and the command or the box would return into it.
  bool may_close() const;
};

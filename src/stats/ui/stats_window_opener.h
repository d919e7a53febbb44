#pragma once
// tbstat.Click and the log list's double-click on a statistics entry: shows the statistics
// window of the implant's kind of family, modeless and owned by the main window; a window
// already open is only brought forward.

#include <QPointer>

#include "common/program_state.h"
#include "stats/stats_host.h"

class QDialog;
class QWidget;
class FstatWindow;
class FstatNWindow;

class StatsWindowOpener {
 public:
  QDialog* show(ProgramState& st, StatsHost& host, QWidget* owner);
  QDialog* open_window() const;
  // The open window's buttons follow the commands the main window offers (`main_offers`: its
  // statistics command is offered).
  void show_offered_commands(bool main_offers);

 private:
  QPointer<FstatWindow> older_;
  QPointer<FstatNWindow> plus_;
};

#pragma once
// tbstat.Click and the log list's double-click on a statistics entry: shows the statistics
// window of the implant's kind of family, modeless and owned by the main window; a window
// already open is only brought forward.

#include <QPointer>
#include <memory>

#include "common/program_state.h"
#include "stats/stats_host.h"

class QDialog;
class QWidget;
class FstatWindow;
class FstatNWindow;

class StatsWindowOpener {
 public:
  // The window offers Read and Reset as the main window offers its statistics command
  // (`main_offers`), whichever way it was opened (the toolbar, a log row during a test);
  // `held_by` says what holds the implant while it does not.
  QDialog* show(ProgramState& st, StatsHost& host, QWidget* owner, bool main_offers,
                const QString& held_by);
  QDialog* open_window() const;
  // The open window's buttons follow the commands the main window offers.
  void show_offered_commands(bool main_offers, const QString& held_by);

  // A statistics entry of a viewed log: a window of its own replays that log's statistics.
  // `log` is the view's model of the log's implant (its family, identification and serial);
  // `host` reads that log and says whose it is (StatsHost::viewed_log). The window keeps both
  // for its life and asks nothing of any implant; one opened before for a view is closed first.
  QDialog* show_view(const ProgramState& log, std::unique_ptr<StatsHost> host, QWidget* owner);
  QDialog* view_window() const { return view_; }
  // Closes the viewed log's window (once the loops running in it have returned).
  void close_view();

 private:
  QPointer<FstatWindow> older_;
  QPointer<FstatNWindow> plus_;
  QPointer<QDialog> view_;
};

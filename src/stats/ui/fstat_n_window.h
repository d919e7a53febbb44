#pragma once
// fStat_N: the statistics window of the plus families, nine tabs of grids and charts.

#include <QDialog>

#include "common/program_state.h"
#include "stats/plus_stats_model.h"
#include "stats/stats_host.h"

class ChartBox;
class FlatButton;
class QPrinter;
class QTabWidget;
class QTableWidget;

class FstatNWindow : public QDialog {
  Q_OBJECT
 public:
  // Load: replays the implant's stored entries and shows tab 0.
  FstatNWindow(ProgramState& st, StatsHost& host, QWidget* parent = nullptr);

  PlusStatsModel& model() { return model_; }
  QTabWidget* tabs() const { return tabs_; }
  QTableWidget* grid(int tab) const;
  ChartBox* chart(int tab) const;
  FlatButton* read_button() const { return read_; }
  bool busy() const { return busy_; }

  void read();
  void reset();
  bool print_to(QPrinter& printer);
  // The buttons as the main window offers its commands: while the implant's values are not
  // confirmed, none of Read, Reset and Print; while the main window offers no implant command
  // (an exchange holds the interface, temporary pacing runs), neither Read nor Reset.
  void show_offered_commands();
  // `held_by`: what holds the implant while the main window offers no implant command (said in
  // the title).
  void show_offered_commands(bool main_offers, const QString& held_by = {});

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape and the program's reject: the same guard as the close button.
  void reject() override;

 private:
  void fit_tabs();
  void activate();
  void tab_changed(int tab);
  void print();
  void refresh_grids();
  // The read of grid `tab` that row `row` belongs to becomes the one charted and printed.
  void follow_row(int tab, int row);
  void set_busy(bool on);

  ProgramState& st_;
  StatsHost& host_;
  // The implant the window was opened for, as the main window named it then: the page names it,
  // whatever the main window shows when Print is pressed.
  const QString serial_text_;
  const QString main_caption_;
  PlusStatsModel model_;
  QTabWidget* tabs_ = nullptr;
  QTableWidget* grids_[9] = {};
  ChartBox* charts_[9] = {};
  FlatButton* read_ = nullptr;
  std::vector<FlatButton*> buttons_;
  bool may_close() const;
  // The window shows a viewed log (StatsHost::viewed_log), not the implant in hand.
  bool viewed() const { return !host_.viewed_log().isEmpty(); }
  bool busy_ = false;
  bool main_offers_ = true;
  QString held_by_;
  int busy_tab_ = 0;
};

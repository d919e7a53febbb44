#pragma once
// Fstat: the statistics window of the older families, a grid of reads and the bars of one read.

#include <QDialog>
#include <map>
#include <memory>

#include "common/program_state.h"
#include "stats/older_stats_model.h"
#include "stats/stats_host.h"

class FlatButton;
class QLabel;
class QPrinter;
class QTabWidget;
class QTableWidget;
class QFrame;

class FstatWindow : public QDialog {
  Q_OBJECT
 public:
  // Load: lays the window out for st.model_code and replays the implant's stored entries.
  FstatWindow(ProgramState& st, StatsHost& host, QWidget* parent = nullptr);

  OlderStatsModel& model() { return model_; }
  QTableWidget* grid() const { return grid_; }
  QTabWidget* tabs() const { return tabs_; }
  QLabel* bar_label(const QString& name) const;
  QFrame* bar_shape(const QString& name) const;
  bool busy() const { return busy_; }

  // The buttons' work, callable without a click.
  void read();
  void reset();
  // Prints the page on the given printer; false when nothing was printed.
  bool print_to(QPrinter& printer);
  // The buttons as the main window offers its commands: while the implant's values are not
  // confirmed, none of Read, Reset and Print; while the main window offers no implant command
  // (an exchange holds the interface, temporary pacing runs), neither Read nor Reset.
  void show_offered_commands();
  // `held_by`: what holds the implant while the main window offers no implant command (said in
  // the title).
  void show_offered_commands(bool main_offers, const QString& held_by = {});

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape and the program's reject: the same guard as the close button.
  void reject() override;

 private:
  void print();
  // The read of grid row `row` into the bars and counters (a click always, a move of the
  // current row when it reaches another row).
  void show_row(int row, bool clicked);
  void refresh();
  void refresh_bars();
  void set_busy(bool on);

  ProgramState& st_;
  StatsHost& host_;
  // The implant the window was opened for, as the main window named it then: the page names it,
  // whatever the main window shows when Print is pressed.
  const QString serial_text_;
  const QString main_caption_;
  OlderStatsModel model_;
  QTabWidget* tabs_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QWidget* histo1_ = nullptr;
  QWidget* histo2_ = nullptr;
  std::map<QString, QFrame*> shapes_;
  std::map<QString, QLabel*> labels_;
  std::vector<FlatButton*> buttons_;
  bool may_close() const;
  // The window shows a viewed log (StatsHost::viewed_log), not the implant in hand.
  bool viewed() const { return !host_.viewed_log().isEmpty(); }
  bool busy_ = false;
  bool main_offers_ = true;
  QString held_by_;
};

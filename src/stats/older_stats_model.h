#pragma once
// The statistics window of the older families without its widgets: the grid of reads, the
// percentage bars of one row, the replay of stored entries and the printout text.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>

#include "common/program_state.h"
#include "stats/print_doc.h"
#include "stats/stat_grid.h"

// One bar of the histogram tab and its value label, in twips of the window's frames.
struct StatBar {
  double height = 15;
  double top = 5040;
  QString label;
  double label_top = 120;
  bool drawn = false;
};

class OlderStatsModel {
 public:
  static constexpr int kFrameHeight = 5415;

  // Lays the grid out for the family (dual-chamber or single-chamber layout).
  explicit OlderStatsModel(int model_code);

  bool dual() const { return dual_; }
  const StatGrid& grid() const { return grid_; }
  StatGrid& grid() { return grid_; }
  int shown_row() const { return shown_row_; }
  const std::map<QString, StatBar>& bars() const { return bars_; }
  const StatBar& bar(const QString& name) const { return bars_.at(name); }

  // Fstat.Timer1: one row from StatCounts and its bars; live rows are dated from `now`.
  void append_row(ProgramState& st, const QDateTime& now);
  // Whether grid row `row` holds a read (live or replayed).
  bool holds_read(int row) const;
  // MSFG1.Click on a data row: the row's numbers back into the counters, its bars redrawn.
  // A row that holds no read changes nothing.
  void click(ProgramState& st, int row);
  // Fstat.Timer2: every kind-9 entry of the log file, oldest first.
  void replay(ProgramState& st, const QByteArray& log_file);

  // printout: nothing when no implant is identified (names_no_implant of the serial label).
  std::optional<PrintDoc> printout(ProgramState& st, const QString& serial_text, const QString& caption,
                                   const QDateTime& now);

 private:
  void percent_bar(const QString& bar, double value, double ref, int decimals,
                   const QString& label_form);
  void noise_bar(double noise, double divisor);
  void dual_noise_pacing_bar(double noise_pace, double vp);
  // A read with a damaged count has no shares: every bar says so and draws nothing.
  void damaged_bars();
  bool row_damaged(int row) const;
  bool bars_use(int column) const;

  int model_code_;
  bool dual_;
  StatGrid grid_;
  int shown_row_ = 3;
  std::map<QString, StatBar> bars_;
};

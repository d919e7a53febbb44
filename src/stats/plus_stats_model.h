#pragma once
// The statistics window of the plus families without its widgets: the grids of the nine tabs,
// the replay of stored entries, the chart drawings and the printout.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "common/program_state.h"
#include "stats/print_doc.h"
#include "stats/stat_grid.h"

// A drawing colour.
struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// One drawing step on a chart box, in twips from its top-left corner.
struct ChartOp {
  enum Kind { Line, Text } kind = Line;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a line; a text at (x1, y1)
  int pen = 2;
  Rgb colour;
  QString text;
  // A value over a bar: moved up (or down) where it would lie over another text.
  bool movable = false;
};
using ChartDrawing = std::vector<ChartOp>;

// The size of a chart text as the box's font draws it, in twips. The default is an estimate of
// the 8-point font the chart boxes use.
struct ChartTextSize {
  std::function<int(const QString&)> width = [](const QString& t) { return 90 * int(t.size()); };
  int height = 195;
};

class PlusStatsModel {
 public:
  enum Tab { Counts, RateHist, AvGrid, AvHist, ImpGrid, ImpGraph, AtGrid, AfGrid, Others };

  explicit PlusStatsModel(int model_code);

  StatGrid counts, av, imp, at, af, other;
  int counts_read_no = 0, av_read_no = 0, imp_read_no = 0, other_read_no = 0;
  int at_row_no = 0, af_row_no = 0;

  // Tabs shown for the family (16 and 19 hide the AV and episode tabs).
  bool tab_visible(int tab) const;

  // Load: every stored entry of kind 61..66, oldest first.
  void replay(ProgramState& st, const QByteArray& log_file);
  // The grid work after a successful read of the tab's data.
  void after_read(ProgramState& st, int tab, const QDateTime& now);

  void fill_counts_grid(const ProgramState& st, const QDateTime& now);
  void fill_av_grid(const ProgramState& st, const QDateTime& now);
  void fill_imp_grid(const ProgramState& st, const QDateTime& now);
  void fill_at_grid(ProgramState& st, const QDateTime& now);
  void fill_af_grid(ProgramState& st, const QDateTime& now);
  void fill_other_grid(const ProgramState& st, const QDateTime& now);

  // Grid clicks: the current row goes to the first row of the clicked read.
  void click_counts(int row);
  void click_imp(int row);

  // Charts of the box size w x h (twips); no text lies over another or out of the box.
  ChartDrawing draw_rate_histogram(int w, int h, const ChartTextSize& size = {}) const;
  ChartDrawing draw_av_counts(int w, int h, const ChartTextSize& size = {}) const;
  ChartDrawing draw_imp_graph(ProgramState& st, int w, int h,
                              const ChartTextSize& size = {}) const;

  // Whether the tab shows a read at its grid's current row (a chart tab: at its grid's): none
  // before any read, nor on an empty row below the last one.
  bool holds_read(int tab) const;

  // Nothing when no implant is identified or the tab shows no read (see holds_read).
  std::optional<PrintDoc> printout(ProgramState& st, int tab, const QString& tab_caption,
                                   const QString& serial_text, const QString& caption,
                                   const QDateTime& now) const;

 private:
  void fill_episodes(StatGrid& g, int& row_no, EpisodeArrays e, const ProgramState& st,
                     const QDateTime& now);
  QString date_cell(const ProgramState& st, const QDateTime& now) const;
  int model_code_;
};

// Duration text "h:m" of an episode, or empty when a moment is incomplete or the end is before
// the start.
QString episode_duration(const EpisodeArrays& e, int slot);

#pragma once
// Widgets shared by the statistics windows: a grid shown from its model, a chart box that draws
// a chart's steps, and the printing of a composed page.

#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <vector>

#include "stats/plus_stats_model.h"
#include "stats/print_doc.h"
#include "stats/stat_grid.h"

class QPrinter;
struct ProgramState;
class StatsHost;

// A read-only grid with hidden headers and single-cell selection.
QTableWidget* make_stat_grid(QWidget* parent);

// Fills the table from the grid: fixed rows and columns shaded, equal neighbouring header cells
// of row 0 spanned across (merge_row0) and equal neighbouring cells of column 0 spanned down
// (merge_col0).
void show_grid(QTableWidget* table, const StatGrid& grid, bool merge_row0, bool merge_col0);

// The width the table needs to show all its columns without a sideways scroll bar.
int grid_width_needed(const QTableWidget* table);

// Widens the window, its tab control and the grids by what the grid short of most room needs to
// show all its columns, as far as the screen allows; never narrows.
void widen_for_grids(QWidget* window, QWidget* tabs, const std::vector<QTableWidget*>& grids);

// A picture box whose drawing persists: it paints the last chart given to it.
class ChartBox : public QWidget {
  Q_OBJECT
 public:
  // Size in twips, as the chart routines measure it.
  ChartBox(int width_twips, int height_twips, QWidget* parent = nullptr);
  int width_twips() const { return w_; }
  int height_twips() const { return h_; }
  void set_drawing(ChartDrawing d);
  // The size of a text in the box's font, for the chart routines to keep texts apart.
  ChartTextSize text_size() const;
  const ChartDrawing& drawing() const { return drawing_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int w_, h_;
  ChartDrawing drawing_;
};

// Renders the page on the printer and ends the document; a picture is painted below the lines
// at column 5. False when the printer could not be used.
bool print_page(QPrinter& printer, const PrintDoc& doc, QWidget* picture = nullptr);

// Asks for a printer, then prints through print_to; a printer left in error is told in a box.
void print_with_dialog(QWidget* parent, const std::function<bool(QPrinter&)>& print_to);

// The box shown when the implant's command log cannot be replayed.
void show_replay_error(const QString& error);

// A statistics window's title: "Statistics", then why it offers no command on the implant: the
// values are not confirmed, or (`held_by`, while the main window offers no implant command
// either) what holds the implant now.
QString stats_window_title(ProgramState& st, bool offered, bool main_offers, const QString& held_by);
// The title of a window that shows a viewed log (`viewed_log`, StatsHost::viewed_log).
QString viewed_stats_window_title(ProgramState& st, const QString& viewed_log);

// A statistics window closing: the Statistics button is set back and shown released.
void release_stats_button(ProgramState& st, StatsHost& host);

#pragma once
// A grid of texts as the statistics windows keep it: the windows render it, tests read it.

#include <QString>
#include <vector>

struct StatGrid {
  int fixed_rows = 1;
  int fixed_cols = 1;
  int current_row = 1;
  int top_row = 1;
  std::vector<std::vector<QString>> cells;  // [row][column]
  std::vector<int> col_width_twips;         // per column; 0 or missing: the grid's default

  void set_col_width(int col, int twips);

  int rows() const { return int(cells.size()); }
  int cols() const { return cells.empty() ? 0 : int(cells[0].size()); }
  void resize(int rows, int cols);
  // An index outside the grid reads as an empty text and is not written.
  QString cell(int row, int col) const;
  void set(int row, int col, const QString& text);
};

// Dates and times of the grid rows.
class QDateTime;
QString date_dd_mm_yy(const QDateTime& t);
QString time_12h(const QDateTime& t);           // "hh:mm:ss AM/PM"
QString time_24h(const QDateTime& t);           // "hh:mm:ss"
QString time_hms_unpadded(const QDateTime& t);  // "h:m:s", 24-hour clock

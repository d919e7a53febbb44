/*
 * Keeps a grid of texts whose size can change, with cell access that ignores indexes outside it,
 * and formats the dates and times of its rows in the C locale, so they do not follow the system
 * language.
 */
#include "stats/stat_grid.h"

#include <QDateTime>
#include <QLocale>

// Negative sizes count as 0. Rows get one common length because cols() measures only row 0.
void StatGrid::resize(int r, int c) {
  cells.resize(std::size_t(std::max(r, 0)));
  for (auto& row : cells) row.resize(std::size_t(std::max(c, 0)));
}

// Columns skipped while the list grows get 0, the default width.
void StatGrid::set_col_width(int col, int twips) {
  if (col < 0) return;
  if (col_width_twips.size() <= std::size_t(col)) col_width_twips.resize(std::size_t(col) + 1, 0);
  col_width_twips[std::size_t(col)] = twips;
}

QString StatGrid::cell(int r, int c) const {
  if (r < 0 || c < 0 || r >= rows() || c >= cols()) return {};
  return cells[std::size_t(r)][std::size_t(c)];
}

void StatGrid::set(int r, int c, const QString& text) {
  if (r < 0 || c < 0 || r >= rows() || c >= cols()) return;
  cells[std::size_t(r)][std::size_t(c)] = text;
}

QString date_dd_mm_yy(const QDateTime& t) { return QLocale::c().toString(t.date(), "dd/MM/yy"); }
QString time_12h(const QDateTime& t) { return QLocale::c().toString(t.time(), "hh:mm:ss AP"); }
QString time_24h(const QDateTime& t) { return QLocale::c().toString(t.time(), "HH:mm:ss"); }
QString time_hms_unpadded(const QDateTime& t) { return QLocale::c().toString(t.time(), "H:m:s"); }

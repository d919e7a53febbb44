#include "stats/ui/stat_views.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <map>
#include <set>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/ui/print_target.h"
#include "link/unknown_outcome.h"
#include "mainwin/core/twips.h"
#include "stats/stats_host.h"

QTableWidget* make_stat_grid(QWidget* parent) {
  auto* g = new QTableWidget(parent);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  return g;
}

void print_with_dialog(QWidget* parent, const std::function<bool(QPrinter&)>& print_to) {
  QPrinter printer;
  if (!choose_printer(printer, parent)) return;
  const bool printed = print_to(printer);
  keep_printed_file_private(printer);
  if (!printed && printer.printerState() == QPrinter::Error) {
    MessageRequest box;
    box.text = "The page could not be printed.";
    message_box().ask(box);
  }
}

void show_replay_error(const QString& error) {
  MessageRequest box;
  box.text = error.toStdString();
  box.title = "Statistics Error!!";
  box.icon = "";
  message_box().ask(box);
}

QString stats_window_title(ProgramState& st, bool offered, bool main_offers, const QString& held_by) {
  QString title = load_lang_string(st, 106);
  if (!offered) return title + unconfirmed_caption_mark();
  if (!main_offers && !held_by.isEmpty()) title += QStringLiteral(" - Read and Reset wait: ") + held_by;
  return title;
}

QString viewed_stats_window_title(ProgramState& st, const QString& viewed_log) {
  return load_lang_string(st, 106) + QStringLiteral(" - ") + viewed_log +
         QStringLiteral(": replayed from the log; Read and Reset are off");
}

void release_stats_button(ProgramState& st, StatsHost& host) {
  host.effects().but_stat(st.serial_no == st.listed_serial, true);
  host.release_stat_button();
}

namespace {

// The width a text needs in a cell of the table: its widest line as drawn (leading blanks
// included) and the cell's margins.
int cell_text_width(const QTableWidget* t, const QString& text) {
  const QFontMetrics fm(t->font());
  int w = 0;
  for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
  const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
  return w + 2 * margin + 4;
}

}  // namespace

void show_grid(QTableWidget* t, const StatGrid& g, bool merge_row0, bool merge_col0) {
  const bool grown = t->rowCount() != g.rows();
  t->clearSpans();
  t->setRowCount(g.rows());
  t->setColumnCount(g.cols());
  const QColor fixed(224, 224, 224);
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      QString text = g.cell(r, c);
      text.replace("\r\n", "\n");
      auto* item = new QTableWidgetItem(text);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (r < g.fixed_rows || c < g.fixed_cols) item->setBackground(fixed);
      t->setItem(r, c, item);
    }
  // A header with a line break gets the height of its lines.
  if (g.rows() > 0)
    for (int c = 0; c < g.cols(); ++c)
      if (g.cell(0, c).contains('\n')) {
        t->resizeRowToContents(0);
        break;
      }
  // Equal neighbouring header cells of row 0 are one merged cell: [first, last] columns.
  std::vector<std::pair<int, int>> merged;
  if (merge_row0 && g.rows() > 0)
    for (int c = 0; c < g.cols();) {
      int e = c + 1;
      while (e < g.cols() && !g.cell(0, c).isEmpty() && g.cell(0, e) == g.cell(0, c)) ++e;
      if (e - c > 1) merged.emplace_back(c, e - 1);
      c = e;
    }
  auto in_merged_header = [&](int r, int c) {
    if (r != 0) return false;
    for (const auto& [first, last] : merged)
      if (c >= first && c <= last) return true;
    return false;
  };
  // Every column as wide as its own texts (at least its design width): a merged header does not
  // widen its first column, it is given the width of the columns it spans, widened at the last
  // one when its text needs more. A column is never narrower than its texts, so nothing is cut.
  for (int c = 0; c < g.cols(); ++c) {
    int w = 0;
    if (std::size_t(c) < g.col_width_twips.size() && g.col_width_twips[std::size_t(c)] > 0)
      w = int(twips_to_px(g.col_width_twips[std::size_t(c)]));
    for (int r = 0; r < g.rows(); ++r)
      if (!in_merged_header(r, c) && !g.cell(r, c).trimmed().isEmpty())
        w = std::max(w, cell_text_width(t, QString(g.cell(r, c)).replace("\r\n", "\n")));
    t->setColumnWidth(c, std::max(w, 8));
  }
  for (const auto& [first, last] : merged) {
    int have = 0;
    for (int c = first; c <= last; ++c) have += t->columnWidth(c);
    const int need = cell_text_width(t, g.cell(0, first));
    if (need > have) t->setColumnWidth(last, t->columnWidth(last) + need - have);
    t->setSpan(0, first, 1, last - first + 1);
  }
  if (merge_col0)
    for (int r = g.fixed_rows; r < g.rows();) {
      int e = r + 1;
      while (e < g.rows() && g.cell(e, 0) == g.cell(r, 0)) ++e;
      if (e - r > 1 && g.cols() > 0) t->setSpan(r, 0, e - r, 1);
      r = e;
    }
  if (g.current_row >= 0 && g.current_row < g.rows())
    t->setCurrentCell(g.current_row, std::min(1, std::max(0, g.cols() - 1)));
  // New rows are brought into view; a click leaves the view where it is.
  if (grown && g.rows() > 0 && g.cols() > 0)
    t->scrollToItem(t->item(g.rows() - 1, 0), QAbstractItemView::PositionAtBottom);
}

int grid_width_needed(const QTableWidget* t) {
  int w = 2 * t->frameWidth();
  for (int c = 0; c < t->columnCount(); ++c) w += t->columnWidth(c);
  // Rows beyond the height bring a vertical scroll bar, which takes its width from the columns.
  int h = 2 * t->frameWidth();
  for (int r = 0; r < t->rowCount(); ++r) h += t->rowHeight(r);
  if (h > t->height()) w += t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
  return w;
}

void widen_for_grids(QWidget* window, QWidget* tabs, const std::vector<QTableWidget*>& grids) {
  int grow = 0;
  for (const QTableWidget* g : grids)
    if (g) grow = std::max(grow, grid_width_needed(g) - g->width());
  if (grow <= 0) return;
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  grow = std::min(grow, area.width() - 16 - window->width());
  if (grow <= 0) return;
  window->setFixedSize(window->width() + grow, window->height());
  tabs->resize(tabs->width() + grow, tabs->height());
  for (QTableWidget* g : grids)
    if (g) g->resize(g->width() + grow, g->height());
  // Wider, it still stands on the screen.
  if (window->x() + window->width() > area.right())
    window->move(std::max(area.left(), area.right() - window->width()), window->y());
}

ChartBox::ChartBox(int w, int h, QWidget* parent) : QWidget(parent), w_(w), h_(h) {
  setFixedSize(int(twips_to_px(w)), int(twips_to_px(h)));
  // The charts space their labels for an 8-point font: a larger one runs them into the bars.
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(8);
  setFont(f);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

ChartTextSize ChartBox::text_size() const {
  const QFontMetrics fm(font());
  ChartTextSize s;
  s.width = [fm](const QString& t) { return int(px_to_twips(fm.horizontalAdvance(t))); };
  s.height = int(px_to_twips(fm.height()));
  return s;
}

void ChartBox::set_drawing(ChartDrawing d) {
  drawing_ = std::move(d);
  update();
}

void ChartBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QFontMetrics fm(font());
  for (const ChartOp& op : drawing_) {
    const QColor c(op.colour.r, op.colour.g, op.colour.b);
    if (op.kind == ChartOp::Line) {
      p.setPen(QPen(c, op.pen, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(twips_to_px(op.x1), twips_to_px(op.y1)),
                 QPointF(twips_to_px(op.x2), twips_to_px(op.y2)));
    } else {
      p.setPen(c);
      p.drawText(QPointF(twips_to_px(op.x1), twips_to_px(op.y1) + fm.ascent()), op.text);
    }
  }
}

namespace {

struct TableGrid {
  QFont font;
  std::map<int, int> x;  // column -> left edge on the printable area
};

// The widest of the lines of a text of several lines.
int text_width(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (const QString& part : text.split("\r\n")) widest = std::max(widest, fm.horizontalAdvance(part));
  return widest;
}

// One grid for the lines of a table: every column starts at its print column, or a blank past
// the widest text of the columns before it on any of the lines, so a heading and the values
// under it start at one place. A grid wider than the page is set smaller until it fits.
TableGrid table_grid(QPrinter& printer, const std::vector<const PrintLine*>& lines, QFont f, int page_width) {
  TableGrid g;
  std::set<int> cols;
  for (const PrintLine* l : lines)
    for (const auto& t : l->texts) cols.insert(t.first);
  for (int tries = 0; tries < 8; ++tries) {
    const QFontMetrics fm(f, &printer);
    const int cw = fm.averageCharWidth();
    const int gap = fm.horizontalAdvance(QLatin1Char(' '));
    g.x.clear();
    int reach = 0;  // right edge of the widest text placed so far, over all lines
    for (int col : cols) {
      const int at = std::max((col - 1) * cw, reach == 0 ? 0 : reach + gap);
      g.x[col] = at;
      for (const PrintLine* l : lines)
        for (const auto& [c, text] : l->texts)
          if (c == col) reach = std::max(reach, at + text_width(fm, text));
    }
    g.font = f;
    if (reach <= page_width || f.pointSizeF() <= 6) break;
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * page_width / reach - 0.5));
  }
  return g;
}

}  // namespace

bool print_page(QPrinter& printer, const PrintDoc& doc, QWidget* picture) {
  QPainter p;
  if (!p.begin(&printer)) return false;
  const QRect area = p.viewport();
  QFont base = p.font();
  // The font each line starts from, as the lines before it leave it.
  std::vector<QFont> line_font;
  for (const PrintLine& line : doc.lines) {
    QFont f = base;
    if (line.point_size > 0) f.setPointSize(line.point_size);
    f.setBold(line.bold);
    line_font.push_back(f);
    base = f;
  }
  std::map<int, TableGrid> grids;
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const int t = doc.lines[i].table;
    if (t == 0 || grids.count(t)) continue;
    std::vector<const PrintLine*> members;
    for (const PrintLine& l : doc.lines)
      if (l.table == t) members.push_back(&l);
    grids[t] = table_grid(printer, members, line_font[i], area.width());
  }
  base = p.font();
  int y = 0;
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const PrintLine& line = doc.lines[i];
    QFont f = line_font[i];
    const QFont wanted = f;  // the next line goes on from this size, not from a shrunk one
    // A line of no table is a grid of its own: each text at its column, or a blank after the
    // text before it when that one is wider, set smaller where the row is wider than the page.
    const TableGrid g = line.table != 0 ? grids.at(line.table)
                                        : table_grid(printer, {&line}, f, area.width());
    f = g.font;
    // The lines of a text of several lines stand under its first, at its column.
    struct Placed { int x; QStringList parts; };
    std::vector<Placed> placed;
    int lines_needed = 1;
    for (const auto& [col, text] : line.texts) {
      const QStringList parts = text.split("\r\n");
      placed.push_back({g.x.at(col), parts});
      lines_needed = std::max(lines_needed, int(parts.size()));
    }
    p.setFont(f);
    const QFontMetrics fm(f, &printer);
    y += fm.height();
    for (const Placed& t : placed)
      for (int k = 0; k < t.parts.size(); ++k)
        p.drawText(QPoint(area.left() + t.x, y + k * fm.height() - fm.descent()), t.parts[k]);
    y += (lines_needed - 1) * fm.height();
    base = wanted;
  }
  if (doc.has_picture && picture) {
    const QPixmap pix = picture->grab();
    const QFontMetrics fm(base, &printer);
    const double scale = printer.resolution() / 96.0;
    p.drawPixmap(QRect(4 * fm.averageCharWidth(), y + fm.height() / 2, int(pix.width() * scale),
                       int(pix.height() * scale)),
                 pix);
  }
  return p.end();
}

/*
 * Shows the log list as a one-column table that catches up with the list in batches. The list's
 * notifications only note what changed and queue one sync(), which compares the list's row count
 * with shown_, the count Qt was last told, announces the difference, fits row heights and then
 * places the cursor. The user's selection travels the other way, into the list's current row, and
 * refreshing_ keeps the view's own cursor moves out of that path.
 */
#include "logs/ui/log_list_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTimer>

LogGridModel::LogGridModel(LogListModel& list, LogListView& view)
    : QAbstractTableModel(&view), list_(list), view_(view) {
  shown_ = list_.rows();
  list_.set_listener(this);
}

LogGridModel::~LogGridModel() { list_.set_listener(nullptr); }

// Answers with shown_, not the list's live count: Qt requires the count to change only between the
// begin and end calls in sync().
int LogGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }
int LogGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant LogGridModel::data(const QModelIndex& index, int role) const {
  // Until the queued sync() runs, the grid may still count a row the list has already dropped.
  if (!index.isValid() || index.row() >= list_.rows()) return {};
  if (role == Qt::DisplayRole) {
    QString text = list_.row(index.row());
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
  }
  if (role == Qt::FontRole) {
    QFont f = view_.font();
    f.setBold(list_.is_bold(index.row()));
    return f;
  }
  return {};
}

// A burst of changes costs one sync(): further calls return while one is pending.
void LogGridModel::later() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] { sync(); });
}

void LogGridModel::list_reset() {
  reset_ = true;
  later();
}
void LogGridModel::rows_appended(int, int) { later(); }
void LogGridModel::last_row_removed() { later(); }
// Widens one range, -1 meaning none: rows 7 and then 3 give 3..7, so the rows between are
// refreshed too.
void LogGridModel::row_changed(int row) {
  changed_lo_ = changed_lo_ < 0 ? row : std::min(changed_lo_, row);
  changed_hi_ = std::max(changed_hi_, row);
  later();
}
void LogGridModel::cursor_changed() { later(); }

void LogGridModel::sync() {
  pending_ = false;
  const int rows = list_.rows();
  if (reset_) {
    reset_ = false;
    beginResetModel();
    shown_ = rows;
    endResetModel();
    view_.fit_rows(0, rows - 1);
  } else if (rows > shown_) {
    // With 10 rows shown and 12 in the list, rows 10..11 are inserted.
    const int first = shown_;
    beginInsertRows({}, shown_, rows - 1);
    shown_ = rows;
    endInsertRows();
    view_.fit_rows(first, rows - 1);
  } else if (rows < shown_) {
    beginRemoveRows({}, rows, shown_ - 1);
    shown_ = rows;
    endRemoveRows();
  }
  // Clipped to the rows still shown, since a changed row may have been removed before this ran.
  if (changed_lo_ >= 0 && changed_lo_ < shown_) {
    emit dataChanged(index(changed_lo_, 0), index(std::min(changed_hi_, shown_ - 1), 0));
    view_.fit_rows(changed_lo_, std::min(changed_hi_, shown_ - 1));
  }
  changed_lo_ = changed_hi_ = -1;
  view_.follow_cursor();
}

LogListView::LogListView(LogListModel& model, QWidget* parent)
    : QTableView(parent), model_(model) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(8.25);
  setFont(f);
  grid_ = new LogGridModel(model_, *this);
  setModel(grid_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // One and a half times the height of an entry's two lines (message and stamp) for most rows,
  // so a log of any length is laid out at once; an entry of more lines gets a row of its own
  // height (fit_rows).
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(row_height(2));
  verticalHeader()->setMinimumSectionSize(1);

  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) {
            if (refreshing_) return;
            // Called before the list's current row moves, so the handler still finds the row being
            // left.
            if (before.isValid() && on_leave_cell) on_leave_cell();
            model_.set_current_row(now.row());
          });
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) {
    // Set here as well, because clicking the row that is already current emits no
    // currentRowChanged.
    model_.set_current_row(i.row());
    if (on_click) on_click();
  });
  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    model_.set_current_row(i.row());
    if (on_double_click) on_double_click();
  });
  refresh();
  fit_rows(0, model_.rows() - 1);  // the rows the list held before the grid
}

// The grid is a child, destroyed only later by the base class, so the list is detached here first.
LogListView::~LogListView() { model_.set_listener(nullptr); }

void LogListView::refresh() { grid_->sync(); }

void LogListView::follow_cursor() {
  refreshing_ = true;
  setWordWrap(model_.word_wrap());
  const int rows = grid_->rowCount();
  if (model_.current_row() >= 0 && model_.current_row() < rows)
    setCurrentIndex(grid_->index(model_.current_row(), 0));
  // Comes after setCurrentIndex, which may scroll by itself, so that the list's top row decides.
  if (model_.top_row() < rows) scrollTo(grid_->index(model_.top_row(), 0), PositionAtTop);
  refreshing_ = false;
}

int LogListView::row_height(int lines) const {
  // Its lines and half a line above and below them, past the cell's margins.
  return (lines + 1) * QFontMetrics(font()).height();
}

// An entry with three CRs has four lines and gets five line heights; one with a single CR keeps
// the default three. An empty list passes last as -1 and nothing is done.
void LogListView::fit_rows(int first, int last) {
  for (int r = std::max(0, first); r <= last && r < model_.rows(); ++r) {
    const int lines = int(model_.row(r).count(QLatin1Char('\r'))) + 1;
    const int h = std::max(row_height(2), row_height(lines));
    if (verticalHeader()->sectionSize(r) != h) verticalHeader()->resizeSection(r, h);
  }
}

int LogListView::rowCount() const { return grid_->rowCount(); }

QString LogListView::text(int row) const {
  return grid_->data(grid_->index(row, 0), Qt::DisplayRole).toString();
}

bool LogListView::bold(int row) const {
  return grid_->data(grid_->index(row, 0), Qt::FontRole).value<QFont>().bold();
}

int LogListView::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

QRect LogListView::row_rect(int row) const { return visualRect(grid_->index(row, 0)); }

void LogListView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  setColumnWidth(0, viewport()->width());
}

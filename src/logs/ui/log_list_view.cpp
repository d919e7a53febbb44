#include "logs/ui/log_list_view.h"

#include <QFontMetrics>
#include <QHeaderView>

LogListView::LogListView(LogListModel& model, QWidget* parent)
    : QTableWidget(parent), model_(model) {
  setColumnCount(1);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(8.25);
  setFont(f);

  connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    if (refreshing_) return;
    if (previous >= 0 && on_leave_cell) on_leave_cell();
    model_.set_current_row(row);
  });
  connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
    model_.set_current_row(row);
    if (on_click) on_click();
  });
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    model_.set_current_row(row);
    if (on_double_click) on_double_click();
  });
  // Rows arrive one by one when a log is listed: render once the changes are done.
  model_.changed = [this] {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
  };
  refresh();
}

LogListView::~LogListView() { model_.changed = nullptr; }

void LogListView::refresh() {
  pending_ = false;
  refreshing_ = true;
  setWordWrap(model_.word_wrap());
  setRowCount(model_.rows());
  const QFontMetrics plain(font());
  for (int r = 0; r < model_.rows(); ++r) {
    QString text = model_.row(r);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTableWidgetItem* it = item(r, 0);
    if (!it) {
      it = new QTableWidgetItem;
      setItem(r, 0, it);
    }
    it->setText(text);
    QFont f = font();
    f.setBold(model_.is_bold(r));
    it->setFont(f);
    // One and a half times the height of the entry's lines.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    setRowHeight(r, (3 * lines * plain.height() + 1) / 2);
  }
  if (model_.current_row() >= 0 && model_.current_row() < rowCount())
    setCurrentCell(model_.current_row(), 0);
  if (model_.top_row() < rowCount()) scrollToItem(item(model_.top_row(), 0), PositionAtTop);
  refreshing_ = false;
}

void LogListView::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  setColumnWidth(0, viewport()->width());
}

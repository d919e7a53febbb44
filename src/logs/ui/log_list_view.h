#pragma once
// The log grid of the main window: shows a LogListModel (one column, no fixed rows, word wrap,
// bold marks, current and top row) and hands its clicks to the list events. Rows added to the
// model are added to the grid (gathered until the event loop runs), so a new entry costs the
// same whatever the log's length; rows are drawn only when they are in view.

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

#include "logs/log_list_model.h"

class LogListView;

// The grid's view of the list model.
class LogGridModel : public QAbstractTableModel, public LogListModel::Listener {
  Q_OBJECT

 public:
  LogGridModel(LogListModel& list, LogListView& view);
  ~LogGridModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Brings the grid up to the list now.
  void sync();

  void list_reset() override;
  void rows_appended(int first, int last) override;
  void last_row_removed() override;
  void row_changed(int row) override;
  void cursor_changed() override;

 private:
  void later();

  LogListModel& list_;
  LogListView& view_;
  int shown_ = 0;
  bool reset_ = false;
  bool pending_ = false;
  int changed_lo_ = -1, changed_hi_ = -1;
};

class LogListView : public QTableView {
  Q_OBJECT

 public:
  explicit LogListView(LogListModel& model, QWidget* parent = nullptr);
  ~LogListView() override;

  // Renders the model now. Changes of the model are rendered by themselves once the event loop
  // runs.
  void refresh();

  // What the grid shows: its rows, a row's text (carriage returns as line breaks), its bold
  // mark, the current row, and where a row is on screen.
  int rowCount() const;
  QString text(int row) const;
  bool bold(int row) const;
  int currentRow() const;
  QRect row_rect(int row) const;

  // command_log_list.Click, command_log_list.LeaveCell and command_log_list.DblClick; the model's current row is set first.
  std::function<void()> on_click;
  std::function<void()> on_leave_cell;
  std::function<void()> on_double_click;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class LogGridModel;
  void follow_cursor();
  // The height of a row of `lines` lines, and every row from `first` to `last` made as high as
  // its entry's lines need (never lower than two lines' row).
  int row_height(int lines) const;
  void fit_rows(int first, int last);

  LogListModel& model_;
  LogGridModel* grid_;
  bool refreshing_ = false;
};

#pragma once
// The log grid of the main window: shows a LogListModel (one column, no fixed rows, word wrap,
// bold marks, current and top row) and hands its clicks to the list events.

#include <QTableWidget>
#include <functional>

#include "logs/log_list_model.h"

class LogListView : public QTableWidget {
  Q_OBJECT

 public:
  explicit LogListView(LogListModel& model, QWidget* parent = nullptr);
  ~LogListView() override;

  // Renders the model now. Changes of the model are rendered by themselves once the event loop
  // runs.
  void refresh();

  // list1.Click, list1.LeaveCell and list1.DblClick; the model's current row is set first.
  std::function<void()> on_click;
  std::function<void()> on_leave_cell;
  std::function<void()> on_double_click;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  LogListModel& model_;
  bool refreshing_ = false;
  bool pending_ = false;
};

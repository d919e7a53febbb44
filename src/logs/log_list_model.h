#pragma once
// The log list of the main window, headless: one row per command-log entry (row r shows the
// entry in record r + 2), the current row, the top visible row and the bold marks. The grid
// window renders it and reports clicks.

#include <QString>
#include <QStringList>
#include <functional>
#include <set>

class LogListModel {
 public:
  void clear();
  void add_row(const QString& text);
  // Removes the last row (an entry that could not be stored).
  void remove_last_row();

  int rows() const { return int(rows_.size()); }
  const QString& row(int r) const { return rows_[r]; }
  const QStringList& all_rows() const { return rows_; }

  int current_row() const { return current_; }
  void set_current_row(int r);
  int top_row() const { return top_; }
  void set_top_row(int r);

  bool is_bold(int r) const { return bold_.count(r) != 0; }
  void set_bold(int r, bool bold);

  bool word_wrap() const { return word_wrap_; }
  void set_word_wrap(bool on);

  // Called after every change, for the window that shows the list.
  std::function<void()> changed;

 private:
  void notify() {
    if (changed) changed();
  }

  QStringList rows_;
  int current_ = -1;
  int top_ = 0;
  std::set<int> bold_;
  bool word_wrap_ = false;
};

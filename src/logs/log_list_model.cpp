#include "logs/log_list_model.h"

void LogListModel::clear() {
  rows_.clear();
  current_ = -1;
  top_ = 0;
  bold_.clear();
  notify();
}

void LogListModel::add_row(const QString& text) {
  rows_.append(text);
  if (current_ < 0) current_ = 0;
  notify();
}

void LogListModel::remove_last_row() {
  if (rows_.isEmpty()) return;
  const int last = rows() - 1;
  rows_.removeLast();
  bold_.erase(last);
  if (current_ >= rows()) current_ = rows() - 1;
  if (top_ >= rows()) top_ = rows() > 0 ? rows() - 1 : 0;
  notify();
}

void LogListModel::set_current_row(int r) {
  if (r < 0 || r >= rows()) return;
  current_ = r;
  notify();
}

void LogListModel::set_top_row(int r) {
  if (r < 0 || r >= rows()) return;
  top_ = r;
  notify();
}

void LogListModel::set_bold(int r, bool bold) {
  if (r < 0 || r >= rows()) return;
  if (bold)
    bold_.insert(r);
  else
    bold_.erase(r);
  notify();
}

void LogListModel::set_word_wrap(bool on) {
  word_wrap_ = on;
  notify();
}

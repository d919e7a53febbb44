#include "logs/log_list_model.h"

#include <algorithm>

void LogListModel::clear() {
  texts_.clear();
  texts_.squeeze();
  offsets_.clear();
  offsets_.shrink_to_fit();
  records_.clear();
  records_.shrink_to_fit();
  read_to_ = 0;
  current_ = -1;
  top_ = 0;
  bold_.clear();
  if (listener_) listener_->list_reset();
}

void LogListModel::reserve(int rows) {
  offsets_.reserve(offsets_.size() + std::size_t(std::max(rows, 0)));
  records_.reserve(records_.size() + std::size_t(std::max(rows, 0)));
  texts_.reserve(texts_.size() + qsizetype(std::max(rows, 0)) * 64);
}

void LogListModel::add_row(const QString& text, qint64 record) {
  offsets_.push_back(texts_.size());
  records_.push_back(record);
  texts_ += text.toUtf8();
  const bool cursor = current_ < 0;
  if (cursor) current_ = 0;
  if (listener_) {
    listener_->rows_appended(rows() - 1, rows() - 1);
    if (cursor) listener_->cursor_changed();
  }
}

QString LogListModel::row(int r) const {
  if (r < 0 || r >= rows()) return {};
  const qsizetype at = offsets_[std::size_t(r)];
  const qsizetype end = r + 1 < rows() ? offsets_[std::size_t(r) + 1] : texts_.size();
  return QString::fromUtf8(texts_.constData() + at, end - at);
}

qint64 LogListModel::record_of(int r) const {
  return r < 0 || r >= rows() ? 0 : records_[std::size_t(r)];
}

qint64 LogListModel::last_record() const {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (*it > 0) return std::max(*it, read_to_);
  return std::max<qint64>(1, read_to_);
}

QStringList LogListModel::all_rows() const {
  QStringList out;
  out.reserve(rows());
  for (int r = 0; r < rows(); ++r) out << row(r);
  return out;
}

void LogListModel::remove_last_row() {
  if (offsets_.empty()) return;
  const int last = rows() - 1;
  texts_.truncate(offsets_.back());
  offsets_.pop_back();
  records_.pop_back();
  bold_.erase(last);
  if (current_ >= rows()) current_ = rows() - 1;
  if (top_ >= rows()) top_ = rows() > 0 ? rows() - 1 : 0;
  if (listener_) {
    listener_->last_row_removed();
    listener_->cursor_changed();
  }
}

void LogListModel::set_current_row(int r) {
  if (r < 0 || r >= rows()) return;
  current_ = r;
  if (listener_) listener_->cursor_changed();
}

void LogListModel::set_top_row(int r) {
  if (r < 0 || r >= rows()) return;
  top_ = r;
  if (listener_) listener_->cursor_changed();
}

void LogListModel::set_bold(int r, bool bold) {
  if (r < 0 || r >= rows()) return;
  if (bold)
    bold_.insert(r);
  else
    bold_.erase(r);
  if (listener_) listener_->row_changed(r);
}

void LogListModel::set_word_wrap(bool on) {
  if (word_wrap_ == on) return;
  word_wrap_ = on;
  if (listener_) listener_->cursor_changed();
}

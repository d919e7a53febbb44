#include "logs/log_list_model.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// A list of a long log fills tens of megabytes at once. Where the system pages memory in 4 KB,
// each first write to a page is a fault, and on a virtual machine such faults took most of the
// time a long log took to open: the list's large buffers are asked for in huge pages instead.
void advise_huge_pages(const void* data, std::size_t bytes) {
#ifdef __linux__
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

void LogListModel::clear() {
  texts_.clear();
  texts_.squeeze();
  offsets_.clear();
  offsets_.shrink_to_fit();
  records_.clear();
  records_.shrink_to_fit();
  pads_.clear();
  pads_.shrink_to_fit();
  read_to_ = 0;
  current_ = -1;
  top_ = 0;
  bold_.clear();
  if (listener_) listener_->list_reset();
}

void LogListModel::reserve(int rows) {
  // Room for the rows to come, and for the entries a session adds after them: the first new
  // entry of a long log never copies the whole list. Room not yet written takes no memory.
  const std::size_t n = std::size_t(std::max(rows, 0));
  const std::size_t more = n + n / 8 + 1024;
  offsets_.reserve(offsets_.size() + more);
  records_.reserve(records_.size() + more);
  pads_.reserve(pads_.size() + more);
  texts_.reserve(texts_.size() + qsizetype(more) * 48);
  advise_huge_pages(offsets_.data(), offsets_.capacity() * sizeof(qsizetype));
  advise_huge_pages(records_.data(), records_.capacity() * sizeof(qint64));
  advise_huge_pages(texts_.constData(), std::size_t(texts_.capacity()));
}

void LogListModel::add_row(const QString& text, qint64 record) {
  offsets_.push_back(texts_.size());
  records_.push_back(record);
  pads_.push_back(0);
  texts_ += text.toUtf8();
  row_added();
}

void LogListModel::add_ascii_row(QByteArrayView text, int pad_to, qint64 record) {
  offsets_.push_back(texts_.size());
  records_.push_back(record);
  // The padding is added when the row is read: a long log's list holds only its texts.
  pads_.push_back(std::uint8_t(std::clamp(pad_to, 0, 255)));
  texts_.append(text);
  row_added();
}

void LogListModel::row_added() {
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
  const QString text = QString::fromUtf8(texts_.constData() + at, end - at);
  const int pad = pads_[std::size_t(r)];
  return text.size() < pad ? text.leftJustified(pad, QLatin1Char(' ')) : text;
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
  pads_.pop_back();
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

void LogListModel::show_newest() {
  const int last = rows() - 1;
  if (last < 0) return;
  set_current_row(last);
  set_top_row(last);
  set_bold(last, true);
}

void LogListModel::set_word_wrap(bool on) {
  if (word_wrap_ == on) return;
  word_wrap_ = on;
  if (listener_) listener_->cursor_changed();
}

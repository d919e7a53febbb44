#pragma once
// The log list of the main window, headless: one row per listed command-log entry, with the
// record that holds it, the current row, the top visible row and the bold marks. The grid
// window renders it and reports clicks. A row knows its record: a list that leaves entries out
// (blank texts at start) still opens, and writes after, the right one.
//
// A log of any length: the texts are kept packed (UTF-8, one buffer, an offset per row), and a
// row added at the end is announced as that, so the window adds one row, whatever the length.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class LogListModel {
 public:
  // What changed, for the window that shows the list.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void list_reset() = 0;                     // everything may have changed
    virtual void rows_appended(int first, int last) = 0;
    virtual void last_row_removed() = 0;
    virtual void row_changed(int row) = 0;             // its bold mark
    virtual void cursor_changed() = 0;                 // current or top row, word wrap
  };

  void clear();
  // `record`: the number of the log record that holds the entry (2 for the oldest); 0 for a row
  // the log does not hold.
  void add_row(const QString& text, qint64 record = 0);
  // The same for a text all of whose bytes are ASCII, padded with blanks to `pad_to`
  // characters: a log of any length is listed without a conversion per row.
  void add_ascii_row(QByteArrayView text, int pad_to, qint64 record);
  // Removes the last row (an entry that could not be stored).
  void remove_last_row();
  // Room for this many rows more (a log about to be listed).
  void reserve(int rows);

  int rows() const { return int(offsets_.size()); }
  QString row(int r) const;
  QStringList all_rows() const;
  // The record behind row r; 0 when the log holds none (or there is no such row).
  qint64 record_of(int r) const;
  // The last record of the log the list has gone through: the last one listed, or a later one
  // left out (a damaged entry is named, not listed); 1 (the header) when there is none. The
  // next entry written follows it.
  qint64 last_record() const;
  // The list has gone through the log up to this record, whether it listed it or not.
  void set_last_record(qint64 record) { read_to_ = record; }

  int current_row() const { return current_; }
  void set_current_row(int r);
  int top_row() const { return top_; }
  void set_top_row(int r);

  bool is_bold(int r) const { return bold_.count(r) != 0; }
  void set_bold(int r, bool bold);

  // The newest row current, at the top and bold, as writing an entry leaves the list.
  void show_newest();

  bool word_wrap() const { return word_wrap_; }
  void set_word_wrap(bool on);

  // The window that shows the list (one at a time; nullptr for none).
  void set_listener(Listener* l) { listener_ = l; }

 private:
  void row_added();

  QByteArray texts_;               // every row's text, UTF-8, one after the other
  std::vector<qsizetype> offsets_;  // where each row's text begins in texts_
  std::vector<qint64> records_;     // each row's record, 0 for none
  std::vector<std::uint8_t> pads_;  // the width each row's text is padded to with blanks, 0 none
  qint64 read_to_ = 0;              // the last record gone through, listed or not
  int current_ = -1;
  int top_ = 0;
  std::set<int> bold_;
  bool word_wrap_ = false;
  Listener* listener_ = nullptr;
};

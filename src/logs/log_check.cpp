#include "logs/log_check.h"

#include "logs/command_log_reader.h"

#include <QStringList>

#include "common/text_scramble.h"
#include "logs/pacer_info.h"

namespace {

// A long run of damage is named by its first entries and counted after them: the message stays
// readable whatever the log's length.
constexpr std::size_t kNamedDamage = 10;

// A text as the checks read it, one character at a time: the readable text (QString), or its
// bytes where every one is ASCII and so is its own character. The checks run for every entry of
// a log of any length; on bytes they make no copy.
struct WideText {
  QStringView s;
  qsizetype size() const { return s.size(); }
  char16_t at(qsizetype i) const { return s[i].unicode(); }
};
struct AsciiText {
  const char* p;
  qsizetype n;
  qsizetype size() const { return n; }
  char16_t at(qsizetype i) const { return char16_t(std::uint8_t(p[i])); }
};

bool is_space(char16_t c) { return c < 128 ? (c == ' ' || (c >= 9 && c <= 13)) : QChar(c).isSpace(); }
bool is_ascii_digit(char16_t c) { return c >= '0' && c <= '9'; }

// The stamp after ":" CR (characters from..end of t): "dd/mm/yy-h:m:s" and " AM"/" PM" on the
// older families; a text cut at 60 characters may hold only its beginning. The date's separator
// is the system's where the log was written ("03.03.21", "03-03-21"): any one sign that is no
// digit, blank or letter, the same twice.
template <class T>
bool stamp_fits(const T& t, qsizetype from, qsizetype to) {
  while (from < to && is_space(t.at(from))) ++from;
  while (to > from && is_space(t.at(to - 1))) --to;
  qsizetype i = from;
  const auto end = [&] { return i >= to; };
  const auto digits = [&](int lo, int hi) {  // false only on a wrong character
    int n = 0;
    while (!end() && n < hi && is_ascii_digit(t.at(i))) ++i, ++n;
    return end() || n >= lo;
  };
  const auto sep = [&](char16_t c) {
    if (end()) return true;
    if (t.at(i) != c) return false;
    ++i;
    return true;
  };
  // The date separator is taken from its first use; the second must match it.
  char16_t date_sep = '/';
  if (i + 2 < to) {
    const char16_t c = t.at(i + 2);
    if (c >= 0x21 && c < 0x7f && !QChar(c).isLetterOrNumber()) date_sep = c;
  }
  if (!digits(2, 2) || !sep(date_sep) || !digits(2, 2) || !sep(date_sep) || !digits(2, 2) ||
      !sep('-') || !digits(1, 2) || !sep(':') || !digits(1, 2) || !sep(':') || !digits(1, 2))
    return false;
  if (end()) return true;
  if (!sep(' ')) return false;
  if (end()) return true;
  if (t.at(i) != 'A' && t.at(i) != 'P') return false;
  ++i;
  if (end()) return true;
  if (t.at(i) != 'M') return false;
  ++i;
  return end();
}

// A whole text field of one byte: zero bytes unscramble to U+00AD, 0xFF bytes to 'R'.
constexpr char16_t kZeroByteChar = 0x00AD;
constexpr char16_t kErasedByteChar = 'R';

template <class T>
bool all_of_char(const T& t, char16_t c) {
  if (t.size() < kLogTextLen) return false;
  for (qsizetype i = 0; i < kLogTextLen; ++i)
    if (t.at(i) != c) return false;
  return true;
}

// Every kind is listed: readers take 1, 2, 8 as snapshots, 9 and 61..66 as statistics and any
// other (60 and 67 among them) as text only.
template <class T>
std::optional<QString> text_fault(const T& t) {
  // What a write cut short by a crash leaves, and what an erased medium holds: never an entry.
  if (all_of_char(t, kZeroByteChar)) return QStringLiteral("it holds only zero bytes");
  if (all_of_char(t, kErasedByteChar)) return QStringLiteral("it holds only bytes 0xFF (erased)");
  const qsizetype n = t.size();
  qsizetype stamp_at = -1;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = t.at(i);
    if (c < 0x20 && c != '\r') return QStringLiteral("its text holds control characters");
    if (c == '\r' && i > 0 && t.at(i - 1) == ':') stamp_at = i - 1;
  }
  // The writer ends every message with ":" CR and the date and time; the message itself may run
  // over lines (the two chambers of an impedance measurement), so the stamp is what follows the
  // last ":" CR. A text cut at 60 characters may hold only the beginning of its stamp, or none
  // of it: a cut text whose last ":" CR belongs to its message is as good as any other.
  if (stamp_at >= 0 && !stamp_fits(t, stamp_at + 2, n)) {
    qsizetype end = n;
    while (end > 0 && t.at(end - 1) == ' ') --end;
    if (end < kLogTextLen) return QStringLiteral("its date and time cannot be read");
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> entry_fault(const LogEntry& e) { return entry_fault(e.text, e.kind); }

std::optional<QString> entry_fault(const QString& text, int /*kind*/) {
  return text_fault(WideText{text});
}

QString damaged_row_text(const QString& log_file, qint64 record, const QString& fault) {
  return QStringLiteral("Entry %1 of the command log %2 is damaged: %3. It has nothing to show.")
      .arg(record - 1)
      .arg(log_file, fault);
}

QString ListedEntry::text() const {
  if (ascii_) return QString::fromLatin1(text_bytes.data(), text_bytes.size()).leftJustified(kLogTextLen, QLatin1Char(' '));
  return entry_text_of(record.data());
}

std::optional<QString> ListedEntry::fault() const {
  if (ascii_) return text_fault(AsciiText{text_bytes.data(), text_bytes.size()});
  return entry_fault(text(), kind);
}

void add_listed_row(LogListModel& list, const ListedEntry& e) {
  if (e.ascii())
    list.add_ascii_row(e.text_bytes, kLogTextLen, e.number);
  else
    list.add_row(e.text(), e.number);
}

bool panel_reads(const ListedEntry& e) {
  return e.ascii() ? PacerSources::wanted(e.text_bytes) : PacerSources::wanted(e.text());
}

EntryScan scan_log_entries(ImplantFile& file, const std::function<void(const ListedEntry&)>& each) {
  EntryScan scan;
  const int len = file.rec_len();
  const qint64 length = file.length();
  const qint64 records = length / len;
  QStringList named;
  char text[kLogTextLen];
  for_each_entry_record(file, [&](qint64 r, const QByteArray& record) {
    scan.last_record = r;
    // The text field read as entry_text_of reads it (padding blanks off, unscrambled), kept as
    // bytes while every one of them is ASCII.
    const char* raw = record.constData();
    int first = 0, end = kLogTextLen;
    while (first < end && raw[first] == ' ') ++first;
    while (end > first && raw[end - 1] == ' ') --end;
    bool ascii = true;
    for (int i = first; i < end; ++i) {
      const std::uint8_t c = scramble_byte(std::uint8_t(raw[i]));
      text[i - first] = char(c);
      ascii = ascii && c < 0x80;
    }
    ListedEntry e(r, std::uint8_t(record[len - 1]), QByteArrayView(record),
                  QByteArrayView(text, end - first), ascii);
    if (const auto fault = e.fault()) {
      scan.damaged.push_back(r - 1);
      if (named.size() < qsizetype(kNamedDamage))
        named << QStringLiteral("entry %1 (bytes %2 to %3) %4")
                     .arg(r - 1)
                     .arg((r - 1) * len)
                     .arg(r * len - 1)
                     .arg(*fault);
      return true;
    }
    each(e);
    ++scan.sound;
    return true;
  });
  QStringList said;
  if (!scan.damaged.empty()) {
    QString text = QStringLiteral("The command log %1 is damaged: %2")
                       .arg(file.path(), named.join(QStringLiteral("; ")));
    if (scan.damaged.size() > kNamedDamage)
      text += QStringLiteral("; and %1 more damaged entries").arg(scan.damaged.size() - kNamedDamage);
    text += QStringLiteral(". The %1 sound entries are listed; the damaged ones are left out.")
                .arg(scan.sound);
    said << text;
  }
  const qint64 gone_through = scan.last_record - 1;
  if (records >= 2 && gone_through < records - 1)
    said << QStringLiteral("The command log %1 cannot be read at entry %2: %3")
                .arg(file.path())
                .arg(gone_through + 1)
                .arg(file.error());
  const qint64 rest = length - std::max<qint64>(records, 1) * len;
  if (length > len && rest > 0)
    said << QStringLiteral("The command log %1 ends in %2 bytes of an entry that was not "
                           "completely written (after entry %3). The %4 entries before "
                           "them are listed.")
                .arg(file.path())
                .arg(rest)
                .arg(gone_through)
                .arg(scan.sound);
  if (!said.isEmpty()) scan.damage = said.join(QStringLiteral("\n\n"));
  return scan;
}

EntryScan scan_checked_entries(
    ImplantFile& file,
    const std::function<void(qint64, const QString&, int, const QByteArray&)>& each) {
  return scan_log_entries(file, [&](const ListedEntry& e) {
    each(e.number, e.text(), e.kind, QByteArray::fromRawData(e.record.data(), e.record.size()));
  });
}

CheckedLog read_checked_entries(ImplantFile& file, bool plus) {
  CheckedLog out;
  out.damage = scan_checked_entries(file, [&](qint64, const QString&, int, const QByteArray& record) {
    if (auto e = decode_entry(record, plus)) out.entries.push_back(std::move(*e));
  }).damage;
  return out;
}

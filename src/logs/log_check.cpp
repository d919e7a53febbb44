#include "logs/log_check.h"

#include "logs/command_log_reader.h"

namespace {

bool known_kind(int kind) {
  switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9:
    case 61: case 62: case 63: case 64: case 65: case 66: return true;
    default: return false;
  }
}

// The stamp after ":" CR: "dd/mm/yy-h:m:s" and " AM"/" PM" on the older families; a text cut
// at 60 characters may hold only its beginning. The date's separator is the system's where the
// log was written ("03.03.21", "03-03-21"): any one sign that is no digit, blank or letter, the
// same twice. Read by hand: it is checked for every entry of a log of any length.
bool stamp_fits(const QString& after_cr) {
  const QString s = after_cr.trimmed();
  qsizetype i = 0;
  const auto end = [&] { return i >= s.size(); };
  const auto digits = [&](int lo, int hi) {  // false only on a wrong character
    int n = 0;
    while (!end() && n < hi && s[i].isDigit() && s[i].unicode() < 128) ++i, ++n;
    return end() || n >= lo;
  };
  const auto sep = [&](char c) {
    if (end()) return true;
    if (s[i] != QLatin1Char(c)) return false;
    ++i;
    return true;
  };
  // The date separator is taken from its first use; the second must match it.
  QChar date_sep = QLatin1Char('/');
  if (i + 2 < s.size()) {
    const QChar c = s[i + 2];
    if (c.unicode() >= 0x21 && c.unicode() < 0x7f && !c.isLetterOrNumber()) date_sep = c;
  }
  const auto date_separator = [&] {
    if (end()) return true;
    if (s[i] != date_sep) return false;
    ++i;
    return true;
  };
  if (!digits(2, 2) || !date_separator() || !digits(2, 2) || !date_separator() || !digits(2, 2) || !sep('-') ||
      !digits(1, 2) || !sep(':') || !digits(1, 2) || !sep(':') || !digits(1, 2))
    return false;
  if (end()) return true;
  if (!sep(' ')) return false;
  if (end()) return true;
  if (s[i] != QLatin1Char('A') && s[i] != QLatin1Char('P')) return false;
  ++i;
  if (end()) return true;
  if (s[i] != QLatin1Char('M')) return false;
  ++i;
  return end();
}

}  // namespace

std::optional<QString> entry_fault(const LogEntry& e) { return entry_fault(e.text, e.kind); }

std::optional<QString> entry_fault(const QString& text, int kind) {
  if (!known_kind(kind)) return QStringLiteral("its kind %1 is no kind of entry").arg(kind);
  for (const QChar c : text)
    if (c.unicode() < 0x20 && c != QLatin1Char('\r'))
      return QStringLiteral("its text holds control characters");
  // The writer ends every message with ":" CR and the date and time; the message itself may run
  // over lines (the two chambers of an impedance measurement), so the stamp is what follows the
  // last ":" CR. A text cut at 60 characters may hold only the beginning of its stamp, or none
  // of it: a cut text whose last ":" CR belongs to its message is as good as any other.
  const qsizetype stamp_at = entry_stamp_at(text);
  if (stamp_at >= 0 && !stamp_fits(text.mid(stamp_at + 2))) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
    if (end < kLogTextLen) return QStringLiteral("its date and time cannot be read");
  }
  return std::nullopt;
}

std::optional<QString> scan_checked_entries(
    ImplantFile& file,
    const std::function<void(qint64, const QString&, int, const QByteArray&)>& each,
    qint64* good) {
  const int len = file.rec_len();
  const qint64 length = file.length();
  const qint64 records = length / len;
  qint64 n = 0;
  std::optional<QString> damage;
  if (good) *good = 0;
  for_each_entry_record(file, [&](qint64 r, const QByteArray& record) {
    const QString text = entry_text_of(record.constData());
    const int kind = std::uint8_t(record[len - 1]);
    if (const auto fault = entry_fault(text, kind)) {
      damage = QStringLiteral("The command log %1 is damaged: entry %2 (bytes %3 to %4) %5. "
                              "The %6 entries before it are listed; nothing after it is used.")
                   .arg(file.path())
                   .arg(r - 1)
                   .arg((r - 1) * len)
                   .arg(r * len - 1)
                   .arg(*fault)
                   .arg(r - 2);
      return false;
    }
    each(r, text, kind, record);
    ++n;
    return true;
  });
  if (good) *good = n;
  if (damage) return damage;
  if (records >= 2 && n < records - 1)
    return QStringLiteral("The command log %1 cannot be read at entry %2: %3")
        .arg(file.path())
        .arg(n + 1)
        .arg(file.error());
  const qint64 rest = length - std::max<qint64>(records, 1) * len;
  if (length > len && rest > 0)
    return QStringLiteral("The command log %1 ends in %2 bytes of an entry that was not "
                          "completely written (after entry %3). The %4 entries before "
                          "them are listed.")
        .arg(file.path())
        .arg(rest)
        .arg(n)
        .arg(n);
  return std::nullopt;
}

CheckedLog read_checked_entries(ImplantFile& file, bool plus) {
  CheckedLog out;
  out.damage = scan_checked_entries(file, [&](qint64, const QString&, int, const QByteArray& record) {
    if (auto e = decode_entry(record, plus)) out.entries.push_back(std::move(*e));
  });
  return out;
}

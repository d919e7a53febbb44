#include "logs/log_check.h"

#include "logs/command_log_reader.h"

#include <QStringList>

namespace {

// A long run of damage is named by its first entries and counted after them: the message stays
// readable whatever the log's length.
constexpr std::size_t kNamedDamage = 10;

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

// Every kind is listed: readers take 1, 2, 8 as snapshots, 9 and 61..66 as statistics and any
// other (60 and 67 among them) as text only.
std::optional<QString> entry_fault(const QString& text, int /*kind*/) {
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

EntryScan scan_checked_entries(
    ImplantFile& file,
    const std::function<void(qint64, const QString&, int, const QByteArray&)>& each) {
  EntryScan scan;
  const int len = file.rec_len();
  const qint64 length = file.length();
  const qint64 records = length / len;
  QStringList named;
  for_each_entry_record(file, [&](qint64 r, const QByteArray& record) {
    scan.last_record = r;
    const QString text = entry_text_of(record.constData());
    const int kind = std::uint8_t(record[len - 1]);
    if (const auto fault = entry_fault(text, kind)) {
      scan.damaged.push_back(r - 1);
      if (named.size() < qsizetype(kNamedDamage))
        named << QStringLiteral("entry %1 (bytes %2 to %3) %4")
                     .arg(r - 1)
                     .arg((r - 1) * len)
                     .arg(r * len - 1)
                     .arg(*fault);
      return true;
    }
    each(r, text, kind, record);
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

CheckedLog read_checked_entries(ImplantFile& file, bool plus) {
  CheckedLog out;
  out.damage = scan_checked_entries(file, [&](qint64, const QString&, int, const QByteArray& record) {
    if (auto e = decode_entry(record, plus)) out.entries.push_back(std::move(*e));
  }).damage;
  return out;
}

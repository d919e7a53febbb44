#include "logs/log_check.h"

#include <QRegularExpression>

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
// at 60 characters may hold only its beginning.
bool stamp_fits(const QString& after_cr) {
  static const QRegularExpression full(
      QStringLiteral("^\\d\\d/\\d\\d/\\d\\d-\\d{1,2}:\\d{1,2}:\\d{1,2}( [AP]M)?$"));
  const QString s = after_cr.trimmed();
  if (full.match(s).hasMatch()) return true;
  // A cut stamp: what is there must be the beginning of one.
  static const QString shape = QStringLiteral("00/00/00-00:00:00 AM");
  if (s.size() >= shape.size()) return false;
  static const QRegularExpression partial(
      QStringLiteral("^\\d{0,2}(/\\d{0,2}(/\\d{0,2}(-\\d{0,2}(:\\d{0,2}(:\\d{0,2}( [AP]?M?)?)?)?)?)?)?$"));
  return partial.match(s).hasMatch();
}

}  // namespace

std::optional<QString> entry_fault(const LogEntry& e) {
  if (!known_kind(e.kind)) return QStringLiteral("its kind %1 is no kind of entry").arg(e.kind);
  for (const QChar c : e.text)
    if (c.unicode() < 0x20 && c != QLatin1Char('\r'))
      return QStringLiteral("its text holds control characters");
  const qsizetype cr = e.text.indexOf(QLatin1Char('\r'));
  if (cr >= 0) {
    if (cr == 0 || e.text[cr - 1] != QLatin1Char(':'))
      return QStringLiteral("its text has no message before the date");
    if (e.text.indexOf(QLatin1Char('\r'), cr + 1) >= 0 || !stamp_fits(e.text.mid(cr + 1)))
      return QStringLiteral("its date and time cannot be read");
  }
  return std::nullopt;
}

CheckedLog read_checked_entries(ImplantFile& file, bool plus) {
  CheckedLog out;
  const int len = file.rec_len();
  const qint64 length = file.length();
  const qint64 records = length / len;
  for (qint64 r = 2; r <= records; ++r) {
    const auto e = decode_entry(file.read_record(r), plus);
    if (!e) {
      out.damage = QStringLiteral("The command log %1 cannot be read at entry %2: %3")
                       .arg(file.path())
                       .arg(r - 1)
                       .arg(file.error());
      return out;
    }
    if (const auto fault = entry_fault(*e)) {
      out.damage = QStringLiteral("The command log %1 is damaged: entry %2 (bytes %3 to %4) %5. "
                                  "The %6 entries before it are listed; nothing after it is used.")
                       .arg(file.path())
                       .arg(r - 1)
                       .arg((r - 1) * len)
                       .arg(r * len - 1)
                       .arg(*fault)
                       .arg(r - 2);
      return out;
    }
    out.entries.push_back(std::move(*e));
  }
  const qint64 rest = length - std::max<qint64>(records, 1) * len;
  if (length > len && rest > 0)
    out.damage = QStringLiteral("The command log %1 ends in %2 bytes of an entry that was not "
                                "completely written (after entry %3). The %4 entries before "
                                "them are listed.")
                     .arg(file.path())
                     .arg(rest)
                     .arg(out.entries.size())
                     .arg(out.entries.size());
  return out;
}

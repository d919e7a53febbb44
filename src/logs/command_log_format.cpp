/*
 * Turns command log records into bytes and back. encode_entry lays out the scrambled text, the
 * image bytes, the counters on older families, and last the kind; decode_entry takes the same
 * layout apart by fixed offsets, so the two must change together. The text comes from
 * stored_entry_text with the stamp of entry_stamp at its end, and statistics counts pass through
 * stat_counter_field and stat_counter_value, which undo each other for counts whose text fits the
 * field.
 */
#include "logs/command_log_format.h"

#include <algorithm>
#include <cstring>

#include "common/families.h"
#include "common/numbers.h"
#include "common/text_scramble.h"
#include "common/win1252.h"
#include "models/model_family.h"

int log_entry_len(int family_or_header_byte) {
  return is_plus_family(family_or_header_byte) ? kLogEntryLenN : kLogEntryLen;
}

QByteArray encode_header(const CommandLogHeader& h) {
  QByteArray b(kLogHeaderLen, '\0');
  b[0] = char(h.model_id);
  b[1] = char(h.serial_hi);
  b[2] = char(h.serial_lo);
  return b;
}

std::optional<CommandLogHeader> decode_header(const QByteArray& bytes) {
  if (bytes.size() != kLogHeaderLen) return std::nullopt;
  return CommandLogHeader{std::uint8_t(bytes[0]), std::uint8_t(bytes[1]), std::uint8_t(bytes[2])};
}

bool is_snapshot_kind(int kind) { return kind == 1 || kind == 2 || kind == 8; }

bool is_stat_kind(int kind, bool plus) {
  return plus ? (kind >= 61 && kind <= 66) : kind == 9;
}

QByteArray stored_text_field(const QString& text, int width) {
  // Scrambling comes before padding, so the padding blanks stay unscrambled and a reader can strip
  // them first.
  QByteArray b = win1252::encode(scramble_text(text)).left(width);
  if (b.size() < width) b.append(QByteArray(width - b.size(), ' '));
  return b;
}

QString read_text_field(const QByteArray& field, int pad_to) {
  return unscramble_text(win1252::decode(field)).leftJustified(pad_to, QLatin1Char(' '));
}

QByteArray encode_entry(const QString& text, const std::vector<std::uint8_t>& bytes,
                        const std::array<QString, kLogCounterCount>& counters, int kind,
                        bool plus) {
  QByteArray rec = stored_text_field(text, kLogTextLen);
  const std::size_t n = plus ? kLogDataCount : kLogParamCount;
  // Missing values are stored as 0 and extra ones ignored, which keeps the length fixed: 60 + 16 +
  // 9 * 8 + 1 = 149, or 60 + 128 + 1 = 189.
  for (std::size_t i = 0; i < n; ++i) rec.append(char(i < bytes.size() ? bytes[i] : 0));
  if (!plus) {
    for (const QString& c : counters)
      rec.append(kind == 9 ? stored_text_field(c, kLogCounterLen)
                           : QByteArray(kLogCounterLen, ' '));
  }
  rec.append(char(std::uint8_t(kind)));
  return rec;
}

QString entry_text_of(const char* record) {
  int first = 0, end = kLogTextLen;
  while (first < end && record[first] == ' ') ++first;
  while (end > first && record[end - 1] == ' ') --end;
  // Outer blanks are stripped while the bytes are still scrambled, since the padding never was; a
  // field of blanks leaves nothing and comes back as 60 blanks.
  QByteArray b(record + first, end - first);
  for (char& c : b) c = char(scramble_byte(std::uint8_t(c)));
  return win1252::decode(b).leftJustified(kLogTextLen, QLatin1Char(' '));
}

std::optional<LogEntry> decode_entry(const QByteArray& record, bool plus) {
  // The exact length keeps the fixed offsets below inside the record, so plus must match the log
  // the record came from.
  if (record.size() != (plus ? kLogEntryLenN : kLogEntryLen)) return std::nullopt;
  LogEntry e;
  e.text = entry_text_of(record.constData());
  const int n = plus ? kLogDataCount : kLogParamCount;
  const QByteArrayView data = QByteArrayView(record).sliced(kLogTextLen, n);
  e.bytes.assign(data.begin(), data.end());
  if (!plus) {
    for (int c = 0; c < kLogCounterCount; ++c) {
      // Counter 2, for example, starts at 60 + 16 + 2 * 8 = 92.
      const char* f = record.constData() + kLogTextLen + kLogParamCount + c * kLogCounterLen;
      // Only a statistics entry stores counters; the blanks of any other read as none.
      if (std::all_of(f, f + kLogCounterLen, [](char b) { return b == ' '; })) continue;
      e.counters[std::size_t(c)] = unscramble_text(win1252::decode(QByteArray(f, kLogCounterLen)));
    }
  }
  e.kind = std::uint8_t(record[record.size() - 1]);
  return e;
}

namespace {

constexpr std::int64_t kPlainCounterMax = 99'999'999;
constexpr char kBase62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

QString stat_counter_field(std::int64_t count) {
  if (count < 0) count = 0;
  if (count <= kPlainCounterMax) return QString::number(count);
  QString digits;
  // Digits come out lowest first, hence the prepend: 100,000,000 gives 14, 35, 36, 47, 6 and
  // becomes #6laZE. The field has room for seven digits after the #, so for counts up to 62^7 - 1.
  for (std::int64_t v = count; v > 0; v /= 62) digits.prepend(QLatin1Char(kBase62[v % 62]));
  return QStringLiteral("#") + digits;
}

std::optional<std::int64_t> stat_counter_value(const QString& field) {
  const QString t = field.trimmed();
  const bool based = t.startsWith(QLatin1Char('#'));
  const QStringView digits = QStringView(t).sliced(based ? 1 : 0);
  // The field's 8 characters hold at most 8 decimal digits or 7 of base 62 (below 2^42).
  if (based ? digits.isEmpty() || digits.size() > kLogCounterLen - 1 : digits.size() > kLogCounterLen)
    return std::nullopt;
  const int base = based ? 62 : 10;
  std::int64_t v = 0;
  for (const QChar c : digits) {
    const char16_t u = c.unicode();
    // strchr also matches the closing NUL, so u > 0 keeps a zero character from passing as digit
    // 62; u < 128 keeps the cast to char from turning another character into a digit.
    const char* at = u > 0 && u < 128 ? std::strchr(kBase62, char(u)) : nullptr;
    // The digit's index is its value, so a letter (10 or more) fails in a plain field.
    if (!at || at - kBase62 >= base) return std::nullopt;
    v = base * v + (at - kBase62);
  }
  return v;
}

QString entry_stamp(const QDateTime& now, bool plus) {
  const QDate d = now.date();
  const QTime t = now.time();
  const QString date = QStringLiteral("%1/%2/%3")
                           .arg(d.day(), 2, 10, QLatin1Char('0'))
                           .arg(d.month(), 2, 10, QLatin1Char('0'))
                           .arg(d.year() % 100, 2, 10, QLatin1Char('0'));
  QString time;
  if (plus) {
    time = QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second());
  } else {
    // Hour 0 gives 12 AM, hour 12 gives 12 PM and hour 15 gives 3 PM.
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    time = QStringLiteral("%1:%2:%3 %4")
               .arg(h12)
               .arg(t.minute())
               .arg(t.second())
               .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
  }
  return QStringLiteral(":\r") + date + QLatin1Char('-') + time;
}

QString stored_entry_text(const QString& message, const QString& stamp) {
  qsizetype first = 0;
  while (first < message.size() && message[first] == QLatin1Char(' ')) ++first;
  // The longest stamp of an older family, with a time such as 12:34:56 PM, takes 2 + 8 + 1 + 11 =
  // 22 characters and leaves 38 for the message. The floor of 0 matters because mid takes a
  // negative length as the whole rest.
  const qsizetype room = std::max<qsizetype>(0, kLogTextLen - stamp.size());
  return message.mid(first, room) + stamp;
}

qsizetype entry_stamp_at(const QString& text) { return text.lastIndexOf(QStringLiteral(":\r")); }

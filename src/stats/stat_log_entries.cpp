/*
 * Cuts fixed-length records out of a command log's bytes and turns them into statistics entries or
 * the latest reset. Text fields pass through field(), which decodes and unscrambles them, while
 * kind bytes and plus data are taken raw. Each scan divides the file size by the record length, so
 * an incomplete tail is dropped, and stops short of record 1.
 */
#include "stats/stat_log_entries.h"

#include "common/numbers.h"
#include "common/text_scramble.h"
#include "common/win1252.h"
#include "link/owed_changes.h"
#include "link/unknown_outcome.h"
#include "logs/command_log_format.h"

namespace {

QString field(const QByteArray& file, qsizetype at, qsizetype length) {
  return unscramble_text(win1252::decode(file.mid(at, length)));
}

// Gives nullopt for a field that holds no count, which lets the caller tell damage from a stored
// zero.
std::optional<std::int64_t> count_field(const QByteArray& file, qsizetype at) {
  return stat_counter_value(field(file, at, kLogCounterLen));
}

}  // namespace

QString entry_date_text(const QString& t) {
  const qsizetype cr = t.indexOf(QChar(13));
  if (cr < 0) return QStringLiteral(" ");
  return t.mid(cr + 1);
}

// Record 2 starts at byte 149: its counters start at 225, 233 and so on up to 289, and its kind
// byte is at 297.
std::vector<OlderStatEntry> older_stat_entries(const QByteArray& file) {
  std::vector<OlderStatEntry> out;
  const qsizetype records = file.size() / kOlderRecordLength;
  for (qsizetype r = 2; r <= records; ++r) {
    const qsizetype at = (r - 1) * kOlderRecordLength;
    if (std::uint8_t(file[at + 148]) != 9) continue;
    OlderStatEntry e;
    e.record = r;
    e.date_txt = entry_date_text(field(file, at, 60));
    bool all_blank = true;
    for (std::size_t k = 0; k < 9; ++k) {
      const qsizetype field_at = at + 76 + 8 * qsizetype(k);
      const auto count = count_field(file, field_at);
      e.counts.*kStoredCounters[k] = count.value_or(0);
      e.damaged[k] = !count;
      all_blank = all_blank && field(file, field_at, kLogCounterLen).trimmed().isEmpty();
    }
    // An entry that holds no count at all is no read of zeros: every field is shown as holding
    // nothing.
    if (all_blank) e.damaged.fill(true);
    out.push_back(e);
  }
  return out;
}

std::vector<PlusStatEntry> plus_stat_entries(const QByteArray& file) {
  std::vector<PlusStatEntry> out;
  const qsizetype records = file.size() / kPlusRecordLength;
  for (qsizetype r = 2; r <= records; ++r) {
    const qsizetype at = (r - 1) * kPlusRecordLength;
    const int kind = std::uint8_t(file[at + 188]);
    if (kind < 61 || kind > 66) continue;
    PlusStatEntry e;
    e.record = r;
    e.kind = kind;
    e.date_txt = entry_date_text(field(file, at, 60));
    // These bytes are binary page data, not scrambled text, so they are copied unchanged for
    // decode_stat_entry.
    for (int d = 0; d < 128; ++d) e.data[std::size_t(d)] = std::uint8_t(file[at + 60 + d]);
    out.push_back(e);
  }
  return out;
}

// Walks from the newest record back, so the first match is the latest reset.
StoredStatReset latest_stat_reset(const QByteArray& file, int record_length, const QString& reset_ok_text) {
  StoredStatReset out;
  if (record_length <= 0) return out;
  const QString unknown = unknown_outcome_entry(owed_change_name(OwedChange::Kind::statistics_reset));
  const qsizetype records = file.size() / record_length;
  for (qsizetype r = records; r >= 2; --r) {
    const QString text = field(file, (r - 1) * record_length, kLogTextLen);
    const qsizetype stamp = entry_stamp_at(text);
    // The message ends where the date stamp begins. Both sides are trimmed, so padding blanks do
    // not prevent a match.
    const QString message = (stamp < 0 ? text : text.left(stamp)).trimmed();
    const bool ok = message == reset_ok_text.trimmed();
    if (!ok && message != unknown) continue;
    out.record = r;
    out.confirmed = ok;
    out.date_txt = entry_date_text(text).trimmed();
    return out;
  }
  return out;
}

QString stat_reset_notice(const StoredStatReset& reset) {
  if (reset.record == 0) return {};
  return reset.confirmed ? QStringLiteral("Counters reset %1: not read since").arg(reset.date_txt)
                         : QStringLiteral("Counters may be reset %1 (reset outcome unknown): not read since")
                               .arg(reset.date_txt);
}

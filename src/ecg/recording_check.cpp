/*
 * Judges whether a file's bytes are a marker or threshold recording, and words the message for
 * what is wrong. check_recording_file() reads a bounded front part of the file and passes it to
 * check_recording(), which cuts it into fixed-length records and puts each to
 * is_recording_record(). The result carries both the number of records to show and the text, so a
 * file can be usable and still have a problem to report.
 */
#include "ecg/recording_check.h"

#include "ecg/ecg_records.h"
#include "logs/file_access.h"

#include <QStringList>
#include <algorithm>

namespace {

// The two interval texts lie side by side and close the 45-byte marker record (41 + 4 = 45). The
// threshold record goes on with the step text, 45 + 6 = 51 bytes.
constexpr int kATextAt = 37;
constexpr int kVTextAt = 41;
constexpr int kTextWidth = 4;
constexpr int kStepAt = 45;
constexpr int kStepWidth = 6;
// Bigger files are checked by their first records: a viewer draws them a window at a time, and
// a damaged record among the rest is drawn blank as it comes.
constexpr long long kCheckedRecords = 200000;
// Damaged records named in the message; the rest are counted.
constexpr qsizetype kNamedRecords = 10;

// Spaces and dots pass next to digits, so padded and even blank texts are good; one other
// character makes the record damaged.
bool interval_text(const QByteArray& t) {
  if (t == "STAR") return true;
  for (const char c : t)
    if (!(c == ' ' || c == '.' || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The cast matters where char is signed: a byte from 0x80 up would otherwise be negative, fall
// below 0x20 and be refused as a control character.
bool readable_text(const QByteArray& t) {
  for (const char c : t)
    if (quint8(c) < 0x20 || quint8(c) == 0x7F) return false;
  return true;
}

}  // namespace

bool is_recording_record(const QByteArray& record, bool threshold_log) {
  const int len = threshold_log ? kThresholdRecordLen : kMarkerRecordLen;
  // The length is settled first, because mid() on a shorter array returns a shorter or empty text,
  // which the text checks would accept.
  if (record.size() != len) return false;
  // This has to come before the text checks, since a zero byte is no valid interval character.
  if (record.count('\0') == len) return true;  // the gap before a recording
  if (!interval_text(record.mid(kATextAt, kTextWidth)) ||
      !interval_text(record.mid(kVTextAt, kTextWidth)))
    return false;
  return !threshold_log || readable_text(record.mid(kStepAt, kStepWidth));
}

RecordingCheck check_recording(const QString& path, const QByteArray& bytes, bool threshold_log) {
  RecordingCheck c;
  const int len = threshold_log ? kThresholdRecordLen : kMarkerRecordLen;
  const QString kind = threshold_log ? QStringLiteral("threshold recording")
                                     : QStringLiteral("marker recording");
  const long long whole = bytes.size() / len;
  if (bytes.isEmpty()) {
    c.problem = QStringLiteral("The %1 %2 is empty: there is nothing to show.").arg(kind, path);
    return c;
  }
  if (whole == 0) {
    c.problem = QStringLiteral("The %1 %2 holds %3 bytes, less than one record of %4: there is "
                               "nothing to show.")
                    .arg(kind, path)
                    .arg(bytes.size())
                    .arg(len);
    return c;
  }
  QStringList named;
  // At least one record is checked from here on, so the comparison of damaged with checked below
  // cannot be met by 0 == 0.
  const long long checked = std::min(whole, kCheckedRecords);
  for (long long r = 0; r < checked; ++r) {
    if (is_recording_record(bytes.mid(r * len, len), threshold_log)) continue;
    ++c.damaged;
    // Records are numbered from 1 and byte positions from 0: in the marker layout r = 2 is named
    // "record 3 (bytes 90 to 134)".
    if (named.size() < kNamedRecords)
      named << QStringLiteral("record %1 (bytes %2 to %3)")
                   .arg(r + 1)
                   .arg(r * len)
                   .arg((r + 1) * len - 1);
  }
  if (c.damaged == checked) {
    c.no_recording = true;
    c.problem = QStringLiteral("The file %1 is no %2 (none of its records holds interval "
                               "texts): it cannot be shown.")
                    .arg(path, kind);
    return c;
  }
  // Damaged records stay in the count, so the viewer keeps a place for each of them.
  c.usable = whole;
  QStringList said;
  if (c.damaged > 0) {
    QString text = QStringLiteral("The %1 %2 is damaged at %3").arg(kind, path, named.join(", "));
    if (c.damaged > named.size())
      text += QStringLiteral(" and %1 more records").arg(c.damaged - named.size());
    text += QStringLiteral(": %1 left blank; the %2 sound records are shown.")
                .arg(c.damaged == 1 ? QStringLiteral("it is") : QStringLiteral("they are"))
                .arg(checked - c.damaged + (whole - checked));
    said << text;
  }
  // With 45-byte records a file of 100 bytes gives 2 whole records and a rest of 10 bytes.
  if (const long long rest = bytes.size() - whole * len; rest > 0)
    said << QStringLiteral("The %1 %2 ends in %3 bytes of a record that was not completely "
                           "written: the %4 whole records are shown.")
                .arg(kind, path)
                .arg(rest)
                .arg(whole);
  c.problem = said.join(QStringLiteral("\n\n"));
  return c;
}

RecordingCheck check_recording_file(const QString& path, bool threshold_log) {
  const file_access::Opened o = file_access::open_read(path);
  if (!o.fd.valid()) {
    RecordingCheck c;
    c.problem = o.missing ? file_access::failure(path, QStringLiteral("does not exist")) : o.error;
    return c;
  }
  const int len = threshold_log ? kThresholdRecordLen : kMarkerRecordLen;
  const qint64 size = file_access::size_of(o.fd.get());
  // The cap bounds memory for very long recordings: one record more than is checked, 9,000,045
  // bytes in the marker layout.
  const qint64 read = std::min<qint64>(size, kCheckedRecords * len + len);
  QByteArray bytes = file_access::read_at(o.fd.get(), 0, read);
  RecordingCheck c = check_recording(path, bytes, threshold_log);
  // The part beyond what was checked is shown as it stands.
  if (size > read && !c.no_recording) c.usable = size / len;
  return c;
}

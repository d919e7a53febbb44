#include "reports/followup_record.h"

#include <limits>

#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/record_fields.h"

QByteArray FollowupRecord::to_bytes() const {
  QByteArray rec(kLength, '\0');
  record_fields::put(rec, 0, 20, patient_id);
  record_fields::put(rec, 20, 20, birth_date);
  record_fields::put(rec, 40, 15, cell_phone);
  record_fields::put(rec, 55, 15, home_phone);
  record_fields::put(rec, 70, 50, email);
  const QByteArray sp = spare.left(20).leftJustified(20, '\0');
  rec.replace(120, 20, sp);
  const auto c = quint16(followup_count);
  rec[140] = char(c & 0xFF);
  rec[141] = char(c >> 8);
  return rec;
}

FollowupRecord FollowupRecord::from_bytes(const QByteArray& bytes) {
  FollowupRecord r;
  if (bytes.size() < kLength) return r;
  r.patient_id = record_fields::get(bytes, 0, 20);
  r.birth_date = record_fields::get(bytes, 20, 20);
  r.cell_phone = record_fields::get(bytes, 40, 15);
  r.home_phone = record_fields::get(bytes, 55, 15);
  r.email = record_fields::get(bytes, 70, 50);
  r.spare = bytes.mid(120, 20);
  r.followup_count = qint16(quint16(quint8(bytes[140]) | (quint8(bytes[141]) << 8)));
  return r;
}

FollowupRecord load_followup_record(ProgramState& st, ImplantFile& file, bool* has_record) {
  FollowupRecord r;
  bool found = false;
  if (file.OPEN_log_file(st, kFollowupExt, FollowupRecord::kLength, true) &&
      file.complete_records() > 0) {
    const QByteArray bytes = file.read_record(1);
    if (bytes.size() == FollowupRecord::kLength) {
      r = FollowupRecord::from_bytes(bytes);
      found = true;
    }
  }
  file.close();
  if (has_record) *has_record = found;
  return r;
}

bool save_followup_record(ProgramState& st, ImplantFile& file, const FollowupRecord& texts,
                          QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    file.close();
    return false;
  };
  if (!file.OPEN_log_file(st, kFollowupExt, FollowupRecord::kLength, true))
    return fail(file.error());
  FollowupRecord r;
  if (file.complete_records() > 0) {
    const QByteArray bytes = file.read_record(1);
    if (bytes.size() != FollowupRecord::kLength) return fail(file.error());
    r = FollowupRecord::from_bytes(bytes);
  }
  if (r.followup_count == std::numeric_limits<qint16>::max())
    return fail(QStringLiteral("The follow-up count cannot grow beyond 32767"));
  r.patient_id = texts.patient_id;
  r.birth_date = texts.birth_date;
  r.cell_phone = texts.cell_phone;
  r.home_phone = texts.home_phone;
  r.email = texts.email;
  ++r.followup_count;
  if (!file.write_record(1, r.to_bytes())) return fail(file.error());
  file.close();
  return true;
}

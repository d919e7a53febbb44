/*
 * Converts the follow-up record between its texts and fixed 142 bytes, and loads and saves it. A
 * save is a read, change and write: it settles which file belongs to the implant, reads what is
 * stored there, lays the new texts over it and writes the record back whole. This is how the count
 * and the spare field survive from one save to the next.
 */
#include "reports/followup_record.h"

#include <QFileInfo>
#include <limits>

#include "logs/file_access.h"

#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "models/identification.h"
#include "reports/patient_record.h"
#include "reports/record_fields.h"

QByteArray FollowupRecord::to_bytes() const {
  QByteArray rec(kLength, '\0');
  record_fields::put(rec, 0, 20, patient_id);
  record_fields::put(rec, 20, 20, birth_date);
  record_fields::put(rec, 40, 15, cell_phone);
  record_fields::put(rec, 55, 15, home_phone);
  record_fields::put(rec, 70, 50, email);
  // Cut or zero-filled to exactly 20 bytes, so that the replacement cannot shift the count behind
  // it.
  const QByteArray sp = spare.left(20).leftJustified(20, '\0');
  rec.replace(120, 20, sp);
  // A count of 300 (0x012C) is stored as 0x2C, then 0x01.
  const auto c = quint16(followup_count);
  rec[140] = char(c & 0xFF);
  rec[141] = char(c >> 8);
  return rec;
}

FollowupRecord FollowupRecord::from_bytes(const QByteArray& in) {
  FollowupRecord r;
  const QByteArray bytes = in.left(kLength);
  r.patient_id = record_fields::get(bytes, 0, 20);
  r.birth_date = record_fields::get(bytes, 20, 20);
  r.cell_phone = record_fields::get(bytes, 40, 15);
  r.home_phone = record_fields::get(bytes, 55, 15);
  r.email = record_fields::get(bytes, 70, 50);
  r.spare = bytes.mid(120, 20).leftJustified(20, '\0');
  // quint8 stops a byte of 0x80 or more from being sign-extended into the other half. 0x2C and
  // 0x01 give 44 + 256 = 300.
  const quint16 lo = bytes.size() > 140 ? quint8(bytes[140]) : 0;
  const quint16 hi = bytes.size() > 141 ? quint8(bytes[141]) : 0;
  r.followup_count = qint16(quint16(lo | (hi << 8)));
  return r;
}

namespace {

struct ReadBack {
  FollowupRecord rec;
  bool present = false;
  QString damage;
};

// A missing, unreadable or empty file gives a zero record with present false. A wrong length still
// counts as present: 100 bytes give the texts up to part of the e-mail, a count of 0 and a damage
// text.
ReadBack read_followup(const QString& path) {
  ReadBack out;
  const file_access::Opened o = file_access::open_read(path);
  if (!o.fd.valid()) return out;
  const qint64 size = file_access::size_of(o.fd.get());
  if (size <= 0) return out;
  out.rec = FollowupRecord::from_bytes(
      file_access::read_at(o.fd.get(), 0, std::min<qint64>(size, FollowupRecord::kLength)));
  out.present = true;
  if (size != FollowupRecord::kLength)
    out.damage = record_damage_text(QStringLiteral("follow-up record"), path, size,
                                    FollowupRecord::kLength);
  return out;
}

}  // namespace

FollowupRecord load_followup_record(ProgramState& st, ImplantFile& file, bool* has_record,
                                    QString* damage) {
  const ReadBack r = read_followup(implant_record_path(st, file, kFollowupExt, true));
  if (has_record) *has_record = r.present;
  if (damage) *damage = r.damage;
  return r.rec;
}

bool save_followup_record(ProgramState& st, ImplantFile& file, const FollowupRecord& texts,
                          QString* error, bool count_visit, const std::array<bool, 5>* changed) {
  return save_followup_record_at(implant_identity(st), implant_record_path(st, file, kFollowupExt, true),
                                 texts, error, count_visit, changed);
}

// The checks here come before the write, so a refusal leaves the stored record alone. The claim
// may answer with another path than record_path; reading and writing both use the claimed one.
bool save_followup_record_at(const ImplantIdentity& who, const QString& record_path,
                             const FollowupRecord& texts, QString* error, bool count_visit,
                             const std::array<bool, 5>* changed) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (record_path.isEmpty()) return fail(QStringLiteral("No implant file is named yet"));
  // Bound to its implant: an implant of no known family names its files in their command log.
  const QString path = claimed_record_path(who, record_path, kFollowupExt, error);
  if (path.isEmpty()) return false;
  if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
    return fail(file_access::failure(path, QStringLiteral("is not a regular file")));
  // The count and the spare field go on from what is stored, a damaged record's included.
  FollowupRecord r = read_followup(path).rec;
  // Tested before the increment, which would not fit 16 bits. A save that counts no visit still
  // goes through at 32767.
  if (count_visit && r.followup_count == std::numeric_limits<qint16>::max())
    return fail(QStringLiteral("The follow-up count cannot grow beyond 32767"));
  for (std::size_t i = 0; i < kContactFields.size(); ++i)
    if (!changed || (*changed)[i]) r.*kContactFields[i] = texts.*kContactFields[i];
  // With no file yet the record read is all zero, so the first counted save stores 1.
  if (count_visit) ++r.followup_count;
  return write_record_file(path, r.to_bytes(), FollowupRecord::kLength, error);
}

#pragma once
// The follow-up contact record of one implant (".flp"): 142 bytes, record 1 of its file: five
// scrambled text fields, a spare field kept as read, and the number of saves (16-bit, low
// byte first).

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

#include "common/program_state.h"

class ImplantFile;

struct FollowupRecord {
  static constexpr int kLength = 142;

  QString patient_id;  // 0, 20
  QString birth_date;  // 20, 20
  QString cell_phone;  // 40, 15
  QString home_phone;  // 55, 15
  QString email;       // 70, 50
  QByteArray spare = QByteArray(20, '\0');  // 120, 20: nothing writes it, a save keeps it
  qint16 followup_count = 0;               // 140, 2

  QByteArray to_bytes() const;
  // A record starting all zero, filled from what the bytes hold (a field cut short gives its
  // part, a count with its high byte missing its low byte).
  static FollowupRecord from_bytes(const QByteArray& bytes);
};

// Reads the implant's ".flp" file (path kept), read-only; nothing is created. The record is all
// zero when the file is missing, empty or cannot be read; has_record tells which. A file of
// another length than a record is damaged: what it holds is returned and *damage says so.
FollowupRecord load_followup_record(ProgramState& st, ImplantFile& file, bool* has_record,
                                    QString* damage = nullptr);

// The five contact texts in record order of the window's boxes: ID, birth date, cell phone,
// home phone, e-mail.
inline constexpr std::array<QString FollowupRecord::*, 5> kContactFields = {
    &FollowupRecord::patient_id, &FollowupRecord::birth_date, &FollowupRecord::cell_phone,
    &FollowupRecord::home_phone, &FollowupRecord::email};

// The save of the follow-up window: reads the record, replaces the five texts (only those
// marked in `changed`, in kContactFields order, when it is given: the others keep what is
// stored), counts one more save and writes it whole (aside, flushed, renamed; a damaged file is
// kept aside). At 32767 saves the count cannot grow: nothing is written. False with the reason
// in error on any failure (the record then stays as it was). Without count_visit only the texts
// change (contact data kept when no sheet was made, or a sheet with no values).
bool save_followup_record(ProgramState& st, ImplantFile& file, const FollowupRecord& texts,
                          QString* error = nullptr, bool count_visit = true,
                          const std::array<bool, 5>* changed = nullptr);
// The same save of `who`'s record into the follow-up record at `path` (claimed_record_path).
bool save_followup_record_at(const ImplantIdentity& who, const QString& path,
                             const FollowupRecord& texts, QString* error = nullptr,
                             bool count_visit = true, const std::array<bool, 5>* changed = nullptr);

#pragma once
// The implant's patient data (".imd") and follow-up contact (".flp") records read as they are
// stored, apart from the application's own readers: fixed-length fields filled with blanks,
// each byte of a text scrambled by XOR with 0xAD; the contact record ends in its save count,
// 16 bits, low byte first.

#include <QFile>
#include <QString>
#include <optional>

namespace e2e {

inline QString stored_text(const QByteArray& record, int offset, int length) {
  QByteArray field = record.mid(offset, length);
  while (!field.isEmpty() && field.endsWith(' ')) field.chop(1);
  QString text;
  for (char c : field) text += QChar(char16_t(static_cast<unsigned char>(c) ^ 0xAD));
  return text;
}

inline std::optional<QByteArray> stored_record(const QString& path, int length) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (bytes.size() < length) return std::nullopt;
  return bytes;
}

// The patient name of an implant's record: its first 20 bytes; "<no record>" without one.
inline QString stored_patient_name(const QString& path) {
  const auto rec = stored_record(path, 20);
  return rec ? stored_text(*rec, 0, 20) : QStringLiteral("<no record>");
}

struct StoredContacts {
  QString patient_id;  // 0, 20
  QString cell_phone;  // 40, 15
  int saves = 0;       // 140, 2
};
inline std::optional<StoredContacts> stored_contacts(const QString& path) {
  const auto rec = stored_record(path, 142);
  if (!rec) return std::nullopt;
  const auto byte = [&](int i) { return int(static_cast<unsigned char>(rec->at(i))); };
  return StoredContacts{stored_text(*rec, 0, 20), stored_text(*rec, 40, 15),
                        qint16(byte(140) | (byte(141) << 8))};
}

}  // namespace e2e

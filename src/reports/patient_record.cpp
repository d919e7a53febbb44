#include "reports/patient_record.h"

#include <QFile>

#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/record_fields.h"

const std::array<PatientRecord::Layout, PatientRecord::FieldCount>& PatientRecord::layout() {
  static const std::array<Layout, FieldCount> table = {{
      {0, 20},    // patient name
      {20, 5},    // age
      {25, 75},   // address
      {100, 75},  // diagnosis
      {175, 20},  // doctor
      {195, 75},  // hospital
      {270, 75},  // unit
      {345, 25},  // city and country
      {370, 20},  // technician
      {390, 50},  // sponsor
      {440, 20},  // right atrial lead placement
      {460, 20},  // right ventricular lead placement
      {500, 20},  // right atrial lead serial number (480..499 reserved)
      {520, 20},  // right ventricular lead serial number
      {540, 20},  // left ventricular lead serial number
      {560, 12},  // implant date
  }};
  return table;
}

QByteArray PatientRecord::to_bytes() const {
  QByteArray rec(kLength, '\0');
  for (int f = 0; f < FieldCount; ++f)
    record_fields::put(rec, layout()[std::size_t(f)].offset, layout()[std::size_t(f)].length,
                       text[std::size_t(f)]);
  return rec;
}

std::optional<PatientRecord> PatientRecord::from_bytes(const QByteArray& bytes) {
  if (bytes.size() < kLength) return std::nullopt;
  PatientRecord r;
  for (int f = 0; f < FieldCount; ++f)
    r.text[std::size_t(f)] = record_fields::get(bytes, layout()[std::size_t(f)].offset,
                                                layout()[std::size_t(f)].length);
  return r;
}

bool save_patient_record(ProgramState& st, ImplantFile& file, const PatientRecord& rec,
                         bool keep_path, QString* error) {
  bool ok = file.OPEN_log_file(st, kPatientDataExt, PatientRecord::kLength, keep_path) &&
            file.write_record(1, rec.to_bytes());
  if (!ok && error) *error = file.error();
  file.close();
  return ok;
}

std::optional<PatientRecord> read_patient_record_file(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return PatientRecord::from_bytes(f.read(PatientRecord::kLength));
}

std::optional<PatientRecord> load_patient_record(ProgramState& st, ImplantFile& file,
                                                 bool keep_path) {
  if (!file.OPEN_log_file(st, kPatientDataExt, PatientRecord::kLength, keep_path)) {
    file.close();
    return std::nullopt;
  }
  std::optional<PatientRecord> r;
  if (file.complete_records() > 0) r = PatientRecord::from_bytes(file.read_record(1));
  file.close();
  return r;
}

QString patient_name(ProgramState& st, ImplantFile& file, bool keep_path) {
  const auto rec = load_patient_record(st, file, keep_path);
  return rec ? (*rec)[PatientRecord::PatientName] : QString();
}

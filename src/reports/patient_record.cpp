#include "reports/patient_record.h"

#include <QFile>
#include <QFileInfo>

#include "common/diagnostics.h"
#include "logs/file_access.h"

#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "logs/record_files.h"
#include "models/identification.h"
#include "reports/aside_file.h"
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
  if (bytes.isEmpty()) return std::nullopt;
  PatientRecord r;
  for (int f = 0; f < FieldCount; ++f)
    r.text[std::size_t(f)] = record_fields::get(bytes.left(kLength), layout()[std::size_t(f)].offset,
                                                layout()[std::size_t(f)].length);
  return r;
}

QString record_damage_text(const QString& what, const QString& path, qint64 size, int length) {
  return QStringLiteral("The %1 %2 is damaged: it holds %3 bytes where a record holds %4. What "
                        "could be read is shown. The file is replaced only when you save, and "
                        "is then kept as %5.")
      .arg(what, path)
      .arg(size)
      .arg(length)
      .arg(damaged_record_path(path));
}

QString damaged_record_path(const QString& path) {
  QString aside = path + QStringLiteral(".damaged");
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
    aside = path + QStringLiteral(".damaged-") + QString::number(n);
  return aside;
}

bool write_record_file(const QString& path, const QByteArray& bytes, int length, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!file_access::inside_log_tree(path))
    return fail(file_access::failure(path, QStringLiteral("lies outside the log folder")));
  const QFileInfo there(path);
  if (there.isSymLink()) return fail(file_access::failure(path, QStringLiteral("is a symbolic link")));
  if (there.exists() && !there.isFile())
    return fail(file_access::failure(path, QStringLiteral("is not a regular file")));
  if (there.exists() && there.size() != 0 && there.size() != length) {
    const QString aside = damaged_record_path(path);
    if (!QFile::rename(path, aside))
      return fail(file_access::failure(path, QStringLiteral("the damaged record could not be kept aside")));
    qCInfo(lcReports).noquote() << "damaged record kept as" << aside;
  }
  return write_whole_file(path, bytes, error);
}

QString claimed_record_path(const ImplantIdentity& who, const QString& path, const QString& ext,
                            QString* error) {
  if (path.isEmpty()) {
    if (error) *error = QStringLiteral("No implant file is named yet");
    return {};
  }
  if (claim_record_files(who, path, error)) return path;
  ImplantFile names;
  const QString own = names.own_files_of(who);
  if (own.isEmpty() || own + ext == path || !claim_record_files(who, own + ext, error)) return {};
  return own + ext;
}

QString implant_record_path(ProgramState& st, ImplantFile& file, const QString& ext,
                            bool keep_path) {
  // No implant in hand (start-up, a family chosen from the Models menu): 65535 is no serial
  // number, and no patient is kept under it.
  if (no_implant_in_hand(st)) return {};
  // Only a log picked in the Log Browser is kept: the implant's own files are named again from
  // the implant itself, since another implant of its serial number may have named its files
  // since the path was last built (files named by serial number alone, logs/record_files.h).
  keep_path = keep_path && st.is_log_chosen;
  if (keep_path && !st.log_base_path.isEmpty() &&
      !file_access::inside_log_tree(st.log_base_path + ext)) {
    const QString own = file.own_files_of(implant_identity(st));
    return own.isEmpty() ? QString() : own + ext;
  }
  return file.name_file(st, ext, keep_path);
}

bool save_patient_record(ProgramState& st, ImplantFile& file, const PatientRecord& rec,
                         bool keep_path, QString* error) {
  const QString path = implant_record_path(st, file, kPatientDataExt, keep_path);
  if (path.isEmpty()) {
    if (error)
      *error = no_implant_in_hand(st)
                   ? QStringLiteral("No pacemaker has been read: the patient data has no "
                                    "pacemaker to be kept with.")
                   : QStringLiteral("No implant file is named yet");
    return false;
  }
  // Bound to its implant: an implant of no known family names its files in their command log.
  const QString claimed = claimed_record_path(implant_identity(st), path, kPatientDataExt, error);
  if (claimed.isEmpty()) return false;
  return write_record_file(claimed, rec.to_bytes(), PatientRecord::kLength, error);
}

std::optional<PatientRecord> read_patient_record_file(const QString& path, QString* damage) {
  const file_access::Opened o = file_access::open_read(path);
  if (!o.fd.valid()) return std::nullopt;
  const qint64 size = file_access::size_of(o.fd.get());
  if (size <= 0) return std::nullopt;
  const QByteArray bytes =
      file_access::read_at(o.fd.get(), 0, std::min<qint64>(size, PatientRecord::kLength));
  if (damage && size != PatientRecord::kLength)
    *damage = record_damage_text(QStringLiteral("patient record"), path, size,
                                 PatientRecord::kLength);
  return PatientRecord::from_bytes(bytes);
}

std::optional<PatientRecord> load_patient_record(ProgramState& st, ImplantFile& file,
                                                 bool keep_path, QString* damage) {
  const QString path = implant_record_path(st, file, kPatientDataExt, keep_path);
  if (path.isEmpty()) return std::nullopt;
  return read_patient_record_file(path, damage);
}

QString patient_name(ProgramState& st, ImplantFile& file, bool keep_path) {
  const auto rec = load_patient_record(st, file, keep_path);
  return rec ? (*rec)[PatientRecord::PatientName] : QString();
}

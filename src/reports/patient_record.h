#pragma once
// The patient data record of one implant (".imd"): 572 bytes, record 1 of its file, seventeen
// fixed-length text fields one after the other, sixteen of them typed in the report window and
// one reserved (zero bytes).

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

#include "common/program_state.h"

class ImplantFile;

struct PatientRecord {
  enum Field {
    PatientName,
    Age,
    Address,
    Diagnosis,
    DoctorName,
    Hospital,
    Unit,
    CityCountry,
    Technician,
    Sponsor,
    RaPlacement,
    RvPlacement,
    RaLeadSerial,
    RvLeadSerial,
    LvLeadSerial,
    ImplantDate,
    FieldCount
  };
  static constexpr int kLength = 572;
  static constexpr int kReservedOffset = 480;
  static constexpr int kReservedLength = 20;

  struct Layout {
    int offset;
    int length;
  };
  static const std::array<Layout, FieldCount>& layout();

  std::array<QString, FieldCount> text;

  QString& operator[](Field f) { return text[std::size_t(f)]; }
  const QString& operator[](Field f) const { return text[std::size_t(f)]; }

  QByteArray to_bytes() const;
  // Nullopt unless bytes hold a whole record.
  static std::optional<PatientRecord> from_bytes(const QByteArray& bytes);
};

// Writes the record as record 1 of the implant's ".imd" file (path kept when keep_path) and
// closes it. False with the reason in error when the file cannot be opened or written.
bool save_patient_record(ProgramState& st, ImplantFile& file, const PatientRecord& rec,
                         bool keep_path, QString* error = nullptr);

// Reads record 1 of the ".imd" file; nullopt when the file is missing, empty or shorter than a
// record, or cannot be read (no file is created).
std::optional<PatientRecord> read_patient_record_file(const QString& path);

// Through the open-file routine (creates an empty file when none exists, as the caption update
// does): the record when the file holds one.
std::optional<PatientRecord> load_patient_record(ProgramState& st, ImplantFile& file,
                                                 bool keep_path);

// The patient name for the main window's caption: the first field of the implant's record, read
// through the open-file routine with keep_path (an empty file is made when there is none);
// empty when the file holds no record.
QString patient_name(ProgramState& st, ImplantFile& file, bool keep_path);

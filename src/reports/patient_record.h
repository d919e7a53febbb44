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
  // What the bytes hold: every field, or the part of it that is there when the bytes are fewer
  // than a record. Nullopt for no bytes at all.
  static std::optional<PatientRecord> from_bytes(const QByteArray& bytes);
};

// No implant is in hand: nothing was read since start-up or since a family was chosen from the
// Models menu (serial number 65535, which no implant has).
inline bool no_implant_in_hand(const ProgramState& st) { return st.serial_no == 65535; }

// The path of the implant's record file with extension ext (".imd", ".flp"): beside the log in
// use when keep_path names one in the log folder (st's paths then set as the open-file routine
// sets them); the implant's own file when the log in use was picked from outside the folder, a
// copy that is only viewed (st left as it is), so its records are read and written where the
// report and the follow-up sheet find them. Empty when no implant file is named yet, and with no
// implant in hand.
QString implant_record_path(ProgramState& st, ImplantFile& file, const QString& ext,
                            bool keep_path);

// Writes the record as the implant's ".imd" file (path kept when keep_path): written aside,
// flushed and put in place whole. A damaged file there is kept aside (see
// damaged_record_path). False with the reason in error when it cannot be written.
bool save_patient_record(ProgramState& st, ImplantFile& file, const PatientRecord& rec,
                         bool keep_path, QString* error = nullptr);

// Reads the ".imd" file at path (nothing is created): nullopt when it is missing, empty or
// cannot be read. A file of another length than a record is damaged: what it holds is returned
// and *damage says what is wrong.
std::optional<PatientRecord> read_patient_record_file(const QString& path,
                                                      QString* damage = nullptr);

// The implant's record through the open-file routine, read-only, as read_patient_record_file.
std::optional<PatientRecord> load_patient_record(ProgramState& st, ImplantFile& file,
                                                 bool keep_path, QString* damage = nullptr);

// The patient name for the main window's caption: the first field of the implant's record;
// empty when there is none.
QString patient_name(ProgramState& st, ImplantFile& file, bool keep_path);

// What the user is told about a record file of `size` bytes where a record holds `length`.
QString record_damage_text(const QString& what, const QString& path, qint64 size, int length);
// Where a damaged record file is kept when a save replaces it: path + ".damaged", numbered when
// that is taken.
QString damaged_record_path(const QString& path);
// Writes `bytes` as the whole record file at path: aside, flushed, renamed. A file there of
// another length than `length` is first kept aside. Only in the log tree.
bool write_record_file(const QString& path, const QByteArray& bytes, int length, QString* error);

// Where a record of `who` meant for `path` is written: `path` when its files are `who`'s (an
// implant of no known family has its command log begun there with its header first,
// logs/record_files.h), else `who`'s own files (another implant's header came there since).
// Empty, with the reason in error, when neither can take it.
QString claimed_record_path(const ImplantIdentity& who, const QString& path, const QString& ext,
                            QString* error);

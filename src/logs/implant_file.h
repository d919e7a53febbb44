#pragma once
// The one per-implant file open at a time: opening another closes it. Records have a fixed
// length per view; record n begins at byte (n - 1) * record length. Every read is bounded by the
// file's length and every write is flushed; a failure is kept as text for the caller to report.
//
// A file belongs to the implant its command log's header names. When the log at an implant's
// usual path names another implant (two families of one folder can share a serial number), the
// implant in hand gets files of its own beside it and the user is told once. A file opened for
// reading is opened read-only and never created; one opened for writing must be a regular file
// of the log tree, reached without a link, and is locked while it is open.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>

#include "common/program_state.h"
#include "logs/file_access.h"
#include "models/identification.h"

enum class FileUse {
  write,  // read and write; a missing file is created
  read,   // read only; a missing file stays missing (missing() is then true)
};

class ImplantFile {
 public:
  // Rebuilds st.log_base_path and st.log_name from model_code and serial_no unless keep_path
  // (a code without a family: the log root's file of the serial number), closes the file opened before, sets st.log_path to
  // base path + ext and opens it with the given record length. False when the open failed (see
  // error()) or, for reading, when the file is missing (see missing()).
  bool open_log_file(ProgramState& st, const QString& ext, int rec_len, bool keep_path,
                     FileUse use = FileUse::write);

  // The path open_log_file would open (st.log_base_path, st.log_name and st.log_path set the
  // same way), without opening or creating anything.
  //
  // A log picked from outside the log folder is only viewed: a file to be written (`use`
  // write) is then the implant in hand's own, in the log tree, and the picked path is given up
  // (st.is_log_chosen false), so every later entry and recording goes there too.
  QString name_file(ProgramState& st, const QString& ext, bool keep_path,
                    FileUse use = FileUse::read);

  // The base path of the files of `who` as open_log_file names them while `who` is in hand
  // (keep flag off), for an implant that is not: one the interface named and nobody read.
  QString own_files_of(const ImplantIdentity& who);
  // The base path of the files of `who`, the implant a reply identified: the log picked in the
  // Log Browser (st.log_base_path while st.is_log_chosen) when its header names `who` and it lies
  // in the log tree, else its own files. Nothing of the window's idea of the implant is read.
  QString files_of(const ImplantIdentity& who, const ProgramState& st);
  // Closes the file opened before and opens `path` with the given record length, as
  // open_log_file opens the file it names.
  bool open_path(const QString& path, int rec_len, FileUse use = FileUse::write);

  void close();
  bool is_open() const { return fd_.valid(); }
  bool missing() const { return missing_; }
  QString path() const { return path_; }
  int rec_len() const { return rec_len_; }
  // Changes the record length of the open view.
  void set_rec_len(int rec_len) { rec_len_ = rec_len > 0 ? rec_len : 1; }

  // File length in bytes (0 when nothing is open).
  qint64 length() const;
  // Records wholly inside the file in the current view.
  qint64 complete_records() const;

  // Record n (from 1): exactly rec_len bytes, or an empty array when it does not lie wholly
  // inside the file or cannot be read.
  QByteArray read_record(qint64 n);
  // `len` bytes at byte `offset`; empty when they are not all in the file.
  QByteArray read_bytes(qint64 offset, qint64 len);
  // Writes record n (bytes.size() must be rec_len); a gap before it is filled with zeros. A
  // write that fails leaves the file as long as it was.
  bool write_record(qint64 n, const QByteArray& bytes);

  QString error() const { return error_; }

  // Told once per base path when the implant in hand's files are kept beside the usual path.
  std::function<void(const QString&)> notice;

 private:
  QString own_base_path(const ImplantIdentity& who, const QString& usual);

  file_access::Fd fd_;
  QString path_;
  int rec_len_ = 1;
  bool missing_ = false;
  QString error_;
  QSet<QString> told_;
};

// Whether a command-log header names the implant in hand (its identification byte, or a family
// code an older header carried, and its serial number).
bool header_names_implant(int header_byte, int header_serial, const ProgramState& st);
bool header_names_implant(int header_byte, int header_serial, const ImplantIdentity& who);

// The header of the command log at `path`, read-only; nullopt-like: *ok false when the file is
// missing, shorter than a header or cannot be read. *exists tells whether anything is there.
bool read_header_at(const QString& path, int* header_byte, int* header_serial, bool* exists);

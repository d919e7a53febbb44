#pragma once
// The one per-implant file open at a time: opening another closes it. Records have a fixed
// length per view; record n begins at byte (n - 1) * record length. Every read is bounded by the
// file's length and every write is flushed; a failure is kept as text for the caller to report.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "common/program_state.h"

class ImplantFile {
 public:
  // Rebuilds st.log_base_path and st.log_name from model_code and serial_no unless keep_path
  // (a code without a family keeps both), closes the file opened before, sets st.log_path to
  // base path + ext and opens it for reading and writing with the given record length, creating
  // a missing file (owner-only access). False when the open failed (see error()).
  bool OPEN_log_file(ProgramState& st, const QString& ext, int rec_len, bool keep_path);

  void close();
  bool is_open() const { return file_.isOpen(); }
  QString path() const { return file_.fileName(); }
  int rec_len() const { return rec_len_; }

  // File length in bytes (0 when nothing is open).
  qint64 length() const;
  // Records wholly inside the file in the current view.
  qint64 complete_records() const;

  // Record n (from 1): exactly rec_len bytes, or an empty array when it does not lie wholly
  // inside the file or cannot be read.
  QByteArray read_record(qint64 n);
  // Writes record n (bytes.size() must be rec_len); a gap before it is filled with zeros.
  bool write_record(qint64 n, const QByteArray& bytes);

  QString error() const { return error_; }

 private:
  bool fail(const QString& what);

  QFile file_;
  int rec_len_ = 1;
  QString error_;
};

#pragma once
// One recording into a per-implant file of fixed-length records (the marker log, the threshold
// log), from its start to its end. The file stays open and locked for the whole recording, so a
// second program recording the same implant is told at its start that the file is in use, and
// no record of another recording ever lands between this one's. A write that fails ends what
// is saved of the recording: the failure is told once, nothing more is written, and the reason
// stays readable until the recording ends or a new one starts.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "logs/file_access.h"

class RecordingSink {
 public:
  explicit RecordingSink(int record_len) : len_(record_len) {}

  // Starts a recording into `path`, ending one still running. `refusal` is why the file may not
  // be written at all (empty when it may). The record number written last before the
  // recording's first record (2 for a file of fewer than 2 records, else the count + 1);
  // nullopt when nothing of it can be saved, the reason in failure().
  std::optional<int> start(const QString& path, const QString& refusal = {});
  // Record n, or the first one after the file's end when n lies inside it: never over a record.
  // The number written; nullopt when it was not written (now or since an earlier failure).
  std::optional<long long> append(long long n, std::span<const std::uint8_t> bytes);
  // Record n again, in place (an event the decoder gave to the packet before).
  bool rewrite(long long n, std::span<const std::uint8_t> bytes);
  // The recording is over: the file is closed and its lock released; the failure is forgotten.
  void end();

  // A recording runs (saved or not).
  bool running() const { return running_; }
  // Its records are being saved.
  bool saving() const { return fd_.valid(); }
  const QString& path() const { return path_; }
  // Why nothing (more) of the running recording is saved; empty while it is.
  const QString& failure() const { return failure_; }
  // The failure, the first time it is asked for after it happened; empty otherwise.
  QString take_untold_failure();

 private:
  void fail(const QString& why);
  void release();

  int len_;
  file_access::Fd fd_;
  QString path_;
  QString failure_;
  bool running_ = false;
  bool told_ = false;
  bool created_ = false;  // the file did not exist before this recording
};

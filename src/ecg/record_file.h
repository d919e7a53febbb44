#pragma once
// Fixed-length record access to a recording file, and where the implant's recording files are.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ecg/ecg_records.h"
#include "ecg/recording_sink.h"

// The implant's recording files: the per-implant path of a file with this extension (".mex",
// ".thx", ".iex"): the log subsystem's path scheme, or a file the user picked; empty while no
// implant file is named. It also holds the two recordings that run into them, each open and
// locked from its start to its end.
class EcgFiles {
 public:
  virtual ~EcgFiles() = default;
  virtual QString path_for(const QString& ext) = 0;
  // Why a recording may not be written at `path` (empty when it may): the implant's files are
  // written only in the log tree, never beside a file picked elsewhere for viewing.
  virtual QString refusal(const QString& /*path*/) { return {}; }

  // What the window says while a running recording saves nothing: "" while every running
  // recording is saved.
  QString unsaved_notice() const;

  RecordingSink marker_recording{kMarkerRecordLen};   // .mex: marker channel or ECG recording
  RecordingSink threshold_recording{kThresholdRecordLen};  // .thx: a threshold test
};

namespace record_file {

// Size of the file in bytes; 0 for a missing file, nullopt when it exists but cannot be read or
// no path is given.
std::optional<long long> size(const QString& path);

// Writes record n (from 1) of a file of record_len-byte records, zero-filling any gap before it.
// Creates the file in the log tree (never through a link), locked while it writes. A write that
// fails leaves the file as it was. False, with the file and the reason in *error, when it cannot
// be written or no path is given.
bool write_record(const QString& path, long long n, int record_len,
                  std::span<const std::uint8_t> bytes, QString* error = nullptr);

// A new record at n, or after the file's end when records are there already (another program
// recording the same implant): never over a record. The number written; nullopt on failure.
std::optional<long long> append_record(const QString& path, long long n, int record_len,
                                       std::span<const std::uint8_t> bytes,
                                       QString* error = nullptr);

// Reads record n (from 1); nullopt when the file cannot be read or holds no whole record n.
std::optional<std::vector<std::uint8_t>> read_record(const QString& path, long long n,
                                                     int record_len);

}  // namespace record_file

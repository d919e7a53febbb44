#pragma once
// Fixed-length record access to a recording file, and where the implant's recording files are.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The per-implant path of a file with this extension (".mex", ".thx", ".iex"): the log
// subsystem's path scheme, or a file the user picked; empty while no implant file is named.
class EcgFiles {
 public:
  virtual ~EcgFiles() = default;
  virtual QString path_for(const QString& ext) = 0;
};

namespace record_file {

// Size of the file in bytes; 0 for a missing file, nullopt when it exists but cannot be read or
// no path is given.
std::optional<long long> size(const QString& path);

// Writes record n (from 1) of a file of record_len-byte records, zero-filling any gap before it,
// and flushes. Creates the file. False when it cannot be written or no path is given.
bool write_record(const QString& path, long long n, int record_len,
                  std::span<const std::uint8_t> bytes);

// Reads record n (from 1); nullopt when the file cannot be read or holds no whole record n.
std::optional<std::vector<std::uint8_t>> read_record(const QString& path, long long n,
                                                     int record_len);

}  // namespace record_file

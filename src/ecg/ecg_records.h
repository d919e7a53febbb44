#pragma once
// The per-packet records of the marker log (.mex, 45 bytes) and the threshold log (.thx,
// 51 bytes): written field by field, read back only from whole records.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr int kMarkerRecordLen = 45;
inline constexpr int kThresholdRecordLen = 51;

struct MarkerLogRecord {
  std::array<std::uint8_t, 33> samples{};
  std::uint8_t a_code = 0;
  std::uint8_t a_pos = 0;
  std::uint8_t v_code = 0;
  std::uint8_t v_pos = 0;
  QString a_text;  // 4 characters on disk, blank-padded, cut
  QString v_text;

  std::array<std::uint8_t, kMarkerRecordLen> bytes() const;
  // nullopt unless exactly one whole record is given.
  static std::optional<MarkerLogRecord> from_bytes(std::span<const std::uint8_t> b);
};

struct ThresholdLogRecord {
  std::array<std::uint8_t, 33> samples{};
  std::uint8_t a_code = 0;
  std::uint8_t a_pos = 0;
  std::uint8_t v_code = 0;
  std::uint8_t v_pos = 0;
  QString a_text;
  QString v_text;
  QString step_text;  // 6 characters on disk

  std::array<std::uint8_t, kThresholdRecordLen> bytes() const;
  static std::optional<ThresholdLogRecord> from_bytes(std::span<const std::uint8_t> b);
};

// A text field as stored: one Windows-1252 byte per character, left-aligned, blank-padded, cut.
QByteArray fixed_text(const QString& text, int width);

// Whole records in a file of this many bytes (a trailing partial record does not count).
long long whole_records(long long file_bytes, int record_len);

// Record number written last before the first record of a new recording: 2 for a file of fewer
// than 2 records, else the count + 1 (so a zero-filled record separates two recordings).
int recording_start_number(long long whole_record_count);

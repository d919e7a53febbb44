/*
 * Converts marker and threshold records to and from fixed-length byte arrays, and computes record
 * counts and the number a new recording starts from. Both record kinds share one layout for their
 * first 45 bytes, written by put_common and read by get_common; the threshold record adds its step
 * text behind it. Writing and reading use the same offsets, so a layout change must be made on
 * both sides and in the record lengths.
 */
#include "ecg/ecg_records.h"

#include <algorithm>

#include "common/win1252.h"

namespace {

constexpr int kTextWidth = 4;
constexpr int kStepTextWidth = 6;
// The 33 samples fill bytes 0 to 32, and each field starts where the one before ends: 37 + 4 = 41,
// and the step text ends at 45 + 6 = 51.
constexpr int kCodeOffset = 33;
constexpr int kATextOffset = 37;
constexpr int kVTextOffset = 41;
constexpr int kStepTextOffset = 45;

template <std::size_t N>
void put_text(std::array<std::uint8_t, N>& out, int at, const QString& text, int width) {
  const QByteArray b = fixed_text(text, width);
  std::copy(b.begin(), b.end(), out.begin() + at);
}

// Does no bounds check, relying on from_bytes having checked the length. Padding blanks are not
// trimmed here.
QString get_text(std::span<const std::uint8_t> b, int at, int width) {
  return win1252::decode(QByteArray(reinterpret_cast<const char*>(b.data()) + at, width));
}

template <class Rec, std::size_t N>
void put_common(const Rec& r, std::array<std::uint8_t, N>& out) {
  std::copy(r.samples.begin(), r.samples.end(), out.begin());
  out[kCodeOffset] = r.a_code;
  out[kCodeOffset + 1] = r.a_pos;
  out[kCodeOffset + 2] = r.v_code;
  out[kCodeOffset + 3] = r.v_pos;
  put_text(out, kATextOffset, r.a_text, kTextWidth);
  put_text(out, kVTextOffset, r.v_text, kTextWidth);
}

template <class Rec>
void get_common(std::span<const std::uint8_t> b, Rec& r) {
  std::copy(b.begin(), b.begin() + 33, r.samples.begin());
  r.a_code = b[kCodeOffset];
  r.a_pos = b[kCodeOffset + 1];
  r.v_code = b[kCodeOffset + 2];
  r.v_pos = b[kCodeOffset + 3];
  r.a_text = get_text(b, kATextOffset, kTextWidth);
  r.v_text = get_text(b, kVTextOffset, kTextWidth);
}

}  // namespace

QByteArray fixed_text(const QString& text, int width) {
  QByteArray b = win1252::encode(text.left(width));
  // Cut again in bytes after encoding, so put_text can never write past its field.
  b = b.left(width);
  while (b.size() < width) b.append(' ');
  return b;
}

std::array<std::uint8_t, kMarkerRecordLen> MarkerLogRecord::bytes() const {
  std::array<std::uint8_t, kMarkerRecordLen> out{};
  put_common(*this, out);
  return out;
}

std::optional<MarkerLogRecord> MarkerLogRecord::from_bytes(std::span<const std::uint8_t> b) {
  if (b.size() != kMarkerRecordLen) return std::nullopt;
  MarkerLogRecord r;
  get_common(b, r);
  return r;
}

std::array<std::uint8_t, kThresholdRecordLen> ThresholdLogRecord::bytes() const {
  std::array<std::uint8_t, kThresholdRecordLen> out{};
  put_common(*this, out);
  put_text(out, kStepTextOffset, step_text, kStepTextWidth);
  return out;
}

std::optional<ThresholdLogRecord> ThresholdLogRecord::from_bytes(std::span<const std::uint8_t> b) {
  if (b.size() != kThresholdRecordLen) return std::nullopt;
  ThresholdLogRecord r;
  get_common(b, r);
  r.step_text = get_text(b, kStepTextOffset, kStepTextWidth);
  return r;
}

long long whole_records(long long file_bytes, int record_len) {
  // Also keeps a zero record length out of the division.
  if (record_len <= 0 || file_bytes <= 0) return 0;
  return file_bytes / record_len;
}

int recording_start_number(long long whole_record_count) {
  // 0 and 1 both give 2, while 5 gives 6.
  return whole_record_count < 2 ? 2 : int(whole_record_count + 1);
}

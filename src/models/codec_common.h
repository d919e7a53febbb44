#pragma once
// Building blocks the per-group codecs share: bounded look-ups, bit-field reads, an encoder that
// works on copies and commits only when every value was inside its list, and the notice for
// received codes that match nothing.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "common/program_state.h"
#include "models/codecs.h"

namespace codec {

// Index of `code` in `codes`; `last` picks the last match instead of the first.
std::optional<int> index_of(std::span<const int> codes, int code, bool last = false);

// Entry `idx` of `values`, or nothing when idx lies outside the list.
template <class T>
std::optional<T> at(std::span<const T> values, long long idx) {
  if (idx < 0 || idx >= static_cast<long long>(values.size())) return std::nullopt;
  return values[static_cast<std::size_t>(idx)];
}

// True when every check holds; every check runs (each records its own issue).
inline bool all(std::initializer_list<bool> checks) {
  for (bool c : checks)
    if (!c) return false;
  return true;
}

// Flag conventions of the working set.
inline bool on_minus1(int flag) { return flag == -1; }
inline bool on_1(int flag) { return flag == 1; }

// Reads the image one byte at a time (each element taken as a byte) and collects the fields it
// could not decode.
class Decoding {
 public:
  explicit Decoding(ProgramState& st) : st(st), p(st.par) {}
  int b(int e) const { return st.param_buf[static_cast<std::size_t>(e)] & 0xFF; }
  int bits(int e, int hi, int lo) const { return (b(e) >> lo) & ((1 << (hi - lo + 1)) - 1); }
  int bit(int e, int n) const { return (b(e) >> n) & 1; }
  void unknown(const char* field, int code) { result.issues.push_back({field, code}); }
  // Shows the invalid-value notice once when something was not decoded; returns the result.
  CodecResult finish();

  ProgramState& st;
  ParamSet& p;
  CodecResult result;
};

// Builds a fresh image and working-value changes on copies; `commit` writes them back only when
// every value was inside its list, so a refused encoding leaves nothing to send.
class Encoding {
 public:
  Encoding(ProgramState& st, int first, int last);
  // True when lo <= v <= hi; otherwise records the issue.
  bool check(const char* field, long long v, long long lo, long long hi);
  bool check_flag(const char* field, int v, bool minus_one);  // 0 or the on value
  // Records `field` as outside its list unless `ok`; returns ok.
  bool require(bool ok, const char* field, int v) {
    if (!ok) result.issues.push_back({field, v});
    return ok;
  }
  void set(int e, int v) { img[static_cast<std::size_t>(e)] = v & 0xFF; }
  int get(int e) const { return img[static_cast<std::size_t>(e)]; }
  bool failed() const { return !result.issues.empty(); }
  CodecResult commit();

  ProgramState& st;
  ParamSet p;  // working values as the encoder leaves them
  std::array<int, 151> img;
  CodecResult result;
};

// Shows a battery reading on the label the decoders of the single-chamber groups write.
inline void show_battery(ProgramState& st, const BatteryReading& r) {
  st.batt_volts = r.volts;
  st.bats_caption = r.caption;
  st.bats_colour = r.colour;
}

}  // namespace codec

#pragma once
// Building blocks the per-group codecs share: bounded look-ups, bit-field reads, fields read but
// not understood, and an encoder that works on copies and commits only when every value was
// inside its list.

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
  // The code names no entry of the field's list: the field keeps it as read.
  template <class T>
  void unread(T& field, const char* name, int code) {
    field = static_cast<T>(unread_value(code));
    unknown(name, code);
  }
  CodecResult finish() { return result; }

  ProgramState& st;
  ParamSet& p;
  CodecResult result;
};

// Fields whose image bits are the index itself (pickers::index_list): an index the family's list
// does not store is kept as read, so it goes back unchanged, and is named as not read.
class IndexLists {
 public:
  explicit IndexLists(const ProgramState& st)
      : model_code_(st.model_code), serial_(st.serial_no) {}
  int read(Decoding& d, const char* field, int value) const;

 private:
  int model_code_;
  int serial_;
};

// Builds a fresh image and working-value changes on copies; `commit` writes them back only when
// every value was inside its list, so a refused encoding leaves nothing to send.
class Encoding {
 public:
  Encoding(ProgramState& st, int first, int last);
  // True when lo <= v <= hi; otherwise records the issue.
  bool check(const char* field, long long v, long long lo, long long hi);
  bool check_flag(const char* field, int v, bool minus_one);  // 0 or the on value
  // The code a field read but not understood holds (param_set.h); nullopt for a list value.
  static std::optional<int> raw(double v) {
    if (is_unread(v)) return unread_code(v);
    return std::nullopt;
  }
  // Records `field` as outside its list unless `ok`; returns ok.
  bool require(bool ok, const char* field, int v) {
    if (!ok) result.issues.push_back({field, v});
    return ok;
  }
  // Records `field` as a value the image cannot carry as it stands, `why` in the panel's words.
  void refuse(const char* field, int v, const char* why) { result.issues.push_back({field, v, why}); }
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
  // A count no cell gives is no voltage: nothing estimates a life from it.
  st.batt_volts = r.plausible ? r.volts : 0;
  st.bats_caption = r.caption;
  st.bats_colour = r.colour;
}

}  // namespace codec

#pragma once
// Shared fixture of the codec tests: the stored nominal images of every family, and a state
// that holds one of them.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "common/message_box.h"
#include "common/numbers.h"
#include "models/codecs.h"
#include "models/model_family.h"
#include "pickers/value_lists.h"

struct StoredImage {
  int model_code;
  int serial_no;
  std::vector<int> bytes;                   // from element 19 on
  std::vector<std::pair<int, int>> preset;  // other elements set before decoding (element, value)
  // Elements the encoder writes differently from the stored image, each for a stated reason.
  std::set<int> rewritten;
};

inline const std::vector<StoredImage>& stored_images() {
  static const std::vector<int> plus{124, 68, 244, 116, 80, 98, 84,  20, 17, 15, 8,  71,
                                     20,  99, 10,  22,  6,  0,  168, 7,  37, 75, 66, 20};
  static std::vector<int> single_plus = [] {
    auto v = plus;
    v[0] = 84;
    return v;
  }();
  static const std::vector<int> rr{90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0};
  static const std::vector<int> dr{124, 68, 80, 208, 80, 98, 84, 148, 201, 15, 8, 71, 20, 99, 0};
  static const std::vector<StoredImage> all{
      {2, 100, {88, 15, 208, 0, 176, 40, 66}, {}, {}},
      {3, 25000, {88, 15, 208, 0, 176, 40, 66}, {}, {}},
      {4, 35000, {88, 12, 16, 11, 176, 40, 66}, {}, {}},
      // Three stored rate-drop bytes do not follow the layout (element 27 an odd rate code, 28
      // no duration of the list, 29 an upper limit beyond the rate list): they are not read, and
      // go back to the implant as they came.
      {9, 8500, {88, 15, 208, 0, 176, 40, 66, 50, 195, 50, 180, 30}, {}, {}},
      // Elements 26..28 are fixed bytes that the encoder always writes (45, 4, 15).
      {11, 100, {91, 15, 16, 0, 176, 40, 66}, {}, {26, 27, 28}},
      {5, 100, {101, 85, 73, 187, 246, 48, 54, 159, 32, 32, 0}, {{30, 128}}, {}},
      {7, 100, {101, 85, 73, 51, 246, 48, 54, 159, 32, 32, 0}, {{30, 52}}, {}},
      {8, 100, {101, 85, 73, 51, 246, 48, 54, 159, 32, 32, 0}, {{30, 52}}, {}},
      {6, 100, {101, 101, 73, 51, 246, 48, 54, 159, 32, 32, 48}, {{30, 52}}, {}},
      {10, 41500, {101, 85, 73, 221, 246, 33, 54, 159, 32, 32}, {{30, 128}}, {}},
      {12, 100, dr, {}, {}},
      {24, 100, dr, {}, {}},
      {13, 100, rr, {}, {}},
      {25, 100, rr, {}, {}},
      {27, 100, rr, {}, {}},
      {29, 100, rr, {}, {}},
      {30, 100, rr, {}, {}},
      {28, 100, plus, {}, {}},
      {21, 100, plus, {}, {}},
      {19, 100, single_plus, {}, {}},
      {16, 100, single_plus, {}, {}},
  };
  return all;
}

// One working value by name, for tables of values: F(pw_a_idx, 3).
struct FieldValue {
  const char* name;
  std::function<void(ParamSet&, double)> set;
  std::function<double(const ParamSet&)> get;
  double value;
};

#define F(field, v)                                                                              \
  FieldValue {                                                                                   \
    #field, [](ParamSet& p, double x) { p.field = static_cast<decltype(p.field)>(x); },          \
        [](const ParamSet& p) { return static_cast<double>(p.field); }, v                        \
  }

inline void PrintTo(const StoredImage& img, std::ostream* os) { *os << "family " << img.model_code; }

inline bool is_dual(int mc) { return (mc >= 5 && mc <= 8) || mc == 10; }
inline int last_element(int mc) { return is_plus_family(mc) ? 43 : 34; }

// The battery value the family screens of the dual-chamber families take from element 30.
inline void screen_battery(ProgramState& st) {
  if (is_dual(st.model_code))
    st.batt_raw = st.param_buf[30] & ((st.model_code == 5 || st.model_code == 10) ? 192 : 63);
  if (st.model_code == 12 || st.model_code == 24) st.batt_raw = st.param_buf[34];
}

inline void load_image(ProgramState& st, const StoredImage& img) {
  st = ProgramState{};
  st.model_code = img.model_code;
  st.model_id = st.model_id_var = img.model_code;
  st.serial_no = img.serial_no;
  st.sn_hi = img.serial_no / 256;
  st.sn_lo = img.serial_no % 256;
  for (std::size_t i = 0; i < img.bytes.size(); ++i) st.param_buf[19 + i] = img.bytes[i];
  for (auto [e, v] : img.preset) st.param_buf[static_cast<std::size_t>(e)] = v;
}

inline CodecResult decode(ProgramState& st) { return find_family(st.model_code)->decoder(st); }

inline CodecResult encode(ProgramState& st) {
  return find_family(st.model_code)->encoder(st);
}

// Every test runs with a scripted message box so notices are recorded, not shown.
class CodecTest : public ::testing::Test {
 protected:
  void SetUp() override { set_message_box(&box); }
  void TearDown() override { set_message_box(nullptr); }
  ScriptedMessageBox box;
  ProgramState st;
};

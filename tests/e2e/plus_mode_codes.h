#pragma once
// The mode field of the plus families' image (element 19, bits 2..7), as the image layout tables
// give it: each mode the mode button names and its bits.

#include <vector>

namespace e2e {

struct PlusMode {
  const char* name;  // as the mode button shows it
  int code;          // the mode field's bits in element 19
};
inline constexpr int kPlusModeMask = 0xFC;

// The dual-chamber plus families (28, 21): every mode of the list.
inline const std::vector<PlusMode>& plus_dual_modes() {
  static const std::vector<PlusMode> modes = {
      {"VVI", 84},   {"VOO", 68},   {"VVT", 92},   {"OVO", 80},   {"AAI", 20},   {"AOO", 4},
      {"AAT", 28},   {"OAO", 16},   {"DDD", 124},  {"VDD", 120},  {"DOO", 100},  {"DDI", 116},
      {"ODO", 48},   {"DVI", 52},   {"DDDR", 252}, {"VDDR", 248}, {"DOOR", 228}, {"DDIR", 244},
      {"DVIR", 180}, {"VVIR", 212}, {"VOOR", 196}, {"VVTR", 220}, {"AAIR", 148}, {"AOOR", 132},
      {"AATR", 156}, {"OFF", 0}};
  return modes;
}

// The single-chamber plus families (19, 16): the single-chamber modes and OFF.
inline const std::vector<PlusMode>& plus_single_modes() {
  static const std::vector<PlusMode> modes = {
      {"VVI", 84},   {"VOO", 68},   {"VVT", 92},   {"OVO", 80},   {"AAI", 20},
      {"AOO", 4},    {"AAT", 28},   {"OAO", 16},   {"VVIR", 212}, {"VOOR", 196},
      {"VVTR", 220}, {"AAIR", 148}, {"AOOR", 132}, {"AATR", 156}, {"OFF", 0}};
  return modes;
}

}  // namespace e2e

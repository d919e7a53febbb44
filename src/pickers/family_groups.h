#pragma once
// The family groups the picker lists and the panel's picker rules tell apart, by model_code.

#include <initializer_list>

namespace pickers::family {

inline bool in(int code, std::initializer_list<int> set) {
  for (int c : set)
    if (c == code) return true;
  return false;
}

inline bool single_chamber(int c) { return in(c, {1, 2, 3, 4, 9, 11}); }
inline bool dual_chamber(int c) { return in(c, {5, 6, 7, 8, 10}); }
inline bool dual_rr_or_plus(int c) { return in(c, {12, 24, 16, 19, 21, 28}); }
inline bool plus(int c) { return in(c, {16, 19, 21, 28}); }
inline bool single_rr(int c) { return in(c, {13, 25, 27, 29, 30}); }

}  // namespace pickers::family

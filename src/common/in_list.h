#pragma once
// Whether a value is one of a short written list (modes, selectors).

#include <initializer_list>

namespace sets {

inline bool in(int value, std::initializer_list<int> list) {
  for (int v : list)
    if (v == value) return true;
  return false;
}

}  // namespace sets

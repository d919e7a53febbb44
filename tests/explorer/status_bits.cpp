#include "status_bits.h"

#include <array>

namespace explorer {

namespace {

struct WrittenWithOthers {
  std::vector<int> families;
  int element;
  int mask;
};

// One row a place in the image. Bits past the bytes a programming sends (the battery bytes) are
// never written by one; they are listed all the same, as no programming's value.
const std::array<WrittenWithOthers, 11> kWrittenWithOthers{{
    // The single-chamber battery byte: noise (bit 6) and magnet switch (bit 7) above the count.
    {{1, 2, 3, 4}, 26, 0xC0},
    {{9}, 31, 0xC0},
    {{11}, 29, 0xC0},
    // The dual-chamber, VDD and CRT image: family 8's A polarity follows its V polarity; the
    // magnet switch in element 27 and the noise bits above the battery count on 6, 7, 8;
    // everything of element 30 below the battery state on 5 and 10.
    {{8}, 24, 0x80},
    {{6, 7, 8}, 27, 0x40},
    {{6, 7, 8}, 30, 0xC0},
    {{5, 10}, 30, 0x3F},
    // The dual-chamber rate-responsive and the plus images: atrial and ventricular noise in
    // element 19 below the mode, the magnet switch in element 21 (22 on the plus families).
    {{12, 24, 16, 19, 21, 28}, 19, 0x03},
    {{12, 24}, 21, 0x80},
    {{16, 19, 21, 28}, 22, 0x80},
    // The single-chamber rate-responsive status byte: noise (bit 0), end of life (1), elective
    // replacement (2), magnet switch (3).
    {{13, 25, 27, 29, 30}, 31, 0x0F},
}};

}  // namespace

std::vector<std::pair<int, int>> bits_written_with_others(int family) {
  std::vector<std::pair<int, int>> out;
  for (const WrittenWithOthers& row : kWrittenWithOthers)
    for (const int f : row.families)
      if (f == family) out.push_back({row.element, row.mask});
  return out;
}

}  // namespace explorer

#pragma once
// Fixed code tables of the implants, built once and read by the codecs, the screens and the
// pickers: amplitude volts of the plus families, pulse-width and rate-response slope codes of
// the single-chamber rate-responsive families, impedance ohms by impedance code.

#include <array>

namespace fixed {

// Amplitude in volts by amplitude index (plus families).
inline constexpr std::array<double, 32> amp_tbl{0.2, 0.4, 0.6, 0.8, 1,   1.3, 1.6, 1.8, 2,   2.3, 2.4,
                                                2.6, 2.9, 3.1, 3.3, 3.5, 3.8, 4.1, 4.4, 4.7, 5,   5.2,
                                                5.4, 5.7, 6,   6.2, 6.5, 6.7, 7,   7.1, 7.3, 7.5};

// 6-bit pulse-width code by pulse-width index (single-chamber rate-responsive families).
inline constexpr std::array<int, 20> pw_code_tbl{2,  3,  4,  5,  6,  7,  8,  10, 13, 16,
                                                 20, 23, 26, 29, 33, 36, 39, 42, 46, 49};

// Rate-response slope code by slope index.
inline constexpr std::array<int, 16> rr_slope_tbl{7,  8,  10, 12, 14, 17, 21, 26,
                                                  31, 36, 44, 53, 64, 76, 92, 110};

// Lead impedance in ohms by impedance code 0..60. Entry 36 lies between its neighbours so the
// table keeps rising with the code.
inline constexpr std::array<int, 61> imp_ohm_tbl = {
    240, 250, 255, 259, 264, 268, 273,  277,  282,  286,  291,  295,  300, 304, 311, 319,
    326, 334, 341, 348, 356, 363, 370,  378,  385,  393,  400,  410,  421, 431, 441, 452,
    462, 472, 483, 493, 496, 500, 520,  540,  560,  580,  600,  625,  650, 675, 700, 733,
    766, 800, 833, 866, 900, 950, 1000, 1050, 1100, 1200, 1250, 1300, 1500};

}  // namespace fixed

#pragma once
// The fixed tables the main window builds at load, zero-based, never written afterwards.

#include <array>

#include "models/codec_fixed_tables.h"

// Amplitude volts, pulse-width codes and rate-response slope codes are the codec's own tables.
using fixed::amp_tbl;
using fixed::pw_code_tbl;
using fixed::rr_slope_tbl;

// Lead impedance in ohms by impedance code 0..60. Entry 36 lies between its neighbours so the
// table keeps rising with the code.
inline constexpr std::array<int, 61> imp_ohm_tbl = {
    240, 250, 255, 259, 264, 268, 273, 277, 282, 286, 291, 295, 300, 304, 311, 319,
    326, 334, 341, 348, 356, 363, 370, 378, 385, 393, 400, 410, 421, 431, 441, 452,
    462, 472, 483, 493, 496, 500, 520, 540, 560, 580, 600, 625, 650, 675, 700, 733,
    766, 800, 833, 866, 900, 950, 1000, 1050, 1100, 1200, 1250, 1300, 1500};

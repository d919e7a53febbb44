#pragma once
// The fixed tables the main window builds at load, zero-based, never written afterwards.

#include <array>

#include "models/codec_fixed_tables.h"

// Amplitude volts, pulse-width codes, rate-response slope codes and impedance ohms are the
// codec's own tables.
using fixed::amp_tbl;
using fixed::imp_ohm_tbl;
using fixed::pw_code_tbl;
using fixed::rr_slope_tbl;

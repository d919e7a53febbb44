#pragma once
// The per-group blocks of the encoders; encode_params and encode_plus_params choose one by model_code.

#include "models/codec_common.h"

namespace codec {

void encode_single(Encoding& e);     // 1, 2, 3, 4, 9, 11
void encode_dual(Encoding& e);       // 5, 6, 7, 8, 10
void encode_dual_rr(Encoding& e);    // 12, 24
void encode_single_rr(Encoding& e);  // 13, 25, 27, 29, 30
void encode_plus(Encoding& e);       // 16, 19, 21, 28

// Amplitude code of index i on the rate-responsive families (12, 24 and 13, 25, 27, 29, 30):
// the amplitude button j = i up to 31 (13..30: j = i + 16 below 16, i - 16 from 16), and
// j = 4i - 93 for i from 32 to 35; nothing outside 0..35.
std::optional<int> amp_button_dr(int i);
std::optional<int> amp_button_rr(int i);
std::optional<int> amp_code(int model_code, std::optional<int> button);
// Index whose code is `code`, looking through indexes 0..last.
std::optional<int> amp_index_of(int model_code, int code, bool rr, int last = 35);

// Families 5, 6, 7, 8, 10: the interval count of rate index `rate_idx` in `mode` (the AV delay
// of `pavi_idx` taken off in OVO and the dual modes); nullopt when it cannot be formed.
std::optional<int> dual_interval_count(int model_code, int mode, double rate_idx, int pavi_idx);
// The modes whose element 29 low nibble carries the hysteresis count (VVI, VVT, AAI, AAT).
bool dual_hyst_mode(int mode);

// Mode code table of the dual-chamber rate-responsive and plus families (26 modes).
extern const std::array<int, 26> kModeCodesDR;

// The elements the dual-chamber rate-responsive and the plus families lay out alike
// (codec_rr_layout.cpp). Each reads or writes its elements only.
bool is_at_mode(int mode_idx);  // DDD, VDD, DDDR, VDDR: the anti-tachy therapy runs
void decode_rr_mode(Decoding& d);                                          // 19
void decode_rr_pulse_widths(Decoding& d);                                  // 20
void decode_rr_timing(Decoding& d, const IndexLists& lists);               // 23..26
void decode_rr_delays_and_response(Decoding& d, const IndexLists& lists);  // 29..32
// True when a mode of the table was written (not one kept as read, not one refused).
bool encode_rr_mode(Encoding& e);
void encode_rr_pulse_widths(Encoding& e);
void encode_rr_timing(Encoding& e);
void encode_rr_delays_and_response(Encoding& e);

}  // namespace codec

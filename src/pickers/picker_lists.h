#pragma once
// What each value picker offers on a family: which value buttons show, the caption each one
// carries and the value a choice of it stores. Tags and tooltips never change (value_lists.h);
// only captions and the set of buttons shown differ by family and selector. Marks, red rules and
// windows belong to the pickers themselves.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pickers {

struct Offer {
  int button = 0;         // position of the value button
  std::string caption;    // the text it shows
  int stored = 0;         // the value a choice stores (an index, a code or an hour)
  int flag = -1;          // amplitude 3.5 V choice of families 7 and 8: amp35_*_on it stores; -1 none
  bool enabled = true;    // shown but disabled (amplitude list of families 3 and 4)
  // Hover text written for this opening ("": none); nullopt keeps the design one.
  std::optional<std::string> tooltip{};
};

struct OfferList {
  std::vector<Offer> offers;
  int window_height = 0;  // outer height in twips; 0 keeps the design height
};

// True when a choice in the list stores v.
bool stores(const OfferList& list, int v);

// Number texts as the captions carry them: `shortest` ("0.2", "1", "14.5") for computed values,
// `with_blank` (" 30", " 2000") where the picker writes a number with the leading blank.
std::string shortest(double x);
std::string with_blank(long long n);

// Pulse width (Fp): sel_pw 0 atrial/single, 1 ventricular, 2 left ventricle.
OfferList pw_offers(int model_code, int sel_pw);
std::string pw_window_caption(int model_code, int sel_pw);

// Sensitivity (Fsn): sel_sens 0 atrial/single, 1 or 2 ventricular. The implant's `serial_no`
// picks the serial variants of families 9 (with `mode_caption` the caption of the mode button)
// and 25.
OfferList sens_offers(int model_code, int sel_sens, int serial_no, const std::string& mode_caption);

// Amplitude (Fam): sel_amp 0 atrial/single, 1 ventricular, 2 LV. An empty list: the family
// offers no list for the selector.
OfferList amp_offers(int model_code, int sel_amp);
// The amplitude texts of the plus families, index 0..31 ("0.2" .. "7.5", whole volts bare).
const std::vector<std::string>& amp_tbl_texts();

// AV interval (av_delay_picker): sel_delay 0 paced, 1 sensed, 2 A-LV, 8 VV delay. `mode_is_vdd`: the mode
// button shows "VDD" (A-LV list of the older dual-chamber families).
OfferList av_offers(int model_code, int sel_delay, bool mode_is_vdd);
// The three dynamic AV steps (sel_delay 5, 6, 7): the AV delays captioned with their sensed
// delay, as many as the family's step fields hold.
OfferList dynamic_av_offers(int model_code);

// Rate in bpm (Frt) by sel_param: 0/2 single-chamber bpm/ms, 20/26 plus bpm/ms, 21 night,
// 9 and 10 rate-drop upper and lower limit, 3 temporary rate.
OfferList rate_bpm_offers(int model_code, int sel_param, int serial_no);

// Rate in ms (Frtms): the family groups 5..8, 10; 12, 24, 16, 19, 21, 28; 13, 25, 27, 29, 30.
// `ms_view`: captions in milliseconds. Empty for any other family.
OfferList rate_ms_offers(int model_code, bool ms_view);
// The rate in bpm of index i on the family's ms-picker list; nullopt outside it.
std::optional<int> rate_ms_bpm(int model_code, int idx);

// Refractory (Frf): the values of the family group, as captions.
OfferList refr_offers(int model_code);

// Upper rate: Furd for the dual-chamber (stored: the code), rate-responsive and plus families
// (stored: index, + 24 on 13, 25, 27, 29, 30 for sel_param 7 and 8); furs on the single-chamber
// families. sel_param 1/7 upper rate, 8 sensor upper rate, 5/6 dynamic rates, 17 A-trigger rate.
OfferList urate_offers(int model_code, int sel_param);

// furs as the night/day start list: sel_param 22/24 hours 0..23, 23/25 minutes 0, 15, 30, 45.
OfferList time_offers(int sel_param);

// Futr: sel_param 27 upper-rate behaviour, 28 LV polarity.
OfferList upper_mode_offers(int sel_param);

// Hysteresis (fhy). `interval_ms`: the basic interval at rate_idx (0 when there is none).
// `av_hyst`: the AV hysteresis list of 12, 24, 16, 19, 21, 28 (else their rate hysteresis list).
// On the single- and dual-chamber families a percentage the implant cannot hold at that
// interval is not offered; on the dual-chamber families a percent button's hover text is the
// milliseconds of its column neighbour, as a bare number. No other button of these lists has a
// hover text: the design ones are numbers of no value shown here.
OfferList hyst_offers(int model_code, bool av_hyst, double interval_ms);
// The single- and dual-chamber conversions of a hysteresis percentage into shown milliseconds:
// what the implant holds at the basic interval (a dual-chamber count that does not fit: 0).
int hyst_ms_single(int percent, double interval_ms);
int hyst_ms_dual(int percent, double interval_ms);
// The hysteresis the dual-chamber families hold: `percent` of the basic interval in 15.625 ms
// steps, in four bits. nullopt when the count does not fit (20 % below 49 bpm, 15 % below 37).
std::optional<int> hyst_count_dual(double percent, double interval_ms);

// Pacing modes (fmd): the buttons shown and their captions (with the family's relabels).
OfferList mode_offers(int model_code);

// Counts (Frmbeats) by sel_param: 11, 12 rate-drop detections, 13 duration, 14 slope, 15 down
// time, 16 up time, 18, 19 A-tachy entry and exit counts.
OfferList count_offers(int model_code, int sel_param);

// Rate-drop intervention rate (frdrt): 33 buttons captioned with their tags (31 on the plus
// families).
OfferList rate_drop_offers(int model_code);

// Blanking (Fbl): 4 buttons, design captions.
OfferList blank_offers();

// The list an index field takes its values from, on the families whose image holds the index
// itself (12, 24, 13, 25, 27, 29, 30, 16, 19, 21, 28; urate_mode_idx on 5, 6, 7, 8, 10): what its
// picker offers. An index the list does not store names no value, though the image holds it.
// nullptr where the field has no such list on the family (a code read through the codec's
// tables, or every value of its bits named). `serial_no` picks family 25's sensitivity scale.
// The list lives as long as the program.
const OfferList* index_list(std::string_view field, int model_code, int serial_no);

}  // namespace pickers

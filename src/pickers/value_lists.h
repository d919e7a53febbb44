#pragma once
// The value tables held by the pickers' value buttons: for each button the caption shown, the
// Tag and the ToolTipText (codes, intervals, second values), exactly as the buttons carry them
// when a picker is loaded but not set up. The codec, the family screens, the rules and the
// pickers all read these tables; nothing reads a value back from a widget.
//
// Every look-up is bounded: an index outside the list, or a half index that does not round to
// an entry, gives std::nullopt, never a neighbouring entry.

#include <optional>
#include <span>
#include <string_view>

namespace pickers {

struct ValueButton {
  std::string_view caption;
  std::string_view tag;
  std::string_view tooltip;
};

// One list per picker window, named form_buttonarray.
enum class List {
  fmd_sm,            // pacing mode, 26 buttons: captions = mode names, tags of 0..7 = single-chamber mode codes
  Fam_sa,            // amplitude, 48 buttons: caption = tooltip = volts, tag = 192 + amplitude code
  Fp_pw,             // pulse width, 20 buttons: caption ms, tag = single-chamber code, tooltip 0.122 steps (0..11)
  Fsn_ss,            // sensitivity, 16 buttons (8..15 repeat 0..7): caption mV, tooltip ventricular mV, tag code
  Frf_sf,            // refractory, 21 buttons: tag (dual chamber ms), caption (= tag + 8), tooltip 200 + 25 i
  Frt_sp,            // rate in bpm, 65 defined buttons: tag bpm, tooltip interval ms
  Frtms_spms,        // rate in ms, 51 buttons: tag bpm, tooltip interval ms (dual chamber families)
  fhy_shp,           // hysteresis, 21 buttons: captions 0..4 "0 %".."20 %", tags 0..9 percent, tooltips
  furs_surs,         // single-chamber upper rate, 28 buttons: caption bpm, tag interval code
  Furd_surd,         // upper rate, 51 buttons: tag 6-bit interval code, caption bpm, tooltip 80 + 2 i
  Frmbeats_rdbeats,  // counts, 30 buttons: caption = tooltip = i + 1, tags of 0..7 = 30 .. 240 beats
  Fav_sav,           // AV delay, 23 buttons: caption 20 + 15 i, tag sensed / tooltip paced delay (0..14)
  Fbl_sbl,           // blanking, 4 buttons: caption = tag ms, tooltip
  frdrt_RD,          // rate-drop intervention rate, 33 buttons: tag bpm (caption = tag)
  Futr_Sutr,         // upper-rate behaviour, 4 buttons: captions "OFF", "2:1 Block", "Wenkebk", "-"
};

// The list's buttons as a reader sees them on the family `model_code`: the design texts, except
// where the family's picker keeps other captions for readers (the refractory buttons of the
// dual-chamber families 5, 6, 7, 8, 10 caption their Tag with a leading blank).
std::span<const ValueButton> value_list(List list, int model_code);

// Number of buttons of the list (the same on every family).
int list_size(List list);

// Bounded readers. `idx` is a button index; a real index (the single-chamber rate may hold a
// half step) is rounded half to even first. Out of the list: std::nullopt.
std::optional<ValueButton> button(List list, int model_code, double idx);
std::optional<std::string_view> caption_text(List list, int model_code, double idx);
std::optional<std::string_view> tag_text(List list, int model_code, double idx);
std::optional<std::string_view> tooltip_text(List list, int model_code, double idx);
// The number each text spells (num::val: leading blanks skipped, empty text reads 0).
std::optional<double> caption_value(List list, int model_code, double idx);
std::optional<double> tag_value(List list, int model_code, double idx);
std::optional<double> tooltip_value(List list, int model_code, double idx);

enum class Match { first, last };
enum class Field { caption, tag, tooltip };

// Index of the button among [from, to] (inclusive, clipped to the list; to < 0 means the last
// button) whose field, read as a number, equals `value`; std::nullopt when none does. A blank
// text holds no value and never matches (an empty Tag is not the code 0).
std::optional<int> find_value(List list, int model_code, Field field, double value,
                              Match which = Match::first, int from = 0, int to = -1);

// Index of the button among [from, to] whose field value v satisfies lo <= v <= hi.
std::optional<int> find_within(List list, int model_code, Field field, double lo, double hi,
                               Match which = Match::first, int from = 0, int to = -1);

// The 26-entry pacing-mode list: mode_name(0) = "VVI" ... mode_name(25) = "OFF".
std::optional<std::string_view> mode_name(int mode_idx);

}  // namespace pickers

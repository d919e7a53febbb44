#pragma once
// The fifteen value pickers: their design captions, value-button grids and design sizes.
// Every opening starts from this design state.

#include <string_view>

namespace pickers {

enum class PickerKind {
  Fam,       // amplitude
  av_delay_picker,       // AV interval
  Fbl,       // blanking
  fhy,       // hysteresis
  fmd,       // pacing mode
  Fp,        // pulse width
  frdrt,     // rate-drop intervention rate
  Frf,       // refractory
  Frmbeats,  // counts
  Frt,       // rate in beats per minute
  Frtms,     // rate in milliseconds
  Fsn,       // sensitivity
  Furd,      // upper rate and rate-like lists
  furs,      // single-chamber upper rate, night and day times
  Futr,      // upper-rate behaviour, LV polarity
};
inline constexpr int kPickerKindCount = 15;

struct PickerLayout {
  std::string_view name;     // window name, as set_active_frm compares it
  std::string_view caption;  // window caption after loading
  int buttons;               // value buttons in the control array
  int columns;               // buttons to a row (or to a column when down_columns)
  bool down_columns;         // numbered down the columns (hysteresis)
  int button_width;          // twips
  int button_height;         // twips
  int pitch_x;               // twips between button left edges
  int pitch_y;               // twips between button top edges
  int client_width;          // design client area, twips
  int client_height;         // design client height, twips (0: set by every opener)
  int load_height;           // outer height the load sets, twips (0: none)
  double font_size;          // value-button caption size, points
};

const PickerLayout& layout(PickerKind kind);

// Left and top of value button i in the picker's client area, twips.
int button_left(PickerKind kind, int i);
int button_top(PickerKind kind, int i);

// Height a fixed tool window's caption bar and frame add to its client area, twips.
inline constexpr int kToolFrameTwips = 375;

}  // namespace pickers

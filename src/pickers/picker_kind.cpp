#include "pickers/picker_kind.h"

#include <array>

namespace pickers {
namespace {

constexpr std::array<PickerLayout, kPickerKindCount> kLayouts = {{
    {"Fam", "Amplitude", 48, 8, false, 975, 525, 1200, 720, 9645, 4350, 0, 12},
    {"av_delay_picker", "A V Interval", 23, 4, false, 975, 525, 1200, 720, 4875, 2940, 0, 12},
    {"Fbl", "Blanking", 4, 2, false, 975, 525, 1200, 720, 2445, 1455, 0, 12},
    {"fhy", "Hysteresis", 21, 5, true, 975, 525, 1200, 720, 6015, 3690, 0, 12},
    {"fmd", "Mode", 26, 4, false, 975, 525, 1200, 720, 4830, 5055, 0, 12},
    {"Fp", "Pulse Width", 20, 4, false, 975, 525, 1200, 720, 4830, 3645, 0, 12},
    // All four rows in view: an outer height of 2910 twips would leave the client area 2535 high
    // and cut the last row (134 to 144 bpm) off.
    {"frdrt", "Form1", 33, 9, false, 975, 525, 1200, 720, 10830, 2910, 0, 12},
    {"Frf", "Refractory", 21, 4, false, 975, 525, 1200, 720, 4800, 4350, 3255, 12},
    {"Frmbeats", "Form1", 30, 5, false, 975, 525, 1200, 720, 6000, 0, 0, 12},
    {"Frt", "Rate(BPM)", 99, 9, false, 975, 525, 1200, 720, 10845, 3630, 0, 12},
    {"Frtms", "Rate", 51, 6, false, 975, 525, 1200, 720, 7230, 6495, 0, 12},
    {"Fsn", "Sensing  (mV)", 16, 4, false, 975, 525, 1200, 720, 4815, 1455, 0, 12},
    // Drawn at 8.25 points; every opener sets 12 before it shows the picker.
    {"Furd", "Upper Rate (BPM)", 51, 6, false, 975, 525, 1200, 720, 7230, 5055, 0, 12},
    {"furs", "Upper Rate (BPM)", 28, 7, false, 975, 525, 1200, 720, 8400, 2895, 0, 12},
    {"Futr", "Upper Mode", 4, 1, false, 1455, 255, 1200, 360, 1710, 1095, 0, 8.25},
}};

}  // namespace

const PickerLayout& layout(PickerKind kind) { return kLayouts[static_cast<std::size_t>(kind)]; }

int button_left(PickerKind kind, int i) {
  const auto& l = layout(kind);
  const int col = l.down_columns ? i / 5 : i % l.columns;
  return 120 + l.pitch_x * col;
}

int button_top(PickerKind kind, int i) {
  const auto& l = layout(kind);
  const int row = l.down_columns ? i % 5 : i / l.columns;
  return 120 + l.pitch_y * row;
}

}  // namespace pickers

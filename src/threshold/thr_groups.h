#pragma once
// The family groups of the threshold test: each has its own frame forms, parameter row and
// index lowered by a step.

enum class ThrGroup {
  None,      // a code that no group knows (0: no implant)
  Single,    // 1..4, 9, 11
  Dual,      // 5..8, 10: every step and the end are programming requests
  DualRR,    // 12, 24
  SingleRR,  // 13, 25, 27, 29, 30
  Plus,      // 16, 19, 21, 28
};

ThrGroup thr_group(int model_code);

// The families whose window offers a chamber (5..8, 10, 12, 24 and the plus families).
bool thr_has_chamber(int model_code);

// Parameter bytes the step frame carries for the family (0 for no group).
int thr_param_bytes(int model_code);

// What the test lowers, and on which chamber (index of the chamber selector).
enum class ThrOption { None, Amplitude, PulseWidth, Sensitivity };

// Pacing modes the test runs in.
inline constexpr int kModeVVI = 0;
inline constexpr int kModeAAI = 4;
inline constexpr int kModeDDD = 8;
inline constexpr int kModeVDD = 9;

#pragma once
// Values the codecs derive from the parameter image for other subsystems: the threshold-test
// result texts (read by the command-log panel and the reports) and the battery label as the
// single-chamber decoders set it (the display copies it into the panel).

#include <array>
#include <string>

// None: no status colour (no reading, or a reading no cell can give).
enum class BatteryColour { Green, Blue, Red, None };

struct CodecState {
  // Threshold-test result, texts without unit; single-chamber families use the _v pair.
  std::string thr_amp_a;
  std::string thr_amp_v;
  std::string thr_sens_a;
  std::string thr_sens_v;
  // The plus families also carry the pulse widths and the left ventricle's values.
  std::string thr_amp_lv;
  std::string thr_pw_a;
  std::string thr_pw_v;
  std::string thr_pw_lv;
  int thr_amp_idx = 0;
  int thr_sens_idx = 0;

  // Battery label `battery_label` as the last decoder that reads the battery wrote it.
  std::string bats_caption = "......";
  BatteryColour bats_colour = BatteryColour::Green;

  // Hysteresis in ms as text, written by the dual-chamber decoder for the matched hysteresis
  // button (tooltip of that picker button); empty until a decoder sets it.
  std::array<std::string, 5> fhy_tooltips{};
};

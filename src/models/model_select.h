#pragma once
// The offline choice of a family from the Models menu: loads the family's nominal set so that a
// parameter set can be prepared without an implant. The steps that belong to windows and other
// subsystems go through ModelSelectHooks, so the choice runs headless.

#include "common/program_state.h"

class ModelSelectHooks {
 public:
  virtual ~ModelSelectHooks() = default;
  // is_log_chosen := 0: the log path is built from family and serial number from now on.
  virtual void clear_log_choice() {}
  // When the marker stream runs: switch it off and wait (bounded) until the billboard closes.
  virtual void stop_marker_stream() {}
  // Unload the threshold window when it is loaded.
  virtual void unload_threshold_window() {}
  // Clear the rate-response "Show" box and the log grid (row count 0).
  virtual void clear_panel_and_log_grid() {}
  // listed_serial := 0; serial label "-----", battery label "---".
  virtual void show_no_implant() {}
  // Move the Models menu tick from entry `from` to entry `to`.
  virtual void move_menu_tick(int /*from*/, int /*to*/) {}
  // listed_log_name := "" and Cancel: every working value from its twin, then the display update.
  virtual void cancel(ProgramState& st);
  // Set up the live ECG strip again.
  virtual void init_ecg() {}
  // Open the family's offline command log (serial 65535) and list it (header written when empty).
  virtual void load_offline_log(int /*model_code*/, int /*record_length*/) {}
  // "* Life (Approx) --- yrs" ... in the pacemaker information panel.
  virtual void reset_pacer_info() {}
  // Rerun the longevity window's load when it is loaded and visible.
  virtual void reload_longevity() {}
};

// Models menu entry `index` chosen (mod0.Click). An index outside 0..20 applies no nominal set;
// the other steps run with the family in force. Returns whether a nominal set was applied.
bool Model_select(ProgramState& st, int index, ModelSelectHooks& hooks);

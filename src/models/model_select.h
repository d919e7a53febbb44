#pragma once
// The offline choice of a family from the Models menu: loads the family's nominal set so that a
// parameter set can be prepared without an implant. The steps that belong to windows and other
// subsystems go through ModelSelectHooks, so the choice runs headless.

#include "common/program_state.h"

class ModelSelectHooks {
 public:
  virtual ~ModelSelectHooks() = default;
  // When the marker stream or an ECG recording runs: switch it off, so that nothing of the
  // implant before is recorded into the new family's files.
  virtual void stop_marker_stream() {}
  // Close the windows that belong to the implant before: the threshold test (through its own
  // end), temporary pacing, the tool and statistics windows and the recording viewer.
  virtual void close_implant_windows() {}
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

// Models menu entry `index` chosen (mod0.Click). A log picked in the log browser is no longer in
// use (is_log_chosen := 0): the family's files are found by family and serial number from now
// on. The implant read before is no longer in hand: no read identifies one (answered_implant
// none) until the next interrogation. An index outside 0..20 applies no nominal set; the other
// steps run with the family in force. Returns whether a nominal set was applied.
bool select_model(ProgramState& st, int index, ModelSelectHooks& hooks);

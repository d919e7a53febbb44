#include "models/model_select.h"

#include "common/families.h"
#include "common/owed_threshold_end.h"
#include "models/implant_session.h"
#include "models/model_family.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

void ModelSelectHooks::cancel(ProgramState& st) { restore_from_twins(st); }

bool select_model(ProgramState& st, int index, ModelSelectHooks& hooks) {
  st.is_log_chosen = false;
  hooks.stop_marker_stream();
  // The implant read before is no longer in hand: its session ends here.
  leave_implant_in_hand(st);
  hooks.close_implant_windows();
  hooks.clear_panel_and_log_grid();

  // No implant is in hand from here on: nothing is filed under the one read before (a recording,
  // an entry, the serial box's offer) until a read names the implant under the wand.
  st.answered_implant.reset();
  st.sn_hi = 255;
  st.sn_lo = 255;
  st.serial_no = kNoImplantSerial;
  st.family_from_menu = true;
  st.batt_volts = 0;
  // No implant owes an end here; the one read before keeps its own.
  take_up_owed_threshold_end(st);
  hooks.show_no_implant();

  st.model_menu_idx = index;
  hooks.move_menu_tick(st.checked_model_item, index);
  st.checked_model_item = index;

  const bool applied = apply_menu_nominal(st, index);

  hooks.cancel(st);
  hooks.init_ecg();
  hooks.load_offline_log(st.model_code, is_plus_family(st.model_code) ? 189 : 149);
  hooks.reset_pacer_info();
  hooks.reload_longevity();
  return applied;
}

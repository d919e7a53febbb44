#pragma once
// Selectors and hand-over flags of the value pickers and their openers.

struct PickerState {
  // Which parameter the open picker edits (chamber, limit, timer); set by the opener.
  int sel_amp = 0;
  int sel_pw = 0;
  int sel_sens = 0;
  int sel_refr = 0;
  int sel_delay = 0;
  int sel_hyst = 0;
  int sel_param = 0;
  int sel_options = 0;

  // Click point of the last mouse-down inside a parameter button, in twips of that button.
  double mouse_x = 0;
  double mouse_y = 0;

  // -1/0: the longevity window opened the picker (a choice recalculates), the threshold
  // window opened it (the unload refreshes that window's parameter row).
  int life_recalc = 0;
  int thr_grid_refresh = 0;

  // -1 while the AV interval picker writes a check box itself, so its click stores nothing.
  int is_lv_box_sync = 0;

  // Temporary pacing rate: button index of the rate picker and the code the command sends.
  int temp_rate_idx = 14;
  int temp_rate_code = 0;
};

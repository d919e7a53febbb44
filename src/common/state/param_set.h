#pragma once
// One value per programmable parameter. The working set and the implant twins are this same
// struct twice (ModelState::par and ModelState::pm); save_para copies one to the other.
// Names ending in _idx are indexes into the family's value list; _on are flags
// (biv_on, am_on, dyn_avi_on, arc_on, mri_on hold -1/0, the others 1/0).
//
// A field whose code from the implant names no entry of its list holds unread_value(code): far
// below every index and flag, so every list look-up misses (the panel shows "---"), the working
// value and its twin agree (no pending change), and the encoders write `code` back into the
// field's bits until a value is chosen. What was read is what is written.

inline constexpr int kUnreadBase = -1000000;
constexpr int unread_value(int code) { return kUnreadBase - code; }
constexpr bool is_unread(double v) { return v <= kUnreadBase; }
constexpr int unread_code(double v) { return kUnreadBase - static_cast<int>(v); }

struct ParamSet {
  int mode_idx = 0;
  // Single-chamber families can hold a half step (odd rate code): kept as a real so that an
  // untouched rate encodes back to the code it was read from.
  double rate_idx = 0;
  int amp_a_idx = 0;
  int amp_v_idx = 0;
  int pw_a_idx = 0;
  int pw_v_idx = 0;
  int sens_a_idx = 0;
  int sens_v_idx = 0;
  int refr_a_idx = 0;
  int refr_v_idx = 0;
  int pvarp_idx = 0;
  int hyst_idx = 0;
  int pavi_idx = 0;
  int urate_idx = 0;
  int savi_idx = 0;
  int dyn_avi1_idx = 0;
  int dyn_avi2_idx = 0;
  int dyn_rate1 = 0;
  int dyn_rate2 = 0;
  int blank_idx = 0;
  int urate_mode_idx = 0;
  int pol_a = 0;
  int pol_v = 0;
  int pol_sens = 0;
  int alv_delay_idx = 0;
  int pw_lv_idx = 0;
  int biv_on = 0;
  int am_on = 0;
  int rdrop_on = 0;
  int rdrop_det1_idx = 0;
  int rdrop_det2_idx = 0;
  int rdrop_rate_idx = 0;
  int rdrop_dur_idx = 0;
  int rdrop_upper_idx = 0;
  int rdrop_lower_idx = 0;
  int amp35_a_on = 0;
  int amp35_v_on = 0;
  int dyn_avi_on = 0;
  int av_hyst_idx = 0;
  int hyst_search_on = 0;
  int av_hyst_search_on = 0;
  int rr_urate_idx = 0;
  int rr_up_idx = 0;
  int rr_down_idx = 0;
  int rr_slope_idx = 0;
  int at_rate_idx = 0;
  int at_entry_idx = 0;
  int at_exit_idx = 0;
  int at_on = 0;
  int autopol_on = 0;
  int arc_on = 0;
  int mri_on = 0;
  int night_rate_idx = 0;
  int night_on = 0;
  int night_min_idx = 0;
  int night_hour = 0;
  int auto_day_on = 0;
  int day_min_idx = 0;
  int day_hour = 0;
  int ldmon_only_on = 0;
  int pvc_on = 0;
  int vsp_on = 0;
  int ncap_on = 0;
  int af_on = 0;
  int lv_aux_code = 0;
  int amp_lv_idx = 0;
  int pol_lv_idx = 0;
  int lv_first_on = 0;
  int lv_only_on = 0;
  int am_a_on = 0;
  int am_v_on = 0;

  bool operator==(const ParamSet&) const = default;
};

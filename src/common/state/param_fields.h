#pragma once
// Every value of ParamSet, in its order, for code that works on a set value by value (what
// differs between two sets, a merge of one into another).

#include "common/state/param_set.h"

// How many values ParamSet holds.
inline constexpr int kParamFieldCount = 71;

// Calls f(&ParamSet::member) for each of the 71 values (rate_idx is the one double).
template <class F>
constexpr void for_each_param_field(F&& f) {
  f(&ParamSet::mode_idx); f(&ParamSet::rate_idx); f(&ParamSet::amp_a_idx); f(&ParamSet::amp_v_idx);
  f(&ParamSet::pw_a_idx); f(&ParamSet::pw_v_idx); f(&ParamSet::sens_a_idx);
  f(&ParamSet::sens_v_idx); f(&ParamSet::refr_a_idx); f(&ParamSet::refr_v_idx);
  f(&ParamSet::pvarp_idx); f(&ParamSet::hyst_idx); f(&ParamSet::pavi_idx); f(&ParamSet::urate_idx);
  f(&ParamSet::savi_idx); f(&ParamSet::dyn_avi1_idx); f(&ParamSet::dyn_avi2_idx);
  f(&ParamSet::dyn_rate1); f(&ParamSet::dyn_rate2); f(&ParamSet::blank_idx);
  f(&ParamSet::urate_mode_idx); f(&ParamSet::pol_a); f(&ParamSet::pol_v); f(&ParamSet::pol_sens);
  f(&ParamSet::alv_delay_idx); f(&ParamSet::pw_lv_idx); f(&ParamSet::biv_on); f(&ParamSet::am_on);
  f(&ParamSet::rdrop_on); f(&ParamSet::rdrop_det1_idx); f(&ParamSet::rdrop_det2_idx);
  f(&ParamSet::rdrop_rate_idx); f(&ParamSet::rdrop_dur_idx); f(&ParamSet::rdrop_upper_idx);
  f(&ParamSet::rdrop_lower_idx); f(&ParamSet::amp35_a_on); f(&ParamSet::amp35_v_on);
  f(&ParamSet::dyn_avi_on); f(&ParamSet::av_hyst_idx); f(&ParamSet::hyst_search_on);
  f(&ParamSet::av_hyst_search_on); f(&ParamSet::rr_urate_idx); f(&ParamSet::rr_up_idx);
  f(&ParamSet::rr_down_idx); f(&ParamSet::rr_slope_idx); f(&ParamSet::at_rate_idx);
  f(&ParamSet::at_entry_idx); f(&ParamSet::at_exit_idx); f(&ParamSet::at_on);
  f(&ParamSet::autopol_on); f(&ParamSet::arc_on); f(&ParamSet::mri_on);
  f(&ParamSet::night_rate_idx); f(&ParamSet::night_on); f(&ParamSet::night_min_idx);
  f(&ParamSet::night_hour); f(&ParamSet::auto_day_on); f(&ParamSet::day_min_idx);
  f(&ParamSet::day_hour); f(&ParamSet::ldmon_only_on); f(&ParamSet::pvc_on); f(&ParamSet::vsp_on);
  f(&ParamSet::ncap_on); f(&ParamSet::af_on); f(&ParamSet::lv_aux_code); f(&ParamSet::amp_lv_idx);
  f(&ParamSet::pol_lv_idx); f(&ParamSet::lv_first_on); f(&ParamSet::lv_only_on);
  f(&ParamSet::am_a_on); f(&ParamSet::am_v_on);
}

// A value added to ParamSet has to be added above as well: the struct's size says so.
static_assert(sizeof(ParamSet) == 296, "ParamSet changed: list its values in for_each_param_field");

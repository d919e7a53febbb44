/*
 * Reaches the values of a ParamSet by number, whatever type each member has, by passing them
 * through double. with_member finds the member at a position and hands it to a callback, which
 * param_field reads with and set_param_field writes with. The names sit in a separate table tied
 * to the members by position alone, so both must change together.
 */
#include "common/owed_fields.h"

#include <array>
#include <type_traits>
#include <utility>

namespace {

// In for_each_param_field's order; a unit test holds the two together.
constexpr std::array<std::string_view, kParamFieldCount> kNames{
    "mode_idx",        "rate_idx",       "amp_a_idx",         "amp_v_idx",        "pw_a_idx",
    "pw_v_idx",        "sens_a_idx",     "sens_v_idx",        "refr_a_idx",       "refr_v_idx",
    "pvarp_idx",       "hyst_idx",       "pavi_idx",          "urate_idx",        "savi_idx",
    "dyn_avi1_idx",    "dyn_avi2_idx",   "dyn_rate1",         "dyn_rate2",        "blank_idx",
    "urate_mode_idx",  "pol_a",          "pol_v",             "pol_sens",         "alv_delay_idx",
    "pw_lv_idx",       "biv_on",         "am_on",             "rdrop_on",         "rdrop_det1_idx",
    "rdrop_det2_idx",  "rdrop_rate_idx", "rdrop_dur_idx",     "rdrop_upper_idx",  "rdrop_lower_idx",
    "amp35_a_on",      "amp35_v_on",     "dyn_avi_on",        "av_hyst_idx",      "hyst_search_on",
    "av_hyst_search_on", "rr_urate_idx", "rr_up_idx",         "rr_down_idx",      "rr_slope_idx",
    "at_rate_idx",     "at_entry_idx",   "at_exit_idx",       "at_on",            "autopol_on",
    "arc_on",          "mri_on",         "night_rate_idx",    "night_on",         "night_min_idx",
    "night_hour",      "auto_day_on",    "day_min_idx",       "day_hour",         "ldmon_only_on",
    "pvc_on",          "vsp_on",         "ncap_on",           "af_on",            "lv_aux_code",
    "amp_lv_idx",      "pol_lv_idx",     "lv_first_on",       "lv_only_on",       "am_a_on",
    "am_v_on"};

// Calls f(member) for value `field` of the for_each_param_field order.
template <class F>
void with_member(int field, F&& f) {
  // The position is also the layout of the owed files: encode_owed_record writes the values in
  // this order, so reordering members would make stored files read into the wrong ones. A number
  // that matches no position never calls f.
  int k = 0;
  for_each_param_field([&](auto member) {
    if (k++ == field) f(member);
  });
}

}  // namespace

std::string_view param_field_name(int field) {
  return field >= 0 && field < kParamFieldCount ? kNames[std::size_t(field)] : std::string_view();
}

int param_field_index(std::string_view name) {
  // read_old_end uses the result as an array index without checking for -1, so the names in
  // kOldChannels must stay in this table.
  for (std::size_t k = 0; k < kNames.size(); ++k)
    if (kNames[k] == name) return int(k);
  return -1;
}

double param_field(const ParamSet& p, int field) {
  // Remains 0 for a number out of range, which a caller cannot tell from a stored 0.
  double v = 0;
  with_member(field, [&](auto member) { v = double(p.*member); });
  return v;
}

void set_param_field(ParamSet& p, int field, double value) {
  with_member(field, [&](auto member) {
    using T = std::remove_reference_t<decltype(p.*member)>;
    // Converts to the member's own type: an integer member drops the fraction, a bool becomes true
    // for any nonzero value.
    p.*member = static_cast<T>(value);
  });
}

/*
 * Turns the field names carried by codec issues into the wording shown to the user. A constant
 * table maps each name to a label, and field_label adjusts that label to the family of the given
 * model code. The two list builders run every issue of a CodecResult through field_label and drop
 * repeats: one returns bare labels, which unread_notice puts in its message, the other a finished
 * sentence that also gives reasons. Nothing here keeps state, so the calls may come in any order.
 */
#include "models/field_labels.h"
#include "common/families.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct Label {
  std::string_view field;
  std::string_view text;
  bool chamber;  // "A " in front on the families with two chambers
};

// The field strings must match the names the codecs report exactly, or the raw name is shown.
// Several fields share a text on purpose of display, such as hyst_idx and rate_hyst_on, and then
// appear once in a message. The array size has to follow the number of rows: a spare row would
// have an empty field name.
constexpr std::array<Label, 72> kLabels{{
    {"mode_idx", "Mode", false},
    {"rate_idx", "Rate", false},
    {"amp_a_idx", "Amplitude", true},
    {"amp_v_idx", "V Amplitude", false},
    {"amp_lv_idx", "LV Amplitude", false},
    {"pw_a_idx", "Pulse Width", true},
    {"pw_v_idx", "V Pulse Width", false},
    {"pw_lv_idx", "LV Pulse Width", false},
    {"sens_a_idx", "Sensitivity", true},
    {"sens_v_idx", "V Sensitivity", false},
    {"refr_a_idx", "Refractory", true},
    {"refr_v_idx", "V Refractory", false},
    {"pvarp_idx", "PVARP", false},
    {"hyst_idx", "Hysteresis", false},
    {"av_hyst_idx", "AV Hysteresis", false},
    {"urate_idx", "Upper Rate", false},
    {"urate_mode_idx", "Upper Rate Behaviour", false},
    {"pavi_idx", "Paced AV Delay", false},
    {"savi_idx", "Sensed AV Delay", false},
    {"alv_delay_idx", "A-LV Delay", false},
    {"dyn_avi1_idx", "Dynamic AV Delay 2", false},
    {"dyn_avi2_idx", "Dynamic AV Delay 3", false},
    {"dyn_rate1", "Dynamic AV Rate 1", false},
    {"dyn_rate2", "Dynamic AV Rate 2", false},
    {"blank_idx", "Blanking", false},
    {"rr_urate_idx", "Sensor Upper Rate", false},
    {"rr_up_idx", "Reaction Time", false},
    {"rr_down_idx", "Recovery Time", false},
    {"rr_slope_idx", "Slope", false},
    {"at_rate_idx", "A-Trigger Rate", false},
    {"at_entry_idx", "AT Entry Counts", false},
    {"at_exit_idx", "AT Exit Counts", false},
    {"rdrop_rate_idx", "Rate Drop Intervention Rate", false},
    {"rdrop_dur_idx", "Rate Drop Intervention Beats", false},
    {"rdrop_det1_idx", "Rate Drop 1st Detection", false},
    {"rdrop_det2_idx", "Rate Drop 2nd Detection", false},
    {"rdrop_upper_idx", "Rate Drop Upper Limit", false},
    {"rdrop_lower_idx", "Rate Drop Lower Limit", false},
    {"night_rate_idx", "Night Rate", false},
    {"night_hour", "Night Time (Hours)", false},
    {"day_hour", "Day Time (Hours)", false},
    {"night_min_idx", "Night Time (Min)", false},
    {"day_min_idx", "Day Time (Min)", false},
    {"pol_lv_idx", "LV Polarity", false},
    {"pol_a", "A Pacing Polarity", false},
    {"pol_v", "V Pacing Polarity", false},
    {"pol_sens", "Sensing Polarity", false},
    {"amp35_a_on", "Amplitude", true},
    {"amp35_v_on", "V Amplitude", false},
    {"rate_hyst_on", "Hysteresis", false},
    {"hyst_search_on", "Hysteresis Search", false},
    {"av_hyst_search_on", "AV Hysteresis Search", false},
    {"dyn_avi_on", "Dynamic AVI", false},
    {"biv_on", "Bivent", false},
    {"lv_only_on", "LV Only", false},
    {"lv_first_on", "LV First", false},
    {"lv_aux_code", "LV Only / LV First", false},
    {"rdrop_on", "Rate Drop", false},
    {"at_on", "A - Tachy Therapy", false},
    {"arc_on", "ARC", false},
    {"mri_on", "MRI Safe", false},
    {"night_on", "Night Rate", false},
    {"auto_day_on", "Auto Day rate", false},
    {"af_on", "AF", false},
    {"ncap_on", "NCAP", false},
    {"pvc_on", "PVC", false},
    {"vsp_on", "VSP", false},
    {"ldmon_only_on", "Lead Monitor", false},
    {"am_on", "AM", false},
    {"am_a_on", "A Auto Measure", false},
    {"am_v_on", "V Auto Measure", false},
    {"model_code", "Model", false},
}};

}  // namespace

std::string field_label(std::string_view field, int model_code) {
  // Has to come before the table search, which would return "A-LV Delay" for this field.
  if (field == "alv_delay_idx" && is_plus_crt_family(model_code)) return "VV Delay";
  for (const Label& l : kLabels) {
    if (l.field != field) continue;
    std::string text(l.text);
    // On a two-chamber family amp_a_idx becomes "A Amplitude"; elsewhere it stays "Amplitude".
    return l.chamber && is_two_chamber_family(model_code) ? "A " + text : text;
  }
  // A name without a row is returned as it stands, so its issue still shows up in the message.
  return std::string(field);
}

// Labels keep the order in which the issues were recorded. An empty result gives an empty list,
// which unread_notice takes as nothing to show.
std::vector<std::string> unread_labels(const CodecResult& result, int model_code) {
  std::vector<std::string> labels;
  for (const CodecIssue& i : result.issues) {
    std::string l = field_label(i.field, model_code);
    // Compares the label, not the field name, so two fields with the same text give one entry. The
    // search is linear to preserve the order.
    if (std::find(labels.begin(), labels.end(), l) == labels.end()) labels.push_back(std::move(l));
  }
  return labels;
}

// Values outside their lists come first under one shared ending, then the reasons: "Mode, Rate:
// not values this pacemaker takes; Slope: " and its reason. A result without issues gives an empty
// text.
std::string issues_text(const CodecResult& result, int model_code) {
  std::vector<std::string> labels;
  std::vector<std::string> reasons;  // values in their lists the image cannot carry with the rest
  for (const CodecIssue& i : result.issues) {
    std::string l = field_label(i.field, model_code);
    // A reference, so the duplicate test and the push below work on whichever list was chosen.
    std::vector<std::string>& to = i.why.empty() ? labels : reasons;
    // Added before the duplicate test, so one field with two different reasons is listed twice,
    // and an identical pair once.
    if (!i.why.empty()) l += ": " + i.why;
    if (std::find(to.begin(), to.end(), l) == to.end()) to.push_back(std::move(l));
  }
  std::string s;
  for (const std::string& l : labels) s += (s.empty() ? "" : ", ") + l;
  // Must run before the reasons are appended, because the ending refers to the labels alone. The
  // count is of distinct labels, so two fields sharing one text take the singular.
  if (!labels.empty())
    s += labels.size() == 1 ? ": not a value this pacemaker takes" : ": not values this pacemaker takes";
  // The separator depends on s, so a text with reasons only doesn't start with "; ".
  for (const std::string& r : reasons) s += (s.empty() ? "" : "; ") + r;
  return s;
}

#include "rules/rule_report.h"

#include <algorithm>

#include "common/lang_strings.h"
#include "models/field_labels.h"

namespace rules {

namespace {

// The working value a control the rules paint shows, by its field's name (models/field_labels.h).
struct Shows {
  Ctl control;
  const char* field;
};
constexpr Shows kShows[] = {
    {Ctl::mode_button, "mode_idx"},
    {Ctl::rate_bpm_button, "rate_idx"},
    {Ctl::rate_ms_button, "rate_idx"},
    {Ctl::amplitude_button, "amp_a_idx"},
    {Ctl::ventricular_amplitude_button, "amp_v_idx"},
    {Ctl::lv_amplitude_button, "amp_lv_idx"},
    {Ctl::pulse_width_button, "pw_a_idx"},
    {Ctl::ventricular_pulse_width_button, "pw_v_idx"},
    {Ctl::lv_pulse_width_button, "pw_lv_idx"},
    {Ctl::refractory_button, "refr_a_idx"},
    {Ctl::ventricular_refractory_button, "refr_v_idx"},
    {Ctl::pvarp_button, "pvarp_idx"},
    {Ctl::hysteresis_button, "hyst_idx"},
    {Ctl::hysteresis_interval_button, "hyst_idx"},
    {Ctl::paced_av_delay_button, "pavi_idx"},
    {Ctl::sensed_av_delay_button, "savi_idx"},
    {Ctl::a_lv_delay_button, "alv_delay_idx"},
    {Ctl::upper_rate_button, "urate_idx"},
    {Ctl::upper_rate_mode_button, "urate_mode_idx"},
    {Ctl::blanking_button, "blank_idx"},
    {Ctl::dynamic_av_delay_button, "dyn_avi_on"},
    {Ctl::dynamic_av_delay_0, "savi_idx"},
    {Ctl::dynamic_av_delay_1, "dyn_avi1_idx"},
    {Ctl::dynamic_av_delay_2, "dyn_avi2_idx"},
    {Ctl::dynamic_rate1_button, "dyn_rate1"},
    {Ctl::dynamic_rate2_button, "dyn_rate2"},
    {Ctl::sensor_rate_button, "rr_urate_idx"},
    {Ctl::at_rate_button, "at_rate_idx"},
    {Ctl::arc_box, "arc_on"},
    {Ctl::rate_drop_rate_button, "rdrop_rate_idx"},
    {Ctl::rate_drop_upper_button, "rdrop_upper_idx"},
    {Ctl::rate_drop_lower_button, "rdrop_lower_idx"},
    {Ctl::rate_drop_detection1_button, "rdrop_det1_idx"},
    {Ctl::rate_drop_detection2_button, "rdrop_det2_idx"},
    {Ctl::night_rate_button, "night_rate_idx"},
};

std::string label_of(Ctl c, int model_code) {
  for (const Shows& s : kShows)
    if (s.control == c) return field_label(s.field, model_code);
  return {};
}

// The labels of `controls` for which `pick` holds, each once.
template <class Pick>
std::string labels(const std::vector<Ctl>& controls, int model_code, Pick pick) {
  std::vector<std::string> seen;
  for (Ctl c : controls) {
    if (!pick(c)) continue;
    const std::string l = label_of(c, model_code);
    if (!l.empty() && std::find(seen.begin(), seen.end(), l) == seen.end()) seen.push_back(l);
  }
  std::string out;
  for (const std::string& l : seen) out += (out.empty() ? "" : ", ") + l;
  return out;
}

}  // namespace

RuleReport::RuleReport(const ProgramState& st, PanelModel& panel) : st_(st), panel_(panel) {
  for (const Shows& s : kShows)
    if (panel[s.control].colour == PanelColour::Blue) pending_.push_back(s.control);
}

void RuleReport::not_judged(const std::vector<Ctl>& controls) {
  const auto pending = [this](Ctl c) { return std::find(pending_.begin(), pending_.end(), c) != pending_.end(); };
  const auto unread = [this](Ctl c) { return panel_[c].caption.trimmed() == u"---"; };
  const std::string chosen = labels(controls, st_.model_code, pending);
  const std::string against = labels(controls, st_.model_code, unread);
  if (chosen.empty() || against.empty()) return;
  const std::string line = chosen + " (against " + against + ")";
  if (std::find(unchecked.begin(), unchecked.end(), line) == unchecked.end()) unchecked.push_back(line);
}

std::string RuleReport::text(const Piece& p) const {
  if (p.lit) return p.lit;
  if (p.n > 0) return load_lang_string(st_, p.n).toStdString();
  return {};
}

void RuleReport::line(const std::vector<Piece>& pieces, bool biv) {
  rule_msgs += '\r';
  for (const Piece& p : pieces) {
    if (p.vvd) {
      if (biv) rule_msgs += "VVD+";
      continue;
    }
    rule_msgs += text(p);
  }
}

}  // namespace rules

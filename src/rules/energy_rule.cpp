#include <array>

#include "rules/reading.h"
#include "rules/rule_sets.h"

namespace rules {

bool shown(const PanelModel& panel, Ctl c) {
  for (;;) {
    if (!panel[c].visible) return false;
    const Ctl parent = ctl_info(c).parent;
    if (parent == c || parent == Ctl::parameter_panel || parent == Ctl::main_form) return true;
    c = parent;
  }
}

namespace {

struct OutputPair {
  Ctl amp;
  Ctl pw;
};

// Atrial or single channel, ventricular, left ventricular.
constexpr std::array<OutputPair, 3> kPairs{{{Ctl::amplitude_button, Ctl::pulse_width_button}, {Ctl::ventricular_amplitude_button, Ctl::ventricular_pulse_width_button}, {Ctl::lv_amplitude_button, Ctl::lv_pulse_width_button}}};

// The number in the first three characters of the trimmed caption; not read where it is "---".
Reading output_reading(const PanelModel& panel, Ctl c) {
  return caption_reading(panel[c].caption.trimmed(), 3);
}

// No number in the caption: 0 where it means no output (the amplitude "OFF", an empty caption:
// a value the family does not hold, such as the LV amplitude of family 6, or a control the family
// does not show). On a shown control any other text is a reading the check cannot vouch for, and
// the pair counts as broken. A value shown as "---" is not judged: the pair passes.
bool reads_as_zero(const PanelModel& panel, Ctl c) {
  return panel[c].caption.trimmed().isEmpty() || !shown(panel, c);
}

// E = a x w x 10 >= 76, exactly. A pair one of whose values shows "---" is not judged: a choice of
// the other goes unchecked, and Program names it.
bool pair_breaks(RuleReport& report, const OutputPair& p) {
  const PanelModel& panel = report.panel();
  if (panel[p.amp].caption.trimmed().left(3) == u"OFF") return false;
  Reading a = output_reading(panel, p.amp);
  Reading w = output_reading(panel, p.pw);
  if (a.unread || w.unread) {
    report.not_judged({p.amp, p.pw});
    return false;
  }
  if (!a.ok) {
    if (!reads_as_zero(panel, p.amp)) return true;
    a = Reading::whole(0);
  }
  if (!w.ok) {
    if (!reads_as_zero(panel, p.pw)) return true;
    w = Reading::whole(0);
  }
  // a x w x 10 >= 76 with both held in ten-thousandths.
  return a.v * w.v * 10 >= 76 * kScale * kScale;
}

}  // namespace

void amplitude_energy_rule(RuleReport& report) {
  std::array<bool, 3> breaks{};
  bool any = false;
  for (std::size_t i = 0; i < kPairs.size(); ++i) {
    breaks[i] = pair_breaks(report, kPairs[i]);
    any = any || breaks[i];
  }
  if (!any) return;
  report.append_bare("This Amplitude and pw Value can't be selected");
  for (std::size_t i = 0; i < kPairs.size(); ++i) {
    if (!breaks[i]) continue;
    report.paint({kPairs[i].amp, kPairs[i].pw});
  }
}

}  // namespace rules

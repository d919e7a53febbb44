#include "mainwin/core/change_marking.h"
#include "common/families.h"
#include "mainwin/core/shown_values.h"
#include "models/param_twins.h"

#include <QStringList>

namespace {

// On the single-chamber rate-responsive families rate_hyst_on is the implant's hysteresis switch.
bool hyst_switch_differs(const ModelState& s) {
  return is_single_rr_family(s.model_code) && s.rate_hyst_on != s.pm_rate_hyst_on;
}

}  // namespace

ParamSet as_twins(const ParamSet& working) { return twins_of(working); }

void mark_changed_params(ModelState& st, PanelModel& pm) {
  // Every control that shows a value anywhere starts black: a control that shows none for the
  // family in hand is not left with the blue another family's pending value gave it.
  for (const ShownValue& row : shown_value_table()) pm[row.control].colour = PanelColour::Black;
  // A control is blue while any value it shows for this family and these switches waits.
  for (const ShownValue& row : shown_values(st))
    if (shown_value_differs(row, st)) pm[row.control].colour = PanelColour::Blue;
  // Every pair counts, shown or not (the MRI flag, the lead monitor code, a hysteresis the
  // family does not display).
  st.params_changed = as_twins(st.par) == st.pm && !hyst_switch_differs(st) ? 0 : 1;
}

void mark_pending_changes(int params_changed, PanelModel& pm, QString& caption,
                          bool& is_report_saved) {
  if (params_changed == 1) {
    pm[Ctl::program_button].implant_mark = true;
    caption += QStringLiteral("  *");
    is_report_saved = false;
  } else {
    pm[Ctl::program_button].implant_mark = false;
  }
}

QString screen_changes_text(const ModelState& st) {
  QStringList names;
  for (const ScreenChange& c : st.screen_changes) names << QString::fromStdString(c.text);
  return names.join(QStringLiteral("; "));
}

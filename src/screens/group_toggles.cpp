#include "screens/group_toggles.h"

namespace {

void toggle(PanelModel& pm, Ctl box, Ctl frame) {
  const bool on = pm[box].value != 0;
  pm[box].caption = on ? QStringLiteral("Hide") : QStringLiteral("Show");
  pm[frame].visible = on;
  adjust_AT_NIT(pm);
}

}  // namespace

void change_AT_But_State(PanelModel& pm) { toggle(pm, Ctl::butAT, Ctl::frmatachy); }
void change_night_But_State(PanelModel& pm) { toggle(pm, Ctl::butNight, Ctl::frmNitePara); }
void change_RR_But_State(PanelModel& pm) { toggle(pm, Ctl::butRR, Ctl::fRRPARA); }

#include "screens/group_toggles.h"

namespace {

void toggle(PanelModel& pm, Ctl box, Ctl frame) {
  const bool on = pm[box].value != 0;
  pm[box].caption = on ? QStringLiteral("Hide") : QStringLiteral("Show");
  pm[frame].visible = on;
  adjust_AT_NIT(pm);
}

}  // namespace

void adjust_AT_NIT(PanelModel& pm) {
  using C = Ctl;
  if (pm[C::fRRPARA].visible && pm[C::frmatachy].visible)
    pm[C::frmatachy].top = pm[C::fRRPARA].top + pm[C::fRRPARA].height;
  else if (!pm[C::fRRPARA].visible && pm[C::frmatachy].visible)
    pm[C::frmatachy].top = pm[C::frmAT].top;
  if (pm[C::frmatachy].visible && pm[C::frmNitePara].visible)
    pm[C::frmNitePara].top = pm[C::frmatachy].top + pm[C::frmatachy].height;
  else if (!pm[C::frmatachy].visible && pm[C::frmNitePara].visible)
    pm[C::frmNitePara].top = pm[C::frmNight].top;
}

void change_AT_But_State(PanelModel& pm) { toggle(pm, Ctl::butAT, Ctl::frmatachy); }
void change_night_But_State(PanelModel& pm) { toggle(pm, Ctl::butNight, Ctl::frmNitePara); }
void change_RR_But_State(PanelModel& pm) { toggle(pm, Ctl::butRR, Ctl::fRRPARA); }

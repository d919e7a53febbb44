/*
 * Carries a Show/Hide box's state over to its caption and group frame; the frames are restacked
 * last, once the new visibility is set, by one helper for all three groups.
 */
#include "screens/group_toggles.h"

namespace {

void toggle(PanelModel& pm, Ctl box, Ctl frame) {
  const bool on = pm[box].value != 0;
  pm[box].caption = on ? QStringLiteral("Hide") : QStringLiteral("Show");
  pm[frame].visible = on;
  align_antitachy_and_night_frames(pm);
}

}  // namespace

void toggle_antitachy_frame(PanelModel& pm) { toggle(pm, Ctl::antitachy_show_box, Ctl::atrial_tachy_frame); }
void toggle_night_frame(PanelModel& pm) { toggle(pm, Ctl::night_show_box, Ctl::night_rate_frame); }
void toggle_rate_response_frame(PanelModel& pm) { toggle(pm, Ctl::rate_response_show_box, Ctl::rate_response_frame); }

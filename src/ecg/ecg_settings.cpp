#include "ecg/ecg_settings.h"

#include "common/numbers.h"

int level_step_for_gain(int gain) {
  switch (gain) {
    case 0: return 2;
    case 1: return 4;
    case 2: return 6;
    default: return 0;
  }
}

GainStepResult gain_slider_click(ProgramState& st, PortIo& port, GainEffects& fx, int position) {
  const int moved = position - st.gain_slider_pos;
  const int direction = moved > 0 ? 1 : -1;
  GainStepResult r = GainStepResult::Shown;
  int taken = 0;  // steps the interface confirmed
  const auto step = [&] {
    r = moved > 0 ? step_gain_up(st, port, fx) : step_gain_down(st, port, fx);
    if (r == GainStepResult::Shown) ++taken;
    return r == GainStepResult::Shown;
  };
  if (moved != 0 && step() && (moved == 2 || moved == -2)) step();
  // A move whose steps were all confirmed leaves the slider where it was put. One refused while
  // another exchange waited, or a step without an answer, goes back to where the confirmed
  // steps took it.
  if (r == GainStepResult::Shown)
    st.gain_slider_pos = position;
  else
    st.gain_slider_pos += direction * taken;
  return r;
}

void level_slider_click(ProgramState& st, int position) {
  const int s = level_step_for_gain(st.ecg_gain);
  if (position > st.level_slider_pos)
    st.ecg_scale -= s * (position - st.level_slider_pos);
  else if (position < st.level_slider_pos)
    st.ecg_scale += s * (st.level_slider_pos - position);
  st.level_slider_pos = position;
}

StripPlacement toggle_strip_size(ProgramState& st, int panel_top, int panel_height,
                                 int status_bar_top) {
  st.ecg_big_on = !st.ecg_big_on;
  StripPlacement p;
  p.top = st.ecg_big_on ? panel_top + int(num::to_whole(panel_height / 2.0))
                        : panel_top + panel_height + 3;
  p.height = status_bar_top - p.top - 3;
  return p;
}

#include "screens/family_screen.h"

#include "screens/unread_captions.h"

namespace {

bool family_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  switch (st.model_code) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
      marvik_screen(st, pm, host);
      return true;
    case 12:
    case 24:
      MarvikDR_screen(st, pm, host);
      return true;
    case 21:
    case 28:
      MarvikDR_N_screen(st, pm, host);
      return true;
    case 16:
    case 19:
      SSIR_N_screen(st, pm, host);
      return true;
    case 13:
    case 25:
    case 27:
    case 29:
    case 30:
      QorvR_screen(st, pm, host);
      return true;
    case 2:
    case 3:
    case 4:
    case 9:
    case 11:
      qorvN5274_screen(st, pm, host);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool run_family_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  if (!family_screen(st, pm, host)) return false;
  screens::Screen s{st, pm, host};
  screens::unread_captions(s);
  // A mode or sensor rate without ARC clears the flag. When the implant holds it on, Program
  // will clear it there: that is a pending change, shown as one now rather than at the next
  // update.
  if (st.par.arc_on == 0 && st.pm.arc_on == 1) {
    pm[Ctl::chkarc].colour = PanelColour::Blue;
    st.params_changed = 1;
  }
  return true;
}

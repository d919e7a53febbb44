#include "screens/family_screen.h"

bool run_family_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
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

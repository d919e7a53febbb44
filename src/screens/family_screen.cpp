#include "screens/family_screen.h"

#include "models/model_family.h"
#include "screens/unread_captions.h"

void tick_feature_boxes(const ProgramState& st, PanelModel& pm) {
  const ParamSet& p = st.par;
  auto tick = [&pm](Ctl box, int value) { pm[box].value = value; };
  tick(Ctl::chkRtDrp, p.rdrop_on);
  tick(Ctl::chkBiv, st.model_code == 21 && p.biv_on == -1 ? 1 : 0);
  tick(Ctl::chkAF, p.af_on);
  tick(Ctl::chkPVC, p.pvc_on);
  tick(Ctl::chkNCAP, p.ncap_on);
  tick(Ctl::chkVSP, p.vsp_on);
  tick(Ctl::chkNite, p.night_on);
  tick(Ctl::chkSwdayrt, p.auto_day_on);
  tick(Ctl::enatachy, p.at_on);
  tick(Ctl::chkarc, p.arc_on == -1 ? 1 : 0);
  tick(Ctl::chkAutoPol, p.autopol_on);
  tick(Ctl::Hsrch, p.hyst_search_on != 0 || p.av_hyst_search_on != 0 ? 1 : 0);
  tick(Ctl::chkLVOnly, p.lv_only_on);
  tick(Ctl::chkLvFst, p.lv_first_on);
}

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
  if (st.params_reloaded && find_family(st.model_code)) {
    tick_feature_boxes(st, pm);
    st.params_reloaded = false;
  }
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

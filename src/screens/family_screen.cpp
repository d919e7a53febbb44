#include "screens/family_screen.h"

#include "common/families.h"
#include "models/model_family.h"
#include "screens/screen_changes.h"
#include "screens/unread_captions.h"

void tick_feature_boxes(const ProgramState& st, PanelModel& pm) {
  const ParamSet& p = st.par;
  auto tick = [&pm](Ctl box, int value) { pm[box].value = value; };
  tick(Ctl::rate_drop_box, p.rdrop_on);
  tick(Ctl::bivent_box, is_plus_crt_family(st.model_code) && p.biv_on == -1 ? 1 : 0);
  tick(Ctl::af_box, p.af_on);
  tick(Ctl::pvc_box, p.pvc_on);
  tick(Ctl::ncap_box, p.ncap_on);
  tick(Ctl::vsp_box, p.vsp_on);
  tick(Ctl::night_box, p.night_on);
  tick(Ctl::auto_day_rate_box, p.auto_day_on);
  tick(Ctl::antitachy_box, p.at_on);
  tick(Ctl::arc_box, p.arc_on == -1 ? 1 : 0);
  tick(Ctl::auto_polarity_box, p.autopol_on);
  tick(Ctl::hysteresis_search_box, p.hyst_search_on != 0 || p.av_hyst_search_on != 0 ? 1 : 0);
  tick(Ctl::lv_only_box, p.lv_only_on);
  tick(Ctl::lv_first_box, p.lv_first_on);
}

namespace {

bool family_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  // The family table names the screen; family 1 has none.
  const ModelFamily* f = find_family(st.model_code);
  if (f == nullptr || f->screen.empty()) return false;
  switch (family_group(st.model_code)) {
    case FamilyGroup::Dual: marvik_screen(st, pm, host); return true;
    case FamilyGroup::DualRR: MarvikDR_screen(st, pm, host); return true;
    case FamilyGroup::Plus:
      if (is_plus_dual_family(st.model_code))
        MarvikDR_N_screen(st, pm, host);
      else
        SSIR_N_screen(st, pm, host);
      return true;
    case FamilyGroup::SingleRR: QorvR_screen(st, pm, host); return true;
    case FamilyGroup::Single:
    case FamilyGroup::SingleM: qorvN5274_screen(st, pm, host); return true;
    case FamilyGroup::None: return false;
  }
  return false;
}

}  // namespace

bool run_family_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  if (st.params_reloaded && find_family(st.model_code)) {
    tick_feature_boxes(st, pm);
    st.params_reloaded = false;
  }
  const ParamSet before = st.par;
  if (!family_screen(st, pm, host)) return false;
  screens::Screen s{st, pm, host};
  screens::unread_captions(s);
  // What the screen switched itself (ARC in a mode without it, Rate Drop beside Bivent, ...)
  // goes out with Program: named now, where the pending mark shows, even when its control is
  // out of sight.
  screens::note_screen_changes(st, before, pm[Ctl::mode_button].caption.trimmed());
  return true;
}

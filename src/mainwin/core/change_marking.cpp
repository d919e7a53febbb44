#include "mainwin/core/change_marking.h"
#include "common/families.h"

#include <array>
#include <initializer_list>

namespace {

using C = Ctl;

int flag_as_twin(int v) { return v == -1 ? 1 : 0; }

// One compared pair and the controls that show it.
struct MarkRow {
  bool (*differs)(const ModelState&);
  std::array<Ctl, 2> ctls;
  int n_ctls;
  bool (*applies)(const ModelState&) = nullptr;
  // A later row that shares its button with an earlier one: blue from the earlier row stands,
  // so the button never shows black over an edited value.
  bool keeps_blue = false;
};

#define PAIR(field) [](const ModelState& s) { return s.par.field != s.pm.field; }
#define MAPPED(field) \
  [](const ModelState& s) { return flag_as_twin(s.par.field) != s.pm.field; }
#define ONE(c) {C::c, C::c}, 1
#define TWO(a, b) {C::a, C::b}, 2

constexpr auto fam78 = [](const ModelState& s) { return has_35v_output(s.model_code); };
constexpr auto av_hyst = [](const ModelState& s) {
  return is_dual_rr_or_plus_family(s.model_code) && s.av_hyst_on != 0;
};
constexpr auto rate_hyst = [](const ModelState& s) {
  return is_dual_rr_or_plus_family(s.model_code) && s.rate_hyst_on != 0;
};

const MarkRow kRows[] = {
    {PAIR(mode_idx), ONE(lmo)},
    {PAIR(rate_idx), TWO(lrbpm, lrms)},
    {PAIR(amp_a_idx), ONE(lam)},
    {PAIR(amp_v_idx), ONE(lvm)},
    {PAIR(pw_a_idx), ONE(lp)},
    {PAIR(pw_v_idx), ONE(lvp)},
    {PAIR(sens_a_idx), ONE(lstt)},
    {PAIR(sens_v_idx), ONE(lstv)},
    {PAIR(refr_a_idx), ONE(lrpp)},
    {PAIR(refr_v_idx), ONE(lrvp)},
    {PAIR(pvarp_idx), ONE(lpvarp)},
    {PAIR(hyst_idx), TWO(lhy, lsii)},
    {PAIR(pavi_idx), TWO(lavi, lav2)},  // the sensed AV delay button follows the paced one
    {PAIR(urate_idx), ONE(lurr)},
    {PAIR(savi_idx), ONE(avi_0)},
    {PAIR(dyn_avi1_idx), ONE(avi_1)},
    {PAIR(dyn_avi2_idx), ONE(avi_2)},
    {PAIR(dyn_rate1), ONE(dyrt1)},
    {PAIR(dyn_rate2), ONE(dyrt2)},
    {PAIR(blank_idx), ONE(lbp)},
    {PAIR(urate_mode_idx), ONE(lur1)},
    {PAIR(pol_a), ONE(fpol_2)},
    {PAIR(pol_v), ONE(fpol_3)},
    {PAIR(pol_sens), ONE(fpol_1)},
    {PAIR(alv_delay_idx), ONE(lalvi)},
    {PAIR(pw_lv_idx), ONE(lv2pw)},
    {PAIR(biv_on), TWO(lbiv, chkBiv)},
    {PAIR(amp_lv_idx), ONE(Lv2a)},
    {PAIR(pol_lv_idx), ONE(btlvPol)},
    {[](const ModelState& s) {
       return s.par.lv_first_on != s.pm.lv_first_on || s.par.lv_only_on != s.pm.lv_only_on;
     },
     ONE(ldyavi)},
    {PAIR(lv_first_on), ONE(chkLvFst)},
    {PAIR(lv_only_on), ONE(chkLVOnly)},
    {PAIR(am_on), ONE(btAM)},
    {PAIR(rdrop_on), ONE(btrtdrp)},
    {PAIR(rdrop_det1_idx), ONE(btrtddt1)},
    {PAIR(rdrop_det2_idx), ONE(btrtddt2)},
    {PAIR(rdrop_rate_idx), ONE(btrtdrate)},
    {PAIR(rdrop_dur_idx), ONE(btrtdprd)},
    {PAIR(rdrop_upper_idx), ONE(btrtdup)},
    {PAIR(rdrop_lower_idx), ONE(btrtdlo)},
    {PAIR(amp35_a_on), ONE(lam), fam78, true},
    {PAIR(amp35_v_on), ONE(lvm), fam78, true},
    {MAPPED(dyn_avi_on), ONE(ldyavi), nullptr, true},
    {PAIR(av_hyst_idx), ONE(lhy), av_hyst},
    {PAIR(av_hyst_search_on), ONE(Hsrch), av_hyst},
    {PAIR(hyst_idx), TWO(lhy, lsii), rate_hyst},
    {PAIR(hyst_search_on), ONE(Hsrch), rate_hyst},
    {PAIR(rr_urate_idx), ONE(RRupr)},
    {PAIR(rr_up_idx), ONE(RRuptm)},
    {PAIR(rr_down_idx), ONE(RRdntm)},
    {PAIR(rr_slope_idx), ONE(RRslp)},
    {PAIR(at_rate_idx), ONE(atrigrt)},
    {PAIR(at_entry_idx), ONE(entrycnt)},
    {PAIR(at_exit_idx), ONE(exitcnt)},
    {PAIR(at_on), ONE(enatachy)},
    {PAIR(autopol_on), ONE(chkAutoPol)},
    {MAPPED(arc_on), ONE(chkarc)},
    {PAIR(night_rate_idx), ONE(butNiteRT)},
    {PAIR(night_on), ONE(chkNite)},
    {PAIR(night_min_idx), ONE(butNitemin)},
    {PAIR(night_hour), ONE(butNitehrs)},
    {PAIR(auto_day_on), ONE(chkSwdayrt)},
    {PAIR(day_min_idx), ONE(butDaymin)},
    {PAIR(day_hour), ONE(butDayhrs)},
    {PAIR(vsp_on), ONE(chkVSP)},
    {PAIR(ncap_on), ONE(chkNCAP)},
    {PAIR(pvc_on), ONE(chkPVC)},
    {PAIR(af_on), ONE(chkAF)},
    {PAIR(rdrop_on), ONE(chkRtDrp)},
};

#undef PAIR
#undef MAPPED
#undef ONE
#undef TWO

}  // namespace

ParamSet as_twins(const ParamSet& working) {
  ParamSet t = working;
  t.dyn_avi_on = flag_as_twin(working.dyn_avi_on);
  t.arc_on = flag_as_twin(working.arc_on);
  t.mri_on = flag_as_twin(working.mri_on);
  return t;
}

void ChkParaChange(ModelState& st, PanelModel& pm) {
  std::array<bool, kCtlCount> blue{};
  for (const MarkRow& row : kRows) {
    if (row.applies && !row.applies(st)) continue;
    const bool differs = row.differs(st);
    for (int i = 0; i < row.n_ctls; ++i) {
      const Ctl c = row.ctls[i];
      const std::size_t k = static_cast<std::size_t>(c);
      const bool paint_blue = differs || (row.keeps_blue && blue[k]);
      pm[c].colour = paint_blue ? PanelColour::Blue : PanelColour::Black;
      blue[k] = paint_blue;
    }
  }
  // Every pair counts, shown or not (the MRI flag, the automatic-measure flags, the lead
  // monitor, the LV code, a hysteresis the family does not display).
  st.params_changed = as_twins(st.par) == st.pm ? 0 : 1;
}

void mark_pending_changes(int params_changed, PanelModel& pm, QString& caption,
                          bool& is_report_saved) {
  if (params_changed == 1) {
    pm[Ctl::tbLvprg].implant_mark = true;
    caption += QStringLiteral("  *");
    is_report_saved = false;
  } else {
    pm[Ctl::tbLvprg].implant_mark = false;
  }
}

#include "screens/unread_captions.h"

#include <vector>

#include "common/families.h"
#include "common/in_list.h"
#include "pickers/picker_lists.h"

namespace screens {
namespace {

using C = Ctl;
using sets::in;

struct Shown {
  const char* field;
  double (*value)(const ParamSet&);
  std::vector<Ctl> ctls;
  // The buttons show the value only then (a group switched off shows its own dashes).
  bool (*shows)(const ProgramState&) = nullptr;
};

#define V(f) [](const ParamSet& p) { return static_cast<double>(p.f); }

bool always(const ProgramState&) { return true; }
bool rate_hyst_shown(const ProgramState& st) {
  // The rate-responsive and plus families caption the hysteresis "OFF" while it is not in use.
  return !(is_single_rr_family(st.model_code) || is_dual_rr_or_plus_family(st.model_code)) ||
         st.rate_hyst_on == -1;
}

const std::vector<Shown>& table() {
  static const std::vector<Shown> t = {
      {"mode_idx", V(mode_idx), {C::lmo}},
      {"rate_idx", V(rate_idx), {C::lrbpm, C::lrms}},
      {"amp_a_idx", V(amp_a_idx), {C::lam}},
      {"amp_v_idx", V(amp_v_idx), {C::lvm}},
      {"amp_lv_idx", V(amp_lv_idx), {C::Lv2a}},
      {"pw_a_idx", V(pw_a_idx), {C::lp}},
      {"pw_v_idx", V(pw_v_idx), {C::lvp}},
      {"pw_lv_idx", V(pw_lv_idx), {C::lv2pw}},
      {"sens_a_idx", V(sens_a_idx), {C::lstt}},
      {"sens_v_idx", V(sens_v_idx), {C::lstv}},
      {"refr_a_idx", V(refr_a_idx), {C::lrpp}},
      {"refr_v_idx", V(refr_v_idx), {C::lrvp}},
      {"pvarp_idx", V(pvarp_idx), {C::lpvarp}},
      {"hyst_idx", V(hyst_idx), {C::lhy, C::lsii}, rate_hyst_shown},
      {"urate_idx", V(urate_idx), {C::lurr}},
      {"urate_mode_idx", V(urate_mode_idx), {C::lur1}},
      {"pavi_idx", V(pavi_idx), {C::lavi}},
      // On 5, 6, 7, 8, 10 the sensed delay button shows the paced delay's sensed value.
      {"pavi_idx", V(pavi_idx), {C::lav2}, [](const ProgramState& st) { return is_dual_family(st.model_code); }},
      {"savi_idx", V(savi_idx), {C::lav2}, [](const ProgramState& st) { return !is_dual_family(st.model_code); }},
      {"savi_idx", V(savi_idx), {C::avi_0}},
      {"alv_delay_idx", V(alv_delay_idx), {C::lalvi}, [](const ProgramState& st) { return is_dual_crt_family(st.model_code); }},
      {"alv_delay_idx", V(alv_delay_idx), {C::ldyavi}, [](const ProgramState& st) { return is_plus_crt_family(st.model_code); }},
      {"dyn_avi1_idx", V(dyn_avi1_idx), {C::avi_1}},
      {"dyn_avi2_idx", V(dyn_avi2_idx), {C::avi_2}},
      {"dyn_rate1", V(dyn_rate1), {C::dyrt1}},
      {"dyn_rate2", V(dyn_rate2), {C::dyrt2}},
      {"rr_urate_idx", V(rr_urate_idx), {C::RRupr}},
      {"rr_up_idx", V(rr_up_idx), {C::RRuptm}},
      {"rr_down_idx", V(rr_down_idx), {C::RRdntm}},
      {"rr_slope_idx", V(rr_slope_idx), {C::RRslp}},
      {"at_rate_idx", V(at_rate_idx), {C::atrigrt}, [](const ProgramState& st) { return st.par.at_on == 1; }},
      {"rdrop_rate_idx", V(rdrop_rate_idx), {C::btrtdrate}},
      {"rdrop_dur_idx", V(rdrop_dur_idx), {C::btrtdprd}},
      {"rdrop_det1_idx", V(rdrop_det1_idx), {C::btrtddt1}},
      {"rdrop_det2_idx", V(rdrop_det2_idx), {C::btrtddt2}},
      {"rdrop_upper_idx", V(rdrop_upper_idx), {C::btrtdup}},
      {"rdrop_lower_idx", V(rdrop_lower_idx), {C::btrtdlo}},
      {"night_rate_idx", V(night_rate_idx), {C::butNiteRT}, [](const ProgramState& st) { return st.par.night_on == 1; }},
      {"night_hour", V(night_hour), {C::butNitehrs}, [](const ProgramState& st) { return st.par.night_on == 1; }},
      {"day_hour", V(day_hour), {C::butDayhrs}, [](const ProgramState& st) { return st.par.night_on == 1; }},
  };
  return t;
}

#undef V

}  // namespace

bool value_named(const ProgramState& st, std::string_view field, double value) {
  if (is_unread(value)) return false;
  const int serial = st.serial_no == 65535 ? 0 : st.serial_no;
  const auto list = pickers::index_list(field, st.model_code, serial);
  return !list || pickers::stores(*list, static_cast<int>(value));
}

void unread_captions(Screen& s) {
  for (const Shown& row : table()) {
    if (!(row.shows ? row.shows : always)(s.st)) continue;
    if (value_named(s.st, row.field, row.value(s.st.par))) continue;
    for (Ctl c : row.ctls) s.caption(c, kNoValue);
  }
}

}  // namespace screens

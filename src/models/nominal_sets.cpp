/*
 * Loads a family's nominal set into the model state: the working values in st.par, their twins
 * through save_para, the parameter image from element 19 on, and the model code and identification
 * byte. A menu choice runs through apply_menu_nominal, apply_family_nominal (which adds presets)
 * and apply_nominal_no_presets. That last step ends in apply() for families with a row in kNominal
 * and in POR_NEW_MODELS for the plus families. The POR_ routines are also entry points of their
 * own, reached through the family table. Working values and image are separate data, so a changed
 * nominal has to be changed in both.
 */
#include "models/nominal_sets.h"

#include <array>

#include "common/families.h"
#include "models/model_family.h"
#include "models/param_twins.h"

namespace {

// ---- stored nominal images, element 19 first ----
constexpr int kImgQor[] = {88, 15, 208, 0, 176, 40, 66};
constexpr int kImgBelvoro[] = {88, 12, 16, 11, 176, 40, 66};
constexpr int kImgQorAM[] = {88, 15, 208, 0, 176, 40, 66, 50, 195, 50, 180, 30};
constexpr int kImgQorM[] = {91, 15, 16, 0, 176, 40, 66};
constexpr int kImgMarvik[] = {101, 85, 73, 187, 246, 48, 54, 159, 32, 32, 0};
constexpr int kImgMarvik35[] = {101, 85, 73, 51, 246, 48, 54, 159, 32, 32, 0};
constexpr int kImgBivent[] = {101, 101, 73, 51, 246, 48, 54, 159, 32, 32, 48};
constexpr int kImgRuvel[] = {101, 85, 73, 221, 246, 33, 54, 159, 32, 32};
constexpr int kImgMarvikDR[] = {124, 68, 80, 208, 80, 98, 84, 148, 201, 15, 8, 71, 20, 99, 0};
constexpr int kImgQorR[] = {90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0};
// Families 28 and 21; families 19 and 16 have 84 in place of the first byte.
constexpr int kImgPlus[] = {124, 68, 244, 116, 80, 98, 84, 20, 17, 15, 8,  71,
                            20,  99, 10,  22,  6,  0,  168, 7, 37, 75, 66, 20};

// The values in which the families of one group differ from each other. The identification
// byte and the group are the family table's.
struct Nominal {
  int model_code;
  std::span<const int> image;
  int mode_idx;
  int pw_idx;        // S: pw_a_idx; D: pw_a_idx and pw_v_idx
  int hyst_idx;      // S
  int pol;           // S: pol_v and pol_sens
  int arc_on;        // R
};

// Which columns count depends on the group's routine. The single-chamber one reads mode, pulse
// width, hysteresis and polarity; the dual one mode and pulse width; dr_values only the mode; the
// single-chamber rate-responsive one only arc_on. For the rest the routines hold fixed numbers, so
// an edit in those columns changes nothing. Plus families have no row, which is how
// apply_nominal_no_presets tells them apart.
constexpr Nominal kNominal[] = {
    {2, kImgQor, 0, 9, 0, 1, 0},
    {3, kImgQor, 0, 9, 0, 1, 0},
    {4, kImgBelvoro, 0, 8, 2, 0, 0},
    {9, kImgQorAM, 0, 9, 0, 1, 0},
    {11, kImgQorM, 0, 9, 0, 1, 0},
    {5, kImgMarvik, 8, 4, 0, 0, 0},
    {7, kImgMarvik35, 8, 3, 0, 0, 0},
    {8, kImgMarvik35, 9, 3, 0, 0, 0},
    {6, kImgBivent, 8, 3, 0, 0, 0},
    {10, kImgRuvel, 9, 3, 0, 0, 0},
    {12, kImgMarvikDR, 8, 4, 0, 1, 0},
    {24, kImgMarvikDR, 8, 4, 0, 1, 0},
    {13, kImgQorR, 0, 9, 0, 1, -1},
    {25, kImgQorR, 0, 9, 0, 1, 0},
    {27, kImgQorR, 0, 9, 0, 1, 0},
    {29, kImgQorR, 0, 9, 0, 1, 0},
    {30, kImgQorR, 0, 9, 0, 1, 0},
};

const Nominal* find_nominal(int model_code) {
  for (const auto& n : kNominal)
    if (n.model_code == model_code) return &n;
  return nullptr;
}

// Example: family 4 gets pw_a_idx 8, hyst_idx 2 and both polarities 0 from its row, where family 2
// gets 9, 0 and 1; rate, amplitude, sensitivity and refractory indexes are the same for both.
void single_chamber_values(ParamSet& p, const Nominal& n) {
  p.mode_idx = n.mode_idx;
  p.rate_idx = 19;
  p.amp_a_idx = 31;
  p.pw_a_idx = n.pw_idx;
  p.sens_a_idx = 2;
  p.refr_a_idx = 8;
  p.hyst_idx = n.hyst_idx;
  p.pol_v = n.pol;
  p.pol_sens = n.pol;
  p.urate_idx = 10;
  if (is_single_am_family(n.model_code)) {
    p.am_on = 0;
    p.rdrop_on = 0;
    p.rdrop_det1_idx = 11;
    p.rdrop_det2_idx = 2;
    p.rdrop_rate_idx = 8;
    p.rdrop_dur_idx = 5;
    p.rdrop_upper_idx = 16;
    p.rdrop_lower_idx = 9;
  }
}

void dual_chamber_values(ParamSet& p, const Nominal& n) {
  p.mode_idx = n.mode_idx;
  p.rate_idx = 15;
  p.amp_a_idx = 0;
  p.amp_v_idx = 0;
  // Only families with the 3.5 V output have these switches set; for others they keep what they
  // held.
  if (has_35v_output(n.model_code)) {
    p.amp35_a_on = 0;
    p.amp35_v_on = 0;
  }
  p.pw_a_idx = n.pw_idx;
  p.pw_v_idx = n.pw_idx;
  p.sens_a_idx = 1;
  p.sens_v_idx = 1;
  p.refr_a_idx = 4;
  p.refr_v_idx = 9;
  p.pvarp_idx = 9;
  p.urate_idx = 31;
  p.hyst_idx = 0;
  p.urate_mode_idx = 2;
  p.blank_idx = 3;
  p.pavi_idx = 5;
  p.savi_idx = 5;
  p.dyn_avi1_idx = 5;
  p.dyn_avi2_idx = 5;
  p.dyn_rate1 = 32;
  p.dyn_rate2 = 32;
  p.pol_a = 0;
  p.pol_v = 0;
  p.pol_sens = 0;
  if (is_dual_crt_family(n.model_code)) {
    p.pw_lv_idx = 3;
    p.alv_delay_idx = 5;
  }
}

// Values shared by the dual-chamber rate-responsive and the plus families.
void dual_rate_responsive_values(ParamSet& p) {
  // A base layer: mode and the amplitudes are left to the callers, which differ there (amplitude
  // index 31 in dr_values, 20 in plus_values).
  p.rate_idx = 15;
  p.pw_a_idx = 4;
  p.pw_v_idx = 4;
  p.sens_a_idx = 1;
  p.sens_v_idx = 1;
  p.refr_a_idx = 2;
  p.refr_v_idx = 5;
  p.pvarp_idx = 6;
  p.hyst_idx = 0;
  p.pavi_idx = 8;
  p.savi_idx = 7;
  p.urate_idx = 20;
  p.blank_idx = 3;
  p.pol_a = 1;
  p.pol_v = 1;
  p.pol_sens = 1;
  p.av_hyst_idx = 0;
  p.hyst_search_on = 0;
  p.av_hyst_search_on = 0;
  p.rr_urate_idx = 20;
  p.rr_up_idx = 2;
  p.rr_down_idx = 4;
  p.rr_slope_idx = 1;
  p.urate_mode_idx = 2;
  p.at_rate_idx = 35;
  p.at_entry_idx = 1;
  p.at_exit_idx = 1;
  p.at_on = 0;
  p.arc_on = -1;
  p.autopol_on = 0;
}

void dr_values(ParamSet& p, const Nominal& n) {
  dual_rate_responsive_values(p);
  p.mode_idx = n.mode_idx;
  p.amp_a_idx = 31;
  p.amp_v_idx = 31;
  if (is_dual_rr_am_family(n.model_code)) {
    p.af_on = 0;
    p.am_v_on = 0;
  }
}

// Does not touch mode_idx, which depends on the plus family; POR_NEW_MODELS sets it.
void plus_values(ParamSet& p) {
  dual_rate_responsive_values(p);
  p.amp_a_idx = 20;
  p.amp_v_idx = 20;
  p.af_on = 0;
  p.night_rate_idx = 10;
  p.night_on = 0;
  p.night_min_idx = 0;
  p.night_hour = 22;
  p.auto_day_on = 0;
  p.day_min_idx = 0;
  p.day_hour = 6;
  p.ldmon_only_on = 0;
  p.pvc_on = 0;
  p.vsp_on = 0;
  p.ncap_on = 0;
  p.rdrop_on = 0;
  p.rdrop_rate_idx = 8;
  p.rdrop_dur_idx = 5;
  p.rdrop_upper_idx = 17;
  p.rdrop_lower_idx = 10;
  p.rdrop_det1_idx = 11;
  p.rdrop_det2_idx = 2;
  p.lv_aux_code = 2;
  p.pw_lv_idx = 4;
  p.amp_lv_idx = 20;
  p.alv_delay_idx = 1;
  p.am_on = 0;
  p.pol_lv_idx = 0;
  p.lv_first_on = 0;
  p.lv_only_on = 0;
}

void rate_responsive_single_values(ParamSet& p, const Nominal& n) {
  p.mode_idx = 0;
  p.rate_idx = 14;
  p.amp_a_idx = 31;
  p.pw_a_idx = 9;
  p.sens_a_idx = 1;
  p.refr_a_idx = 8;
  p.hyst_idx = 0;
  p.urate_idx = 44;
  p.pol_v = 1;
  p.pol_sens = 1;
  p.hyst_search_on = 0;
  p.rr_urate_idx = 44;
  p.rr_up_idx = 2;
  p.rr_down_idx = 4;
  p.rr_slope_idx = 10;
  p.arc_on = n.arc_on;
}

void write_image(ModelState& st, std::span<const int> image) {
  // Position i lands in element 19 + i, so the 24 values of kImgPlus fill elements 19 to 42.
  // Elements past the end of a shorter image keep their contents.
  for (std::size_t i = 0; i < image.size(); ++i) st.param_buf[19 + i] = image[i];
}

void set_model(ModelState& st, int model_code, int model_id) {
  st.model_code = model_code;
  st.model_id = model_id;
  // Both copies of the byte are kept equal, as apply_interrogation_identity does for a reply.
  st.model_id_var = model_id;
}

void apply(ModelState& st, int model_code) {
  // Dereferenced without a test: the code must have a row in kNominal. The POR_ routines pass
  // fixed codes that do, and apply_nominal_no_presets checks first.
  const Nominal& n = *find_nominal(model_code);
  set_model(st, n.model_code, family_row(n.model_code).model_id);
  switch (family_group(n.model_code)) {
    case FamilyGroup::Single:
    case FamilyGroup::SingleM: single_chamber_values(st.par, n); break;
    case FamilyGroup::Dual: dual_chamber_values(st.par, n); break;
    case FamilyGroup::DualRR: dr_values(st.par, n); break;
    case FamilyGroup::SingleRR: rate_responsive_single_values(st.par, n); break;
    case FamilyGroup::Plus:
    case FamilyGroup::None: break;
  }
  // Family 11 clears biv_on too: a nominal set must not carry a flag over from the implant
  // or family before it.
  st.par.biv_on = 0;
  st.par.mri_on = 0;
  // Must follow the assignments above: select_model runs Cancel after the nominal set, which
  // restores the working values from the twins and would otherwise bring back older ones.
  save_para(st);
  write_image(st, n.image);
  // The AM families switch AM off after the copy, so the twin keeps its earlier value. Family 30
  // does the same as its group.
  if (is_single_am_family(n.model_code) || is_single_rr_family(n.model_code)) st.par.am_on = 0;
}

// The plus family of a Models menu entry; 0 for any other entry.
int plus_family_of_menu(int menu_idx) {
  const ModelFamily* f = family_of_menu(menu_idx);
  return f && is_plus_family(f->model_code) ? f->model_code : 0;
}

// The Models menu entry that selects a plus family in POR_NEW_MODELS; -1 for every other code.
int menu_of_plus_family(int model_code) {
  // The inverse of plus_family_of_menu: family 28 gives entry 14, and entry 14 gives family 28
  // again.
  const ModelFamily* f = is_plus_family(model_code) ? find_family(model_code) : nullptr;
  return f ? f->menu_idx : -1;
}

}  // namespace

void POR_qor_N5274(ModelState& st) { apply(st, 2); }
void POR_qor_N5288(ModelState& st) { apply(st, 3); }
void POR_belvoro(ModelState& st) { apply(st, 4); }
void POR_qorAM(ModelState& st) { apply(st, 9); }
void POR_qorM(ModelState& st) { apply(st, 11); }
void POR_marvik(ModelState& st) { apply(st, 5); }
void POR_marvik35(ModelState& st) { apply(st, 7); }
void POR_ruvel35(ModelState& st) { apply(st, 8); }
void POR_bivent(ModelState& st) { apply(st, 6); }
void POR_ruvel(ModelState& st) { apply(st, 10); }
void POR_MarvikDR(ModelState& st) { apply(st, 12); }
void POR_MarvikDR_AM(ModelState& st) { apply(st, 24); }
void POR_Nimb_R(ModelState& st) { apply(st, 13); }
namespace {
// Has to agree with kStartupMenuIdx in model_family.h, whose entry 11 is family 25.
constexpr int kStartupFamily = 25;
}  // namespace

void POR_qorR(ModelState& st) { apply(st, kStartupFamily); }
int startup_model_id() { return family_row(kStartupFamily).model_id; }
void POR_qorN5274AM(ModelState& st) { apply(st, 27); }
void POR_BelvoroAM(ModelState& st) { apply(st, 29); }
void POR_DovraAM(ModelState& st) { apply(st, 30); }

void POR_NEW_MODELS(ModelState& st) {
  // A nominal routine receives only the state, so the four plus families sharing this one are told
  // apart by model_menu_idx, which must be set before the call. Entry 14 gives 28; entry 11
  // belongs to family 25, not a plus family, and gives 0.
  const int family = plus_family_of_menu(st.model_menu_idx);
  st.par.mode_idx = 8;
  if (is_plus_single_family(family)) st.par.mode_idx = 0;
  // Any other menu index leaves the model variables as they were.
  if (family != 0) set_model(st, family, family_row(family).model_id);
  plus_values(st.par);
  st.par.biv_on = 0;
  st.par.mri_on = 0;
  save_para(st);
  write_image(st, kImgPlus);
  // The shared image starts with 124; single-chamber plus families need 84 there. This has to come
  // after write_image, which would overwrite it.
  if (is_plus_single_family(family)) st.param_buf[19] = 84;
}

std::span<const int> nominal_image(int model_code) {
  if (const Nominal* n = find_nominal(model_code)) return n->image;
  // Static, so that the returned span outlives the call. It must stay equal to what POR_NEW_MODELS
  // writes: kImgPlus with 84 as its first value.
  static constexpr int kImgPlusQ[] = {84,  68, 244, 116, 80, 98, 84, 20, 17, 15, 8,  71,
                                      20,  99, 10,  22,  6,  0,  168, 7, 37, 75, 66, 20};
  if (is_plus_dual_family(model_code)) return kImgPlus;
  if (is_plus_single_family(model_code)) return kImgPlusQ;
  // Empty for a code without a nominal set, such as 0 or 1.
  return {};
}

bool apply_nominal_no_presets(ModelState& st, int model_code) {
  if (find_nominal(model_code)) {
    apply(st, model_code);
    return true;
  }
  const int menu = menu_of_plus_family(model_code);
  if (menu < 0) return false;
  // Tells POR_NEW_MODELS which family to load, so this path moves the stored menu index even when
  // no menu was used.
  st.model_menu_idx = menu;
  POR_NEW_MODELS(st);
  return true;
}

bool apply_family_nominal(ModelState& st, int model_code) {
  // Element 30 lies beyond the dual-chamber images (kImgMarvik, kImgMarvik35 and kImgBivent end at
  // 29, kImgRuvel at 28), so write_image does not replace this preset.
  if (is_dual_family(model_code))
    st.param_buf[30] = is_id6_dual_family(model_code) ? 128 : 52;
  else if (is_single_rr_family(model_code) && find_nominal(model_code))
    st.rate_hyst_on = 0;
  return apply_nominal_no_presets(st, model_code);
}

bool apply_menu_nominal(ModelState& st, int menu_idx) {
  const ModelFamily* family = family_of_menu(menu_idx);
  // Leaves before model_menu_idx is stored, so an index without a family changes nothing in the
  // state.
  if (!family) return false;
  st.model_menu_idx = menu_idx;
  return apply_family_nominal(st, family->model_code);
}

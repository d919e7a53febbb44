/*
 * Runs the nominal routines on a ModelState and checks the three places they write: the working
 * values in st.par, their twins in st.pm, and the image bytes in st.param_buf from element 19. The
 * parameterised test compares bytes and model ids, the NominalValues tests compare working values
 * and twins, and the last test goes through the apply functions, which look a routine up and may
 * add presets. Where a routine must leave something alone, the test stores a value there first, so
 * that a stray write shows. POR_NEW_MODELS takes its model from model_menu_idx, so that index has
 * to be set before the call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "models/model_family.h"
#include "models/nominal_sets.h"

namespace {

// Every working value equals what its twin stands for (the three 1/0 twins mapped back).
void expect_nothing_changed(const ModelState& st) {
  // Flags in st.par are on at -1 and in st.pm at 1, so a plain comparison would fail on any of
  // these three that is on. The rest of the set is compared as it stands, so a routine that
  // changes st.par after filling the twins fails here.
  ParamSet twin_view = st.par;
  twin_view.dyn_avi_on = st.par.dyn_avi_on == -1 ? 1 : 0;
  twin_view.arc_on = st.par.arc_on == -1 ? 1 : 0;
  twin_view.mri_on = st.par.mri_on == -1 ? 1 : 0;
  EXPECT_EQ(twin_view, st.pm);
}

// The length of image matters as well as its content: the test takes the element just past it as
// one the routine must not write.
struct ImageCase {
  NominalFn routine;
  int menu_idx;  // model_menu_idx before the call (POR_NEW_MODELS reads it)
  int model_code;
  int model_id;
  std::vector<int> image;  // from element 19
};

class NominalImage : public ::testing::TestWithParam<ImageCase> {};

// Elements the routine does not write keep what they held: fill param_buf with a marker.
TEST_P(NominalImage, FamilyIdsAndStoredImageBytes) {
  const ImageCase c = GetParam();
  ModelState st;
  // 0xAA (170) occurs in none of the images listed below, so a byte the routine skips cannot match
  // by chance.
  st.param_buf.fill(0xAA);
  st.model_menu_idx = c.menu_idx;
  c.routine(st);
  EXPECT_EQ(st.model_code, c.model_code);
  EXPECT_EQ(st.model_id, c.model_id);
  EXPECT_EQ(st.model_id_var, c.model_id);
  for (std::size_t i = 0; i < c.image.size(); ++i)
    EXPECT_EQ(st.param_buf[19 + i], c.image[i]) << "element " << 19 + i;
  // With the 7 bytes of POR_qor_N5274 the image fills elements 19 to 25, and this looks at element
  // 26.
  EXPECT_EQ(st.param_buf[19 + c.image.size()], 0xAA) << "first element after the image";
  EXPECT_EQ(st.param_buf[18], 0xAA);
  EXPECT_EQ(st.par.biv_on, 0);
  EXPECT_EQ(st.par.mri_on, 0);
  EXPECT_EQ(st.pm.mri_on, 0);
}

// 24 bytes, elements 19 to 42, shared by the four menu entries of POR_NEW_MODELS.
const std::vector<int> kPlus = {124, 68, 244, 116, 80, 98, 84, 20, 17, 15, 8,  71,
                                20,  99, 10,  22,  6,  0,  168, 7, 37, 75, 66, 20};
// Menu entries 18 and 19 differ from 14 and 17 in element 19 alone, 84 for 124. That goes with
// mode index 0 instead of 8 in the PlusFamilies test.
std::vector<int> plus_q() {
  auto v = kPlus;
  v[0] = 84;
  return v;
}

// The model id is no substitute for the family code: families 2, 3 and 4 share id 14, and 5 and 10
// share id 6. POR_ruvel's image is one byte shorter than those of the other dual routines, so its
// marker check falls on element 29 instead of 30.
INSTANTIATE_TEST_SUITE_P(
    EveryRoutine, NominalImage,
    ::testing::Values(
        ImageCase{POR_qor_N5274, 0, 2, 14, {88, 15, 208, 0, 176, 40, 66}},
        ImageCase{POR_qor_N5288, 0, 3, 14, {88, 15, 208, 0, 176, 40, 66}},
        ImageCase{POR_belvoro, 0, 4, 14, {88, 12, 16, 11, 176, 40, 66}},
        ImageCase{POR_qorAM, 0, 9, 46, {88, 15, 208, 0, 176, 40, 66, 50, 195, 50, 180, 30}},
        ImageCase{POR_qorM, 0, 11, 9, {91, 15, 16, 0, 176, 40, 66}},
        ImageCase{POR_marvik, 0, 5, 6, {101, 85, 73, 187, 246, 48, 54, 159, 32, 32, 0}},
        ImageCase{POR_marvik35, 0, 7, 7, {101, 85, 73, 51, 246, 48, 54, 159, 32, 32, 0}},
        ImageCase{POR_ruvel35, 0, 8, 8, {101, 85, 73, 51, 246, 48, 54, 159, 32, 32, 0}},
        ImageCase{POR_bivent, 0, 6, 26, {101, 101, 73, 51, 246, 48, 54, 159, 32, 32, 48}},
        ImageCase{POR_ruvel, 0, 10, 6, {101, 85, 73, 221, 246, 33, 54, 159, 32, 32}},
        ImageCase{POR_MarvikDR, 0, 12, 12, {124, 68, 80, 208, 80, 98, 84, 148, 201, 15, 8, 71, 20, 99, 0}},
        ImageCase{POR_MarvikDR_AM, 0, 24, 24, {124, 68, 80, 208, 80, 98, 84, 148, 201, 15, 8, 71, 20, 99, 0}},
        ImageCase{POR_Nimb_R, 0, 13, 13, {90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0}},
        ImageCase{POR_qorR, 0, 25, 25, {90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0}},
        ImageCase{POR_qorN5274AM, 0, 27, 27, {90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0}},
        ImageCase{POR_BelvoroAM, 0, 29, 29, {90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0}},
        ImageCase{POR_DovraAM, 0, 30, 30, {90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0}},
        ImageCase{POR_NEW_MODELS, 14, 28, 28, kPlus}, ImageCase{POR_NEW_MODELS, 17, 21, 21, kPlus},
        ImageCase{POR_NEW_MODELS, 18, 19, 19, plus_q()},
        ImageCase{POR_NEW_MODELS, 19, 16, 16, plus_q()}));

// nominal_image() holds the same bytes a second time, so a change to a routine's image has to be
// made in both places.
TEST(NominalImage, TableMatchesTheRoutines) {
  for (const auto& f : model_families()) {
    if (!f.nominal) continue;
    ModelState st;
    st.model_menu_idx = f.menu_idx;
    f.nominal(st);
    const auto image = nominal_image(f.model_code);
    // An empty table entry would let the loop below pass without comparing anything.
    ASSERT_FALSE(image.empty()) << f.model_code;
    for (std::size_t i = 0; i < image.size(); ++i)
      EXPECT_EQ(st.param_buf[19 + i], image[i]) << f.model_code << " element " << 19 + i;
  }
  EXPECT_TRUE(nominal_image(1).empty());
}

// Values of the single-chamber families 2, 3, 4, 9, 11.
TEST(NominalValues, SingleChamber) {
  // These are the values the routine puts in st.par, which can differ from what its bytes decode
  // to: family 11 has polarity 1 here, while its stored image decodes to 0. One pol serves both
  // pol_v and pol_sens.
  struct Row {
    NominalFn routine;
    int pw, hyst, pol;
  };
  for (const Row& r : {Row{POR_qor_N5274, 9, 0, 1}, Row{POR_qor_N5288, 9, 0, 1},
                       Row{POR_belvoro, 8, 2, 0}, Row{POR_qorAM, 9, 0, 1}, Row{POR_qorM, 9, 0, 1}}) {
    ModelState st;
    r.routine(st);
    const ParamSet& p = st.par;
    SCOPED_TRACE(st.model_code);
    EXPECT_EQ(p.mode_idx, 0);
    EXPECT_EQ(p.rate_idx, 19);
    EXPECT_EQ(p.amp_a_idx, 31);
    EXPECT_EQ(p.pw_a_idx, r.pw);
    EXPECT_EQ(p.sens_a_idx, 2);
    EXPECT_EQ(p.refr_a_idx, 8);
    EXPECT_EQ(p.hyst_idx, r.hyst);
    EXPECT_EQ(p.pol_v, r.pol);
    EXPECT_EQ(p.pol_sens, r.pol);
    EXPECT_EQ(p.urate_idx, 10);
    expect_nothing_changed(st);
  }
  ModelState st;
  POR_qorAM(st);
  EXPECT_EQ(st.par.rdrop_det1_idx, 11);
  EXPECT_EQ(st.par.rdrop_det2_idx, 2);
  EXPECT_EQ(st.par.rdrop_rate_idx, 8);
  EXPECT_EQ(st.par.rdrop_dur_idx, 5);
  EXPECT_EQ(st.par.rdrop_upper_idx, 16);
  EXPECT_EQ(st.par.rdrop_lower_idx, 9);
  EXPECT_EQ(st.par.am_on, 0);
}

// Both states start out equal, so the whole value set and the whole buffer can be compared,
// including elements neither routine writes.
TEST(NominalValues, FamiliesTwoAndThreeDifferOnlyInTheCode) {
  ModelState a, b;
  POR_qor_N5274(a);
  POR_qor_N5288(b);
  EXPECT_EQ(a.par, b.par);
  EXPECT_EQ(a.param_buf, b.param_buf);
  EXPECT_EQ(a.model_id, b.model_id);
  EXPECT_NE(a.model_code, b.model_code);
}

TEST(NominalValues, DualChamber) {
  struct Row {
    NominalFn routine;
    int mode, pw;
  };
  for (const Row& r : {Row{POR_marvik, 8, 4}, Row{POR_marvik35, 8, 3}, Row{POR_ruvel35, 9, 3},
                       Row{POR_bivent, 8, 3}, Row{POR_ruvel, 9, 3}}) {
    ModelState st;
    // Set to 1 beforehand to tell a routine that clears these flags from one that leaves them:
    // only families 7 and 8 bring them to 0.
    st.par.amp35_a_on = 1;
    st.par.amp35_v_on = 1;
    r.routine(st);
    const ParamSet& p = st.par;
    SCOPED_TRACE(st.model_code);
    EXPECT_EQ(p.mode_idx, r.mode);
    EXPECT_EQ(p.rate_idx, 15);
    EXPECT_EQ(p.amp_a_idx, 0);
    EXPECT_EQ(p.amp_v_idx, 0);
    EXPECT_EQ(p.pw_a_idx, r.pw);
    EXPECT_EQ(p.pw_v_idx, r.pw);
    EXPECT_EQ(p.sens_a_idx, 1);
    EXPECT_EQ(p.sens_v_idx, 1);
    EXPECT_EQ(p.refr_a_idx, 4);
    EXPECT_EQ(p.refr_v_idx, 9);
    EXPECT_EQ(p.pvarp_idx, 9);
    EXPECT_EQ(p.urate_idx, 31);
    EXPECT_EQ(p.urate_mode_idx, 2);
    EXPECT_EQ(p.blank_idx, 3);
    EXPECT_EQ(p.pavi_idx, 5);
    EXPECT_EQ(p.savi_idx, 5);
    EXPECT_EQ(p.dyn_avi1_idx, 5);
    EXPECT_EQ(p.dyn_avi2_idx, 5);
    EXPECT_EQ(p.dyn_rate1, 32);
    EXPECT_EQ(p.dyn_rate2, 32);
    // For polarity indices of 0 or 1, a sum of 0 means that all three are 0.
    EXPECT_EQ(p.pol_a + p.pol_v + p.pol_sens, 0);
    const bool has35 = st.model_code == 7 || st.model_code == 8;
    EXPECT_EQ(p.amp35_a_on, has35 ? 0 : 1);  // the others leave the flags as they were
    EXPECT_EQ(p.amp35_v_on, has35 ? 0 : 1);
    expect_nothing_changed(st);
  }
  ModelState st;
  POR_bivent(st);
  EXPECT_EQ(st.par.pw_lv_idx, 3);
  EXPECT_EQ(st.par.alv_delay_idx, 5);
}

// One state passes through both routines. POR_ruvel stops at element 28 and leaves 29 and 30;
// POR_ruvel35 then clears 29 and still leaves 30, which the menu presets fill.
TEST(NominalValues, ElementsTheDualRoutinesLeave) {
  ModelState st;
  st.param_buf[29] = 77;
  st.param_buf[30] = 52;
  POR_ruvel(st);
  EXPECT_EQ(st.param_buf[29], 77);
  EXPECT_EQ(st.param_buf[30], 52);
  POR_ruvel35(st);
  EXPECT_EQ(st.param_buf[29], 0);
  EXPECT_EQ(st.param_buf[30], 52);
}

// Values that family 12 and the plus families have in common. Mode and amplitudes are left to the
// callers because they differ: amplitude index 31 for family 12, 20 for the plus families.
void expect_dual_rate_responsive(const ParamSet& p) {
  EXPECT_EQ(p.rate_idx, 15);
  EXPECT_EQ(p.pw_a_idx, 4);
  EXPECT_EQ(p.pw_v_idx, 4);
  EXPECT_EQ(p.sens_a_idx, 1);
  EXPECT_EQ(p.sens_v_idx, 1);
  EXPECT_EQ(p.refr_a_idx, 2);
  EXPECT_EQ(p.refr_v_idx, 5);
  EXPECT_EQ(p.pvarp_idx, 6);
  EXPECT_EQ(p.hyst_idx, 0);
  EXPECT_EQ(p.pavi_idx, 8);
  EXPECT_EQ(p.savi_idx, 7);
  EXPECT_EQ(p.urate_idx, 20);
  EXPECT_EQ(p.blank_idx, 3);
  EXPECT_EQ(p.pol_a + p.pol_v + p.pol_sens, 3);
  EXPECT_EQ(p.rr_urate_idx, 20);
  EXPECT_EQ(p.rr_up_idx, 2);
  EXPECT_EQ(p.rr_down_idx, 4);
  EXPECT_EQ(p.rr_slope_idx, 1);
  EXPECT_EQ(p.urate_mode_idx, 2);
  EXPECT_EQ(p.at_rate_idx, 35);
  EXPECT_EQ(p.at_entry_idx, 1);
  EXPECT_EQ(p.at_exit_idx, 1);
  EXPECT_EQ(p.at_on, 0);
  EXPECT_EQ(p.arc_on, -1);
  EXPECT_EQ(p.autopol_on, 0);
}

TEST(NominalValues, DualChamberRateResponsive) {
  ModelState st;
  st.par.af_on = 1;
  st.par.am_v_on = 1;
  POR_MarvikDR(st);
  expect_dual_rate_responsive(st.par);
  EXPECT_EQ(st.par.mode_idx, 8);
  EXPECT_EQ(st.par.amp_a_idx, 31);
  EXPECT_EQ(st.par.amp_v_idx, 31);
  EXPECT_EQ(st.par.af_on, 1);  // family 12 leaves them
  EXPECT_EQ(st.par.am_v_on, 1);
  EXPECT_EQ(st.pm.arc_on, 1);  // the twin holds 1 for -1
  expect_nothing_changed(st);
  // Runs on the same state, where both flags are still 1, so the zeros below can only come from
  // this routine.
  POR_MarvikDR_AM(st);
  EXPECT_EQ(st.par.af_on, 0);
  EXPECT_EQ(st.par.am_v_on, 0);
}

TEST(NominalValues, PlusFamilies) {
  for (int menu : {14, 17, 18, 19}) {
    ModelState st;
    st.model_menu_idx = menu;
    st.par.am_v_on = 1;
    POR_NEW_MODELS(st);
    const ParamSet& p = st.par;
    SCOPED_TRACE(menu);
    expect_dual_rate_responsive(p);
    // Menu entries 14 and 17 give mode index 8, entries 18 and 19 give 0.
    EXPECT_EQ(p.mode_idx, menu <= 17 ? 8 : 0);
    EXPECT_EQ(p.amp_a_idx, 20);
    EXPECT_EQ(p.amp_v_idx, 20);
    EXPECT_EQ(p.night_rate_idx, 10);
    EXPECT_EQ(p.night_hour, 22);
    EXPECT_EQ(p.day_hour, 6);
    EXPECT_EQ(p.rdrop_rate_idx, 8);
    EXPECT_EQ(p.rdrop_dur_idx, 5);
    EXPECT_EQ(p.rdrop_upper_idx, 17);
    EXPECT_EQ(p.rdrop_lower_idx, 10);
    EXPECT_EQ(p.rdrop_det1_idx, 11);
    EXPECT_EQ(p.rdrop_det2_idx, 2);
    EXPECT_EQ(p.lv_aux_code, 2);
    EXPECT_EQ(p.pw_lv_idx, 4);
    EXPECT_EQ(p.amp_lv_idx, 20);
    EXPECT_EQ(p.alv_delay_idx, 1);
    EXPECT_EQ(p.am_v_on, 1);  // left as it was
    expect_nothing_changed(st);
  }
}

// Index 11 is not one of the four plus entries, so the code and ids stay at 25, yet the plus
// values and bytes are written all the same, with mode index 8 and 124 in element 19.
TEST(NominalValues, PlusRoutineWithAnotherMenuIndexKeepsTheModel) {
  ModelState st;
  st.model_code = 25;
  st.model_id = 25;
  st.model_id_var = 25;
  st.model_menu_idx = 11;
  POR_NEW_MODELS(st);
  EXPECT_EQ(st.model_code, 25);
  EXPECT_EQ(st.model_id, 25);
  EXPECT_EQ(st.par.mode_idx, 8);
  EXPECT_EQ(st.param_buf[19], 124);
}

TEST(NominalValues, SingleChamberRateResponsiveAndTheAmFlag) {
  for (NominalFn r : {POR_Nimb_R, POR_qorR, POR_qorN5274AM, POR_BelvoroAM, POR_DovraAM}) {
    ModelState st;
    st.par.am_on = -1;
    // Both copies start at -1 so that the order shows: had the routine cleared am_on before
    // filling the twins, the twin would read 0. For the same reason expect_nothing_changed cannot
    // be used in this test.
    st.pm.am_on = -1;
    r(st);
    const ParamSet& p = st.par;
    SCOPED_TRACE(st.model_code);
    EXPECT_EQ(p.mode_idx, 0);
    EXPECT_EQ(p.rate_idx, 14);
    EXPECT_EQ(p.amp_a_idx, 31);
    EXPECT_EQ(p.pw_a_idx, 9);
    EXPECT_EQ(p.sens_a_idx, 1);
    EXPECT_EQ(p.refr_a_idx, 8);
    EXPECT_EQ(p.urate_idx, 44);
    EXPECT_EQ(p.rr_urate_idx, 44);
    EXPECT_EQ(p.rr_up_idx, 2);
    EXPECT_EQ(p.rr_down_idx, 4);
    EXPECT_EQ(p.rr_slope_idx, 10);
    // Only family 13 has ARC on in the working values, although the five routines store identical
    // image bytes.
    EXPECT_EQ(p.arc_on, st.model_code == 13 ? -1 : 0);
    // AM off after the twin copy: the twin keeps its earlier value.
    EXPECT_EQ(p.am_on, 0);
    EXPECT_EQ(st.pm.am_on, -1);
  }
}

TEST(NominalPresets, MenuEntriesPresetElement30AndRateHysteresis) {
  struct Row {
    int menu;
    int model_code;
    int element30;  // -1: untouched
  };
  for (const Row& r : {Row{4, 5, 128}, Row{6, 10, 128}, Row{5, 7, 52}, Row{7, 6, 52}, Row{9, 8, 52},
                       Row{1, 2, -1}, Row{0, 11, -1}}) {
    ModelState st;
    // 9 is none of the preset values, so it shows whether element 30 was written: 128 for menu
    // entries 4 and 6, 52 for 5, 7 and 9, and still 9 for 0 and 1.
    st.param_buf[30] = 9;
    ASSERT_TRUE(apply_menu_nominal(st, r.menu));
    EXPECT_EQ(st.model_code, r.model_code);
    EXPECT_EQ(st.model_menu_idx, r.menu);
    EXPECT_EQ(st.param_buf[30], r.element30 < 0 ? 9 : r.element30) << r.menu;
  }
  // For these entries the preset is rate hysteresis off, so the flag starts at -1 to make the
  // change visible.
  for (int menu : {11, 12, 13, 15, 16}) {
    ModelState st;
    st.rate_hyst_on = -1;
    ASSERT_TRUE(apply_menu_nominal(st, menu));
    EXPECT_EQ(st.rate_hyst_on, 0) << menu;
  }
  ModelState st;
  st.model_code = 12;
  // An index outside the menu is refused with false, and the model already in the state stays.
  EXPECT_FALSE(apply_menu_nominal(st, 21));
  EXPECT_FALSE(apply_menu_nominal(st, -1));
  EXPECT_EQ(st.model_code, 12);

  // Urgent programming: no preset, element 30 as it was.
  st.param_buf[30] = 9;
  ASSERT_TRUE(apply_nominal_no_presets(st, 5));
  EXPECT_EQ(st.param_buf[30], 9);
  EXPECT_FALSE(apply_nominal_no_presets(st, 1));
  // 46 is the model id of family 9, not a family code, so the lookup fails.
  EXPECT_FALSE(apply_family_nominal(st, 46));
  ASSERT_TRUE(apply_family_nominal(st, 19));
  // The family code and the menu index are separate numberings: family 19 sits at menu index 18,
  // while index 19 belongs to family 16.
  EXPECT_EQ(st.model_menu_idx, 18);
  EXPECT_EQ(st.model_code, 19);
}

}  // namespace

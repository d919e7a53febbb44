/*
 * Checks the pickers' value lists through their lookup functions, from an index to a caption, tag,
 * tooltip or mode name and from a value back to an index. A sample table pins the three texts of
 * chosen buttons, while loops check the numeric rules that whole runs of entries follow. The tests
 * share no state, so they can run in any order. An index outside a list, or a search without a
 * match, must give an empty result, and the tests dereference a result only where an entry is
 * expected.
 */
#include "pickers/value_lists.h"

#include <gtest/gtest.h>

using namespace pickers;

// The sizes fix the valid indices as 0 to n - 1, which the bounds used in the other tests rely on.
// An entry added to a list or removed from it needs its count changed here too.
TEST(ValueLists, SizesOfEveryList) {
  const std::pair<List, int> sizes[] = {
      {List::fmd_sm, 26},    {List::Fam_sa, 48},     {List::Fp_pw, 20},
      {List::Fsn_ss, 16},    {List::Frf_sf, 21},     {List::Frt_sp, 65},
      {List::Frtms_spms, 51}, {List::fhy_shp, 21},   {List::furs_surs, 28},
      {List::Furd_surd, 51}, {List::Frmbeats_rdbeats, 30}, {List::Fav_sav, 23},
      {List::Fbl_sbl, 4},    {List::frdrt_RD, 33},   {List::Futr_Sutr, 4},
  };
  for (auto [list, n] : sizes) {
    EXPECT_EQ(list_size(list), n);
    // The list as built must agree with the separately reported size, or callers looping up to
    // list_size would miss entries or run past the end.
    EXPECT_EQ(static_cast<int>(value_list(list, 6).size()), n);
  }
}

TEST(ValueLists, LookUpsOutsideTheListGiveNothing) {
  // With 20 entries, 20 is the first index past the end and 19, checked last in this test, is
  // still valid.
  EXPECT_FALSE(tag_value(List::Fp_pw, 2, 20));
  EXPECT_FALSE(tag_value(List::Fp_pw, 2, -1));
  EXPECT_FALSE(tooltip_value(List::Frt_sp, 2, 65));
  EXPECT_FALSE(mode_name(26));
  EXPECT_EQ(*tag_value(List::Fp_pw, 2, 19), 48);
}

TEST(ValueLists, HalfIndexRoundsToEven) {
  EXPECT_EQ(*tooltip_value(List::Frt_sp, 2, 14.5), 1000);  // index 14
  EXPECT_EQ(*tooltip_value(List::Frt_sp, 2, 15.5), 938);   // index 16
  EXPECT_EQ(*tooltip_value(List::Frt_sp, 2, 64.5), 342);   // rounds to 64, the last entry
  EXPECT_FALSE(tooltip_value(List::Frt_sp, 2, 65.5));
}

// Samples of every table against the values the pickers carry.
struct Sample {
  List list;
  int idx;
  const char* caption;
  // Kept as text because an empty tag differs from "0", and a leading zero as in "08" must
  // survive.
  const char* tag;
  const char* tooltip;
};

class DesignTable : public ::testing::TestWithParam<Sample> {};

TEST_P(DesignTable, ButtonTexts) {
  const Sample s = GetParam();
  // The second argument matters for some lists: Frf_sf captions change with it, and 0 gives the
  // plain ones, such as "203" at index 0.
  const auto b = button(s.list, 0, s.idx);
  // Stops this sample when there is no button, since the lines below dereference it.
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, s.caption);
  EXPECT_EQ(b->tag, s.tag);
  EXPECT_EQ(b->tooltip, s.tooltip);
}

// Many samples sit where a pattern breaks. Fam_sa goes from tag 192 at index 15 to 209 at 16,
// Fp_pw loses its tooltips from index 12, and Furd_surd jumps from tag 25 at index 38 back up to
// 39 at 39.
INSTANTIATE_TEST_SUITE_P(
    Samples, DesignTable,
    ::testing::Values(
        Sample{List::fmd_sm, 0, "VVI", "88", ""}, Sample{List::fmd_sm, 2, "VVT", "120", ""},
        Sample{List::fmd_sm, 7, "OAO", "08", ""}, Sample{List::fmd_sm, 14, "DDDR", "", ""},
        Sample{List::fmd_sm, 25, "OFF", "", ""},
        Sample{List::Fam_sa, 0, "0.2", "193", "0.2"}, Sample{List::Fam_sa, 15, "2.5", "192", "2.5"},
        Sample{List::Fam_sa, 16, "2.7", "209", "2.7"}, Sample{List::Fam_sa, 31, "5.0", "208", "5.0"},
        Sample{List::Fam_sa, 35, "5.6", "228", "5.6"}, Sample{List::Fam_sa, 43, "6.9", "236", "6.9"},
        Sample{List::Fam_sa, 47, "7.5", "224", "7.5"},
        Sample{List::Fp_pw, 0, "0.07", "1", "0.122"}, Sample{List::Fp_pw, 7, "0.3", "9", "0.976"},
        Sample{List::Fp_pw, 11, "0.7", "22", "1.464"}, Sample{List::Fp_pw, 12, "0.8", "25", ""},
        Sample{List::Fp_pw, 19, "1.5", "48", ""},
        Sample{List::Fsn_ss, 0, "0.5", "224", "1.0"}, Sample{List::Fsn_ss, 7, "4.0", "0", "6.6"},
        Sample{List::Fsn_ss, 12, "2.5", "192", "4.2"},
        Sample{List::Frf_sf, 0, "203", "195", "200"}, Sample{List::Frf_sf, 12, "391", "383", "500"},
        Sample{List::Frf_sf, 13, "406", "398", " "}, Sample{List::Frf_sf, 16, "250", "242", "275"},
        Sample{List::Frf_sf, 20, "438", "430", " "},
        Sample{List::Frt_sp, 0, "", "32", "1875"}, Sample{List::Frt_sp, 30, "", "93", "648"},
        Sample{List::Frt_sp, 44, "", "120", "500"}, Sample{List::Frt_sp, 58, "", "150", "400"},
        Sample{List::Frt_sp, 64, "", "175", "342"},
        Sample{List::Frtms_spms, 0, "", "30", "2003"}, Sample{List::Frtms_spms, 15, "", "60", "1003"},
        Sample{List::Frtms_spms, 27, "", "74", "816"}, Sample{List::Frtms_spms, 50, "", "132", "456"},
        Sample{List::fhy_shp, 2, "10 %", "10", "12"}, Sample{List::fhy_shp, 7, "", "10", "32"},
        Sample{List::fhy_shp, 14, "", "", "60"}, Sample{List::fhy_shp, 20, "", "", "60"},
        Sample{List::furs_surs, 0, "78", "98", ""}, Sample{List::furs_surs, 11, "120", "64", ""},
        Sample{List::furs_surs, 27, "183", "42", ""},
        Sample{List::Furd_surd, 0, "60", "63", "80"}, Sample{List::Furd_surd, 24, "96", "39", "128"},
        Sample{List::Furd_surd, 38, "147", "25", "156"}, Sample{List::Furd_surd, 39, "96", "39", "158"},
        Sample{List::Furd_surd, 50, "132", "28", "180"},
        Sample{List::Frmbeats_rdbeats, 0, "1", "30", "1"}, Sample{List::Frmbeats_rdbeats, 7, "8", "240", "8"},
        Sample{List::Frmbeats_rdbeats, 8, "9", "", "9"}, Sample{List::Frmbeats_rdbeats, 29, "30", "", "30"},
        Sample{List::Fav_sav, 0, "20", "53", "63"}, Sample{List::Fav_sav, 3, "65", "100", "109"},
        Sample{List::Fav_sav, 14, "230", "272", "281"}, Sample{List::Fav_sav, 15, "245", "178", "188"},
        Sample{List::Fav_sav, 22, "350", "272", "281"},
        Sample{List::Fbl_sbl, 3, "68", "68", "72"},
        Sample{List::frdrt_RD, 0, "80", "80", ""}, Sample{List::frdrt_RD, 6, "93", "93", ""},
        Sample{List::frdrt_RD, 32, "144", "144", ""},
        Sample{List::Futr_Sutr, 1, "2:1 Block", "", ""}, Sample{List::Futr_Sutr, 3, "-", "", ""}));

TEST(ValueLists, AmplitudeTagsFollowTheirRule) {
  // Each block of 16 runs its low four bits from 1 to 15 and ends on 0. Index 0 gives 193, index
  // 15 gives 192, index 16 gives 192 + 16 + 1 = 209 and index 47 gives 224.
  for (int i = 0; i < 48; ++i)
    EXPECT_EQ(*tag_value(List::Fam_sa, 0, i), 192 + 16 * (i / 16) + (i + 1) % 16) << i;
}

TEST(ValueLists, UpperRateCodesRunDownAndRepeat) {
  for (int i = 0; i <= 38; ++i) EXPECT_EQ(*tag_value(List::Furd_surd, 5, i), 63 - i);
  // The second run restarts at 39 and ends at 28, so the codes 28 to 39 each stand at two indices,
  // 15 apart. Only the tooltip, which keeps rising by 2, tells such a pair apart.
  for (int i = 39; i <= 50; ++i) EXPECT_EQ(*tag_value(List::Furd_surd, 5, i), 78 - i);
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(*tooltip_value(List::Furd_surd, 5, i), 80 + 2 * i);
}

TEST(ValueLists, RefractoryCaptionsAreTheTagsOnDualChamberFamilies) {
  for (int c : {5, 6, 7, 8, 10}) {
    // The text form keeps the leading blank of the caption, while the value form below yields a
    // plain number.
    EXPECT_EQ(*caption_text(List::Frf_sf, c, 0), " 195");
    EXPECT_EQ(*caption_value(List::Frf_sf, c, 15), 430);
  }
  for (int c : {1, 2, 9, 11, 12, 25}) EXPECT_EQ(*caption_text(List::Frf_sf, c, 0), "203");
  // Outside those families a caption is its tag plus 8, as in 203 against 195.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(*caption_value(List::Frf_sf, 2, i), *tag_value(List::Frf_sf, 2, i) + 8) << i;
}

// Both ends of a range count: index 7 is found with bounds 0 to 7, and caption 203 with a window
// starting at 203.
TEST(ValueLists, FindByTagAndWithinRange) {
  // A code matching two upper-rate buttons: first or last as asked.
  EXPECT_EQ(*find_value(List::Furd_surd, 5, Field::tag, 39), 24);
  EXPECT_EQ(*find_value(List::Furd_surd, 5, Field::tag, 39, Match::last), 39);
  // The mode tag "08" is the code 8.
  EXPECT_EQ(*find_value(List::fmd_sm, 2, Field::tag, 8, Match::first, 0, 7), 7);
  // An empty tag is no code 0: the duration code 0 matches nothing.
  EXPECT_FALSE(find_value(List::Frmbeats_rdbeats, 9, Field::tag, 0, Match::last));
  // The mode list has empty tags too, for example at index 14 (DDDR) and index 25 (OFF).
  EXPECT_FALSE(find_value(List::fmd_sm, 2, Field::tag, 0));
  // Sensitivity code 0 is a real tag ("0", index 7).
  EXPECT_EQ(*find_value(List::Fsn_ss, 2, Field::tag, 0, Match::first, 0, 7), 7);
  // Refractory 203 + 7.8125 n within 8 ms of a caption.
  EXPECT_EQ(*find_within(List::Frf_sf, 2, Field::caption, 211 - 8, 211 + 8), 0);
  // The tooltip at index 15 is 1003, inside 995 to 1005, although no entry needs to equal 1000
  // exactly.
  EXPECT_EQ(*find_within(List::Frtms_spms, 5, Field::tooltip, 1000 - 5, 1000 + 5, Match::last), 15);
  EXPECT_FALSE(find_within(List::Frtms_spms, 5, Field::tooltip, 100, 200));
  // Bounds are clipped to the list.
  EXPECT_EQ(*find_value(List::Fp_pw, 2, Field::tag, 48, Match::first, -5, 99), 19);
}

TEST(ValueLists, ModeNames) {
  EXPECT_EQ(*mode_name(9), "VDD");
  EXPECT_EQ(*mode_name(24), "AATR");
  EXPECT_FALSE(mode_name(-1));
}

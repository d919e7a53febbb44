#include "pickers/value_lists.h"

#include <gtest/gtest.h>

using namespace pickers;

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
    EXPECT_EQ(static_cast<int>(value_list(list, 6).size()), n);
  }
}

TEST(ValueLists, LookUpsOutsideTheListGiveNothing) {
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

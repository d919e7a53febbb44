// Serial label, the panel's common reset and the frame captions.

#include <gtest/gtest.h>

#include "mainwin/core/panel_captions.h"
#include "mainwin/core/screen_geometry.h"

namespace {

using C = Ctl;

QString numbered(int n) { return QStringLiteral("t%1").arg(n); }

TEST(SerialLabel, FamilyLetterThenBlankAndNumber) {
  const struct {
    int model_code, serial;
    const char* text;
  } cases[] = {{28, 1234, "K 1234"}, {21, 7, "W 7"},       {19, 40000, "R 40000"},
               {16, 12, "Q 12"},     {25, 65535, " 65535"}, {0, 3390, " 3390"}};
  for (const auto& c : cases)
    EXPECT_EQ(sno_text(c.model_code, c.serial), QString::fromLatin1(c.text)) << c.model_code;
}

TEST(CommonReset, BringsTheSharedGroupsBack) {
  PanelModel pm;
  const LayoutValues lay = layout_units(788, 403);
  hide_dual_chamber_group(pm);
  pm[C::FrmAM].visible = true;
  pm[C::lav2].enabled = true;
  pm[C::lrms].enabled = false;
  pm[C::frmatachy].visible = false;
  pm[C::Lv2a].width = 1;
  reset_panel_common(pm, lay, numbered);
  for (Ctl c : {C::frvm, C::Frvref, C::Fravd, C::fdyavi, C::lvm, C::lur1, C::fpol_2})
    EXPECT_TRUE(pm[c].visible) << PanelModel::key(c).toStdString();
  for (Ctl c : {C::FrmAM, C::Fbv, C::frmFeatures, C::Hsrch, C::btlvPol, C::frmNight})
    EXPECT_FALSE(pm[c].visible) << PanelModel::key(c).toStdString();
  EXPECT_FALSE(pm[C::frmatachy].visible);  // left to the family
  EXPECT_FALSE(pm[C::lav2].enabled);
  EXPECT_TRUE(pm[C::lrms].enabled);
  EXPECT_DOUBLE_EQ(pm[C::Lv2a].width, lay.lay_w6);
  EXPECT_EQ(pm[C::Fravd].caption, QStringLiteral("AVI (Pace/Sen)"));
  EXPECT_EQ(pm[C::btrtdrp].caption, QStringLiteral("t132"));

  pm[C::lhy].enabled = false;
  reset_panel_after_marking(pm, numbered);
  EXPECT_TRUE(pm[C::lhy].enabled);
  EXPECT_EQ(pm[C::Frhys].caption, QStringLiteral("t9"));
}

TEST(CommonReset, FramesMoveIntoSharedPlaces) {
  PanelModel pm;
  pm[C::Frblk].left = 500;
  pm[C::Frblk].top = 130;
  pm[C::PVARP].left = 640;
  pm[C::Frvref].top = 268;
  move_to_frblk(pm, C::FrmAM);
  EXPECT_EQ(pm[C::FrmAM].left, 500);
  EXPECT_EQ(pm[C::FrmAM].top, 130);
  move_to_pvarp_frvref(pm, C::Fbv);
  EXPECT_EQ(pm[C::Fbv].left, 640);
  EXPECT_EQ(pm[C::Fbv].top, 268);
}

TEST(FrameCaptions, ComeFromTheStringTable) {
  PanelModel pm;
  Show_frmCap(pm, numbered);
  EXPECT_EQ(pm[C::Frame6].caption, QStringLiteral("t1  and  t3"));
  EXPECT_EQ(pm[C::tbLvcancel].caption, QStringLiteral("t128"));
  EXPECT_EQ(pm[C::frvm].caption, QStringLiteral("t6"));
  EXPECT_EQ(pm[C::Frvsen].caption, QStringLiteral("t8"));
  EXPECT_EQ(pm[C::frmrtdrate].caption, QStringLiteral("t28"));
  EXPECT_EQ(pm[C::Frcount].caption, QStringLiteral("t58"));
  EXPECT_EQ(pm[C::FrmAM].caption, QStringLiteral("Auto Measure"));
}

}  // namespace

#include <algorithm>
// Window geometry, font base and the panel placement pass.

#include <gtest/gtest.h>

#include "mainwin/core/panel_placement.h"
#include "mainwin/core/screen_geometry.h"
#include "mainwin/core/twips.h"

namespace {

using C = Ctl;

ScreenSize screen(double w, double h, double tpp = 15) { return {w, h, tpp, tpp}; }

struct FontCase {
  double w, h, tpp, font;
};

TEST(FontBase, FollowsTheScreenCountedAtFifteenTwipsPerPixel) {
  const FontCase cases[] = {
      {800, 600, 15, 7},           {1024, 768, 15, 8.8},         {1280, 1024, 15, 12.533333},
      {1920, 1080, 15, 17},        {640, 480, 15, 4},
      {1000, 750, 12, 7},          // 12 twips per pixel: counted as 800 x 600
      {801, 600, 15, 6.00625},     // just above 800 x 600 falls to just above 6
      {1200, 300, 15, 7},          // w / 800 + h / 600 exactly 2
  };
  for (const FontCase& c : cases)
    EXPECT_NEAR(base_font_for(screen(c.w, c.h, c.tpp)), c.font, 1e-5) << c.w << "x" << c.h;
}

TEST(ButtonTop, IsLowerOnlyOnScreensWiderThan9000Twips) {
  EXPECT_EQ(button_top_for(screen(600, 480)), 290);
  EXPECT_EQ(button_top_for(screen(601, 480)), 390);
  EXPECT_EQ(button_top_for(screen(750, 600, 12)), 290);
  EXPECT_EQ(button_top_for(screen(1024, 768)), 390);
}

TEST(Twips, FifteenToThePixel) {
  EXPECT_EQ(px_to_twips(10), 150);
  EXPECT_EQ(twips_to_px(390), 26);
}

// The main areas of a 1024-wide window whose panel comes out 403.1 pixels high.
class ScreenAdjust : public ::testing::Test {
 protected:
  void SetUp() override {
    win.client_width = 1000;
    win.client_height = 695;  // panel 0.58 x 695 = 403.1
    win.toolbar_top = 0;
    win.toolbar_height = 28;
    win.statusbar_top = 670;
    screen_adjust(pm, lay, scr, win);
  }
  PanelModel pm;
  LayoutValues lay;
  ScreenSize scr = screen(1024, 768, 12);
  WindowMetrics win;
};

TEST_F(ScreenAdjust, SizesTheAreasAsFractionsOfTheClientArea) {
  // Lefts read 6 larger than the physical position once the origin has moved.
  EXPECT_EQ(pm.window_origin_x, 6);
  EXPECT_DOUBLE_EQ(pm[C::fpar].left, 9);
  EXPECT_DOUBLE_EQ(pm[C::fpar].top, 34);
  EXPECT_DOUBLE_EQ(pm[C::fpar].width, 770);
  EXPECT_DOUBLE_EQ(pm[C::fpar].height, 403.1);
  EXPECT_DOUBLE_EQ(pm[C::Picture1].left, 9);
  EXPECT_DOUBLE_EQ(pm[C::Picture1].top, 34 + 403.1 + 3);
  EXPECT_DOUBLE_EQ(pm[C::Picture1].height, 670 - (34 + 403.1 + 3) - 35);
  EXPECT_DOUBLE_EQ(pm[C::ecgSize].left, 770 - 3 + 6);
  EXPECT_DOUBLE_EQ(pm[C::tbLvint].top, 34);
  EXPECT_DOUBLE_EQ(pm[C::list1].left, 776 + 6);
  // Below Program and Cancel, the taller command buttons (30 pixels), not Interrogate (22).
  EXPECT_DOUBLE_EQ(pm[C::list1].top, 34 + 30 + 3);
  EXPECT_DOUBLE_EQ(pm[C::list1].width, 1000 - 773 - 3);
  EXPECT_DOUBLE_EQ(pm[C::list1].height, 241);  // 0.6 x 403.1 = 241.86, whole pixels down
  EXPECT_DOUBLE_EQ(pm.list1_col0_width, 224 * 10);  // 12 twips per pixel: width x 10
}

TEST_F(ScreenAdjust, CommandButtonsShareTheListsWidthInsideTheClient) {
  const double b = (224 - 10) / 3.0;
  EXPECT_DOUBLE_EQ(pm[C::tbLvint].width, b);
  EXPECT_DOUBLE_EQ(pm[C::tbLvprg].left, pm.right(C::tbLvint) + 5);
  EXPECT_DOUBLE_EQ(pm[C::tbLvcancel].left, pm.right(C::tbLvprg) + 5);
  EXPECT_DOUBLE_EQ(pm[C::tbLvprg].top, 34);
  EXPECT_DOUBLE_EQ(pm[C::tbLvcancel].top, 34);
  EXPECT_NEAR(pm.right(C::tbLvcancel), pm.right(C::list1), 1e-9);
  EXPECT_LE(pm.right(C::tbLvcancel) - pm.window_origin_x, 1000 + 1e-9);
}

TEST_F(ScreenAdjust, DerivesTheLayoutUnitsFromThePanel) {
  EXPECT_DOUBLE_EQ(lay.col_unit, 770 / 3.2);
  EXPECT_DOUBLE_EQ(lay.row_unit, 403.1 / 6.3);
  EXPECT_EQ(lay.lay_gap, 4);
  EXPECT_EQ(lay.lay_vgap, 3);
  EXPECT_DOUBLE_EQ(lay.lay_w6, 6 * lay.col_unit);
  EXPECT_DOUBLE_EQ(lay.lay_h6, 6 * lay.row_unit);
}

// The placement pass over a panel of 788 x 403 pixels.
class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    lay = layout_units(788, 403);
    pm[C::fpar].left = 9;
    pm[C::fpar].width = 788;
    pm[C::Picture1].top = 450;
    pm[C::list1].left = 803;
    pm[C::list1].top = 60;
    pm[C::list1].width = 200;
    pm[C::list1].height = 241;
    screen_Comp_adjust(pm, lay, scr);
  }
  PanelModel pm;
  LayoutValues lay;
  ScreenSize scr = screen(1024, 768);
};

TEST_F(Placement, FramesFormSixRowsAndFiveColumns) {
  const double U = 246.25, V = 403 / 6.3;
  EXPECT_DOUBLE_EQ(lay.col_unit, U);
  EXPECT_NEAR(lay.row_unit, 63.968, 1e-3);
  // Column lefts A..E along row 0 and the rightmost frame edge.
  const struct {
    Ctl frame;
    double left;
  } columns[] = {{C::Frame6, 8}, {C::Frame8, 262.25}, {C::Fmrr, 389.375},
                 {C::Fpolarity, 516.5}, {C::frmRR, 643.625}};
  for (const auto& c : columns) EXPECT_DOUBLE_EQ(pm[c.frame].left, c.left) << int(c.frame);
  // The toggle column reaches to the panel's edge (less the gap): its captions fit.
  EXPECT_DOUBLE_EQ(pm.right(C::frmRR), 788 - 4);
  // Row tops down column A, the last row ending at 398.81.
  const struct {
    Ctl frame;
    double top;
  } rows[] = {{C::Frame6, 0},       {C::Frate, 66.97},  {C::Frhys, 133.94},
              {C::Frupp, 200.90},   {C::Fravd, 267.87}, {C::fdyavi, 334.84}};
  for (const auto& r : rows) EXPECT_NEAR(pm[r.frame].top, r.top, 0.005) << int(r.frame);
  EXPECT_NEAR(pm.bottom(C::fdyavi), 398.81, 0.005);
  EXPECT_DOUBLE_EQ(pm[C::Fpolarity].height, 2 * V);
  // The frames sharing a place: rate drop on frvm's row, AM beside Frvref, BiVent below it.
  EXPECT_DOUBLE_EQ(pm[C::frmrtdrp].left, pm[C::Frsen].left);
  EXPECT_DOUBLE_EQ(pm[C::frmrtdrp].top, pm[C::frvm].top);
  EXPECT_DOUBLE_EQ(pm[C::FrmAM].left, 516.5);  // column D
  EXPECT_DOUBLE_EQ(pm[C::FrmAM].top, pm[C::Frvref].top);
  EXPECT_DOUBLE_EQ(pm[C::Fbv].left, 516.5);
  EXPECT_DOUBLE_EQ(pm[C::Fbv].top, pm.bottom(C::Frvref) + 3);
  EXPECT_DOUBLE_EQ(pm[C::fdyavi].width, 2 * (U + 4));
  EXPECT_DOUBLE_EQ(pm[C::v2a].left, 8);
  EXPECT_DOUBLE_EQ(pm[C::FV2PW].left, 135.125);
  EXPECT_DOUBLE_EQ(pm[C::falv].left, 262.25);
  EXPECT_DOUBLE_EQ(pm[C::frmrtddt].left, 568);  // design left kept
  EXPECT_DOUBLE_EQ(pm[C::Frame9].left, 1);
  EXPECT_DOUBLE_EQ(pm[C::Frame9].top, 64);
}

TEST_F(Placement, DetailFramesHangLeftOfTheToggles) {
  const double V = lay.row_unit;
  for (Ctl c : {C::fRRPARA, C::frmatachy, C::frmNitePara}) {
    EXPECT_DOUBLE_EQ(pm[c].left, 377.375);
    EXPECT_DOUBLE_EQ(pm[c].width, 266.25);
  }
  EXPECT_DOUBLE_EQ(pm[C::fRRPARA].height, 2 * V);
  EXPECT_DOUBLE_EQ(pm[C::frmatachy].height, 2 * V + 5);
  EXPECT_DOUBLE_EQ(pm[C::frmNitePara].height, 2 * V + 15);
  EXPECT_DOUBLE_EQ(pm[C::frmAT].top, pm.bottom(C::frmRR));
  EXPECT_DOUBLE_EQ(pm[C::frmNight].top, pm.bottom(C::frmAT) + 5);
  EXPECT_DOUBLE_EQ(pm[C::fRRPARA].top, pm[C::frmRR].top);
}

TEST_F(Placement, ButtonUnitsInTwips) {
  EXPECT_DOUBLE_EQ(lay.lay_w6, 1477.5);
  EXPECT_NEAR(lay.lay_h6, 383.81, 0.005);
  EXPECT_NEAR(pm[C::lavi].width, 1136.54, 0.005);
  EXPECT_DOUBLE_EQ(pm[C::lmo].width, 1477.5);
  EXPECT_DOUBLE_EQ(pm[C::lmo].left, 120);
  EXPECT_DOUBLE_EQ(pm[C::lmo].top, 390);
  EXPECT_DOUBLE_EQ(pm[C::bats].left, 150);
  EXPECT_DOUBLE_EQ(pm[C::lrms].left, 120 + 1477.5 + 60);
  EXPECT_DOUBLE_EQ(pm[C::model].left, 120 + 1477.5 + 80);
  EXPECT_DOUBLE_EQ(pm[C::Hsrch].left, pm[C::lsii].left);
  EXPECT_DOUBLE_EQ(pm[C::ldyavi].left, pm.right(C::lav2));
  EXPECT_DOUBLE_EQ(pm[C::btrtdlo].left, 195 + 1477.5 + 60);
  EXPECT_DOUBLE_EQ(pm[C::btrtdlo].top, 330);  // design top kept
}

TEST_F(Placement, InnerControlsFollowTheirNeighbours) {
  const double vg = 3, g = 4, H6 = lay.lay_h6;
  // Polarity column.
  EXPECT_DOUBLE_EQ(pm[C::fpol_2].top, 240);
  EXPECT_DOUBLE_EQ(pm[C::fpol_3].top, 240 + H6 + vg);
  EXPECT_DOUBLE_EQ(pm[C::fpol_1].top, 240 + 2 * (H6 + vg));
  EXPECT_DOUBLE_EQ(pm[C::chkAutoPol].top, pm.bottom(C::fpol_1) + vg);
  EXPECT_DOUBLE_EQ(pm[C::butLdMon].top, pm[C::chkAutoPol].top);
  // Dynamic AV delay table.
  EXPECT_DOUBLE_EQ(pm[C::Label6].width, pm[C::Label2].width + 65);
  EXPECT_DOUBLE_EQ(pm[C::Label2].height, H6 + 5);
  EXPECT_DOUBLE_EQ(pm[C::Label6].left, pm.right(C::dyrt1) + 480);
  EXPECT_DOUBLE_EQ(pm[C::Label9].left, pm.right(C::dyrt2) + 24);
  EXPECT_DOUBLE_EQ(pm[C::avi_0].left, pm[C::dyrt1].left - 3 * g);
  EXPECT_DOUBLE_EQ(pm[C::avi_1].top, pm.bottom(C::Label6));
  EXPECT_DOUBLE_EQ(pm[C::avi_2].left, pm[C::dyrt2].left + 3 * g);
  // Detail columns: taller first labels, the anti-tachy rows 85 twips further apart.
  for (Ctl c : {C::LRRupr, C::Latrigrt, C::Lexitcnt, C::LNiteRT})
    EXPECT_DOUBLE_EQ(pm[c].height, H6 + 65);
  EXPECT_DOUBLE_EQ(pm[C::LRRuptm].top, 255 + H6 + 65 + vg);
  EXPECT_DOUBLE_EQ(pm[C::Lentrycnt].top, 375 + H6 + 65 + vg + 85);
  EXPECT_DOUBLE_EQ(pm[C::RRslp].top, pm[C::LRRslp].top);
  EXPECT_DOUBLE_EQ(pm[C::RRslp].left, pm.right(C::LRRslp));
  EXPECT_DOUBLE_EQ(pm[C::chkarc].left, pm.right(C::RRupr) + 40);
  EXPECT_DOUBLE_EQ(pm[C::enatachy].left, pm.right(C::atrigrt) + 40);
  // Night rate: the night colon 50 twips above its buttons, the day colon level.
  EXPECT_DOUBLE_EQ(pm[C::Lcolon1].top, pm[C::butNitehrs].top - 50);
  EXPECT_DOUBLE_EQ(pm[C::Lcolon2].top, pm[C::butDayhrs].top);
  EXPECT_DOUBLE_EQ(pm[C::butNitemin].left, pm.right(C::Lcolon1));
  EXPECT_DOUBLE_EQ(pm[C::butNiteRT].width, lay.lay_w6 / 2);
  // Rows that would overlap at their drawn places stack below one another, buttons with them.
  EXPECT_GE(pm[C::LniteTM].top, pm.bottom(C::LNiteRT));
  EXPECT_GE(pm[C::LdayTM].top, pm.bottom(C::LniteTM));
  EXPECT_DOUBLE_EQ(pm[C::butNitehrs].top, pm[C::LniteTM].top);
  EXPECT_DOUBLE_EQ(pm[C::butNitemin].top, pm[C::LniteTM].top + 15);
  EXPECT_DOUBLE_EQ(pm[C::butDaymin].top, pm[C::LdayTM].top + 15);
  EXPECT_DOUBLE_EQ(pm[C::chkSwdayrt].top, pm.bottom(C::LdayTM) + vg);
  EXPECT_DOUBLE_EQ(pm[C::chkNite].left, pm.right(C::butNiteRT) + 10);
}

TEST_F(Placement, FontsFollowTheFontBase) {
  const double F = 8.8;
  EXPECT_NEAR(lay.base_font_size, F, 1e-9);
  const struct {
    Ctl c;
    double font;
  } fonts[] = {{C::Frate, F},          {C::frmFeatures, F},  {C::lmo, F},
               {C::model, F - 3},      {C::bats, F - 1},     {C::butRR, F - 3},
               {C::butLdMon, F - 4},   {C::chkAutoPol, F - 5}, {C::LRRupr, F - 2},
               {C::RRupr, F},          {C::atrigrt, F - 2},  {C::entrycnt, F},
               {C::butNitemin, F - 2}, {C::Lcolon1, F - 2},  {C::chkLvFst, F}};
  // Never below 8 points: the smaller texts of the formula are not legible.
  for (const auto& f : fonts)
    EXPECT_NEAR(pm[f.c].font_size, std::max(8.0, f.font), 1e-9) << int(f.c);
}

TEST_F(Placement, RightHandColumnFollowsStripAndList) {
  EXPECT_DOUBLE_EQ(pm[C::Frcount].left, 9 + 788 + 7);
  EXPECT_DOUBLE_EQ(pm[C::Frecg].left, pm[C::Frcount].left);
  EXPECT_TRUE(pm[C::Frecg].visible);
  EXPECT_FALSE(pm[C::frmMrk].visible);
  EXPECT_DOUBLE_EQ(pm[C::frmMrk].top, 480);
  EXPECT_DOUBLE_EQ(pm[C::Frecg].top, 480);
  // Below the settings frame (89 high), which shares its place with the marker frame (73).
  EXPECT_DOUBLE_EQ(pm[C::Frcount].top, 480 + 89 + 15);
  EXPECT_DOUBLE_EQ(pm[C::fraPacerInfo].left, 809);
  EXPECT_DOUBLE_EQ(pm[C::fraPacerInfo].top, 60 + 241 + 3);
  EXPECT_DOUBLE_EQ(pm[C::fraPacerInfo].height, 480 - 304);
  EXPECT_DOUBLE_EQ(pm[C::picHR].left, pm.right(C::Frcount) + 5);
  EXPECT_DOUBLE_EQ(pm[C::lblHR].top, pm.bottom(C::picHR) + 2);

  // The ECG size button moved the strip: the next pass follows it, the strip stays.
  pm[C::Picture1].top = 300;
  pm[C::frmMrk].visible = true;
  screen_Comp_adjust(pm, lay, scr);
  EXPECT_DOUBLE_EQ(pm[C::Picture1].top, 300);
  EXPECT_DOUBLE_EQ(pm[C::frmMrk].top, 330);
  EXPECT_DOUBLE_EQ(pm[C::fraPacerInfo].height, 330 - 304);
  EXPECT_FALSE(pm[C::frmMrk].visible);
}

TEST_F(Placement, NextPassPutsMovedFramesBack) {
  const PanelControl am = pm[C::FrmAM], bv = pm[C::Fbv];
  pm[C::FrmAM].left = pm[C::Frblk].left;
  pm[C::FrmAM].top = pm[C::Frblk].top;
  pm[C::Fbv].top = pm[C::Frvref].top;
  pm[C::frmFeatures].left = 123;
  pm[C::lmo].caption = QStringLiteral("VVI");
  screen_Comp_adjust(pm, lay, scr);
  EXPECT_DOUBLE_EQ(pm[C::FrmAM].left, am.left);
  EXPECT_DOUBLE_EQ(pm[C::FrmAM].top, am.top);
  EXPECT_DOUBLE_EQ(pm[C::Fbv].top, bv.top);
  EXPECT_DOUBLE_EQ(pm[C::frmFeatures].left, 123);  // placed by the family screens only
  EXPECT_EQ(pm[C::lmo].caption, QStringLiteral("VVI"));
}

TEST_F(Placement, RunningTwiceGivesTheSameGeometry) {
  PanelModel again = pm;
  screen_Comp_adjust(again, lay, scr);
  for (Ctl c : PanelModel::all()) {
    EXPECT_EQ(again[c].left, pm[c].left) << PanelModel::key(c).toStdString();
    EXPECT_EQ(again[c].top, pm[c].top) << PanelModel::key(c).toStdString();
    EXPECT_EQ(again[c].width, pm[c].width) << PanelModel::key(c).toStdString();
    EXPECT_EQ(again[c].height, pm[c].height) << PanelModel::key(c).toStdString();
    EXPECT_EQ(again[c].font_size, pm[c].font_size) << PanelModel::key(c).toStdString();
  }
}

// Which detail frames are open, and where each visible one lands.
struct StackCase {
  bool rr, at, night;
  const char* at_top;     // "rr" under rate response, "toggle" level with frmAT
  const char* night_top;  // "at" under anti-tachy, "toggle" level with frmNight
};

TEST_F(Placement, DetailFramesStackWithoutGaps) {
  const StackCase cases[] = {
      {true, true, true, "rr", "at"},
      {true, false, true, "-", "toggle"},
      {false, true, false, "toggle", "-"},
      {false, true, true, "toggle", "at"},
      {true, true, false, "rr", "-"},
  };
  for (const StackCase& c : cases) {
    PanelModel m = pm;
    m[C::frmatachy].top = -1;  // a hidden frame keeps this
    m[C::frmNitePara].top = -1;
    m[C::fRRPARA].visible = c.rr;
    m[C::frmatachy].visible = c.at;
    m[C::frmNitePara].visible = c.night;
    adjust_AT_NIT(m);
    const std::string at = c.at_top, night = c.night_top;
    const double at_expect = at == "rr" ? m.bottom(C::fRRPARA) : at == "toggle" ? m[C::frmAT].top : -1;
    const double night_expect = night == "at"       ? m.bottom(C::frmatachy)
                                : night == "toggle" ? m[C::frmNight].top
                                                    : -1;
    EXPECT_DOUBLE_EQ(m[C::frmatachy].top, at_expect) << c.rr << c.at << c.night;
    EXPECT_DOUBLE_EQ(m[C::frmNitePara].top, night_expect) << c.rr << c.at << c.night;
  }
}

TEST(PanelModelKeys, ControlsAreFoundByTheirFormNames) {
  EXPECT_EQ(PanelModel::find(u"lrbpm"), C::lrbpm);
  EXPECT_EQ(PanelModel::find(u"fpol(1)"), C::fpol_1);
  EXPECT_EQ(PanelModel::find(u"avi(2)"), C::avi_2);
  EXPECT_FALSE(PanelModel::find(u"fpol").has_value());
  EXPECT_FALSE(PanelModel::find(u"nothing").has_value());
  EXPECT_EQ(PanelModel::key(C::avi_0), QStringLiteral("avi(0)"));
  for (Ctl c : PanelModel::all()) EXPECT_EQ(PanelModel::find(PanelModel::key(c)), c);
  EXPECT_EQ(ctl_unit(C::fpar), CtlUnit::WindowPixels);
  EXPECT_EQ(ctl_unit(C::Frate), CtlUnit::PanelPixels);
  EXPECT_EQ(ctl_unit(C::lrbpm), CtlUnit::Twips);
  EXPECT_EQ(ctl_unit(C::chkLvFst), CtlUnit::Twips);
}

}  // namespace

// Families 16 and 19.

#include "screen_fixture.h"

using C = Ctl;

TEST_F(ScreenTest, PlusSingleModeResults) {
  struct Case {
    int mode;
    bool rate, vout, vsense, hyst, lurr, btam, rr;
  };
  const Case cases[] = {
      {0, true, true, true, true, false, true, false},
      {4, true, true, true, true, false, true, false},
      {1, true, true, false, false, false, true, false},
      {6, true, true, true, true, true, true, false},
      {3, false, false, true, false, false, false, false},
      {19, true, true, true, false, false, true, true},
      {20, true, true, false, false, false, true, true},
      {24, true, true, true, false, true, true, true},
      {25, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    family(19);
    st.par.mode_idx = c.mode;
    update();
    const std::string m = std::to_string(c.mode);
    EXPECT_EQ(vis(C::lrbpm), c.rate) << m;
    EXPECT_EQ(vis(C::lrms), c.rate) << m;
    EXPECT_EQ(vis(C::lvm), c.vout) << m;
    EXPECT_EQ(vis(C::fpol_3), c.vout) << m;
    EXPECT_EQ(vis(C::lstv), c.vsense) << m;
    EXPECT_EQ(vis(C::fpol_1), c.vsense) << m;
    EXPECT_EQ(vis(C::lhy), c.hyst) << m;
    EXPECT_EQ(vis(C::Hsrch), c.hyst) << m;
    EXPECT_EQ(vis(C::lurr), c.lurr) << m;
    EXPECT_EQ(vis(C::btAM), c.btam) << m;
    EXPECT_EQ(vis(C::frmRR), c.rr) << m;
    EXPECT_EQ(host.menu_visible[MenuEntry::act], c.rr) << m;
    for (Ctl x :
         {C::lam, C::lp, C::lstt, C::lrpp, C::lpvarp, C::lavi, C::lav2, C::lbp, C::fpol_2, C::Fram,
          C::Frpw, C::Frsen, C::Frref, C::Frblk, C::frmAT, C::frmatachy, C::chkBiv})
      EXPECT_FALSE(vis(x)) << m << " " << PanelModel::key(x).toStdString();
    EXPECT_TRUE(vis(C::FrmAM)) << m;
    EXPECT_EQ(vis(C::frmFeatures), c.mode != 25) << m;
    EXPECT_EQ(st.rate_hyst_on,
              (c.mode <= 2 || (c.mode >= 4 && c.mode <= 6)) && c.mode != 3 ? -1 : 0)
        << m;
    EXPECT_EQ(st.av_hyst_on, 0) << m;
    EXPECT_FALSE(ena(C::chkVSP)) << m;
    EXPECT_EQ(st.par.vsp_on, 0) << m;
  }
}

TEST_F(ScreenTest, PlusSingleFramesMoveOntoTheAtrialRows) {
  family(16);
  pm[C::Fram].top = 11;
  pm[C::Frpw].top = 22;
  pm[C::Frsen].top = 33;
  pm[C::Frref].top = 44;
  pm[C::Frupp].top = 55;
  pm[C::Frupp].height = 7;
  update();
  EXPECT_EQ(pm[C::frvm].top, 11);
  EXPECT_EQ(pm[C::Frvpw].top, 22);
  EXPECT_EQ(pm[C::Frvsen].top, 33);
  EXPECT_EQ(pm[C::PVARP].top, 33);
  EXPECT_EQ(pm[C::Frvref].top, 44);
  EXPECT_EQ(pm[C::FrmAM].top, 55);
  EXPECT_EQ(pm[C::frmFeatures].top, 55);
  EXPECT_EQ(pm[C::frmrtdlmt].top, 55 + 7 + 5);
  EXPECT_EQ(pm[C::frmrtddt].top, 55 + 7 + 5);
}

TEST_F(ScreenTest, PlusSingleCaptionsAndNoise) {
  family(19);
  st.par.mode_idx = 0;
  st.par.sens_v_idx = 15;
  st.par.pw_v_idx = 3;
  st.par.pol_v = 0;
  st.par.hyst_idx = 3;
  st.par.amp_v_idx = 20;
  update();
  EXPECT_EQ(cap(C::lstv), " 16 mV");
  EXPECT_EQ(cap(C::lvp), "0.3 ms");
  EXPECT_EQ(host.life[LifeText::vpw], "0.3");
  EXPECT_EQ(cap(C::fpol_3), "P Bi");
  EXPECT_EQ(cap(C::lhy), " 12 bpm");
  EXPECT_TRUE(ena(C::Hsrch));
  EXPECT_EQ(cap(C::lvm), " 5 V");
  EXPECT_EQ(host.life[LifeText::vamp], " 5");
  EXPECT_EQ(cap(C::frvm), "Amplitude");
  EXPECT_EQ(cap(C::lur1), "Wenkebk");

  st.batt_flags = 128 + 1;
  update();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Magnet Switch On", "Noise Detected"}));
  EXPECT_EQ(st.log_msg, "( Noise)");
  st.batt_flags = 3;
  boxes.asked.clear();
  update();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Noise Detected", "Noise Detected"}));
  EXPECT_EQ(st.log_msg, "( Noise)( Noise)");
  EXPECT_EQ(st.batt_flags, 0);
}

TEST_F(ScreenTest, PlusSingleRateDropAndNightRate) {
  family(19);
  st.par.mode_idx = 0;
  st.par.night_on = 1;
  st.par.rdrop_on = 1;
  update();
  EXPECT_EQ(st.par.rdrop_on, 0);
  EXPECT_FALSE(ena(C::chkRtDrp));
  for (Ctl f : {C::frmrtdrate, C::frmrtdlmt, C::frmrtddt}) EXPECT_FALSE(vis(f));

  st.par.night_on = 0;
  st.par.rdrop_on = 1;
  st.par.rdrop_dur_idx = 2;
  st.par.rdrop_det1_idx = 4;
  update();
  EXPECT_EQ(st.par.rdrop_on, 1);
  for (Ctl f : {C::frmrtdrate, C::frmrtdlmt, C::frmrtddt}) EXPECT_TRUE(vis(f));
  EXPECT_EQ(cap(C::btrtdprd), " 90 Beats");
  EXPECT_EQ(cap(C::btrtddt1), "5 Beats");

  st.par.mode_idx = 2;  // VVT: no rate drop
  update();
  EXPECT_EQ(st.par.rdrop_on, 0);
  EXPECT_TRUE(vis(C::lurr));

  st.par.mode_idx = 0;
  st.par.auto_day_on = 1;
  st.par.night_on = 1;
  host.menu_visible.clear();
  update();
  EXPECT_TRUE(host.menu_visible[MenuEntry::act]);
}

// Families 12 and 24.

#include "pickers/value_lists.h"
#include "screen_fixture.h"

using C = Ctl;
using pickers::List;

TEST_F(ScreenTest, DualRrBatteryVolts) {
  struct Case {
    int byte;
    const char* text;
    BatteryColour colour;
  };
  for (const Case c :
       {Case{120, "2.32 EOL", BatteryColour::Red}, Case{121, "2.34 ERI", BatteryColour::Blue},
        Case{130, "2.51 ERI", BatteryColour::Blue}, Case{131, "2.53 V", BatteryColour::Green},
        Case{139, "2.7 V", BatteryColour::Green},
        // 313.65 V is no cell's: no reading, no status colour.
        Case{255, "---", BatteryColour::None}}) {
    family(12);
    st.param_buf[34] = c.byte;
    update();
    EXPECT_EQ(st.bats_caption, c.text) << c.byte;
    EXPECT_EQ(st.bats_colour, c.colour) << c.byte;
  }
  EXPECT_EQ(st.batt_raw, 254);
  family(24, false);
  st.bats_colour = BatteryColour::Blue;
  update();
  EXPECT_EQ(st.bats_caption, "---");
  EXPECT_EQ(st.bats_colour, BatteryColour::None);
}

TEST_F(ScreenTest, DualRrCaptionsAsNumberTexts) {
  family(12);
  st.par.mode_idx = 8;
  struct Case {
    int pw;
    const char* lp;
    int sens_a;
    const char* lstt;
    int amp;
  };
  for (const Case c : {Case{0, " .07", 3, " 1.4", 31}, Case{8, "0.8", 4, " 2.2", 32},
                       Case{9, " .9", 0, " .2", 35}, Case{10, " 1", 7, " 4.6", 0}}) {
    st.par.pw_a_idx = c.pw;
    st.par.sens_a_idx = c.sens_a;
    st.par.amp_a_idx = c.amp;
    st.par.sens_v_idx = 0;
    st.par.rate_idx = 20;
    update();
    EXPECT_EQ(cap(C::lp), QString(c.lp) + " ms");
    EXPECT_EQ(host.life[LifeText::pw], c.lp);
    EXPECT_EQ(cap(C::lstt), QString(c.lstt) + " mV");
    const int entry = c.amp <= 31 ? c.amp : c.amp + 3 * (c.amp - 31);
    EXPECT_EQ(cap(C::lam),
              QString::fromUtf8(*pickers::tooltip_text(List::Fam_sa, 12, entry)) + " V");
  }
  EXPECT_EQ(cap(C::lstv), " .5 mV");
  EXPECT_EQ(cap(C::lrbpm), " 70 BPM");
  EXPECT_EQ(cap(C::lrms), " 857 ms");
  EXPECT_EQ(host.life[LifeText::rate], " 70");
  EXPECT_EQ(cap(C::lam), "0.2 V");
  st.par.amp_a_idx = 32;
  update();
  EXPECT_EQ(cap(C::lam), "5.6 V");
  st.par.amp_a_idx = 40;  // names no amplitude entry
  update();
  EXPECT_EQ(cap(C::lam), "---");
}

TEST_F(ScreenTest, DualRrHysteresisForms) {
  family(12);
  st.par.mode_idx = 0;
  st.par.hyst_idx = 0;
  st.par.hyst_search_on = 1;
  update();
  EXPECT_EQ(cap(C::lhy), "OFF");
  EXPECT_TRUE(vis(C::Hsrch));
  EXPECT_EQ(pm[C::Hsrch].value, 0);
  EXPECT_FALSE(ena(C::Hsrch));
  EXPECT_EQ(st.par.hyst_search_on, 0);

  st.par.hyst_idx = 5;
  update();
  EXPECT_EQ(cap(C::lhy), " 20 bpm");
  EXPECT_TRUE(ena(C::Hsrch));
  EXPECT_EQ(cap(C::Frhys), "Hysteresis");

  st.par.mode_idx = 8;
  st.par.av_hyst_idx = 3;
  update();
  EXPECT_EQ(cap(C::Frhys), "AV Hysteresis");
  EXPECT_EQ(cap(C::lhy), " 30 ms");
  EXPECT_EQ(st.par.hyst_idx, 0);
}

TEST_F(ScreenTest, DualRrModeTable) {
  struct Case {
    int mode;
    std::vector<Ctl> shown, hidden;
  };
  const std::vector<Case> cases = {
      {0,
       {C::lrbpm, C::lvm, C::lstv, C::lhy, C::Hsrch, C::btAM},
       {C::lam, C::lp, C::lavi, C::lurr, C::frmAT, C::frmRR}},
      {4, {C::lam, C::lp, C::lstt, C::lhy}, {C::lvm, C::lvp, C::fpol_3, C::btAM, C::frmAT}},
      {8,
       {C::lam, C::lvm, C::lavi, C::lbp, C::lurr, C::lur1, C::frmAT},
       {C::frmRR, C::lsii, C::ldyavi}},
      {14, {C::frmAT, C::frmRR, C::lurr}, {C::lsii}},
      {19, {C::lvm, C::frmRR}, {C::lhy, C::Hsrch, C::lam, C::frmAT}},
      {25, {C::lmo}, {C::lrbpm, C::lrms, C::lam,  C::lvm,    C::lp,     C::lvp,    C::lstt,
                      C::lstv,  C::lrpp, C::lrvp, C::lavi,   C::lav2,   C::lbp,    C::lpvarp,
                      C::lurr,  C::lur1, C::lhy,  C::fpol_1, C::fpol_2, C::fpol_3, C::lbiv}},
  };
  for (const Case& c : cases) {
    family(24);
    st.par.mode_idx = c.mode;
    update();
    for (Ctl x : c.shown) EXPECT_TRUE(vis(x)) << c.mode << " " << PanelModel::key(x).toStdString();
    for (Ctl x : c.hidden)
      EXPECT_FALSE(vis(x)) << c.mode << " " << PanelModel::key(x).toStdString();
    EXPECT_EQ(host.menu_visible[MenuEntry::act], c.mode >= 14 && c.mode <= 24) << c.mode;
  }
}

TEST_F(ScreenTest, DualRrSensedDelayAndArcBySensorRate) {
  family(12);
  st.par.mode_idx = 8;
  st.par.dyn_avi_on = -1;
  update();
  EXPECT_FALSE(vis(C::lav2));
  st.par.mode_idx = 9;
  st.par.dyn_avi_on = 0;
  update();
  EXPECT_TRUE(vis(C::lav2));
  EXPECT_TRUE(ena(C::lav2));

  st.par.mode_idx = 14;
  st.par.arc_on = -1;
  st.par.rr_urate_idx = 19;
  update();
  EXPECT_FALSE(ena(C::chkarc));
  EXPECT_EQ(st.par.arc_on, 0);
  st.par.rr_urate_idx = 20;
  st.par.arc_on = -1;
  update();
  EXPECT_TRUE(ena(C::chkarc));
  EXPECT_EQ(pm[C::chkarc].value, 1);
  EXPECT_EQ(st.par.arc_on, -1);
}

TEST_F(ScreenTest, DualRrAntiTachyGroupAndFamily24Extras) {
  family(24);
  st.par.mode_idx = 8;
  st.par.at_on = 0;
  update();
  for (Ctl c : {C::atrigrt, C::entrycnt, C::exitcnt}) {
    EXPECT_EQ(cap(c), "--");
    EXPECT_FALSE(ena(c));
  }
  st.par.at_on = 1;
  st.par.at_entry_idx = 2;
  update();
  EXPECT_EQ(cap(C::entrycnt), " 16");
  EXPECT_TRUE(ena(C::entrycnt));
  EXPECT_EQ(pm[C::enatachy].value, 1);

  st.par.mode_idx = 4;  // AAI: anti-tachy off, AM frame shown with its button hidden
  update();
  EXPECT_EQ(st.par.at_on, 0);
  EXPECT_TRUE(vis(C::FrmAM));
  EXPECT_FALSE(vis(C::btAM));
  EXPECT_TRUE(host.menu_visible[MenuEntry::AFCNT]);

  family(12);
  host.menu_checked[MenuEntry::AFCNT] = true;
  update();
  EXPECT_FALSE(host.menu_visible[MenuEntry::AFCNT]);
  EXPECT_FALSE(host.menu_checked[MenuEntry::AFCNT]);
}

TEST_F(ScreenTest, DualRrStatusReportedOnce) {
  family(12);
  st.param_buf[21] = 128 + 5;
  st.param_buf[19] = 3 + 8;
  update();
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"Magnet Switch On", "V Noise Detected", "A Noise Detected"}));
  EXPECT_EQ(st.log_msg, "(V Noise)(A Noise)");
  EXPECT_EQ(st.param_buf[21], 5);
  EXPECT_EQ(st.param_buf[19], 8);
  update();
  EXPECT_EQ(boxes.asked.size(), 3u);
  for (const auto& r : boxes.asked) {
    EXPECT_EQ(r.button1, "OK");
    EXPECT_EQ(r.button2, "");
    EXPECT_EQ(r.icon, "info");
  }
}

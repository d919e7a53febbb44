// Families 13, 25, 27, 29, 30.

#include "models/codecs.h"
#include "pickers/value_lists.h"
#include "screen_fixture.h"

using C = Ctl;
using pickers::List;

// The sensitivity scale follows the implant's serial number, not what the serial label shows:
// the label is set to the other side of 3390 in each case.
TEST_F(ScreenTest, SingleRrSensitivityBySerialNumber) {
  struct Case {
    int code;
    int serial;
    const char* serial_text;
    int idx;
    const char* sensitivity_button;
  };
  for (const Case c :
       {Case{25, 65535, " 3389", 2, " 2.5"}, Case{25, 3389, " 3390", 2, " 1.2"},
        Case{25, 3390, " 3389", 2, " 2.5"}, Case{13, 100, " 100", 2, " 2.5"},
        Case{25, 3389, "-----", 0, " .4"}, Case{25, 0, " 65535", 1, " .8"}}) {
    family(c.code);
    st.serial_no = c.serial;
    pm[C::serial_label].caption = c.serial_text;
    st.par.sens_a_idx = c.idx;
    update();
    EXPECT_EQ(cap(C::sensitivity_button), QString(c.sensitivity_button) + " mV") << c.code << " " << c.serial;
  }
}

TEST_F(ScreenTest, SingleRrAmplitudeEntriesAndCaptions) {
  family(25);
  struct Case {
    int idx;
    const char* amplitude_button;
  };
  for (const Case c : {Case{31, "5.0 V"}, Case{32, "5.6 V"}, Case{35, "7.5 V"}, Case{0, "0.2 V"},
                       Case{40, "---"}}) {
    st.par.amp_a_idx = c.idx;
    update();
    EXPECT_EQ(cap(C::amplitude_button), c.amplitude_button) << c.idx;
  }
  st.par.mode_idx = 2;
  st.par.rate_idx = 19;
  st.par.urate_idx = 44;
  st.par.refr_a_idx = 4;
  st.par.pw_a_idx = 7;
  st.par.pol_v = 0;
  st.par.rr_urate_idx = 30;
  st.par.rr_up_idx = 2;
  update();
  EXPECT_EQ(cap(C::rate_bpm_button), " 70 BPM");
  EXPECT_EQ(host.life[LifeText::rate], " 70");
  EXPECT_EQ(cap(C::rate_ms_button), " 857 ms");
  EXPECT_EQ(cap(C::upper_rate_button), " 120 BPM");
  EXPECT_EQ(cap(C::refractory_button), " 260 ms");
  EXPECT_EQ(cap(C::pulse_width_button), "0.3 ms");
  EXPECT_EQ(host.life[LifeText::pw], "0.3");
  EXPECT_EQ(cap(C::ventricular_polarity_button), " pace Bi");
  EXPECT_EQ(cap(C::sensor_rate_button), " 92");
  EXPECT_EQ(cap(C::rate_up_time_button), " 30");
  EXPECT_TRUE(vis(C::upper_rate_button));
  EXPECT_EQ(cap(C::mode_button), "VVT");
}

TEST_F(ScreenTest, SingleRrArcByModeAndSensorRate) {
  family(25);
  st.par.mode_idx = 19;
  st.par.arc_on = -1;
  st.pm.arc_on = 1;
  st.par.rr_urate_idx = 43;
  update();
  EXPECT_FALSE(ena(C::arc_box));
  EXPECT_EQ(st.par.arc_on, 0);
  EXPECT_EQ(st.pm.arc_on, 1);
  EXPECT_TRUE(vis(C::rate_response_show_frame));
  EXPECT_TRUE(host.menu_visible[MenuEntry::act]);

  st.par.arc_on = -1;
  st.par.rr_urate_idx = 44;
  update();
  EXPECT_TRUE(ena(C::arc_box));
  EXPECT_EQ(st.par.arc_on, -1);
  EXPECT_EQ(pm[C::arc_box].value, 1);

  // ARC unused in VVI: the working value is cleared. The implant holds it on, so Program will
  // clear it there: a pending change, marked at once.
  st.par.mode_idx = st.pm.mode_idx = 0;
  update();
  EXPECT_EQ(st.par.arc_on, 0);
  EXPECT_EQ(st.pm.arc_on, 1);
  EXPECT_FALSE(ena(C::arc_box));
  EXPECT_EQ(pm[C::arc_box].value, 0);
  EXPECT_EQ(pm[C::arc_box].colour, PanelColour::Blue);
  EXPECT_EQ(st.params_changed, 1);
}

TEST_F(ScreenTest, SingleRrOffModeAndHysteresis) {
  family(25);
  st.par.mode_idx = 25;
  st.par.dyn_avi_on = -1;
  st.par.autopol_on = 1;
  update();
  EXPECT_EQ(cap(C::mode_button), "OOO");
  for (Ctl c :
       {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::sensitivity_button, C::refractory_button, C::hysteresis_button, C::upper_rate_button, C::sensing_polarity_button, C::ventricular_polarity_button})
    EXPECT_FALSE(vis(c)) << PanelModel::key(c).toStdString();
  EXPECT_TRUE(vis(C::auto_measure_button));
  EXPECT_TRUE(vis(C::auto_measure_frame));
  EXPECT_EQ(cap(C::auto_measure_frame), "Auto Measure");
  EXPECT_EQ(st.par.dyn_avi_on, 0);
  EXPECT_EQ(st.par.autopol_on, 0);

  st.par.mode_idx = 0;
  st.rate_hyst_on = 0;
  st.par.hyst_search_on = 1;
  update();
  EXPECT_EQ(cap(C::hysteresis_button), "OFF");
  EXPECT_EQ(pm[C::hysteresis_search_box].value, 0);
  EXPECT_FALSE(ena(C::hysteresis_search_box));
  EXPECT_EQ(st.par.hyst_search_on, 0);

  st.rate_hyst_on = -1;
  st.par.hyst_idx = 5;
  update();
  EXPECT_EQ(cap(C::hysteresis_button), " 10 bpm");
  EXPECT_TRUE(ena(C::hysteresis_search_box));
}

TEST_F(ScreenTest, SingleRrStatusSlopeAndMri) {
  family(25);
  st.param_buf[31] = 8 + 1 + 64;
  update();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Magnet Switch On", "Noise Detected"}));
  EXPECT_EQ(st.log_msg, "(Magnet Switch On)(Noise)");
  EXPECT_EQ(st.param_buf[31], 64);
  update();
  EXPECT_EQ(boxes.asked.size(), 2u);

  struct Case {
    int code, slope_code;
    const char* rrslp;
  };
  for (const Case c :
       {Case{25, 7, " 1"}, Case{13, 110, " 16"}, Case{25, 9, "x"}, Case{27, 7, "x"}}) {
    family(c.code);
    pm[C::rate_slope_button].caption = "x";
    st.par.rr_slope_idx = c.slope_code;
    update();
    EXPECT_EQ(cap(C::rate_slope_button), c.rrslp) << c.code << "/" << c.slope_code;
  }

  for (int code : {25, 27, 29}) {
    family(code);
    st.par.mri_on = -1;
    st.pm.mri_on = 0;
    update();
    EXPECT_EQ(st.params_changed, 1) << code;
    EXPECT_EQ(host.menu_checked[MenuEntry::MRI], code != 29) << code;
  }
}

// The decoder's battery reading, which the display update puts on the panel's label. A reading
// below what the cell can still give is past its end of life: its volts with EOL in red, with or
// without the implant's own flag. A reading above what a cell holds shows "---" with no status
// colour, the implant's own flag still shows.
TEST_F(ScreenTest, SingleRrBatteryLabelFromTheDecoder) {
  struct Case {
    int e30, e31;
    const char* text;
    BatteryColour colour;
  };
  for (const Case c : {Case{144, 0, " 2.81 V OK", BatteryColour::Green}, Case{0, 0, " 1.22 V EOL", BatteryColour::Red},
                       Case{80, 4, " 1.78 V EOL", BatteryColour::Red}, Case{81, 0, " 1.79 V EOL", BatteryColour::Red},
                       Case{82, 0, " 1.81 V OK", BatteryColour::Green}, Case{82, 2, " 1.81 V EOL", BatteryColour::Red},
                       Case{255, 0, "---", BatteryColour::None}, Case{255, 2, "EOL", BatteryColour::Red}}) {
    family(25);
    st.param_buf[30] = c.e30;
    st.param_buf[31] = c.e31;
    decode_qorR(st);
    update();
    EXPECT_EQ(st.bats_caption, c.text) << c.e30;
    EXPECT_EQ(st.bats_colour, c.colour) << c.e30;
  }
  // No implant read: no reading, whatever an earlier decode left.
  family(25, false);
  update();
  EXPECT_EQ(cap(C::battery_label), QStringLiteral("---"));
  EXPECT_EQ(st.bats_colour, BatteryColour::None);
}

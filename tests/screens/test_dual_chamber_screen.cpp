// Families 5, 6, 7, 8, 10.

#include "models/codecs.h"
#include "pickers/value_lists.h"
#include "screen_fixture.h"

using C = Ctl;
using pickers::List;

// Calls the screen directly instead of through update(), because the return value is what is being
// tested.
TEST_F(ScreenTest, NoScreenForFamiliesWithoutOne) {
  for (int code : {0, 1, 14}) {
    st.model_code = code;
    EXPECT_FALSE(run_family_screen(st, pm, host)) << code;
  }
}

// The name depends on family and mode index together: index 3 is ODO in family 8 but OVO in family
// 5. An O in first place means that no chamber is paced, so rate, amplitude, pulse width and delay
// have nothing to set, while sensitivity stays because a chamber is still sensed.
TEST_F(ScreenTest, OdoNamesAndModeHiding) {
  struct Case {
    int code, mode;
    const char* mode_button;
  };
  for (const Case c : {Case{7, 7, "ODO"}, Case{8, 3, "ODO"}, Case{5, 3, "OVO"}, Case{6, 7, "ODO"},
                       Case{10, 7, "OAO"}}) {
    family(c.code);
    st.par.mode_idx = c.mode;
    update();
    EXPECT_EQ(cap(C::mode_button), c.mode_button) << c.code << "/" << c.mode;
    for (Ctl hidden : {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::paced_av_delay_button, C::hysteresis_button})
      EXPECT_FALSE(vis(hidden)) << c.code << "/" << c.mode << " "
                                << PanelModel::key(hidden).toStdString();
    EXPECT_TRUE(vis(C::sensitivity_button));
  }
}

TEST_F(ScreenTest, DynamicAvDelayInDddAndVdd) {
  family(5);
  st.par.mode_idx = 8;
  // On is stored as -1. The frame then takes the place of the sensed delay button, and its first
  // caption comes from the sensed delay entry that savi_idx picks.
  st.par.dyn_avi_on = -1;
  update();
  EXPECT_FALSE(vis(C::sensed_av_delay_button));
  EXPECT_FALSE(vis(C::hysteresis_button));
  EXPECT_FALSE(vis(C::hysteresis_interval_button));
  EXPECT_TRUE(vis(C::dynamic_av_delay_frame));
  const QString tag = QString::fromUtf8(*pickers::tag_text(List::Fav_sav, 5, st.par.savi_idx));
  EXPECT_EQ(cap(C::dynamic_av_delay_0), " " + tag.trimmed() + " ms");

  st.par.dyn_avi_on = 0;
  update();
  EXPECT_TRUE(vis(C::sensed_av_delay_button));
  // In DDD on family 5 the button comes back but cannot be used; in VDD on family 10, below, it
  // can.
  EXPECT_FALSE(ena(C::sensed_av_delay_button));
  EXPECT_FALSE(vis(C::dynamic_av_delay_frame));

  family(10);
  st.par.mode_idx = 9;
  st.par.dyn_avi_on = 0;
  // Entry 3 of the sensed delay list is the text expected for the A-LV delay at the end of the
  // test.
  st.par.alv_delay_idx = 3;
  update();
  EXPECT_TRUE(vis(C::sensed_av_delay_button));
  EXPECT_TRUE(ena(C::sensed_av_delay_button));
  for (Ctl hidden : {C::amplitude_button, C::pulse_width_button, C::paced_av_delay_button, C::blanking_button, C::hysteresis_button, C::hysteresis_interval_button, C::atrial_polarity_button})
    EXPECT_FALSE(vis(hidden));
  EXPECT_EQ(cap(C::mode_button), "VDD");
  // The A-LV delay reads the sensed delay (tag) in VDD, not the paced one.
  EXPECT_EQ(cap(C::a_lv_delay_button),
            " " + QString::fromUtf8(*pickers::tag_text(List::Fav_sav, 10, 3)) + " ms");
}

TEST_F(ScreenTest, DdiClearsTheDynamicAvDelayAsAPendingEdit) {
  family(5);
  // The same values go into both sets, so no edit is pending at the start and the difference found
  // later comes from the screen clearing the flag.
  st.par.mode_idx = st.pm.mode_idx = 11;
  st.par.dyn_avi_on = st.pm.dyn_avi_on = -1;
  update();
  EXPECT_EQ(st.par.dyn_avi_on, 0);
  EXPECT_FALSE(vis(C::dynamic_av_delay_frame));
  // A further update still counts the cleared flag as a change, so the clearing is not lost once
  // the screen has made it.
  update();
  EXPECT_EQ(st.params_changed, 1);
}

// Mode 4 switches biventricular pacing off in the parameters themselves, not just on the panel,
// and hides the three LV frames; mode 8 keeps it and shows them.
TEST_F(ScreenTest, CrtGroupsFollowTheBiventricularFlag) {
  family(6);
  st.par.mode_idx = 4;
  st.par.biv_on = -1;
  update();
  EXPECT_TRUE(vis(C::ventricular_polarity_button));
  EXPECT_EQ(st.par.biv_on, 0);
  EXPECT_EQ(cap(C::bivent_button), "OFF");
  for (Ctl f : {C::a_lv_delay_frame, C::lv_amplitude_frame, C::lv_pulse_width_frame}) EXPECT_FALSE(vis(f));

  st.par.mode_idx = 8;
  // Has to be set again, because the update in mode 4 has stored 0.
  st.par.biv_on = -1;
  update();
  EXPECT_EQ(cap(C::bivent_button), "ON");
  for (Ctl f : {C::a_lv_delay_frame, C::lv_amplitude_frame, C::lv_pulse_width_frame}) EXPECT_TRUE(vis(f));
}

// On these families the width is (index + 1) tenths of a millisecond: index 8 gives 0.9 and index
// 14 gives 1.5. Texts from 1 upwards carry a leading blank, which the life texts keep too.
TEST_F(ScreenTest, PulseWidthTenthsOnFamilies678) {
  struct Case {
    int idx;
    const char* text;
  };
  for (int code : {6, 7, 8}) {
    family(code);
    for (const Case c :
         {Case{0, "0.1"}, Case{8, "0.9"}, Case{9, " 1"}, Case{10, " 1.1"}, Case{14, " 1.5"}}) {
      // One index for atrial, ventricular and LV width, so a single expected text serves all three
      // buttons.
      st.par.pw_a_idx = st.par.pw_v_idx = st.par.pw_lv_idx = c.idx;
      update();
      EXPECT_EQ(cap(C::pulse_width_button), QString(c.text) + " ms") << code << "/" << c.idx;
      EXPECT_EQ(cap(C::ventricular_pulse_width_button), QString(c.text) + " ms");
      EXPECT_EQ(cap(C::lv_pulse_width_button), QString(c.text) + " ms");
      EXPECT_EQ(host.life[LifeText::pw], c.text);
      EXPECT_EQ(host.life[LifeText::lvpw], c.text);
    }
  }
  // Family 5 has its own widths: index 2 reads 0.366, where the tenths rule would give 0.3.
  family(5);
  st.par.pw_a_idx = 2;
  update();
  EXPECT_EQ(cap(C::pulse_width_button), "0.366 ms");
  EXPECT_EQ(host.life[LifeText::pw], "0.366");
}

// On family 7 the 3.5 V flag wins over the index, so indexes 0 and 1 both read 3.5 V. Family 6
// does not follow the flag: with it set, index 1 still reads 2.5 V.
TEST_F(ScreenTest, AmplitudeChoicesAndTheThirdAmplitude) {
  struct Case {
    int code, idx, on35;
    const char* amplitude_button;
    const char* life;
  };
  for (const Case c : {Case{5, 1, 0, "2.5 V", " 2.5"}, Case{5, 0, 0, "5.0 V", "5.0"},
                       Case{7, 0, 1, "3.5 V", " 3.5"}, Case{7, 1, 1, "3.5 V", " 3.5"},
                       Case{6, 1, 1, "2.5 V", " 2.5"}}) {
    family(c.code);
    st.par.amp_a_idx = c.idx;
    st.par.amp35_a_on = c.on35;
    st.par.amp_v_idx = 1;
    st.par.amp35_v_on = 0;
    update();
    EXPECT_EQ(cap(C::amplitude_button), c.amplitude_button) << c.code;
    EXPECT_EQ(host.life[LifeText::amp], c.life) << c.code;
    // The ventricular life text has no leading blank, unlike the atrial one, which reads " 2.5"
    // for the same voltage.
    EXPECT_EQ(host.life[LifeText::vamp], "2.5");
  }
}

// The amplitude bit of families 5, 6, 7, 8, 10 (element 28, bit 7 atrial, bit 6 ventricular):
// 0 is 5.0 V and 1 is 2.5 V, as the picker stores its two choices. The power-on image holds 0 in
// both, and every family's power-on amplitude is 5.0 V.
TEST_F(ScreenTest, AmplitudeBitZeroIsFiveVolts) {
  for (int code : {5, 6, 10}) {
    family(code);
    update();
    EXPECT_EQ(cap(C::amplitude_button), "5.0 V") << code;
    EXPECT_EQ(cap(C::ventricular_amplitude_button), "5.0 V") << code;
    st.par.amp_a_idx = 1;
    ASSERT_TRUE(encode_params(st).ok());
    // The mask keeps the two amplitude bits. The result 128 means that the atrial bit went to 1
    // while the ventricular one stayed 0; the other bits of the element are not checked here.
    EXPECT_EQ(st.param_buf[28] & (128 + 64), 128) << code;
  }
}

// The interval is not the bare percentage. For a base of 1003 ms, 10 % would be 100.3 and 20 %
// would be 200.6, but the captions show the grid values 94 and 203.
TEST_F(ScreenTest, HysteresisIntervalOnTheStepGrid) {
  family(5);
  st.par.mode_idx = 0;
  // Looked up by value, so the test does not depend on where 1003 ms stands in the list. The entry
  // must exist, as the result is dereferenced at once.
  st.par.rate_idx = *pickers::find_value(List::Frtms_spms, 5, pickers::Field::tooltip, 1003);
  struct Case {
    int percent;
    const char* hysteresis_interval_button;
  };
  for (const Case c : {Case{10, " 94 ms"}, Case{20, " 203 ms"}, Case{0, " 0 ms"}}) {
    st.par.hyst_idx = *pickers::find_value(List::fhy_shp, 5, pickers::Field::tag, c.percent);
    update();
    EXPECT_EQ(cap(C::hysteresis_interval_button), c.hysteresis_interval_button) << c.percent;
  }
}

// The family 7 cases sit on both sides of each limit: 32 is EOL and 33 is ERI, 43 is ERI and 44 is
// a plain voltage. The colour has to change at the same counts as the text.
TEST_F(ScreenTest, BatteryFromTheCount) {
  struct Case {
    int code, count;
    const char* text;
    BatteryColour colour;
  };
  for (const Case c :
       {Case{7, 43, "2.51 ERI", BatteryColour::Blue}, Case{7, 44, "2.53 V", BatteryColour::Green},
        Case{7, 32, "2.31 EOL", BatteryColour::Red}, Case{7, 33, "2.33 ERI", BatteryColour::Blue},
        Case{6, 36, "2.39 ERI", BatteryColour::Blue},
        Case{6, 37, "2.43 ERI", BatteryColour::Blue}}) {
    family(c.code);
    st.param_buf[30] = c.count;
    update();
    EXPECT_EQ(st.bats_caption, c.text) << c.code << "/" << c.count;
    EXPECT_EQ(cap(C::battery_label).toStdString(), c.text);
    EXPECT_EQ(st.bats_colour, c.colour);
    EXPECT_EQ(st.batt_raw, c.count);
  }
  // No implant read: no reading, and no status colour left from the last one.
  family(7, false);
  // Planted so that a screen which merely leaves the colour alone would fail.
  st.bats_colour = BatteryColour::Red;
  update();
  EXPECT_EQ(st.bats_caption, "---");
  EXPECT_EQ(st.bats_colour, BatteryColour::None);
}

TEST_F(ScreenTest, BatteryStateBitsAndStatusOnceOnFamilies5And10) {
  family(10);
  // 128 is the battery state, while 16 and 2 are status bits that raise one note each. The screen
  // clears those two in the buffer and keeps 128, which is why the next update asks nothing.
  st.param_buf[30] = 128 + 16 + 2;
  st.log_msg.clear();
  update();
  EXPECT_EQ(st.bats_caption, "OK");
  EXPECT_EQ(st.bats_colour, BatteryColour::Green);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Magnet Switch On", "V Noise Detected"}));
  EXPECT_EQ(st.log_msg, "(Magnet Switch On)(V Noise)");
  EXPECT_EQ(st.param_buf[30], 128);
  update();
  EXPECT_EQ(boxes.asked.size(), 2u);

  struct Case {
    int bits;
    const char* text;
    BatteryColour colour;
  };
  // The two top bits give the state: 64 is EOL, 192 (both) is ERI, 128 alone is OK as above, and 0
  // gives no reading.
  for (const Case c :
       {Case{64, "EOL", BatteryColour::Red}, Case{192, "ERI", BatteryColour::Blue}}) {
    family(5);
    st.param_buf[30] = c.bits;
    update();
    EXPECT_EQ(st.bats_caption, c.text);
    EXPECT_EQ(st.bats_colour, c.colour);
  }
  // Neither state bit: no stale label from an earlier implant.
  family(5);
  st.bats_caption = "OK";
  st.param_buf[30] = 0;
  update();
  EXPECT_EQ(st.bats_caption, "---");
}

// Every status is noted for the entry, the magnet note kept before the noise notes.
TEST_F(ScreenTest, StatusOnFamilies678KeepsEveryNote) {
  family(8);
  // On this family the battery count shares its element with status bits: of 242, the 128 and 64
  // are cleared after reporting and the count 50 remains. Element 27 likewise goes from 67 to 3.
  st.param_buf[30] = 128 + 64 + 50;
  st.param_buf[27] = 64 + 3;
  update();
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"Magnet Switch On", "V Noise Detected", "A Noise Detected"}));
  EXPECT_EQ(st.log_msg, "(Magnet Switch On)(V Noise)(A Noise)");
  EXPECT_EQ(st.param_buf[30], 50);
  EXPECT_EQ(st.param_buf[27], 3);
}

TEST_F(ScreenTest, UpperRateOffHidesItsButtonAndAntiTachyIsSwitchedOff) {
  family(5);
  st.par.mode_idx = 8;
  st.par.urate_mode_idx = 0;
  // Box and flag are both set, so that anti-tachy starts out on in the panel as well as in the
  // parameters.
  pm[C::antitachy_box].value = 1;
  st.par.at_on = 1;
  update();
  EXPECT_FALSE(vis(C::upper_rate_button));
  EXPECT_EQ(cap(C::upper_rate_mode_button), "OFF");
  EXPECT_EQ(st.par.at_on, 0);
  // The test calls update() once, so a count of 2 or more means that a check box handler ran a
  // nested one.
  EXPECT_GE(host.updates, 2);
  EXPECT_FALSE(vis(C::atrial_tachy_frame));
  EXPECT_EQ(pm[C::rate_response_show_box].value, 0);
}

// Families 16 and 19.

#include "screen_fixture.h"

using C = Ctl;

// These tests drive the single-chamber plus screen through update() and check what it shows,
// hides, moves and corrects. One table covers which controls a mode offers, and the other tests
// cover the layout, the captions, the battery flags, and the way night rate and mode decide over
// Rate Drop. Whatever the chamber paced, the ventricular set of controls is the one in use, and it
// takes over the rows of the hidden atrial frames. As update() clears flags it does not allow, a
// flag has to be set again before the next step.
TEST_F(ScreenTest, PlusSingleModeResults) {
  struct Case {
    int mode;
    bool rate, vout, vsense, hyst, upper_rate_button, btam, rr;
  };
  // Each row is a mode index followed by the expected visibility of its groups. For example, mode
  // 3 (OVO) only senses, so of these groups it keeps just the sensitivity controls, and mode 25
  // (OFF) keeps none.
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
    EXPECT_EQ(vis(C::rate_bpm_button), c.rate) << m;
    EXPECT_EQ(vis(C::rate_ms_button), c.rate) << m;
    EXPECT_EQ(vis(C::ventricular_amplitude_button), c.vout) << m;
    EXPECT_EQ(vis(C::ventricular_polarity_button), c.vout) << m;
    EXPECT_EQ(vis(C::ventricular_sensitivity_button), c.vsense) << m;
    EXPECT_EQ(vis(C::sensing_polarity_button), c.vsense) << m;
    EXPECT_EQ(vis(C::hysteresis_button), c.hyst) << m;
    EXPECT_EQ(vis(C::hysteresis_search_box), c.hyst) << m;
    EXPECT_EQ(vis(C::upper_rate_button), c.upper_rate_button) << m;
    EXPECT_EQ(vis(C::auto_measure_button), c.btam) << m;
    EXPECT_EQ(vis(C::rate_response_show_frame), c.rr) << m;
    EXPECT_EQ(host.menu_visible[MenuEntry::act], c.rr) << m;
    // The atrial controls stay hidden in every row, also in modes 4 and 6 (AAI and AAT), where the
    // ventricular controls serve the one chamber.
    for (Ctl x :
         {C::amplitude_button, C::pulse_width_button, C::sensitivity_button, C::refractory_button, C::pvarp_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::blanking_button, C::atrial_polarity_button, C::amplitude_frame,
          C::pulse_width_frame, C::sensing_frame, C::refractory_frame, C::blanking_frame, C::antitachy_show_frame, C::atrial_tachy_frame, C::bivent_box})
      EXPECT_FALSE(vis(x)) << m << " " << PanelModel::key(x).toStdString();
    EXPECT_TRUE(vis(C::auto_measure_frame)) << m;
    EXPECT_EQ(vis(C::features_frame), c.mode != 25) << m;
    // The switch is not the same as the button's visibility: VOO (index 1) holds it at -1 although
    // its hysteresis button is hidden.
    EXPECT_EQ(st.rate_hyst_on,
              (c.mode <= 2 || (c.mode >= 4 && c.mode <= 6)) && c.mode != 3 ? -1 : 0)
        << m;
    EXPECT_EQ(st.av_hyst_on, 0) << m;
    EXPECT_FALSE(ena(C::vsp_box)) << m;
    EXPECT_EQ(st.par.vsp_on, 0) << m;
  }
}

TEST_F(ScreenTest, PlusSingleFramesMoveOntoTheAtrialRows) {
  family(16);
  // Each source gets a different top, so a frame that copied the wrong row shows up in the checks.
  pm[C::amplitude_frame].top = 11;
  pm[C::pulse_width_frame].top = 22;
  pm[C::sensing_frame].top = 33;
  pm[C::refractory_frame].top = 44;
  pm[C::upper_rate_frame].top = 55;
  pm[C::upper_rate_frame].height = 7;
  update();
  EXPECT_EQ(pm[C::ventricular_amplitude_frame].top, 11);
  EXPECT_EQ(pm[C::ventricular_pulse_width_frame].top, 22);
  EXPECT_EQ(pm[C::ventricular_sensing_frame].top, 33);
  EXPECT_EQ(pm[C::pvarp_frame].top, 33);
  EXPECT_EQ(pm[C::ventricular_refractory_frame].top, 44);
  EXPECT_EQ(pm[C::auto_measure_frame].top, 55);
  EXPECT_EQ(pm[C::features_frame].top, 55);
  // The Rate Drop frames go below the upper rate frame: its top 55, its height 7 and a gap of 5
  // give 67.
  EXPECT_EQ(pm[C::rate_drop_limits_frame].top, 55 + 7 + 5);
  EXPECT_EQ(pm[C::rate_drop_detection_frame].top, 55 + 7 + 5);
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
  EXPECT_EQ(cap(C::ventricular_sensitivity_button), " 16 mV");
  EXPECT_EQ(cap(C::ventricular_pulse_width_button), "0.3 ms");
  EXPECT_EQ(host.life[LifeText::vpw], "0.3");
  EXPECT_EQ(cap(C::ventricular_polarity_button), "P Bi");
  EXPECT_EQ(cap(C::hysteresis_button), " 12 bpm");
  EXPECT_TRUE(ena(C::hysteresis_search_box));
  EXPECT_EQ(cap(C::ventricular_amplitude_button), " 5 V");
  EXPECT_EQ(host.life[LifeText::vamp], " 5");
  EXPECT_EQ(cap(C::ventricular_amplitude_frame), "Amplitude");
  EXPECT_EQ(cap(C::upper_rate_mode_button), "Wenkebk");

  st.batt_flags = 128 + 1;
  update();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Magnet Switch On", "Noise Detected"}));
  EXPECT_EQ(st.log_msg, "(Magnet Switch On)( Noise)");
  // 3 is 2 + 1, both noise bits. With one chamber the text names no chamber, so the same message
  // comes twice, once for each bit.
  st.batt_flags = 3;
  // The boxes of the update before are dropped, otherwise the list would still begin with the
  // magnet message.
  boxes.asked.clear();
  update();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Noise Detected", "Noise Detected"}));
  EXPECT_EQ(st.log_msg, "( Noise)( Noise)");
  EXPECT_EQ(st.batt_flags, 0);
}

TEST_F(ScreenTest, PlusSingleRateDropAndNightRate) {
  family(19);
  st.par.mode_idx = 0;
  // Night rate and Rate Drop are asked for together, and night rate wins: Rate Drop is cleared and
  // its box disabled.
  st.par.night_on = 1;
  st.par.rdrop_on = 1;
  update();
  EXPECT_EQ(st.par.rdrop_on, 0);
  EXPECT_FALSE(ena(C::rate_drop_box));
  for (Ctl f : {C::rate_drop_rate_frame, C::rate_drop_limits_frame, C::rate_drop_detection_frame}) EXPECT_FALSE(vis(f));

  st.par.night_on = 0;
  // The update above cleared this flag, so it must be set again to show that Rate Drop holds once
  // night rate is off.
  st.par.rdrop_on = 1;
  st.par.rdrop_dur_idx = 2;
  st.par.rdrop_det1_idx = 4;
  update();
  EXPECT_EQ(st.par.rdrop_on, 1);
  for (Ctl f : {C::rate_drop_rate_frame, C::rate_drop_limits_frame, C::rate_drop_detection_frame}) EXPECT_TRUE(vis(f));
  EXPECT_EQ(cap(C::rate_drop_duration_button), " 90 Beats");
  EXPECT_EQ(cap(C::rate_drop_detection1_button), "5 Beats");

  st.par.mode_idx = 2;  // VVT: no rate drop
  update();
  EXPECT_EQ(st.par.rdrop_on, 0);
  EXPECT_TRUE(vis(C::upper_rate_button));

  st.par.mode_idx = 0;
  st.par.auto_day_on = 1;
  st.par.night_on = 1;
  // The recorded menu state is emptied first, so a true entry can only come from the next update.
  // VVI alone hides this entry, as the mode table expects; with auto day and night rate on it must
  // appear.
  host.menu_visible.clear();
  update();
  EXPECT_TRUE(host.menu_visible[MenuEntry::act]);
}

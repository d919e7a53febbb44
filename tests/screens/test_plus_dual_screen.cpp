// Families 21 and 28.

#include "models/param_twins.h"
#include "screen_fixture.h"

using C = Ctl;

// Each test loads a family, writes raw indices and flags into st.par, calls update() and then
// reads the result back from three places: the panel controls, the program state, and the host's
// menu and life texts. update() also corrects st.par itself, so a value set before one call may be
// different before the next, and loops set their inputs again on each pass. Flags come as 0 for
// off and as either 1 or -1 for on, while a ticked box reads 1. Tests about leftovers run two
// updates in a row on one panel, because the first one has to leave something behind.
TEST_F(ScreenTest, PlusDualSingleChamberModeAfterDdd) {
  family(28);
  st.par.mode_idx = 8;
  st.par.at_on = 1;
  update();
  EXPECT_TRUE(vis(C::antitachy_show_frame));
  // The DDD pass above has shown the antitachy frame with AT on, so these checks prove that VVI
  // (index 0) hides and clears it, not that it was never there.
  st.par.mode_idx = 0;
  update();
  for (Ctl c : {C::amplitude_button, C::pulse_width_button, C::sensitivity_button, C::refractory_button, C::atrial_polarity_button, C::antitachy_show_frame, C::atrial_tachy_frame, C::rate_response_show_frame})
    EXPECT_FALSE(vis(c)) << PanelModel::key(c).toStdString();
  EXPECT_EQ(st.rate_hyst_on, -1);
  EXPECT_EQ(st.av_hyst_on, 0);
  EXPECT_EQ(pm[C::antitachy_box].value, 0);
  EXPECT_EQ(st.par.at_on, 0);
  EXPECT_FALSE(vis(C::bivent_box));
  EXPECT_EQ(st.par.biv_on, 0);
}

TEST_F(ScreenTest, PlusDualVspRuleShowsItsMessageOnce) {
  family(28);
  st.par.mode_idx = 8;
  st.par.am_a_on = 1;
  st.par.vsp_on = 0;
  update();
  EXPECT_EQ(box_texts(), std::vector<std::string>{"VSP will be ON"});
  EXPECT_EQ(st.par.vsp_on, 1);
  EXPECT_EQ(pm[C::vsp_box].value, 1);
  // The first update has already set vsp_on to 1, so the rule finds nothing left to correct. The
  // count of asked boxes accumulates over updates and must stay at 1.
  update();
  EXPECT_EQ(boxes.asked.size(), 1u);
}

TEST_F(ScreenTest, PlusDualModesOfTheSensedDelayArcAndHysteresis) {
  family(28);
  // In VDD (index 9) the sensed delay button gives way while dynamic AV delay is on, and comes
  // back once it is off.
  st.par.mode_idx = 9;
  st.par.dyn_avi_on = -1;
  update();
  EXPECT_FALSE(vis(C::sensed_av_delay_button));
  st.par.dyn_avi_on = 0;
  update();
  EXPECT_TRUE(vis(C::sensed_av_delay_button));
  EXPECT_TRUE(ena(C::sensed_av_delay_button));

  // DDI (index 11) does not keep dynamic AV delay: update() clears the flag itself instead of only
  // hiding a control.
  st.par.mode_idx = 11;
  st.par.dyn_avi_on = -1;
  update();
  EXPECT_EQ(st.par.dyn_avi_on, 0);

  struct Case {
    int rr_urate;
    bool enabled;
  };
  // The two indices sit either side of the ARC limit: 19 is a sensor rate of 118 and 20 is 120,
  // the first that allows it. arc_on is set again on each pass because the pass at 19 switches it
  // off.
  for (const Case c : {Case{19, false}, Case{20, true}}) {
    st.par.mode_idx = 14;
    st.par.rr_urate_idx = c.rr_urate;
    st.par.arc_on = -1;
    update();
    EXPECT_EQ(ena(C::arc_box), c.enabled) << c.rr_urate;
    EXPECT_EQ(st.par.arc_on, c.enabled ? -1 : 0);
  }

  // VVIR (index 19) has no rate hysteresis here, so the held index 4 is zeroed and the frame
  // changes over to AV hysteresis. The captions are still written although the button is hidden.
  st.par.mode_idx = 19;
  st.par.hyst_idx = 4;
  update();
  EXPECT_FALSE(vis(C::hysteresis_button));
  EXPECT_FALSE(vis(C::hysteresis_search_box));
  EXPECT_EQ(st.par.hyst_idx, 0);
  EXPECT_EQ(st.av_hyst_on, -1);
  EXPECT_EQ(cap(C::hysteresis_frame), "AV Hysteresis");
  EXPECT_EQ(cap(C::hysteresis_button), "OFF");

  st.par.mode_idx = 25;
  update();
  for (Ctl c : {C::rate_bpm_button, C::amplitude_button, C::ventricular_amplitude_button, C::sensitivity_button, C::ventricular_sensitivity_button, C::sensing_polarity_button, C::features_frame, C::auto_measure_button})
    EXPECT_FALSE(vis(c)) << PanelModel::key(c).toStdString();
  EXPECT_TRUE(vis(C::rate_frame));
}

TEST_F(ScreenTest, PlusDualCaptions) {
  family(21);
  struct Case {
    int idx;
    const char* pw;
  };
  // The text pads with a space and not uniformly: index 5 reads "0.5" but index 9 reads " .9". The
  // host's life text is the same string without the unit.
  for (const Case c :
       {Case{0, " .07"}, Case{5, "0.5"}, Case{9, " .9"}, Case{10, " 1"}, Case{15, " 1.5"}}) {
    st.par.pw_a_idx = c.idx;
    update();
    EXPECT_EQ(cap(C::pulse_width_button), QString(c.pw) + " ms");
    EXPECT_EQ(host.life[LifeText::pw], c.pw);
  }
  st.par.mode_idx = 8;
  st.par.sens_a_idx = 15;
  st.par.sens_v_idx = 14;
  st.par.rate_idx = 20;
  st.par.blank_idx = 0;
  st.par.amp_a_idx = 15;
  update();
  EXPECT_EQ(cap(C::sensitivity_button), " 6.4 mV");
  EXPECT_EQ(cap(C::ventricular_sensitivity_button), " 14.5 mV");
  EXPECT_EQ(cap(C::rate_bpm_button), " 70 BPM");
  // The interval follows from the rate: 60000 / 70 = 857.14, shown as 857.
  EXPECT_EQ(cap(C::rate_ms_button), " 857 ms");
  EXPECT_EQ(cap(C::blanking_button), " 21ms");
  EXPECT_EQ(cap(C::amplitude_button), " 3.5 V");
  EXPECT_EQ(host.life[LifeText::amp], " 3.5");
  EXPECT_EQ(cap(C::upper_rate_mode_button), "Wenckebach");
  st.par.sens_v_idx = 15;
  update();
  EXPECT_EQ(cap(C::ventricular_sensitivity_button), " 16 mV");
}

TEST_F(ScreenTest, PlusDualLeftVentricularGroup) {
  family(21);
  st.par.mode_idx = 8;
  st.par.biv_on = -1;
  st.par.amp_lv_idx = 15;
  st.par.alv_delay_idx = 3;
  st.par.pol_lv_idx = 3;
  st.par.lv_only_on = 1;
  update();
  EXPECT_TRUE(vis(C::lv_amplitude_frame));
  EXPECT_TRUE(vis(C::lv_pulse_width_frame));
  EXPECT_TRUE(vis(C::dynamic_av_delay_button));
  EXPECT_EQ(pm[C::bivent_box].value, 1);
  EXPECT_EQ(pm[C::lv_only_box].value, 1);
  EXPECT_EQ(cap(C::lv_amplitude_button), " 3.5V");
  // This life text keeps its unit, unlike LifeText::amp, which holds " 3.5" for the same index 15.
  EXPECT_EQ(host.life[LifeText::lvamp], " 3.5V");
  EXPECT_EQ(cap(C::dynamic_av_delay_button), " 30ms");
  EXPECT_EQ(cap(C::lv_polarity_button), "LrR");
  EXPECT_EQ(cap(C::av_delay_frame), "AVI (P/S/V-V Del)");
  EXPECT_DOUBLE_EQ(pm[C::lv_polarity_button].left, pm[C::lv_amplitude_button].left + 300 + 4 + 20);
  // On the amplitude button's row, below the frame's title.
  EXPECT_GT(pm[C::lv_amplitude_button].top, 0);
  EXPECT_DOUBLE_EQ(pm[C::lv_polarity_button].top, pm[C::lv_amplitude_button].top);

  // Bivent switched off: the LV group hides and the Bivent box's handler clears the two
  // delay options.
  st.par.biv_on = 0;
  update();
  EXPECT_EQ(pm[C::bivent_box].value, 0);
  EXPECT_FALSE(vis(C::lv_amplitude_frame));
  EXPECT_FALSE(vis(C::lv_pulse_width_frame));
  EXPECT_FALSE(vis(C::dynamic_av_delay_button));
  EXPECT_EQ(cap(C::av_delay_frame), "AVI (Pace/Sen)");
  EXPECT_EQ(st.par.lv_only_on, 0);

  // Rate Drop ticked: Bivent is held off and disabled.
  pm[C::rate_drop_box].value = 1;
  // Both the box and the parameter are set, so Rate Drop is already in force when Bivent is asked
  // for, and the newcomer loses.
  st.par.rdrop_on = 1;
  st.par.biv_on = -1;
  update();
  EXPECT_EQ(st.par.biv_on, 0);
  EXPECT_FALSE(ena(C::bivent_box));
  EXPECT_TRUE(ena(C::rate_drop_box));
  EXPECT_FALSE(vis(C::lv_amplitude_frame));

  // Bivent ticked: Rate Drop is held off and disabled.
  pm[C::rate_drop_box].value = 0;
  st.par.rdrop_on = 0;
  st.par.biv_on = -1;
  update();
  EXPECT_EQ(pm[C::bivent_box].value, 1);
  // The update before this one ticked the Bivent box, so now Rate Drop is the newcomer and is the
  // one cleared. Setting both flags before a single update would not test this order.
  st.par.rdrop_on = 1;
  update();
  EXPECT_FALSE(ena(C::rate_drop_box));
  EXPECT_EQ(st.par.rdrop_on, 0);
}

TEST_F(ScreenTest, PlusBatteryAndStatusBits) {
  struct Case {
    int raw;
    const char* text;
    BatteryColour colour;
  };
  // The expected voltages fit 313.65 / (255 - raw): 130 gives 313.65 / 125 = 2.51 and 120 gives
  // 313.65 / 135 = 2.32. Raw 130 still reads ERI, while 131 is already plain green.
  for (const Case c :
       {Case{130, "2.51 ERI", BatteryColour::Blue}, Case{120, "2.32 EOL", BatteryColour::Red},
        Case{131, "2.53 V", BatteryColour::Green},
        // Below what a cell can give: past its end of life, shown in red, never hidden.
        Case{0, "1.23 EOL", BatteryColour::Red}, Case{80, "1.79 EOL", BatteryColour::Red},
        // 313.65 V is no cell's: no reading, no status colour.
        Case{255, "---", BatteryColour::None}}) {
    family(28);
    st.batt_raw = c.raw;
    update();
    EXPECT_EQ(st.bats_caption, c.text) << c.raw;
    EXPECT_EQ(st.bats_colour, c.colour) << c.raw;
  }
  // The last case put in 255, and update() stored 254 in its place. That keeps the divisor at 1
  // rather than 0, which is where 313.65 V comes from.
  EXPECT_EQ(st.batt_raw, 254);

  family(28);
  // 129 is 128 + 1, magnet and V noise. Adding 2 for A noise makes the 131 used below.
  st.batt_flags = 129;
  update();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Magnet Switch On", "V Noise Detected"}));
  EXPECT_EQ(st.log_msg, "(Magnet Switch On)(V Noise)");
  // update() consumes the bits, so a redraw does not repeat the messages; the last update of this
  // test adds no fourth box for the same reason.
  EXPECT_EQ(st.batt_flags, 0);
  st.batt_flags = 131;
  boxes.asked.clear();
  update();
  EXPECT_EQ(box_texts().size(), 3u);
  EXPECT_EQ(st.log_msg, "(Magnet Switch On)(V Noise)(A Noise)");
  update();
  EXPECT_EQ(box_texts().size(), 3u);
}

TEST_F(ScreenTest, PlusNightRateAndMriMark) {
  family(28);
  st.par.mode_idx = 0;
  st.par.night_on = 0;
  // Auto day cannot stand without night rate: it is cleared, and the hour and minute buttons show
  // a dash and are disabled.
  st.par.auto_day_on = 1;
  update();
  EXPECT_EQ(st.par.auto_day_on, 0);
  for (Ctl c : {C::night_rate_button, C::night_hour_button, C::night_minute_button, C::day_hour_button, C::day_minute_button}) {
    EXPECT_EQ(cap(c), "-");
    EXPECT_FALSE(ena(c));
  }
  st.par.night_on = 1;
  st.par.rdrop_on = 1;
  st.par.night_hour = 22;
  update();
  EXPECT_EQ(st.par.rdrop_on, 0);
  EXPECT_FALSE(ena(C::rate_drop_box));
  EXPECT_EQ(cap(C::night_hour_button), " 22");
  EXPECT_TRUE(ena(C::night_hour_button));

  struct Case {
    int mri, pm_mri, changed;
  };
  // An MRI flag of -1 in st.par and 1 in st.pm both mean on, so that pair counts as no change.
  // Comparing the raw numbers would report a pending change nobody made.
  for (const Case c : {Case{0, 1, 1}, Case{-1, 0, 1}, Case{-1, 1, 0}, Case{0, 0, 0}}) {
    family(28);
    st.par.mri_on = c.mri;
    st.pm.mri_on = c.pm_mri;
    // Only the MRI flag differs from the twins.
    update();
    EXPECT_EQ(st.params_changed, c.changed) << c.mri << "/" << c.pm_mri;
    EXPECT_EQ(host.menu_checked[MenuEntry::MRI], c.mri == -1);
    EXPECT_TRUE(host.menu_visible[MenuEntry::MRI]);
  }
}

// Implant A, a CRT implant with Bivent on, then implant B: no box A left ticked decides B's
// values. Each B's set comes in as a decoded set does (save_para), Rate Drop on.
TEST_F(ScreenTest, ABiventBoxTheImplantBeforeLeftTickedHoldsNothingBack) {
  struct Case {
    int family;
    int lv_first_on;  // bits of B's own image that no control of B's screen shows
  } cases[] = {{28, 0}, {19, 0}, {16, 0}, {21, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    family(21);
    st.par.mode_idx = 8;
    st.par.biv_on = -1;
    save_para(st);
    update();
    // The test means nothing unless implant A really left the box ticked, hence an assertion that
    // stops here.
    ASSERT_EQ(pm[C::bivent_box].value, 1);

    family(c.family);
    st.par.rdrop_on = 1;
    st.par.lv_first_on = c.lv_first_on;
    // Saving makes B's values the implant's own, so params_changed below stays 0 only if update()
    // alters nothing.
    save_para(st);
    update();
    EXPECT_EQ(st.par.rdrop_on, 1);
    EXPECT_EQ(pm[C::rate_drop_box].value, 1);
    EXPECT_TRUE(ena(C::rate_drop_box));
    EXPECT_EQ(pm[C::bivent_box].value, 0);
    // Only family 21 shows the Bivent box. On the other families a leftover tick would be out of
    // sight, and still must not switch Rate Drop off.
    EXPECT_EQ(vis(C::bivent_box), c.family == 21);
    EXPECT_EQ(st.par.biv_on, 0);
    EXPECT_EQ(st.par.lv_first_on, c.lv_first_on);
    EXPECT_EQ(st.params_changed, 0);
  }
}

// Implant A with Rate Drop on, then a CRT implant B with Bivent on: B keeps its Bivent.
TEST_F(ScreenTest, ARateDropBoxTheImplantBeforeLeftTickedHoldsNothingBack) {
  family(28);
  st.par.rdrop_on = 1;
  save_para(st);
  update();
  ASSERT_EQ(pm[C::rate_drop_box].value, 1);
  family(21);
  st.par.mode_idx = 8;
  st.par.biv_on = -1;
  save_para(st);
  update();
  // In the left ventricular test a ticked Rate Drop box forces biv_on from -1 to 0. Here the tick
  // belongs to implant A, so B's own value must win.
  EXPECT_EQ(st.par.biv_on, -1);
  EXPECT_EQ(pm[C::bivent_box].value, 1);
  EXPECT_TRUE(ena(C::bivent_box));
  EXPECT_TRUE(vis(C::lv_amplitude_frame));
}

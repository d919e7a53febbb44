// Families 12 and 24.

#include "models/param_twins.h"
#include "pickers/value_lists.h"
#include "screen_fixture.h"

using C = Ctl;
using pickers::List;

// The limits lie between 120 and 121 (EOL to ERI) and between 130 and 131 (ERI to a plain
// voltage), so a comparison that is off by one fails here.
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
        // Below what a cell can give: past its end of life, shown in red, never hidden.
        Case{1, "1.23 EOL", BatteryColour::Red}, Case{40, "1.46 EOL", BatteryColour::Red},
        // 313.65 V is no cell's: no reading, no status colour.
        Case{255, "---", BatteryColour::None}}) {
    family(12);
    st.param_buf[34] = c.byte;
    update();
    EXPECT_EQ(st.bats_caption, c.text) << c.byte;
    EXPECT_EQ(st.bats_colour, c.colour) << c.byte;
  }
  // Left from the last case: byte 255 is held as 254, not as the byte that was put into the
  // buffer.
  EXPECT_EQ(st.batt_raw, 254);
  family(24, false);
  st.bats_colour = BatteryColour::Blue;
  update();
  EXPECT_EQ(st.bats_caption, "---");
  EXPECT_EQ(st.bats_colour, BatteryColour::None);
}

// The texts are compared character by character because their form is uneven: 0.8 has a leading
// zero, while .9 and .07 have a blank in its place, and 1 has no decimals.
TEST_F(ScreenTest, DualRrCaptionsAsNumberTexts) {
  family(12);
  st.par.mode_idx = 8;
  struct Case {
    int pw;
    const char* pulse_width_button;
    int sens_a;
    const char* sensitivity_button;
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
    EXPECT_EQ(cap(C::pulse_width_button), QString(c.pulse_width_button) + " ms");
    EXPECT_EQ(host.life[LifeText::pw], c.pulse_width_button);
    EXPECT_EQ(cap(C::sensitivity_button), QString(c.sensitivity_button) + " mV");
    // Up to 31 the index is the list entry itself. Above that each index moves on four entries: 32
    // gives 32 + 3 = 35, and 35 gives 35 + 12 = 47.
    const int entry = c.amp <= 31 ? c.amp : c.amp + 3 * (c.amp - 31);
    EXPECT_EQ(cap(C::amplitude_button),
              QString::fromUtf8(*pickers::tooltip_text(List::Fam_sa, 12, entry)) + " V");
  }
  // These captions come from the last case of the loop: ventricular sensitivity index 0, rate
  // index 20 and amplitude index 0. The interval follows from the rate, 60000 / 70 = 857 ms.
  EXPECT_EQ(cap(C::ventricular_sensitivity_button), " .5 mV");
  EXPECT_EQ(cap(C::rate_bpm_button), " 70 BPM");
  EXPECT_EQ(cap(C::rate_ms_button), " 857 ms");
  EXPECT_EQ(host.life[LifeText::rate], " 70");
  EXPECT_EQ(cap(C::amplitude_button), "0.2 V");
  // Index 32 is the first one past the direct range and reads entry 35.
  st.par.amp_a_idx = 32;
  update();
  EXPECT_EQ(cap(C::amplitude_button), "5.6 V");
  st.par.amp_a_idx = 40;  // names no amplitude entry
  update();
  EXPECT_EQ(cap(C::amplitude_button), "---");
}

TEST_F(ScreenTest, DualRrHysteresisForms) {
  family(12);
  st.par.mode_idx = 0;
  st.par.hyst_idx = 0;
  // Search is set although the hysteresis is off. The screen has to clear the flag and the box and
  // disable the box, yet keep it visible.
  st.par.hyst_search_on = 1;
  update();
  EXPECT_EQ(cap(C::hysteresis_button), "OFF");
  EXPECT_TRUE(vis(C::hysteresis_search_box));
  EXPECT_EQ(pm[C::hysteresis_search_box].value, 0);
  EXPECT_FALSE(ena(C::hysteresis_search_box));
  EXPECT_EQ(st.par.hyst_search_on, 0);

  st.par.hyst_idx = 5;
  update();
  EXPECT_EQ(cap(C::hysteresis_button), " 20 bpm");
  EXPECT_TRUE(ena(C::hysteresis_search_box));
  EXPECT_EQ(cap(C::hysteresis_frame), "Hysteresis");

  // In mode 8 the same frame and button serve the AV hysteresis, read from av_hyst_idx: index 3 is
  // 30 ms.
  st.par.mode_idx = 8;
  st.par.av_hyst_idx = 3;
  update();
  EXPECT_EQ(cap(C::hysteresis_frame), "AV Hysteresis");
  EXPECT_EQ(cap(C::hysteresis_button), " 30 ms");
  // The rate hysteresis set to 5 above is cleared when the AV form takes over, so the two are not
  // left set together.
  EXPECT_EQ(st.par.hyst_idx, 0);
}

// Each row names controls that must be shown and controls that must be hidden in that mode; a
// control in neither list is not checked. The nominal set is loaded again for each row, so
// parameters changed in one mode do not reach the next.
TEST_F(ScreenTest, DualRrModeTable) {
  struct Case {
    int mode;
    std::vector<Ctl> shown, hidden;
  };
  const std::vector<Case> cases = {
      {0,
       {C::rate_bpm_button, C::ventricular_amplitude_button, C::ventricular_sensitivity_button, C::hysteresis_button, C::hysteresis_search_box, C::auto_measure_button},
       {C::amplitude_button, C::pulse_width_button, C::paced_av_delay_button, C::upper_rate_button, C::antitachy_show_frame, C::rate_response_show_frame}},
      {4, {C::amplitude_button, C::pulse_width_button, C::sensitivity_button, C::hysteresis_button}, {C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::ventricular_polarity_button, C::auto_measure_button, C::antitachy_show_frame}},
      {8,
       {C::amplitude_button, C::ventricular_amplitude_button, C::paced_av_delay_button, C::blanking_button, C::upper_rate_button, C::upper_rate_mode_button, C::antitachy_show_frame},
       {C::rate_response_show_frame, C::hysteresis_interval_button, C::dynamic_av_delay_button}},
      {14, {C::antitachy_show_frame, C::rate_response_show_frame, C::upper_rate_button}, {C::hysteresis_interval_button}},
      {19, {C::ventricular_amplitude_button, C::rate_response_show_frame}, {C::hysteresis_button, C::hysteresis_search_box, C::amplitude_button, C::antitachy_show_frame}},
      {25, {C::mode_button}, {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button,  C::ventricular_amplitude_button,    C::pulse_width_button,     C::ventricular_pulse_width_button,    C::sensitivity_button,
                      C::ventricular_sensitivity_button,  C::refractory_button, C::ventricular_refractory_button, C::paced_av_delay_button,   C::sensed_av_delay_button,   C::blanking_button,    C::pvarp_button,
                      C::upper_rate_button,  C::upper_rate_mode_button, C::hysteresis_button,  C::sensing_polarity_button, C::atrial_polarity_button, C::ventricular_polarity_button, C::bivent_button}},
  };
  for (const Case& c : cases) {
    family(24);
    st.par.mode_idx = c.mode;
    update();
    for (Ctl x : c.shown) EXPECT_TRUE(vis(x)) << c.mode << " " << PanelModel::key(x).toStdString();
    for (Ctl x : c.hidden)
      EXPECT_FALSE(vis(x)) << c.mode << " " << PanelModel::key(x).toStdString();
    // The act menu entry belongs to modes 14 to 24. Modes 14 and 19 show it, and mode 25, just
    // past the range, must not.
    EXPECT_EQ(host.menu_visible[MenuEntry::act], c.mode >= 14 && c.mode <= 24) << c.mode;
  }
}

TEST_F(ScreenTest, DualRrSensedDelayAndArcBySensorRate) {
  family(12);
  st.par.mode_idx = 8;
  // With the dynamic delay on there is no single sensed delay to set, so its button goes; in mode
  // 9 with it off, the button is shown and usable.
  st.par.dyn_avi_on = -1;
  update();
  EXPECT_FALSE(vis(C::sensed_av_delay_button));
  st.par.mode_idx = 9;
  st.par.dyn_avi_on = 0;
  update();
  EXPECT_TRUE(vis(C::sensed_av_delay_button));
  EXPECT_TRUE(ena(C::sensed_av_delay_button));

  st.par.mode_idx = 14;
  st.par.arc_on = -1;
  // Index 19 is just below the limit: the box is disabled and arc_on is cleared. Index 20 is the
  // first value tried that allows it.
  st.par.rr_urate_idx = 19;
  update();
  EXPECT_FALSE(ena(C::arc_box));
  EXPECT_EQ(st.par.arc_on, 0);
  st.par.rr_urate_idx = 20;
  // Set again because the update before stored 0. The flag stays -1 while the box shows 1.
  st.par.arc_on = -1;
  update();
  EXPECT_TRUE(ena(C::arc_box));
  EXPECT_EQ(pm[C::arc_box].value, 1);
  EXPECT_EQ(st.par.arc_on, -1);
}

TEST_F(ScreenTest, DualRrAntiTachyGroupAndFamily24Extras) {
  family(24);
  st.par.mode_idx = 8;
  st.par.at_on = 0;
  update();
  for (Ctl c : {C::at_rate_button, C::at_entry_button, C::at_exit_button}) {
    // Two dashes mean that the group is switched off; three dashes are the caption for an index
    // that names no entry.
    EXPECT_EQ(cap(c), "--");
    EXPECT_FALSE(ena(c));
  }
  st.par.at_on = 1;
  // Entry index 2 is shown as 16, the text of the list entry and not the index.
  st.par.at_entry_idx = 2;
  update();
  EXPECT_EQ(cap(C::at_entry_button), " 16");
  EXPECT_TRUE(ena(C::at_entry_button));
  EXPECT_EQ(pm[C::antitachy_box].value, 1);

  st.par.mode_idx = 4;  // AAI: anti-tachy off, AM frame shown with its button hidden
  update();
  EXPECT_EQ(st.par.at_on, 0);
  EXPECT_TRUE(vis(C::auto_measure_frame));
  EXPECT_FALSE(vis(C::auto_measure_button));
  EXPECT_TRUE(host.menu_visible[MenuEntry::AFCNT]);

  family(12);
  // The fixture does not reset this entry, so the false expected below can come only from the
  // family 12 screen.
  host.menu_checked[MenuEntry::AFCNT] = true;
  update();
  EXPECT_FALSE(host.menu_visible[MenuEntry::AFCNT]);
  EXPECT_FALSE(host.menu_checked[MenuEntry::AFCNT]);
}

TEST_F(ScreenTest, DualRrStatusReportedOnce) {
  family(12);
  // Three status bits are planted, 128 here and 1 and 2 in element 19, for three notes. The screen
  // must take out just those: 133 becomes 5, and 11 becomes 8.
  st.param_buf[21] = 128 + 5;
  st.param_buf[19] = 3 + 8;
  update();
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"Magnet Switch On", "V Noise Detected", "A Noise Detected"}));
  EXPECT_EQ(st.log_msg, "(Magnet Switch On)(V Noise)(A Noise)");
  EXPECT_EQ(st.param_buf[21], 5);
  EXPECT_EQ(st.param_buf[19], 8);
  update();
  // Still the three boxes of the first update, because the bits that raised them are gone from the
  // buffer.
  EXPECT_EQ(boxes.asked.size(), 3u);
  for (const auto& r : boxes.asked) {
    EXPECT_EQ(r.button1, "OK");
    EXPECT_EQ(r.button2, "");
    EXPECT_EQ(r.icon, "info");
  }
}

// An implant read in DDIR shows its AV hysteresis whatever the implant or mode before left: the
// hysteresis group never shows the rate hysteresis form (or a caption left from before) while
// Program sends the AV hysteresis.
TEST_F(ScreenTest, DualRrDdirShowsTheAvHysteresisWhateverCameBefore) {
  // The state an earlier implant leaves behind. The first case, for example, has rate hysteresis
  // index 5 in mode 0, which leaves the rate form and its bpm caption on the panel.
  struct Before {
    int family, mode, hyst_idx, dyn_avi_on;
  };
  // State, panel and host live on from case to case and across the change of implant, which is
  // what lets leftovers show up.
  for (const Before b : {Before{12, 0, 5, 0}, Before{24, 4, 3, 0}, Before{12, 10, 0, 0}, Before{12, 8, 0, -1}}) {
    SCOPED_TRACE(b.mode);
    family(b.family);
    st.par.mode_idx = b.mode;
    st.par.hyst_idx = b.hyst_idx;
    st.par.dyn_avi_on = b.dyn_avi_on;
    update();
    family(12);  // the next implant: DDIR, no dynamic AV delay, AV hysteresis 30 ms
    st.par.mode_idx = 17;
    st.par.dyn_avi_on = 0;
    st.par.av_hyst_idx = 3;
    st.par.hyst_idx = 0;
    // Comes after the parameter edits, so that they count as the implant's own values and
    // params_changed stays 0.
    save_para(st);
    update();
    // The value -1 marks the active kind. The search box handler picks the flag it stores by these
    // same two fields, so both must be right.
    EXPECT_EQ(st.av_hyst_on, -1);
    EXPECT_EQ(st.rate_hyst_on, 0);
    EXPECT_EQ(cap(C::hysteresis_frame), "AV Hysteresis");
    EXPECT_EQ(cap(C::hysteresis_button), " 30 ms");
    EXPECT_EQ(st.params_changed, 0);
  }
}

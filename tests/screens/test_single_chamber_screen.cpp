// Families 2, 3, 4, 9, 11.

#include "pickers/value_lists.h"
#include "screen_fixture.h"

using C = Ctl;
using pickers::List;

namespace {
// Keeps the whole serial number and its two bytes in step, since a screen may read either form:
// 9020 is stored as 35 and 60, because 35 * 256 + 60 = 9020.
void set_serial(ProgramState& st, int serial) {
  st.sn_hi = serial / 256;
  st.sn_lo = serial % 256;
  st.serial_no = serial;
}
}  // namespace

TEST_F(ScreenTest, OldestModesAndPickerCaptions) {
  family(2);
  st.par.mode_idx = 3;
  update();
  EXPECT_EQ(cap(C::mode_button), "OVO");
  // OVO senses without pacing, so the rate, output and hysteresis controls must go while
  // sensitivity stays.
  for (Ctl c : {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::hysteresis_button, C::hysteresis_interval_button, C::ventricular_polarity_button}) EXPECT_FALSE(vis(c));
  EXPECT_TRUE(vis(C::sensitivity_button));

  st.par.mode_idx = 6;
  st.par.amp_a_idx = 3;
  st.par.pw_a_idx = 7;
  st.par.sens_a_idx = 1;
  st.par.refr_a_idx = 0;
  st.par.pol_v = 1;
  st.par.pol_sens = 0;
  update();
  EXPECT_EQ(cap(C::mode_button), "AAT");
  EXPECT_TRUE(vis(C::upper_rate_button));
  EXPECT_TRUE(vis(C::upper_rate_frame));
  EXPECT_EQ(cap(C::amplitude_button), "0.6 V");
  EXPECT_EQ(host.life[LifeText::amp], "0.6");
  EXPECT_EQ(cap(C::pulse_width_button), "0.3 ms");
  EXPECT_EQ(cap(C::sensitivity_button), "1.0 mV");
  EXPECT_EQ(cap(C::refractory_button), "203 ms");
  EXPECT_EQ(cap(C::ventricular_polarity_button), "Pace Uni");
  EXPECT_EQ(cap(C::sensing_polarity_button), "Sens Bi");
  // The rate is never set in this test, so the expected caption is looked up from whatever index
  // the family starts with instead of being fixed here.
  const QString tag = QString::fromUtf8(*pickers::tag_text(List::Frt_sp, 2, st.par.rate_idx));
  EXPECT_EQ(cap(C::rate_bpm_button), " " + tag + " BPM");
  EXPECT_EQ(host.life[LifeText::rate], " " + tag);

  // An upper-rate index outside the list leaves the caption.
  pm[C::upper_rate_button].caption = "prev";
  st.par.urate_idx = 30;
  update();
  // The planted text survives only if the update writes nothing at all; a blank or a "---" would
  // fail.
  EXPECT_EQ(cap(C::upper_rate_button), "prev");
}

TEST_F(ScreenTest, OldestHysteresisInterval) {
  family(2);
  st.par.mode_idx = 0;
  struct Case {
    int interval, percent;
    const char* hysteresis_interval_button;
  };
  // 15 percent of 1000 ms is 150 ms. 5 percent of 1250 ms is 62.5 ms yet 61 is expected, so a
  // plainly rounded percentage does not reproduce the caption.
  for (const Case c : {Case{1000, 15, " 150 ms"}, Case{1250, 5, " 61 ms"}}) {
    auto rate = pickers::find_value(List::Frt_sp, 2, pickers::Field::tooltip, c.interval);
    // Stops the test before an empty lookup result is dereferenced below.
    ASSERT_TRUE(rate) << c.interval;
    st.par.rate_idx = *rate;
    st.par.hyst_idx = *pickers::find_value(List::fhy_shp, 2, pickers::Field::tag, c.percent);
    update();
    EXPECT_EQ(cap(C::hysteresis_interval_button), c.hysteresis_interval_button) << c.interval << "/" << c.percent;
  }
}

TEST_F(ScreenTest, Family9AutoPolaritySerials) {
  struct Case {
    int serial;
    bool auto_pol;
  };
  // Both ends of the series, 9000 and 9050, count as inside; 8999 and 9051 are the nearest serials
  // outside. The same stored values must read differently on either side: sensitivity index 6 is
  // 2.8 mV inside and 3.5 mV outside.
  for (const Case c : {Case{9000, true}, Case{9050, true}, Case{8999, false}, Case{9051, false}}) {
    family(9);
    set_serial(st, c.serial);
    st.par.mode_idx = 4;
    st.par.sens_a_idx = 6;
    st.par.rdrop_on = 1;
    update();
    EXPECT_EQ(cap(C::rate_drop_frame), c.auto_pol ? "Auto Pol SW" : "Rate Drop") << c.serial;
    EXPECT_EQ(cap(C::sensitivity_button), c.auto_pol ? "2.8 mV" : "3.5 mV") << c.serial;
    EXPECT_EQ(vis(C::rate_drop_rate_frame), !c.auto_pol) << c.serial;
    EXPECT_EQ(cap(C::rate_drop_button), "ON");
  }
  family(9);
  set_serial(st, 9020);
  // Within the series the mode matters too: index 6, 2.8 mV in mode 4 above, reads 8.0 mV in mode
  // 0.
  st.par.mode_idx = 0;
  st.par.sens_a_idx = 6;
  update();
  EXPECT_EQ(cap(C::sensitivity_button), "8.0 mV");
  st.par.mode_idx = 1;
  update();
  EXPECT_FALSE(vis(C::sensitivity_button));

  family(9);
  set_serial(st, 100);
  st.par.rdrop_on = 0;
  update();
  EXPECT_EQ(cap(C::rate_drop_button), "OFF");
  for (Ctl f : {C::rate_drop_rate_frame, C::rate_drop_limits_frame, C::rate_drop_detection_frame}) EXPECT_FALSE(vis(f));
  // This flag is on at -1, unlike the rate drop flag, which uses 1.
  st.par.am_on = -1;
  st.par.amp_a_idx = 20;  // automatic measurement works up to 4.5 V
  update();
  EXPECT_EQ(cap(C::auto_measure_button), "ON");
}

TEST_F(ScreenTest, OldestStatusAndTheBatteryByteOfFamily11) {
  family(2);
  st.batt_flags = 64 + 128;
  update();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Noise Detected", "Magnet Switch On"}));
  EXPECT_EQ(st.log_msg, "(Noise)(Magnet Switch On)");
  EXPECT_EQ(st.batt_flags, 0);
  update();
  // The first update cleared the flags, so the second asks nothing and the count stays at two.
  EXPECT_EQ(boxes.asked.size(), 2u);

  family(11);
  st.param_buf[29] = 200;
  update();
  // 200 is 128 + 64 + 8: the update drops the two high bits and keeps the 8. Family 9 below must
  // leave the same byte alone.
  EXPECT_EQ(st.param_buf[29], 8);
  family(9);
  st.param_buf[29] = 200;
  update();
  EXPECT_EQ(st.param_buf[29], 200);
  EXPECT_EQ(st.par.biv_on, 0);
  EXPECT_EQ(st.pm.biv_on, 0);
}

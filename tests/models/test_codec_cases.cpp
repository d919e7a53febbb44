// Edge cases of the decoders and encoders, group by group, and the refusals: a received code
// outside its list is reported, a working value outside its list is never sent.

#include "models/param_twins.h"
#include "test_codec_support.h"

namespace {

const StoredImage& image_of(int mc) {
  for (const auto& img : stored_images())
    if (img.model_code == mc) return img;
  throw std::runtime_error("no image");
}

class Codec : public CodecTest {
 protected:
  void load(int mc, int serial = -1) {
    StoredImage img = image_of(mc);
    if (serial >= 0) img.serial_no = serial;
    load_image(st, img);
  }
  void decoded(int mc, int serial = -1) {
    load(mc, serial);
    ASSERT_TRUE(decode(st).ok() || mc == 9);
    screen_battery(st);
    box.asked.clear();
  }
};

// ---- single chamber 1..4, 9, 11 ----

TEST_F(Codec, SingleChamberRateCodeZeroAndHalfSteps) {
  load(2);
  st.param_buf[24] = 0;
  decode(st);
  EXPECT_EQ(st.par.rate_idx, 0);
  load(2);
  st.param_buf[24] = 5;
  decode(st);
  EXPECT_EQ(st.par.rate_idx, 1.5);
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[24], 5);  // an untouched half step goes back as it came
}

// Above 4.5 V the flag is read as the implant holds it: the screen switches it off as a named
// pending change (screens tests), and Program sends what it then holds.
TEST_F(Codec, Family9AmplitudeAbove28ReadsAutoMeasureAsHeld) {
  load(9);
  st.param_buf[21] = 30 + 192;
  st.param_buf[19] |= 128;
  decode(st);
  EXPECT_EQ(st.par.amp_a_idx, 29);
  EXPECT_EQ(st.par.am_on, -1);
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[19] & 128, 128);
  st.par.am_on = 0;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[19] & 128, 0);
}

TEST_F(Codec, Family9AutoPolaritySwitchBySerialRange) {
  decoded(9, 9020);
  st.par.rdrop_on = 1;
  st.par.pw_a_idx = 9;
  st.par.rdrop_rate_idx = 8;
  st.par.rdrop_dur_idx = 5;
  st.par.rdrop_upper_idx = 16;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[19] & 1, 0);
  EXPECT_EQ(st.param_buf[20], 143);
  const auto image = st.param_buf;
  st.par.rdrop_on = st.par.pw_a_idx = 0;
  EXPECT_TRUE(decode(st).ok());
  EXPECT_EQ(st.par.rdrop_on, 1);
  EXPECT_EQ(st.par.pw_a_idx, 9);

  // The same image on serial 9051: the flag is bit 0 of element 19 and 143 is no pulse width.
  st.param_buf = image;
  st.serial_no = 9051;
  const CodecResult r = decode(st);
  EXPECT_EQ(st.par.rdrop_on, 0);
  EXPECT_EQ(st.par.pw_a_idx, unread_value(143));  // not read: kept as the implant holds it
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.issues[0].field, "pw_a_idx");
  EXPECT_EQ(r.issues[0].value, 143);
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[20], 143);  // and sent back so
}

TEST_F(Codec, Family11PulseWidthCode18AndRefractoryWindow) {
  load(11);
  st.param_buf[20] = 18;
  EXPECT_TRUE(decode(st).ok());
  EXPECT_EQ(st.par.pw_a_idx, 9);

  // Refractory code 1 (210 ms) lies between two entries: index 0 (203 ms) is sent as code 0,
  // so reading it as index 0 would move the implant. It stays unread and goes back as 1, on the
  // 8 ms window of family 2 as on family 11's 5 ms one.
  for (int mc : {2, 11}) {
    load(mc);
    st.param_buf[23] = 160 + 1;
    st.par.refr_a_idx = 7;
    const CodecResult r = decode(st);
    EXPECT_EQ(st.par.refr_a_idx, unread_value(1)) << mc;
    ASSERT_EQ(r.issues.size(), 1u) << mc;
    EXPECT_EQ(r.issues[0].field, "refr_a_idx");
    EXPECT_TRUE(box.asked.empty());  // the decoder itself shows nothing
    ASSERT_TRUE(encode_params(st).ok());
    EXPECT_EQ(st.param_buf[23], 160 + 1) << mc;
  }
  // Even codes are the entries: code 2 is 219 ms, index 1.
  load(2);
  st.param_buf[23] = 160 + 2;
  EXPECT_TRUE(decode(st).ok());
  EXPECT_EQ(st.par.refr_a_idx, 1);
}

TEST_F(Codec, HysteresisBandsAreStrict) {
  // Rate index 14 (T = 1000 ms): 10 % is sent as 204 and read back as 100 ms.
  decoded(2);
  st.par.rate_idx = 14;
  st.par.hyst_idx = 2;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[22], 204);
  // Exactly 8 % (80 ms: 10 steps + class 1 = 78 + 2) is no percentage of the list: not read
  // (not taken as 0 %, which Program would send), and sent back as it came.
  st.param_buf[22] = 10 + 64;
  decode(st);
  EXPECT_EQ(st.par.hyst_idx, unread_value(74));
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[22], 74);
  // 94 ms (12 steps, class 0) lies in the 10 % band but is not the 10 % byte (204): not read.
  st.param_buf[22] = 12;
  decode(st);
  EXPECT_EQ(st.par.hyst_idx, unread_value(12));
}

TEST_F(Codec, HysteresisByteClassesAtTheirBoundaries) {
  // h = Round(P x T / 100) ms in 7.8 ms steps; the remainder (tenths) picks the class strictly
  // above 1, 3 and 5 ms.
  struct Case { double rate; int pct_idx; int byte; };
  const Case cases[] = {
      {0, 1, 12},   // 94 ms: 12 steps, 0.4 ms left
      {1, 1, 75},   // 88 ms: 11 steps, 2.2 ms -> class 1
      {3, 1, 10},   // 79 ms: 10 steps, exactly 1.0 ms -> class 0
      {3, 3, 94},   // 237 ms: 30 steps, exactly 3.0 ms -> class 1
      {2, 1, 138},  // 83 ms: 10 steps, exactly 5.0 ms -> class 2
      {3, 4, 168},  // 316 ms: 40 steps, 4.0 ms -> class 2
      {1, 2, 214},  // 177 ms: 22 steps, 5.4 ms -> class 3
  };
  for (const auto& c : cases) {
    decoded(2);
    st.par.rate_idx = c.rate;
    st.par.hyst_idx = c.pct_idx;
    ASSERT_TRUE(encode_params(st).ok());
    EXPECT_EQ(st.param_buf[22], c.byte) << c.rate << " " << c.pct_idx;
  }
}

TEST_F(Codec, SingleChamberBattery) {
  struct Case {
    int mc, count;
    double volts;
    const char* caption;
    BatteryColour colour;
  };
  const Case cases[] = {
      {2, 40, 2.52, " 2.52 V OK", BatteryColour::Green},  {2, 34, 2.4, " 2.4 V ERI", BatteryColour::Blue},
      {2, 29, 2.31, " 2.31 V EOL", BatteryColour::Red},   {2, 39, 2.5, " 2.5 V ERI", BatteryColour::Blue},
      {11, 39, 2.51, " 2.51 V OK", BatteryColour::Green},
  };
  for (const auto& c : cases) {
    load(c.mc);
    st.param_buf[c.mc == 11 ? 29 : 26] = c.count + 64;  // with the noise flag
    decode(st);
    EXPECT_EQ(st.batt_raw, c.count);
    EXPECT_EQ(st.batt_flags, 64);
    EXPECT_DOUBLE_EQ(st.batt_volts, c.volts);
    EXPECT_EQ(st.bats_caption, c.caption);
    EXPECT_EQ(st.bats_colour, c.colour);
  }
  // The flag bits are never programmed back; family 11 always sends its fixed bytes.
  load(2);
  st.param_buf[26] = 40 + 192;
  decode(st);
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[26], 40);
  load(11);
  st.param_buf[26] = 1;
  st.param_buf[27] = 2;
  st.param_buf[28] = 3;
  decode(st);
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[26], 45);
  EXPECT_EQ(st.param_buf[27], 4);
  EXPECT_EQ(st.param_buf[28], 15);
}

// The single-chamber rate-responsive families: Round(312.32 / (255 - count), 2) with the
// implant's own flags (element 31: 2 end of life, 4 elective replacement). A count no cell gives
// (3.29 V, 312 V) is no voltage: nothing behind the label's "---" or flag word holds one.
TEST_F(Codec, SingleChamberRateResponsiveBattery) {
  struct Case {
    int mc, count, flags;
    double volts;
    const char* caption;
  };
  const Case cases[] = {
      {25, 140, 0, 2.72, " 2.72 V OK"}, {13, 130, 4, 2.5, " 2.5 V ERI"},
      {25, 160, 0, 0, "---"},          {13, 254, 0, 0, "---"},
      {29, 160, 4, 0, "ERI"},          {30, 254, 2, 0, "EOL"},
  };
  for (const auto& c : cases) {
    load(c.mc);
    st.param_buf[30] = c.count;
    st.param_buf[31] = (st.param_buf[31] & ~6) | c.flags;
    decode(st);
    EXPECT_DOUBLE_EQ(st.batt_volts, c.volts) << c.mc << " " << c.count;
    EXPECT_EQ(st.bats_caption, c.caption) << c.mc << " " << c.count;
  }
}

TEST_F(Codec, SingleChamberThresholdTexts) {
  load(2);
  st.param_buf[21] = 16;   // 5.0 V
  st.param_buf[23] = 160;  // sensitivity index 2
  EXPECT_TRUE(decode_qorN5274_thr(st).ok());
  EXPECT_EQ(st.thr_amp_idx, 31);
  EXPECT_EQ(st.thr_amp_v, *pickers::caption_text(pickers::List::Fam_sa, 2, 31));
  EXPECT_EQ(st.thr_sens_idx, 2);
  EXPECT_EQ(st.thr_sens_v, *pickers::caption_text(pickers::List::Fsn_ss, 2, 2));
}

// ---- dual chamber, VDD and CRT ----

TEST_F(Codec, SharedModeCode36) {
  for (int mc : {5, 6, 7, 8, 10}) {
    load(mc);
    st.param_buf[24] = 36;
    decode(st);
    EXPECT_EQ(st.par.mode_idx, (mc == 8 || mc == 10) ? 3 : 7) << mc;
  }
}

TEST_F(Codec, DualChamberPolarityBits) {
  decoded(8);
  st.par.pol_v = 1;
  st.par.pol_a = 0;
  ASSERT_TRUE(encode_params(st).ok());
  decode(st);
  EXPECT_EQ(st.par.pol_a, 1);  // family 8 sends the ventricular polarity in both bits

  decoded(6);
  st.par.pol_sens = 1;
  st.par.biv_on = -1;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[25] & 128, 0);
  EXPECT_EQ(st.param_buf[24] & 128, 128);
}

TEST_F(Codec, DynamicAvDelayOffAlignsTheDependentValues) {
  decoded(5);
  st.par.dyn_avi_on = 0;
  st.par.pavi_idx = 7;
  st.par.savi_idx = 2;
  st.par.dyn_avi1_idx = 3;
  st.par.urate_idx = 63;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.par.savi_idx, 7);
  EXPECT_EQ(st.par.dyn_avi1_idx, 7);
  EXPECT_EQ(st.par.dyn_avi2_idx, 7);
  EXPECT_EQ(st.par.dyn_rate1, 63);  // upper-rate code + 1 held in six bits
  EXPECT_EQ(st.param_buf[27], 63);
  EXPECT_EQ(st.param_buf[28] & 63, 63);
}

TEST_F(Codec, DynamicAvDelayInVddTakesTheSensedDelay) {
  decoded(5);
  st.par.dyn_avi_on = -1;
  st.par.pavi_idx = 7;
  st.par.savi_idx = 3;
  st.par.dyn_avi1_idx = 4;
  st.par.dyn_avi2_idx = 5;
  st.par.mode_idx = 9;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[19], 16 * 4 + 3);
  EXPECT_EQ(st.par.pavi_idx, 3);
  st.par.mode_idx = 8;
  st.par.pavi_idx = 7;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[19], 16 * 8 + 3);
  EXPECT_EQ(st.param_buf[20], 4 + 16 * 5);
}

// The image has no dynamic AV delay switch: ON goes out only as steps a read finds on. Switched
// on over an implant that holds it off, steps that would read off are refused with the reason;
// held on with its steps made equal since, it goes out off and the working set says so.
TEST_F(Codec, DynamicAvDelayOnOnlyAsStepsAReadFindsOn) {
  struct Case {
    int mode, pavi, savi, d1, d2, twin;
    bool ok;
    int on_after;
    const char* why;
  };
  const Case cases[] = {
      {8, 5, 5, 5, 5, 0, false, -1, "ON needs a sensed AV delay step other than the paced AV delay"},
      {9, 7, 5, 5, 5, 0, false, -1, "ON needs sensed AV delay steps that differ from one another"},
      {8, 7, 5, 5, 5, 0, true, -1, ""},  // the first step differs from the paced delay: on
      {9, 5, 5, 4, 4, 0, true, -1, ""},
      {8, 5, 5, 5, 5, 1, true, 0, ""},
      {9, 7, 5, 5, 5, 1, true, 0, ""},
      // VDD with the paced delay already the first step (it follows it on the screen).
      {9, 5, 5, 5, 5, 1, true, 0, ""},
  };
  for (const Case& c : cases) {
    for (const int family : {5, 7, 8, 10}) {
      decoded(family);
      st.pm.dyn_avi_on = c.twin;
      st.par.dyn_avi_on = -1;
      st.par.mode_idx = c.mode;
      st.par.pavi_idx = c.pavi;
      st.par.savi_idx = c.savi;
      st.par.dyn_avi1_idx = c.d1;
      st.par.dyn_avi2_idx = c.d2;
      const CodecResult r = encode_params(st);
      SCOPED_TRACE(std::to_string(family) + " mode " + std::to_string(c.mode) + " twin " + std::to_string(c.twin));
      ASSERT_EQ(r.ok(), c.ok);
      if (!c.ok) {
        ASSERT_EQ(r.issues.size(), 1u);
        EXPECT_EQ(r.issues[0].field, "dyn_avi_on");
        EXPECT_EQ(r.issues[0].why, c.why);
        continue;
      }
      EXPECT_EQ(st.par.dyn_avi_on, c.on_after);
      // What the image says of it, as the decoder's rule reads it: a step other than the paced delay.
      const int e19 = st.param_buf[19], e20 = st.param_buf[20];
      const int paced = (e19 >> 4) - 1;
      const bool on = (e19 & 15) != paced || (e20 & 15) != paced || (e20 >> 4) != paced;
      EXPECT_EQ(on, c.on_after == -1);
    }
  }
}

TEST_F(Codec, DualChamberRateAndHysteresisExamples) {
  decoded(5);
  st.par.mode_idx = 0;
  st.par.rate_idx = 15;
  st.par.hyst_idx = 0;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[25], 63);

  st.par.mode_idx = 4;
  st.par.hyst_idx = 2;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[29] & 15, 6);
  st.par.hyst_idx = 0;
  decode(st);
  EXPECT_EQ(st.par.hyst_idx, 2);
  EXPECT_EQ(st.fhy_tooltips[2], "94");

  // VOO sends the PVARP index and reads it back by the same mode rule.
  st.par.mode_idx = 1;
  st.par.pvarp_idx = 9;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[29] & 15, 9);
  st.par.pvarp_idx = 0;
  EXPECT_TRUE(decode(st).ok());
  EXPECT_EQ(st.par.pvarp_idx, 9);
}

TEST_F(Codec, HysteresisCountBeyondItsNibbleIsRefused) {
  // Rate index 0 (2003 ms) with 20 %: 25.6 steps do not fit four bits. The encoder refuses:
  // nothing is cut to 15 and sent as a shorter hysteresis.
  for (int mc : {6, 7}) {
    decoded(mc);
    st.par.mode_idx = 0;
    st.par.rate_idx = 0;
    st.par.hyst_idx = 4;
    st.par.pw_lv_idx = 14;
    st.par.amp35_a_on = 1;
    st.par.amp35_v_on = 0;
    const auto image = st.param_buf;
    const CodecResult r = encode_params(st);
    ASSERT_EQ(r.issues.size(), 1u);
    EXPECT_EQ(r.issues[0].field, "hyst_idx");
    EXPECT_EQ(st.param_buf, image);
    // 15 steps fit, and leave the bits above intact.
    st.par.rate_idx = 9;  // 1253 ms x 15 % = 12.03 steps
    st.par.hyst_idx = 3;
    ASSERT_TRUE(encode_params(st).ok());
    EXPECT_EQ(st.param_buf[29] & 15, 12);
    EXPECT_EQ(st.param_buf[29] >> 4, mc == 6 ? 14 : 4);  // LV pulse width / 3.5 V flags
  }
}

TEST_F(Codec, DualChamberPulseWidthNibbles) {
  for (int mc : {5, 10, 7}) {
    decoded(mc);
    st.par.pw_a_idx = st.par.pw_v_idx = 0;
    ASSERT_TRUE(encode_params(st).ok());
    EXPECT_EQ(st.param_buf[22], mc == 7 ? 0 : 255);
  }
  // A nibble outside the family's list is reported and not read; it goes back as it came.
  decoded(5);
  st.param_buf[22] = 0x3F;  // atrial nibble 3: index 12, beyond the twelve values
  const CodecResult r = decode(st);
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.issues[0].field, "pw_a_idx");
  EXPECT_EQ(st.par.pw_a_idx, unread_value(3));
  screen_battery(st);
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[22], 0x3F);
}

TEST_F(Codec, DualChamberUnknownAvDelayIsReportedNotRead) {
  decoded(5);
  st.param_buf[19] = 0x05;  // paced AV delay nibble 0: no index
  const auto image = st.param_buf;
  const CodecResult r = decode(st);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(st.par.pavi_idx, unread_value(0));
  // DDD takes the paced delay off the interval count: without it the rate is not read either.
  EXPECT_TRUE(is_unread(st.par.rate_idx));
  // As a read leaves it: the twins are what was read (the rate's count goes back only with the
  // AV delay it was read with).
  save_para(st);
  screen_battery(st);
  ASSERT_TRUE(encode_params(st).ok());
  for (int e = 19; e <= 30; ++e) EXPECT_EQ(st.param_buf[e], image[e]) << e;
}

TEST_F(Codec, DualChamberBattery) {
  EXPECT_EQ(battery_dual(5, 128).status, BatteryStatus::OK);
  EXPECT_EQ(battery_dual(10, 192).status, BatteryStatus::ERI);
  EXPECT_EQ(battery_dual(5, 64).status, BatteryStatus::EOL);
  const BatteryReading r7 = battery_dual(7, 52);  // 312.32 / 115.3
  EXPECT_DOUBLE_EQ(r7.volts, 2.71);
  EXPECT_EQ(r7.status, BatteryStatus::OK);
  EXPECT_DOUBLE_EQ(battery_dual(6, 37).volts, num::Round(312.32 / 128.5, 2));
  EXPECT_DOUBLE_EQ(battery_dual(6, 36).volts, num::Round(312.32 / 130.5, 2));
}

// ---- dual chamber rate responsive ----

TEST_F(Codec, DualRateResponsiveModeByte) {
  load(12);
  st.param_buf[19] = 86;
  EXPECT_TRUE(decode(st).ok());
  EXPECT_EQ(st.par.mode_idx, 0);
  st.param_buf[19] = 0;
  EXPECT_TRUE(decode(st).ok());
  EXPECT_EQ(st.par.mode_idx, 25);
  EXPECT_TRUE(box.asked.empty());
  st.param_buf[19] = 8;
  st.param_buf[20] = 0x21;
  const CodecResult r = decode(st);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.urgent);  // the mode byte: urgent programming is the advice
  EXPECT_EQ(st.par.mode_idx, unread_value(8));
  EXPECT_EQ(st.par.pw_a_idx, 2);  // the rest is still decoded
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[19], 8);
}

TEST_F(Codec, DualRateResponsiveAmplitudeCodes) {
  struct Case {
    int code;
    int idx;
  };
  for (auto c :
       {Case{0, 15}, Case{16, 31}, Case{32, 35}, Case{36, 32}, Case{40, 33}, Case{44, 34}, Case{1, 0}}) {
    load(12);
    st.param_buf[21] = 64 + c.code;
    EXPECT_TRUE(decode(st).ok()) << c.code;
    EXPECT_EQ(st.par.amp_a_idx, c.idx) << c.code;
  }
  // Codes that no amplitude has are reported and not read (33 would have read as 31).
  load(12);
  st.par.amp_a_idx = 3;
  st.param_buf[21] = 33;
  const CodecResult r = decode(st);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.urgent);
  EXPECT_EQ(st.par.amp_a_idx, unread_value(33));
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[21], 33);
  decoded(12);
  st.par.amp_a_idx = 32;
  st.par.amp_v_idx = 35;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[21] & 63, 36);
  EXPECT_EQ(st.param_buf[22] & 63, 32);
}

TEST_F(Codec, Family12IgnoresTheFamily24Flags) {
  decoded(12);
  st.par.am_v_on = 1;
  st.par.af_on = 1;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[33] & (32 | 8), 0);
  st.param_buf[33] |= 32 | 8;
  decode(st);
  EXPECT_EQ(st.par.am_v_on, 1);
  EXPECT_EQ(st.par.af_on, 1);
  decoded(24);
  st.par.am_a_on = 1;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.par.am_a_on, 0);
}

TEST_F(Codec, ModeDecidesAntiTachyAndAutoMeasure) {
  decoded(24);
  st.par.mode_idx = 4;  // AAI
  st.par.am_a_on = st.par.am_v_on = 1;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.par.am_a_on, 0);
  EXPECT_EQ(st.par.am_v_on, 0);
  st.par.mode_idx = 8;
  st.par.at_on = 1;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.par.at_on, 1);
  EXPECT_EQ(st.param_buf[26] & 64, 64);
  st.par.mode_idx = 11;  // DDI
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.par.at_on, 0);
  EXPECT_EQ(st.param_buf[26] & 64, 0);
}

TEST_F(Codec, DualRateResponsiveThresholdTexts) {
  load(12);
  st.param_buf[21] = 0;
  st.param_buf[22] = 36;
  st.param_buf[27] = 42;
  EXPECT_TRUE(decode_marvik_DR_Thr(st).ok());
  EXPECT_EQ(st.thr_amp_a, "2.5");
  EXPECT_EQ(st.thr_amp_v, *pickers::tooltip_text(pickers::List::Fam_sa, 12, 35));
  EXPECT_EQ(st.thr_sens_a, " 3");
  EXPECT_EQ(st.thr_sens_v, " 2.5");
  // An amplitude code outside the list leaves the text and is reported.
  st.param_buf[21] = 60;
  EXPECT_FALSE(decode_marvik_DR_Thr(st).ok());
  EXPECT_EQ(st.thr_amp_a, "2.5");
  EXPECT_TRUE(box.asked.empty());
}

// ---- single chamber rate responsive ----

TEST_F(Codec, SingleRateResponsiveModeByteAndUnknownModes) {
  load(25);
  st.param_buf[19] = 90;
  EXPECT_TRUE(decode(st).ok());
  EXPECT_EQ(st.par.mode_idx, 0);
  EXPECT_EQ(st.par.rr_up_idx, 2);
  st.param_buf[19] = 0;
  decode(st);
  EXPECT_EQ(st.par.mode_idx, 25);
  st.param_buf[19] = 32 + 3;
  const CodecResult r = decode(st);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.urgent);  // the urgent advice belongs to 12, 24 and the plus families
  EXPECT_EQ(st.par.mode_idx, unread_value(32));
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[19], 32 + 3);  // the mode bits and the reaction time as they were
}

TEST_F(Codec, SingleRateResponsiveAmplitudeCodes) {
  struct Case {
    int idx, code;
  };
  for (auto c : {Case{0, 17}, Case{31, 0}, Case{35, 32}, Case{32, 36}, Case{15, 16}, Case{16, 1}}) {
    decoded(25);
    st.par.amp_a_idx = c.idx;
    ASSERT_TRUE(encode_params(st).ok());
    EXPECT_EQ(st.param_buf[21] & 63, c.code) << c.idx;
  }
  decoded(29);
  st.par.amp_a_idx = 32;  // family 29 offers 0..31
  EXPECT_FALSE(encode_params(st).ok());
}

TEST_F(Codec, MriFlagOnlyOn25And27) {
  decoded(29);
  st.par.mri_on = -1;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[24] & 64, 0);
  st.param_buf[24] |= 64;
  decode(st);
  EXPECT_EQ(st.par.mri_on, -1);
  decoded(27);
  st.par.mri_on = -1;
  ASSERT_TRUE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf[24] & 64, 64);
}

TEST_F(Codec, SingleRateResponsiveBattery) {
  struct Case {
    int e30, e31;
    int raw;
    const char* caption;
    BatteryColour colour;
  };
  const Case cases[] = {
      {144, 6, 144, " 2.81 V EOL", BatteryColour::Red},
      {144, 4, 144, " 2.81 V ERI", BatteryColour::Blue},
      {144, 1, 144, " 2.81 V OK", BatteryColour::Green},
      // No cell holds 312 V: no reading, no status colour. A reading below what the cell can
      // give (1.22 V, 1.79 V) is past its end of life, flag or no flag.
      {255, 0, 254, "---", BatteryColour::None},
      {0, 0, 0, " 1.22 V EOL", BatteryColour::Red},
      {0, 2, 0, " 1.22 V EOL", BatteryColour::Red},
      {81, 0, 81, " 1.79 V EOL", BatteryColour::Red},
      {81, 4, 81, " 1.79 V EOL", BatteryColour::Red},
      {82, 0, 82, " 1.81 V OK", BatteryColour::Green},
      {157, 0, 157, " 3.19 V OK", BatteryColour::Green},
      {158, 0, 158, "---", BatteryColour::None},  // 3.22 V
  };
  for (const auto& c : cases) {
    load(25);
    st.param_buf[30] = c.e30;
    st.param_buf[31] = c.e31;
    decode(st);
    EXPECT_EQ(st.batt_raw, c.raw);
    EXPECT_EQ(st.bats_caption, c.caption);
    EXPECT_EQ(st.bats_colour, c.colour);
  }
}

TEST_F(Codec, SingleRateResponsiveThresholdScaleBySerial) {
  struct Case {
    int mc, serial;
    const char* text;
  };
  // No implant in hand (65535) counts as a serial number of 3390 or more, as on the screen.
  for (auto c : {Case{25, 3389, " 1.6"}, Case{25, 3390, " 3.5"}, Case{13, 100, " 3.5"},
                 Case{25, 0, " 1.6"}, Case{25, 65535, " 3.5"}}) {
    load(c.mc, c.serial);
    st.param_buf[24] = 3;
    st.param_buf[21] = 17;
    EXPECT_TRUE(decode_qorR_thr(st).ok());
    EXPECT_EQ(st.thr_sens_v, c.text);
    EXPECT_EQ(st.thr_amp_v, "0.2");
  }
}

// ---- plus families ----

TEST_F(Codec, PlusStatusBitsAndRateDropLimits) {
  load(28);
  st.param_buf[19] = 127;
  st.param_buf[22] = 244;
  st.param_buf[38] = 199;
  EXPECT_TRUE(decode(st).ok());
  EXPECT_EQ(st.par.mode_idx, 8);
  EXPECT_EQ(st.batt_flags, 3 + 128);
  EXPECT_EQ(st.par.amp_v_idx, 20);
  EXPECT_EQ(st.par.blank_idx, 3);
  EXPECT_EQ(st.par.biv_on, -1);
  EXPECT_EQ(st.par.mri_on, -1);
  EXPECT_EQ(st.par.rdrop_upper_idx, 17);
  st.param_buf[38] = 0;
  st.param_buf[19] = 8 + 2;
  st.param_buf[22] = 20;
  const CodecResult r = decode(st);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.urgent);
  EXPECT_EQ(st.par.mode_idx, unread_value(8));
  EXPECT_EQ(st.batt_flags, 2);
  EXPECT_EQ(st.par.rdrop_upper_idx, 10);
  EXPECT_EQ(st.par.biv_on, 0);
}

TEST_F(Codec, PlusEncoderWorkingValueChanges) {
  decoded(21);
  st.par.lv_only_on = 1;
  st.par.am_v_on = 1;
  ASSERT_TRUE(encode_plus_params(st).ok());
  EXPECT_EQ(st.param_buf[36] & 128, 0);
  EXPECT_EQ(st.par.am_v_on, 0);

  st.par.mode_idx = 9;
  st.par.at_on = 1;
  ASSERT_TRUE(encode_plus_params(st).ok());
  EXPECT_EQ(st.param_buf[26] & 64, 64);
  st.par.mode_idx = 4;
  st.par.am_v_on = 1;
  st.par.lv_only_on = 0;
  ASSERT_TRUE(encode_plus_params(st).ok());
  EXPECT_EQ(st.par.at_on, 0);
  EXPECT_EQ(st.par.am_v_on, 1);

  st.par.auto_day_on = 1;
  for (int e = 44; e <= 49; ++e) st.param_buf[e] = 9;
  const CodecResult r = encode_plus_params(st);
  EXPECT_TRUE(r.show_activity);
  for (int e = 44; e <= 49; ++e) EXPECT_EQ(st.param_buf[e], 0);
  st.par.auto_day_on = 0;
  EXPECT_FALSE(encode_plus_params(st).show_activity);
}

TEST_F(Codec, PlusThresholdTextsAndUnknownHours) {
  load(16);
  st.param_buf[21] = 0;
  st.param_buf[22] = 31;
  EXPECT_TRUE(decode_marvik_N_DR_thr(st).ok());
  EXPECT_EQ(st.thr_amp_a, " .2");
  EXPECT_EQ(st.thr_amp_v, " 7.5");
  st.param_buf[34] = 24;  // no hour 24: named, and kept as the five bits hold it
  st.par.night_hour = 5;
  const CodecResult r = decode(st);
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.issues[0].field, "night_hour");
  EXPECT_EQ(st.par.night_hour, 24);
  ASSERT_TRUE(encode_plus_params(st).ok());
  EXPECT_EQ(st.param_buf[34], 24);
}

TEST_F(Codec, PlusAndDualRateResponsiveBattery) {
  EXPECT_DOUBLE_EQ(battery_dr(125).volts, 2.41);
  EXPECT_EQ(battery_dr(125).status, BatteryStatus::ERI);
  EXPECT_EQ(battery_dr(255).volts, battery_dr(254).volts);
  EXPECT_EQ(battery_dr(119).status, BatteryStatus::EOL);  // 313.65 / 136 = 2.306...
  EXPECT_EQ(battery_dr(130).status, BatteryStatus::ERI);  // 2.5092 -> 2.51
  EXPECT_EQ(battery_dr(131).status, BatteryStatus::OK);   // 2.5294 -> 2.53
}

// ---- refusals ----

struct Refusal {
  int mc;
  const char* field;
  std::function<void(ProgramState&)> set;
};

class EncoderRefusal : public CodecTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(EncoderRefusal, ValueOutsideItsListSendsNothing) {
  const Refusal& c = GetParam();
  load_image(st, image_of(c.mc));
  decode(st);
  screen_battery(st);
  c.set(st);
  const auto image = st.param_buf;
  const ParamSet working = st.par;
  const CodecResult r = encode(st);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.issues[0].field, c.field) << r.describe();
  EXPECT_EQ(st.param_buf, image);  // nothing half-built to send
  EXPECT_EQ(st.par, working);      // and no working value changed
}

INSTANTIATE_TEST_SUITE_P(
    Codec, EncoderRefusal,
    ::testing::Values(Refusal{2, "mode_idx", [](ProgramState& s) { s.par.mode_idx = 8; }},
                      Refusal{2, "rate_idx", [](ProgramState& s) { s.par.rate_idx = 65; }},
                      Refusal{2, "rate_idx", [](ProgramState& s) { s.par.rate_idx = 3.25; }},
                      Refusal{2, "amp_a_idx", [](ProgramState& s) { s.par.amp_a_idx = 48; }},
                      Refusal{11, "amp_a_idx", [](ProgramState& s) { s.par.amp_a_idx = 32; }},
                      Refusal{4, "hyst_idx", [](ProgramState& s) { s.par.hyst_idx = 5; }},
                      Refusal{9, "rdrop_det2_idx", [](ProgramState& s) { s.par.rdrop_det2_idx = 7; }},
                      Refusal{5, "mode_idx", [](ProgramState& s) { s.par.mode_idx = 12; }},
                      Refusal{5, "pw_a_idx", [](ProgramState& s) { s.par.pw_a_idx = 12; }},
                      Refusal{5, "urate_idx", [](ProgramState& s) { s.par.urate_idx = 24; }},
                      Refusal{7, "rate_idx", [](ProgramState& s) { s.par.rate_idx = 51; }},
                      Refusal{12, "mode_idx", [](ProgramState& s) { s.par.mode_idx = 26; }},
                      Refusal{12, "amp_v_idx", [](ProgramState& s) { s.par.amp_v_idx = 36; }},
                      Refusal{12, "urate_idx", [](ProgramState& s) { s.par.urate_idx = 64; }},
                      Refusal{24, "pol_a", [](ProgramState& s) { s.par.pol_a = 2; }},
                      Refusal{25, "mode_idx", [](ProgramState& s) { s.par.mode_idx = 8; }},
                      Refusal{13, "rr_slope_idx", [](ProgramState& s) { s.par.rr_slope_idx = 9; }},
                      Refusal{25, "pw_a_idx", [](ProgramState& s) { s.par.pw_a_idx = 20; }},
                      Refusal{28, "rdrop_upper_idx", [](ProgramState& s) { s.par.rdrop_upper_idx = 9; }},
                      Refusal{28, "night_hour", [](ProgramState& s) { s.par.night_hour = 32; }},
                      Refusal{21, "amp_lv_idx", [](ProgramState& s) { s.par.amp_lv_idx = 32; }},
                      Refusal{16, "mri_on", [](ProgramState& s) { s.par.mri_on = 1; }}));

TEST_F(Codec, EncoderOfAnotherFamilyRefuses) {
  decoded(28);
  const auto image = st.param_buf;
  EXPECT_FALSE(encode_params(st).ok());
  EXPECT_EQ(st.param_buf, image);
  decoded(12);
  EXPECT_FALSE(encode_plus_params(st).ok());
  st.model_code = 0;
  EXPECT_FALSE(encode_params(st).ok());
}

TEST_F(Codec, DecodersReadOnlyTheLowByteOfEachElement) {
  for (const auto& img : stored_images()) {
    load_image(st, img);
    decode(st);
    const ParamSet clean = st.par;
    load_image(st, img);
    for (int e = 19; e <= 43; ++e) st.param_buf[e] += 256 * 7;
    decode(st);
    EXPECT_EQ(st.par, clean) << img.model_code;
  }
}

}  // namespace

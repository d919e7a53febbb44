#include <gtest/gtest.h>

#include "ecg/marker_decoder.h"
#include "pair_builder.h"

namespace {

struct Decoder {
  explicit Decoder(int family) { st.model_code = family; }
  void feed(std::uint8_t stamp, std::vector<std::uint8_t> markers) {
    decode_marker_frame(st, make_pair(stamp, std::move(markers)).pair(), rec);
  }
  ProgramState st;
  MarkerLogRecord rec;
};

TEST(MarkerDecoder, DualFrameGivesAtrialThenVentricularColumns) {
  for (int family : {5, 6, 7, 8, 10, 12, 24, 21, 28}) {
    SCOPED_TRACE(family);
    Decoder d(family);
    d.feed(200, {0x51, 40, 0x13, 0x51, 90, 0x12});
    EXPECT_EQ(d.st.mk.a_event_code, 3);
    EXPECT_EQ(d.st.mk.a_event_col, 2);
    EXPECT_EQ(d.st.mk.v_event_code, 2);
    EXPECT_EQ(d.st.mk.v_event_col, 4);
    EXPECT_EQ(d.st.mk.ticks_since_event, 110);
    EXPECT_EQ(d.st.mk.prev_pkt_stamp, 200);
    EXPECT_FALSE(d.st.mk.a_event_prev_pkt);
  }
}

TEST(MarkerDecoder, StampsWrapModulo256) {
  Decoder d(5);
  d.st.mk.prev_pkt_stamp = 250;
  d.feed(20, {0x51, 10, 0x11});
  EXPECT_EQ(d.st.mk.q_step, 16);
  EXPECT_EQ(d.st.mk.a_interval_ticks, 16);
  EXPECT_EQ(absdiff(250, 10), 16);
}

TEST(MarkerDecoder, EventWithoutTimePairBelongsToPreviousPacketOnOlderDualOnly) {
  Decoder older(12);
  older.feed(100, {0x13});
  EXPECT_EQ(older.st.mk.a_event_code, 3);
  EXPECT_TRUE(older.st.mk.a_event_prev_pkt);
  Decoder plus(21);
  plus.feed(100, {0x13});
  EXPECT_EQ(plus.st.mk.a_event_code, 3);
  EXPECT_FALSE(plus.st.mk.a_event_prev_pkt);
}

struct DualByte {
  int family;
  std::uint8_t b;
  int mode_idx;
  int a_code;  // -1: atrial code untouched
  int v_code;  // -1: untouched
};

TEST(MarkerDecoder, DualEventBytesByFamily) {
  const DualByte cases[] = {
      {21, 0x00, 0, 0, -1},  // zero byte: atrial code 0 on 21, 28
      {5, 0x00, 0, -1, -1},  // nothing on the older dual families
      {5, 0x16, 0, 0, -1},   // low nibble 6: atrial code 0
      {21, 0x16, 6, 6, -1},  // AAT: atrial 6
      {21, 0x16, 0, -1, 6},  // otherwise ventricular 6
      {24, 0x18, 0, 6, -1},  // low nibble 8 on 24
      {12, 0x18, 0, 0, -1},  {21, 0x18, 0, -1, -1}, {5, 0x1E, 0, -1, 6},  // low nibble 14
      {28, 0x1E, 0, -1, -1}, {5, 0x1C, 0, -1, 4},                         // 12 -> b AND 6
      {5, 0x51, 0, 1, -1},   // a lone 0x51 is an event byte: low nibble 1
      {21, 0x1B, 0, 3, -1},  // 11 -> b AND 7 = 3
  };
  for (const DualByte& c : cases) {
    SCOPED_TRACE(testing::Message() << c.family << " byte " << int(c.b));
    Decoder d(c.family);
    d.st.par.mode_idx = c.mode_idx;
    d.st.mk.a_event_code = -1;
    d.st.mk.v_event_code = -1;
    d.feed(100, {0x51, 40, c.b});
    EXPECT_EQ(d.st.mk.a_event_code, c.a_code);
    EXPECT_EQ(d.st.mk.v_event_code, c.v_code);
  }
}

TEST(MarkerDecoder, LowNibbleSixCancelsEarlierAtrialCode) {
  Decoder d(5);
  d.feed(100, {0x51, 20, 0x13, 0x51, 60, 0x16});
  EXPECT_EQ(d.st.mk.a_event_code, 0);
}

TEST(MarkerDecoder, CaptionsChangeOnlyAboveSeventeenMs) {
  // Ventricular-only mode on family 12 (VVI 84): ventricular_interval_text = Round(ticks / 2).
  const std::pair<int, const char*> cases[] = {{35, "18"}, {34, "keep"}, {33, "keep"}, {37, "18"}};
  for (auto [ticks, want] : cases) {
    SCOPED_TRACE(ticks);
    Decoder d(12);
    d.st.param_buf[19] = 84;
    d.st.ventricular_interval_text = "keep";
    d.feed(200, {0x51, std::uint8_t(ticks), 0x12});
    EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), want);
    if (std::string(want) != "keep") { EXPECT_EQ(d.rec.v_text.toStdString(), want); }
  }
}

TEST(MarkerDecoder, DualIntervalsAcrossTheOtherChamber) {
  // DDD-like mode on family 5 (element 24 mode field 40 is none of the listed ones).
  Decoder d(5);
  d.st.param_buf[24] = 40;
  d.feed(200, {0x51, 100, 0x13, 0x51, 180, 0x14});  // AP at 100, VP 80 ticks later
  EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "90");        // (100 + 80) / 2
  EXPECT_EQ(d.st.av_interval_text.toStdString(), "40");
  EXPECT_EQ(d.st.atrial_interval_text.toStdString(), "50");  // prev_v 0 + 100
  EXPECT_EQ(d.rec.v_text.toStdString(), "90");
  EXPECT_FALSE(d.st.mk.a_since_v);
  EXPECT_EQ(d.st.mk.prev_v_interval_ticks, 80);
}

TEST(MarkerDecoder, VddWithoutAtrialEventClearsAtrialCaptions) {
  Decoder d(12);
  d.st.param_buf[19] = 120;
  d.st.atrial_interval_text = "77";
  d.feed(200, {0x51, 60, 0x16, 0x51, 160, 0x12});  // nibble 6: atrial code 0, then VS
  EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "80");
  EXPECT_EQ(d.st.atrial_interval_text.toStdString(), "0");
  EXPECT_EQ(d.st.av_interval_text.toStdString(), "0");
}

TEST(MarkerDecoder, ShortMarkerFrameOnlyAdvancesTiming) {
  Decoder d(5);
  d.st.mk.prev_pkt_stamp = 10;
  d.feed(110, {});
  EXPECT_EQ(d.st.mk.ticks_since_event, 100);
  EXPECT_EQ(d.st.mk.a_event_code, 0);
  EXPECT_EQ(d.st.atrial_interval_text.toStdString(), "0");
}

struct SingleCase {
  int family;
  int pb19;
  int pm_mode;
  std::uint8_t b;
  int a_code;
  int v_code;
};

TEST(MarkerDecoder, SingleChamberByProgrammedMode) {
  const SingleCase cases[] = {
      {1, 24, 0, 0x04, 3, 0},                             // AAI: paced atrial
      {1, 84, 0, 0x02, 0, 2},                             // not atrial: VS
      {0, 16, 0, 0x02, 1, 0},                             // no implant decodes as 1..4, 9
      {11, 27, 0, 0x04, 3, 0},  {11, 24, 0, 0x04, 0, 4},  // 24 AND 127 is no atrial mode of 11
      {13, 152, 0, 0x30, 6, 0},                           // AAIR: both
      {25, 0, 0, 0x50, 0, 4},   {27, 0, 0, 0x20, 0, 2},  {16, 0, 4, 0x06, 6, 0},  // programmed AAI
      {19, 0, 0, 0x06, 0, 6},   {19, 0, 25, 0x01, 0, 0},  // b AND 6 = 0 still written
  };
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.family << " b " << int(c.b));
    Decoder d(c.family);
    d.st.param_buf[19] = c.pb19;
    d.st.pm.mode_idx = c.pm_mode;
    d.st.par.mode_idx = 4;                          // a pending edit never decides
    d.st.mk.v_event_code = c.family == 19 ? 9 : 0;  // 16, 19 write b AND 6 even when 0
    d.feed(100, {0x51, 60, c.b});
    EXPECT_EQ(d.st.mk.a_event_code, c.a_code);
    EXPECT_EQ(d.st.mk.v_event_code, c.v_code);
    EXPECT_EQ(c.a_code > 0 ? d.st.mk.a_event_col : d.st.mk.v_event_col, 3);  // Int(60 / 19.8)
  }
}

TEST(MarkerDecoder, SingleTimePairWithoutEventLeavesModeChamberFlag) {
  Decoder d(1);
  d.st.param_buf[19] = 84;  // ventricular mode
  d.feed(100, {0x51, 60});
  EXPECT_TRUE(d.st.mk.v_event_prev_pkt);
  EXPECT_FALSE(d.st.mk.a_event_prev_pkt);
  EXPECT_EQ(d.st.mk.v_event_code, 0);
  d.feed(200, {0x02});
  EXPECT_EQ(d.st.mk.v_event_code, 2);
  EXPECT_TRUE(d.st.mk.v_event_prev_pkt);
}

TEST(MarkerDecoder, SingleCaptionsAndOffsetsSumOverPairs) {
  Decoder d(1);
  d.st.param_buf[19] = 84;
  d.feed(250, {0x51, 100, 0x02});
  EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "50");
  EXPECT_EQ(d.st.atrial_interval_text.toStdString(), "0");
  EXPECT_EQ(d.rec.v_text.toStdString(), "50");
  d.st.mk.event_offset_ticks = 10;
  d.feed(90, {0x51, 20, 0x51, 40, 0x02});  // offsets add up: 10 + 26 + 20
  EXPECT_EQ(d.st.mk.event_offset_ticks, 56);
}

TEST(MarkerDecoder, UnlistedFamilyGetsTimingOnly) {
  Decoder d(14);
  d.feed(100, {0x51, 60, 0x04});
  EXPECT_EQ(d.st.mk.a_event_code, 0);
  EXPECT_EQ(d.st.mk.v_event_code, 0);
  EXPECT_EQ(d.st.mk.prev_pkt_stamp, 100);
  EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "0");
}

}  // namespace

// A gap in the stream (pairs a command took): the intervals that reach back across it show as
// cleared, those measured after it as numbers again, in both family groups.
TEST(MarkerDecoder, IntervalsAcrossAStreamGapAreNotShown) {
  {
    Decoder d(5);
    d.st.param_buf[24] = 40;  // both chambers
    d.feed(200, {0x51, 100, 0x13, 0x51, 180, 0x14});
    EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "90");
    marker_stream_gap(d.st.mk);
    // AP, then VP 80 ticks later: the AP's interval reaches back across the gap, the VP's not.
    d.feed(200, {0x51, 30, 0x13, 0x51, 110, 0x14});
    EXPECT_EQ(d.st.atrial_interval_text.toStdString(), "0");
    EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "0");  // V to V spans the AP's unknown interval
    EXPECT_EQ(d.st.av_interval_text.toStdString(), "40");
    EXPECT_EQ(d.rec.v_text.toStdString(), "0");
    // The next cycle: every part measured after the gap.
    d.feed(150, {0x51, 250, 0x13, 0x51, 74, 0x14});
    EXPECT_EQ(d.st.atrial_interval_text.toStdString(), "110");  // 80 + 140 ticks
    EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "110");  // 140 + 80 ticks
    EXPECT_EQ(d.st.av_interval_text.toStdString(), "40");
  }
  {
    Decoder d(1);
    d.st.param_buf[19] = 84;  // a ventricular mode
    d.feed(250, {0x51, 100, 0x02});
    EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "50");
    marker_stream_gap(d.st.mk);
    d.feed(90, {0x51, 40, 0x02});
    EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "0");
    EXPECT_EQ(d.rec.v_text.toStdString(), "0");
    d.feed(250, {0x51, 200, 0x02});
    EXPECT_EQ(d.st.ventricular_interval_text.toStdString(), "80");  // 160 ticks after the event before
  }
}

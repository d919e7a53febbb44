/*
 * Feeds hand-built stream pairs to the threshold decoder and reads back the event codes, columns
 * and interval texts it leaves in the program state. A test sets the family, the captions and the
 * ticks already counted, then sends a frame whose own time step completes the interval. The last
 * test instead runs this decoder and the marker decoder over pseudo-random frames, carrying each
 * family's state from frame to frame, and checks only that the codes stay within fixed sets.
 */
#include <gtest/gtest.h>

#include "ecg/marker_decoder.h"
#include "ecg/threshold_decoder.h"
#include "pair_builder.h"

namespace {

struct Thr {
  explicit Thr(int family) { st.model_code = family; }
  // `len` is the length the frame declares, kept apart from the size of `data`, so a test can
  // announce more bytes than it supplies.
  ThrDecodeResult feed(std::uint8_t stamp, std::uint8_t len, std::vector<std::uint8_t> data) {
    return decode_threshold_frame(st, make_pair_len(stamp, len, std::move(data)).pair(), in, rec);
  }
  ProgramState st;
  ThresholdDecodeInputs in{"857 ms", "DDD", 1};
  ThresholdLogRecord rec;
};

TEST(ThresholdDecoder, DualFamiliesSenseOrPaceByBasicInterval) {
  // Intervals of 1200 and 1700 ticks against 857 - 15 ms: VS then VP, column of the time pair.
  const std::pair<long, int> cases[] = {{1200, 2}, {1700, 4}};
  for (auto [ticks, want] : cases) {
    for (int family : {5, 6, 7, 8, 10, 12, 24}) {
      SCOPED_TRACE(testing::Message() << family << " " << ticks);
      Thr t(family);
      // The packet's 40-tick step completes the interval: 1160 + 40 = 1200 ticks. Two ticks make a
      // millisecond, so this is 600 ms, under the 842 ms limit and sensed (2); 1700 ticks are 850
      // ms and paced (4).
      t.st.thr_mk.ticks_since_event = ticks - 40;
      t.feed(100, 4, {0x51, 40, 0x35, 0x00});  // step of 40 ticks: column Int(40 / 19) = 2
      EXPECT_EQ(t.st.thr_mk.v_event_code, want);
      EXPECT_EQ(t.st.thr_mk.a_event_col, 2);
      EXPECT_EQ(t.st.thr_mk.v_event_col, 2);
      EXPECT_EQ(t.st.ventricular_interval_text.toStdString(), std::to_string(ticks / 2));
      EXPECT_EQ(t.rec.v_text.toStdString(), std::to_string(ticks / 2));
      EXPECT_EQ(t.st.thr_mk.ticks_since_event, 60);  // the rest of the packet after the event
    }
  }
}

TEST(ThresholdDecoder, FiftyTicksIsNotClassifiedFiftyOneIs) {
  for (long ticks : {50L, 51L}) {
    Thr t(1);
    t.in.lmo_caption = "VVI";
    // 10 + 40 = 50 ticks leaves the code at 0; 11 + 40 = 51 is classified, and being far below 842
    // ms it counts as sensed.
    t.st.thr_mk.ticks_since_event = ticks - 40;
    t.feed(100, 4, {0x51, 40, 0x35, 0x00});
    EXPECT_EQ(t.st.thr_mk.v_event_code, ticks == 51 ? 2 : 0);
  }
}

// The event byte is the fifth data byte. Except in two rows, the expected code is that byte
// divided by 16: 0x30 gives 3, 0x40 gives 4. The LV paced row has 128 added to the 4, and family
// 16 in mode 4 turns 0x20 into atrial 1 instead of ventricular 2.
TEST(ThresholdDecoder, PlusFamiliesByEventByte) {
  struct Case {
    int family;
    std::uint8_t b;
    int biv;
    int chamber;
    int pm_mode;
    int a;
    int v;
  } cases[] = {
      {21, 0x70, 0, 1, 0, 7, 0},     // all three bits: atrial 7, no caption
      {21, 0x40, -1, 2, 0, 0, 132},  // LV paced
      {28, 0x40, 0, 2, 0, 0, 4},    {21, 0x10, 0, 1, 0, 1, 0},
      {21, 0x30, 0, 1, 0, 3, 0},    {16, 0x20, 0, 1, 4, 1, 0},  // atrial mode sensed
      {19, 0x40, 0, 1, 16, 0, 4},   {13, 0x20, 0, 1, 0, 0, 2},  // b AND 32: sensed, mode DDD -> VS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.family << " b " << int(c.b));
    Thr t(c.family);
    t.st.par.biv_on = c.biv;
    t.st.pm.mode_idx = c.pm_mode;
    t.in.chamber_index = c.chamber;
    t.st.thr_mk.ticks_since_event = 200;
    t.feed(100, 7, {0x51, 40, 0x00, 0x00, c.b, 0x35, 0x00});
    EXPECT_EQ(t.st.thr_mk.a_event_code, c.a);
    EXPECT_EQ(t.st.thr_mk.v_event_code, c.v);
  }
}

TEST(ThresholdDecoder, AtrialModeSensedOnSixteenSetsBothCaptions) {
  Thr t(16);
  t.st.pm.mode_idx = 4;
  // 160 + 40 = 200 ticks, hence "100" in both texts, although this event sets only the atrial code
  // in the table above.
  t.st.thr_mk.ticks_since_event = 160;
  t.feed(100, 7, {0x51, 40, 0x00, 0x00, 0x20, 0x35, 0x00});
  EXPECT_EQ(t.st.atrial_interval_text.toStdString(), "100");
  EXPECT_EQ(t.st.ventricular_interval_text.toStdString(), "100");
}

TEST(ThresholdDecoder, FrameLengthsWithoutEvent) {
  // 4 and 6 on the rate-responsive and plus families, 5 on the others: timing only.
  const std::pair<int, int> cases[] = {{13, 4}, {21, 6}, {1, 5}, {12, 5}};
  for (auto [family, len] : cases) {
    SCOPED_TRACE(testing::Message() << family << " L " << len);
    Thr t(family);
    // 500 ticks is well past the 50-tick floor, so a code of 0 comes from the frame length and not
    // from a short interval.
    t.st.thr_mk.ticks_since_event = 500;
    std::vector<std::uint8_t> data = {0x51, 40, 0x20, 0x20, 0x20, 0x20, 0x20};
    data.resize(std::size_t(len));
    t.feed(100, std::uint8_t(len), data);
    EXPECT_EQ(t.st.thr_mk.a_event_code, 0);
    EXPECT_EQ(t.st.thr_mk.v_event_code, 0);
    EXPECT_EQ(t.st.thr_mk.prev_pkt_stamp, 100);
  }
}

TEST(ThresholdDecoder, LengthThreeWithoutTimePairUsesLastInterval) {
  Thr t(25);
  t.in.lmo_caption = "AAI";
  t.st.thr_mk.event_interval_ticks = 300;
  t.st.thr_mk.a_event_col = 5;
  // Without the leading 0x51 pair the frame brings no new time: the stored 300 ticks give 150 ms,
  // and the stored column 5 stays.
  t.feed(100, 3, {0x10, 0x35, 0x00});
  EXPECT_EQ(t.st.thr_mk.a_event_code, 3);
  EXPECT_EQ(t.st.atrial_interval_text.toStdString(), "150");
  EXPECT_EQ(t.st.thr_mk.a_event_col, 5);
}

TEST(ThresholdDecoder, FrameShorterThanItsLengthIsAbandoned) {
  Thr t(21);
  EXPECT_EQ(t.feed(100, 7, {0x51, 40}), ThrDecodeResult::Abandoned);
  EXPECT_EQ(t.st.thr_mk.a_event_code, 0);
}

TEST(ThresholdDecoder, CaptionWithoutNumberCountsEveryEventPaced) {
  Thr t(1);
  t.in.lrms_caption = "......";
  t.in.lmo_caption = "VVI";
  // 60 + 40 ticks is 50 ms, which a caption of 857 ms would class as sensed; with no number to
  // compare against, it becomes paced (4).
  t.st.thr_mk.ticks_since_event = 60;
  t.feed(100, 4, {0x51, 40, 0x35, 0x00});
  EXPECT_EQ(t.st.thr_mk.v_event_code, 4);
}

}  // namespace

namespace {

// Damaged and truncated pairs for every family: both decoders stay within the bytes that
// arrived (run under the sanitizers in CI) and keep their codes in the documented sets.
TEST(StreamDecoders, ArbitraryFramesForEveryFamily) {
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return std::uint8_t(seed >> 16);
  };
  for (int family = 0; family <= 31; ++family) {
    ProgramState st;
    st.model_code = family;
    for (int i = 0; i < 300; ++i) {
      st.param_buf[19] = next();
      st.param_buf[24] = next();
      st.pm.mode_idx = next() % 26;
      std::vector<std::uint8_t> data(next() % 12);
      for (auto& b : data) b = (next() & 1) ? 0x51 : next();
      // The declared length (0 to 9) and the real size (0 to 11) are drawn independently, so
      // frames can be shorter or longer than they claim.
      PairFrames p = make_pair_len(next(), next() % 10, data);
      if (i % 7 == 0) p.packet.data.resize(next() % 34);  // a short packet
      const StreamPair pair = p.pair();
      MarkerLogRecord mex;
      decode_marker_frame(st, pair, mex);
      ThresholdLogRecord thx;
      decode_threshold_frame(st, pair, {"857 ms", "VVI", next() % 3}, thx);
      for (MarkerDecodeState* d : {&st.mk, &st.thr_mk}) {
        const int a = d->a_event_code, v = d->v_event_code;
        EXPECT_TRUE(a == 0 || a == 1 || a == 3 || a == 6 || a == 7) << family << " a " << a;
        EXPECT_TRUE(v == 0 || v == 2 || v == 4 || v == 6 || v == 132) << family << " v " << v;
        d->a_event_code = d->v_event_code = 0;  // the strip draws and clears them
      }
    }
  }
}

}  // namespace

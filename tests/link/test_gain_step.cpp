// One step down of the ECG gain: the request on the wire, the gain the reply carries, and the
// detection level that follows from the gain shown.
#include "link/gain_step.h"

#include <gtest/gtest.h>

#include "fake_link_port.h"
#include "recording_effects.h"

using fake::accepted;
using fake::Bytes;
using fake::operator+;

namespace {

// Code 0x15 is 21, the key under which the fake port's answers are stored; then come length 2, the
// data 2C F2, the CRC and the terminator.
const Bytes kGainDown = {0x15, 0x02, 0x2C, 0xF2, 0x94, 0xC1, 0xFF};

struct GainRun {
  GainStepResult result;
  ProgramState st;
  fake::FakeLinkPort port;
  RecordingLinkEffects fx;
};

// Opens the port first, because the step reports PortError on a closed one. An empty answers list
// stands for an interface that does not reply.
void run(GainRun& r, std::vector<Bytes> answers) {
  r.port.open("pty");
  r.port.answers[21] = std::move(answers);
  r.result = step_gain_down(r.st, r.port, r.fx);
}

}  // namespace

TEST(GainStep, TheReplyGainSetsTheLabelAndTheDetectionLevel) {
  struct Case {
    int gain;
    int scale;  // 0: the level stays as it was
  };
  // Gains 0, 1 and 2 give the scales 20, 50 and 80. Gain 7 has no scale: it is still shown, but
  // ecg_scale keeps the 33 set beforehand. The slider goes from 4 to 0 in all four cases.
  for (const Case c : {Case{0, 20}, Case{1, 50}, Case{2, 80}, Case{7, 0}}) {
    SCOPED_TRACE(c.gain);
    GainRun r;
    r.st.ecg_scale = 33;
    r.st.level_slider_pos = 4;
    r.port.set_receive_threshold(46);
    run(r, {accepted(21, {std::uint8_t(c.gain)})});
    EXPECT_EQ(r.result, GainStepResult::Shown);
    EXPECT_EQ(r.port.written, std::vector<Bytes>{kGainDown});
    EXPECT_EQ(r.st.ecg_gain, c.gain);
    EXPECT_EQ(r.st.ecg_scale, c.scale ? c.scale : 33);
    EXPECT_EQ(r.st.level_slider_pos, 0);
    EXPECT_EQ(r.port.receive_threshold(), 46);
    EXPECT_EQ(r.fx.calls, (std::vector<std::string>{"billboard Order in Progress >>>>",
                                                    "billboard closing",
                                                    "gain " + std::to_string(c.gain)}));
  }
}

TEST(GainStep, WithoutAnAcceptedReplyTheShownGainStays) {
  // In order: no reply, a refusal, an acceptance that echoes request 20 instead of 21, and an
  // acceptance of 21 that carries no gain byte.
  const std::vector<Bytes> answers[] = {{}, {fake::refused(21, 69)}, {accepted(20, {0})},
                                        {accepted(21)}};
  for (const auto& a : answers) {
    GainRun r;
    r.st.ecg_gain = 1;
    // 44 does not belong to gain 1, so the 50 expected below shows that the scale is worked out
    // again even though no new gain arrived.
    r.st.ecg_scale = 44;
    r.st.level_slider_pos = 3;
    run(r, a);
    EXPECT_EQ(r.result, GainStepResult::NoReply);
    EXPECT_EQ(r.st.ecg_gain, 1);
    EXPECT_EQ(r.st.ecg_scale, 50) << "the level follows the gain shown";
    EXPECT_EQ(r.st.level_slider_pos, 0);
    EXPECT_EQ(r.port.receive_threshold(), 46);
  }
}

TEST(GainStep, StreamBytesAroundTheReplyDoNotHideIt) {
  GainRun r;
  // ECG samples that read like a gain reply are not one.
  const Bytes lookalike = fake::wire(6, Bytes{4, 3, 21, 2} + Bytes(30, 0x80));
  run(r, {lookalike + fake::idle_marker() + fake::stream_pair() + accepted(21, {1})});
  EXPECT_EQ(r.result, GainStepResult::Shown);
  EXPECT_EQ(r.st.ecg_gain, 1);
}

TEST(GainStep, AClosedPortIsALostLink) {
  GainRun r;
  // Called directly because run would open the port first. Nothing may be written, and the gain
  // keeps its initial 0.
  r.result = step_gain_down(r.st, r.port, r.fx);
  EXPECT_EQ(r.result, GainStepResult::PortError);
  EXPECT_TRUE(r.port.written.empty());
  EXPECT_EQ(r.st.ecg_gain, 0);
}

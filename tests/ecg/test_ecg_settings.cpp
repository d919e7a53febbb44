/*
 * Exercises the controls of the ECG strip, which keep their results in ProgramState. The gain
 * slider alone uses the link: the fake port answers from a queue per request code, 20 for a step
 * up and 21 for a step down, and keeps the frames written. The level slider, the strip size and
 * the freeze switch work on the state without a port.
 */
#include <gtest/gtest.h>

#include "../link/fake_link_port.h"
#include "../link/recording_effects.h"
#include "ecg/ecg_settings.h"

namespace {

struct Gain : testing::Test {
  Gain() {
    port.open("sim");
    // A known value to compare with afterwards: a gain step has to leave the receive threshold as
    // it found it.
    port.set_receive_threshold(46);
  }
  ProgramState st;
  fake::FakeLinkPort port;
  RecordingLinkEffects fx;
};

TEST_F(Gain, SliderStepsUpToTwiceAndRequestsAreExact) {
  // The data byte of each answer is the gain the program then shows, so two steps up end at gain
  // 2.
  port.answers[20] = {fake::accepted(20, {1}), fake::accepted(20, {2})};
  port.answers[21] = {fake::accepted(21, {1})};
  EXPECT_EQ(gain_slider_click(st, port, fx, 2), GainStepResult::Shown);
  ASSERT_EQ(port.written.size(), 2u);
  EXPECT_EQ(port.written[0], (fake::Bytes{0x14, 0x02, 0x2C, 0xF1, 0x43, 0x87, 0xFF}));
  EXPECT_EQ(st.ecg_gain, 2);
  EXPECT_EQ(st.ecg_scale, 80);
  EXPECT_EQ(port.receive_threshold(), 46);

  gain_slider_click(st, port, fx, 1);
  EXPECT_EQ(port.codes(), (std::vector<int>{20, 20, 21}));
  EXPECT_EQ(port.written[2], (fake::Bytes{0x15, 0x02, 0x2C, 0xF2, 0x94, 0xC1, 0xFF}));
  EXPECT_EQ(st.ecg_gain, 1);
  EXPECT_EQ(st.ecg_scale, 50);
  EXPECT_EQ(st.gain_slider_pos, 1);
}

TEST_F(Gain, OnlyAMoveOfExactlyTwoStepsTwice) {
  // A jump from 0 to 3 sends one request, not three. The second click finds the slider already at
  // 3 and sends none.
  port.answers[20] = {fake::accepted(20, {1})};
  gain_slider_click(st, port, fx, 3);
  EXPECT_EQ(port.codes(), (std::vector<int>{20}));
  gain_slider_click(st, port, fx, 3);
  EXPECT_EQ(port.written.size(), 1u);
}

// A step the interface did not answer: the slider goes back to the gain shown, so the label, the
// slider and the program agree; the next move steps from there.
TEST_F(Gain, AStepWithoutAnAnswerPutsTheSliderBack) {
  port.answers[20] = {fake::accepted(20, {1})};  // the second step gets no answer
  st.ecg_gain = 0;
  EXPECT_EQ(gain_slider_click(st, port, fx, 2), GainStepResult::NoReply);
  EXPECT_EQ(port.codes(), (std::vector<int>{20, 20}));
  EXPECT_EQ(st.ecg_gain, 1);
  EXPECT_EQ(st.gain_slider_pos, 1);
  EXPECT_EQ(gain_slider_click(st, port, fx, 1), GainStepResult::Shown);  // nothing to step
  EXPECT_EQ(port.written.size(), 2u);
}

TEST_F(Gain, PortErrorStopsTheSteps) {
  port.failing_writes = {21};
  // From 2 to 0 would be two steps down, but the first write already fails.
  st.gain_slider_pos = 2;
  EXPECT_EQ(gain_slider_click(st, port, fx, 0), GainStepResult::PortError);
  EXPECT_TRUE(port.written.empty());
}

TEST(Level, StepsByTheShownGain) {
  ProgramState st;
  st.ecg_gain = 1;
  st.ecg_scale = 50;
  level_slider_click(st, 3);
  // At gain 1 each slider step is worth 4, and moving up lowers the scale: 50 - 3 * 4 = 38, then
  // two steps back give 46.
  EXPECT_EQ(st.ecg_scale, 38);
  level_slider_click(st, 1);
  EXPECT_EQ(st.ecg_scale, 46);
  st.ecg_gain = 3;  // no step for this gain: the slider is inert
  level_slider_click(st, 5);
  EXPECT_EQ(st.ecg_scale, 46);
  // The position is still stored, so a later move is measured from where the slider stands.
  EXPECT_EQ(st.level_slider_pos, 5);
}

TEST(StripSize, TwoClicksRestoreThePlace) {
  ProgramState st;
  const StripPlacement big = toggle_strip_size(st, 100, 301, 700);
  EXPECT_TRUE(st.ecg_big_on);
  EXPECT_EQ(big.top, 250);  // 150.5 rounds to the even 150
  EXPECT_EQ(big.height, 447);
  const StripPlacement low = toggle_strip_size(st, 100, 301, 700);
  EXPECT_FALSE(st.ecg_big_on);
  // The low strip starts 3 below the first two arguments added up: 100 + 301 + 3 = 404. Both
  // placements end at 697, since 250 + 447 and 404 + 293 agree, which leaves 3 of the 700 free.
  EXPECT_EQ(low.top, 404);
  EXPECT_EQ(low.height, 293);
}

TEST(Freeze, Toggles) {
  ProgramState st;
  toggle_freeze(st);
  EXPECT_TRUE(st.ecg_freeze_on);
  toggle_freeze(st);
  EXPECT_FALSE(st.ecg_freeze_on);
}

}  // namespace

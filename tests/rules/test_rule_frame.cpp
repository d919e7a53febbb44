// The frame every rule set shares: the amplitude-energy rule, the report, the message box and
// the command states that end the check.

#include <algorithm>

#include "rules_fixture.h"
#include "rules/reading.h"

using rules::CommandStates;

namespace {

const std::string kEnergy = "This Amplitude and pw Value can't be selected";

// A single-chamber family whose captions break no timing rule (mode OVO tests none).
class FrameTest : public RuleFixture {
 protected:
  void SetUp() override {
    RuleFixture::SetUp();
    st.model_code = 2;
    cap(Ctl::mode_button, "OVO");
  }
};

struct EnergyCase {
  const char* amp;
  const char* pw;
  bool broken;
};

class EnergyRule : public FrameTest, public ::testing::WithParamInterface<EnergyCase> {};

TEST_P(EnergyRule, ProductOfTheFirstThreeCharactersAgainst76) {
  const EnergyCase& c = GetParam();
  cap(Ctl::ventricular_amplitude_button, c.amp);
  cap(Ctl::ventricular_pulse_width_button, c.pw);
  const auto r = check();
  if (c.broken) {
    EXPECT_EQ(r.rule_msgs, kEnergy);
    EXPECT_EQ(red(), (Reds{Ctl::ventricular_amplitude_button, Ctl::ventricular_pulse_width_button}));
  } else {
    EXPECT_EQ(r.rule_msgs, "");
    EXPECT_TRUE(red().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, EnergyRule,
    ::testing::Values(EnergyCase{"5.0 V", "1.5 ms", false},   // E = 75
                      EnergyCase{"3.8 V", "2.0 ms", true},    // a x w = 7.6: E = 76
                      EnergyCase{"7.5 V", "1.0 ms", false},   // 75
                      EnergyCase{"7.5 V", "1.1 ms", true},    // 82.5
                      EnergyCase{"5.2 V", "1.5 ms", true},    // 78
                      EnergyCase{"5.6 V", "1.464 ms", true},  // 1.4 counts: 78.4
                      EnergyCase{"5.0 V", "1.464 ms", false}, // 1.4 counts: 70
                      EnergyCase{"7.5 V", "0.122 ms", false}, // 0.1 counts
                      EnergyCase{"  7.5 V ", " 1.2 ms", true},  // trimmed first: 90
                      EnergyCase{"OFF", "1.5 ms", false}));

TEST_F(FrameTest, EnergyTextOnceFirstWithoutCarriageReturnAndEveryBreakingPairRed) {
  cap(Ctl::amplitude_button, "7.5 V");
  cap(Ctl::pulse_width_button, "1.5 ms");
  cap(Ctl::lv_amplitude_button, "5.0 V");  // a hidden pair counts as well
  cap(Ctl::lv_pulse_width_button, "1.6 ms");
  cap(Ctl::mode_button, "VVT");  // adds timing lines after it
  cap(Ctl::upper_rate_button, "");
  cap(Ctl::refractory_button, "325 ms");
  cap(Ctl::hysteresis_interval_button, "0 ms");
  st.par.rate_idx = 14;
  const auto r = check();
  ASSERT_EQ(r.rule_msgs.rfind(kEnergy + "\r", 0), 0u) << r.rule_msgs;
  const Lines l = lines(r.rule_msgs);
  EXPECT_EQ(std::count(l.begin(), l.end(), kEnergy), 1);
  const Reds reds = red();
  for (Ctl c : {Ctl::amplitude_button, Ctl::pulse_width_button, Ctl::lv_amplitude_button, Ctl::lv_pulse_width_button}) EXPECT_TRUE(reds.count(c)) << PanelModel::key(c).toStdString();
  EXPECT_FALSE(reds.count(Ctl::ventricular_amplitude_button));
}

TEST_F(FrameTest, UnreadableOutputCaptionOnAShownButtonIsReportedHiddenOrEmptyOneReadsZero) {
  cap(Ctl::ventricular_amplitude_button, "--");
  EXPECT_EQ(check().rule_msgs, kEnergy);
  EXPECT_EQ(red(), (Reds{Ctl::ventricular_amplitude_button, Ctl::ventricular_pulse_width_button}));

  panel[Ctl::ventricular_amplitude_frame].visible = false;  // the family does not show the ventricular amplitude
  EXPECT_EQ(check().rule_msgs, "");

  // The hidden LV pair with captions never written passes.
  panel[Ctl::ventricular_amplitude_frame].visible = true;
  cap(Ctl::ventricular_amplitude_button, "2.5 V");
  cap(Ctl::lv_amplitude_button, "");
  cap(Ctl::lv_pulse_width_button, "");
  EXPECT_EQ(check().rule_msgs, "");
  // Shown with an empty caption (the LV amplitude family 6 shows beside Bivent and holds no
  // value for), it reads 0, however wide the pulse.
  panel[Ctl::lv_amplitude_frame].visible = true;
  panel[Ctl::lv_pulse_width_frame].visible = true;
  cap(Ctl::lv_pulse_width_button, "1.5 ms");
  EXPECT_EQ(check().rule_msgs, "");
  EXPECT_TRUE(red().empty());
  // "---" on a shown control is a value the implant holds and the program could not read (sent
  // back as read): its pair is not judged, while the other pairs still are.
  cap(Ctl::lv_amplitude_button, "---");
  EXPECT_EQ(check().rule_msgs, "");
  EXPECT_TRUE(red().empty());
  cap(Ctl::lv_amplitude_button, "  ");
  cap(Ctl::lv_pulse_width_button, "---");
  EXPECT_EQ(check().rule_msgs, "");
  EXPECT_TRUE(red().empty());
  cap(Ctl::ventricular_amplitude_button, "7.5 V");
  cap(Ctl::ventricular_pulse_width_button, "1.5 ms");
  EXPECT_EQ(check().rule_msgs, kEnergy);
  EXPECT_EQ(red(), (Reds{Ctl::ventricular_amplitude_button, Ctl::ventricular_pulse_width_button}));
}

TEST_F(FrameTest, ReportOfRuleLinesOnlyBeginsWithACarriageReturn) {
  cap(Ctl::mode_button, "VVI");
  cap(Ctl::refractory_button, "500 ms");
  cap(Ctl::hysteresis_interval_button, "0 ms");
  st.par.rate_idx = 44;  // 120 bpm, P = 500
  const auto r = check();
  EXPECT_EQ(r.rule_msgs, "\rRefractory period should be less than period of Basic rate ");
}

struct EndCase {
  const char* name;
  int model_code;
  int serial_no;
  const char* serial_text;  // as the display update writes it
  bool threshold;
  CommandStates states;
};

class EndDecision : public FrameTest, public ::testing::WithParamInterface<EndCase> {};

// Whether an implant is in hand is the serial number's to say, whatever the label shows: " 65535"
// at start-up and "-----" after a Models menu choice are both no implant.
TEST_P(EndDecision, ImplantInHandThresholdAndFamily) {
  const EndCase& c = GetParam();
  st.model_code = c.model_code;
  st.par.mode_idx = 25;  // OFF on every group: no timing rule
  st.serial_no = c.serial_no;
  cap(Ctl::serial_label, c.serial_text);
  const auto r = check(c.threshold);
  EXPECT_EQ(r.rule_msgs, "");
  EXPECT_EQ(r.states, c.states);
  EXPECT_TRUE(box.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndDecision,
    ::testing::Values(
        EndCase{"ImplantInHand", 2, 12345, " 12345", false, CommandStates::All},
        EndCase{"StartUpWithoutImplant", 25, 65535, " 65535", false, CommandStates::PanelAndInterrogate},
        EndCase{"ModelsMenuWithoutImplant", 25, 65535, "-----", false, CommandStates::PanelAndInterrogate},
        EndCase{"PlusModelsMenuWithoutImplant", 21, 65535, "-----", false, CommandStates::PanelAndInterrogate},
        EndCase{"ThresholdTestRuns", 25, 12345, " 12345", true, CommandStates::Unchanged},
        EndCase{"NoImplantDuringThresholdTest", 25, 65535, " 65535", true, CommandStates::PanelAndInterrogate},
        EndCase{"ModelsMenuDuringThresholdTest", 12, 65535, "-----", true, CommandStates::PanelAndInterrogate},
        EndCase{"PlusStartUpWithoutImplant", 28, 65535, "K 65535", false, CommandStates::PanelAndInterrogate},
        EndCase{"PlusImplant", 21, 1234, "W 1234", false, CommandStates::All},
        EndCase{"OlderFamilyImplant", 12, 4000, " 4000", false, CommandStates::All},
        // No family: nothing to program with, whatever the serial number.
        EndCase{"UnknownPacemaker", 0, 4000, "-----", false, CommandStates::PanelAndInterrogate},
        EndCase{"UnknownModel", 14, 5000, " 5000", false, CommandStates::PanelAndInterrogate}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, BrokenRuleShowsOneBoxAndHoldsProgramBackEvenDuringAThresholdTest) {
  cap(Ctl::ventricular_amplitude_button, "7.5 V");
  cap(Ctl::ventricular_pulse_width_button, "1.5 ms");
  for (bool threshold : {false, true}) {
    const auto r = check(threshold);
    EXPECT_EQ(r.states, CommandStates::PanelAndInterrogate);
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0].text, r.rule_msgs);
    EXPECT_EQ(box.asked[0].button1, "OK");
    EXPECT_EQ(box.asked[0].button2, "");
    EXPECT_EQ(box.asked[0].icon, "info");
  }
  // Without an implant as well.
  implant(65535);
  EXPECT_EQ(check().states, CommandStates::PanelAndInterrogate);
  EXPECT_EQ(box.asked.size(), 1u);
}

TEST_F(FrameTest, EveryRunStartsAnEmptyReport) {
  cap(Ctl::ventricular_amplitude_button, "7.5 V");
  cap(Ctl::ventricular_pulse_width_button, "1.5 ms");
  EXPECT_EQ(check().rule_msgs, kEnergy);
  cap(Ctl::ventricular_pulse_width_button, "0.4 ms");
  const auto r = check();
  EXPECT_EQ(r.rule_msgs, "");
  EXPECT_EQ(r.states, CommandStates::All);
}

TEST_F(FrameTest, CheckPaintsOnlyRedAndLeavesOtherColours) {
  panel[Ctl::rate_bpm_button].colour = PanelColour::Blue;
  cap(Ctl::ventricular_amplitude_button, "7.5 V");
  cap(Ctl::ventricular_pulse_width_button, "1.5 ms");
  box.asked.clear();
  rules::check_rules(st, panel, false);
  EXPECT_EQ(panel[Ctl::rate_bpm_button].colour, PanelColour::Blue);
  EXPECT_EQ(panel[Ctl::ventricular_amplitude_button].colour, PanelColour::Red);
}

struct Recorder : rules::CommandStateSink {
  void but_stat(bool enable, bool enable_interrogate) override {
    calls.push_back({enable, enable_interrogate});
  }
  std::vector<std::pair<bool, bool>> calls;
};

TEST_F(FrameTest, SinkReceivesButStat) {
  Recorder sink;
  rules::check_rules(st, panel, false, sink);
  implant(65535);
  rules::check_rules(st, panel, false, sink);
  implant(4000);
  rules::check_rules(st, panel, true, sink);  // unchanged: no call
  cap(Ctl::ventricular_amplitude_button, "7.5 V");
  cap(Ctl::ventricular_pulse_width_button, "1.5 ms");
  rules::check_rules(st, panel, true, sink);
  using P = std::pair<bool, bool>;
  EXPECT_EQ(sink.calls, (std::vector<P>{{true, true}, {false, true}, {false, true}}));
}

TEST(RuleReading, CaptionNumbers) {
  using rules::leading_number;
  using rules::kScale;
  EXPECT_EQ(leading_number("119 BPM", 4).v, 119 * kScale);
  EXPECT_EQ(leading_number(" 325 ms", 4).v, 325 * kScale);
  EXPECT_EQ(leading_number("1875 ms", 5).v, 1875 * kScale);
  EXPECT_EQ(leading_number("12345", 4).v, 1234 * kScale);
  EXPECT_EQ(leading_number(".122", 3).v, 1200);
  EXPECT_EQ(leading_number("1.2.3", 5).v, 12000);
  for (const char* none : {"OFF", "--", "......", "", "   ", ".", "ms 20"})
    EXPECT_FALSE(leading_number(none, 4).ok) << none;
  EXPECT_FALSE(rules::period(rules::Reading::whole(0)).ok);
  EXPECT_EQ(rules::period(rules::Reading::whole(118)).v, 508 * kScale);
  EXPECT_EQ(rules::dyn_period(63).v, 1000 * kScale);
  EXPECT_EQ(rules::dyn_period(25 + 64 + 128).v, 406 * kScale);  // low six bits only
}

}  // namespace

// What a value shown, marked or measured is held to: a fresh read of the implant (a ReadPanel
// written out by hand), the threshold row after its step, the panel's colours, a picker's marks,
// the lead impedance a program with nothing pending measures.
#include <gtest/gtest.h>

#include <cctype>

#include "value_checks.h"

namespace {

using explorer::ReadPanel;

// A read of a family-7 implant at 3.5 V in the ventricle, hysteresis off.
ReadPanel held_at_3_5_volts() {
  ReadPanel r;
  r.unfolded = {{"mode_button", "DDD"},
                {"rate_bpm_button", " 60 BPM"},
                {"ventricular_amplitude_button", "3.5 V"},
                {"ventricular_pulse_width_button", "0.4 ms"},
                {"hysteresis_button", "OFF"},
                {"hysteresis_interval_button", "0 ms"},
                {"hysteresis_search_box", "Search=off"},
                {"night_show_box", "Hide=on"}};
  r.fold_boxes = {"night_show_box"};
  return r;
}

QJsonArray rows(std::initializer_list<std::pair<const char*, const char*>> r) {
  QJsonArray out;
  for (const auto& [source, caption] : r) out.append(QJsonArray{source, caption});
  return out;
}

TEST(ExplorerValueChecks, RowAfterItsStepShowsWhatTheImplantHolds) {
  EXPECT_TRUE(explorer::row_differences(rows({{"ventricular_amplitude_button", "3.5 V"}, {"rate_bpm_button", "60 BPM"}}),
                                        held_at_3_5_volts())
                  .isEmpty());
  // The row shows 3.5 V, the step sent 5.0 V.
  ReadPanel sent_5 = held_at_3_5_volts();
  sent_5.unfolded["ventricular_amplitude_button"] = "5.0 V";
  const QStringList diff =
      explorer::row_differences(rows({{"ventricular_amplitude_button", "3.5 V"}, {"rate_bpm_button", " 60 BPM"}}), sent_5);
  ASSERT_EQ(diff.size(), 1);
  EXPECT_TRUE(diff[0].contains("ventricular_amplitude_button")) << diff[0].toStdString();
  // A row of a control the read does not show is not judged.
  EXPECT_TRUE(explorer::row_differences(rows({{"lv_amplitude_button", "2.5 V"}}), sent_5).isEmpty());
}

struct ColourCase {
  const char* name;
  const char* control;
  const char* caption;
  const char* colour;
  bool enabled;
  bool fault;
};

class ExplorerColours : public testing::TestWithParam<ColourCase> {};

TEST_P(ExplorerColours, BlueWhileWaitingBlackWhenHeld) {
  const ColourCase& c = GetParam();
  // One row (a braced array of one array would copy the row itself).
  QJsonArray panel;
  panel.append(QJsonArray{c.control, c.caption, c.colour, c.enabled});
  EXPECT_EQ(explorer::colour_faults(panel, held_at_3_5_volts()).size(), c.fault ? 1 : 0);
}

const ColourCase kColourCases[] = {
    {"held_black", "ventricular_amplitude_button", "3.5 V", "black", true, false},
    {"waiting_blue", "ventricular_amplitude_button", "5.0 V", "blue", true, false},
    {"waiting_black", "ventricular_amplitude_button", "5.0 V", "black", true, true},
    {"held_blue", "ventricular_amplitude_button", "3.5 V", "blue", true, true},
    {"rule_red_over_a_change", "ventricular_amplitude_button", "5.0 V", "red", true, false},
    {"rule_red_over_a_held_value", "ventricular_amplitude_button", "3.5 V", "red", true, false},
    {"search_tick_waiting_black", "hysteresis_search_box", "Search=on", "black", true, true},
    {"search_tick_waiting_blue", "hysteresis_search_box", "Search=on", "blue", true, false},
    {"disabled_left_out", "ventricular_amplitude_button", "5.0 V", "black", false, false},
    {"fold_box_left_out", "night_show_box", "Show=off", "black", true, false},
    {"worked_out_caption_left_out", "hysteresis_interval_button", "94 ms", "black", true, false},
    {"not_in_the_read_left_out", "auto_measure_button", "ON", "black", true, false},
};

INSTANTIATE_TEST_SUITE_P(Panel, ExplorerColours, testing::ValuesIn(kColourCases),
                         [](const testing::TestParamInfo<ColourCase>& i) { return std::string(i.param.name); });

// One colour judged alone against a read: whether the checks find a fault in it.
struct JudgedColour {
  const char* control;
  const char* caption;
  const char* colour;
  bool fault;
};

void expect_caption_colour_faults(std::initializer_list<JudgedColour> cases, const ReadPanel& read) {
  for (const JudgedColour& c : cases) {
    QJsonArray panel;
    panel.append(QJsonArray{c.control, c.caption, c.colour, true});
    EXPECT_EQ(explorer::colour_faults(panel, read).size(), c.fault ? 1 : 0)
        << c.control << " '" << c.caption << "' " << c.colour;
  }
}

// A read of a family-28 implant: lead monitor off, atrial automatic measurement on.
ReadPanel held_plus_atrial_am() {
  ReadPanel r;
  r.unfolded = {{"mode_button", "DDD"}, {"lead_monitor_button", "Lead Monitor"}, {"auto_measure_button", "ON"}};
  return r;
}

TEST(ExplorerValueChecks, CaptionNamingLessThanItsValuesIsJudgedOnlyWhereItDiffers) {
  expect_caption_colour_faults(
      {
        // "Monitor Only" chosen and not programmed: the fixed text stands over the change waiting.
        {"lead_monitor_button", "Lead Monitor", "blue", false},
        {"lead_monitor_button", "Lead Monitor", "black", false},
        // The ventricle's AM ticked beside the atrium's: "ON" as read, and a change waits.
        {"auto_measure_button", "ON", "blue", false},
        // Both channels' AM cleared: another caption, a change waiting shown as held.
        {"auto_measure_button", "OFF", "black", true},
        {"auto_measure_button", "OFF", "blue", false},
      },
      held_plus_atrial_am());
}

// A fresh read of a family-8 implant whose A polarity bit was set apart from its V polarity: the
// program shows the A polarity as Program will send it (with the V polarity), blue, named in the
// title; the caption is not the implant's value.
ReadPanel held_a_polarity_apart() {
  ReadPanel r;
  r.unfolded = {{"mode_button", "DDD"}, {"polarity_button(2)", "A Bi"}, {"polarity_button(3)", "V Bi"}};
  r.waiting = {"polarity_button(2)"};
  return r;
}

TEST(ExplorerValueChecks, ValueTheReadItselfWaitsOnIsBlueWhileTheSameCaptionStands) {
  expect_caption_colour_faults(
      {
        // As a fresh read shows it: the change the read waits on.
        {"polarity_button(2)", "A Bi", "blue", false},
        {"polarity_button(2)", "A Bi", "black", true},
        // Both polarities set to unipolar since: the implant's own A polarity again, either colour
        // judged by the program's own twins, not by the captions.
        {"polarity_button(2)", "A Uni", "black", false},
        {"polarity_button(2)", "A Uni", "blue", false},
        // A control the read holds still judged as before.
        {"polarity_button(3)", "V Bi", "blue", true},
        {"polarity_button(3)", "V Uni", "black", true},
      },
      held_a_polarity_apart());
}

QJsonArray picker(std::initializer_list<std::pair<const char*, bool>> buttons) {
  QJsonArray out;
  for (const auto& [caption, marked] : buttons) out.append(QJsonArray{caption, marked ? "black" : "blue", marked, false});
  return out;
}

TEST(ExplorerValueChecks, PickerMarksTheValueTheImplantHolds) {
  // Hysteresis programmed OFF: the old 10 bpm marked as the implant's.
  EXPECT_EQ(explorer::mark_faults(picker({{"OFF", false}, {"5 bpm", false}, {"10 bpm", true}}), "OFF").size(), 1);
  EXPECT_TRUE(explorer::mark_faults(picker({{"OFF", true}, {"5 bpm", false}, {"10 bpm", false}}), "OFF").isEmpty());
  // The same value in another layout of the caption.
  EXPECT_TRUE(explorer::mark_faults(picker({{"55", false}, {"60", true}}), " 60 BPM").isEmpty());
  EXPECT_EQ(explorer::mark_faults(picker({{"55", true}, {"60", false}}), " 60 BPM").size(), 1);
  // Nothing marked, a value shown "---" or one the picker has no button for: not judged.
  EXPECT_TRUE(explorer::mark_faults(picker({{"55", false}, {"60", false}}), " 60 BPM").isEmpty());
  EXPECT_TRUE(explorer::mark_faults(picker({{"55", true}, {"60", false}}), "---").isEmpty());
  EXPECT_TRUE(explorer::mark_faults(picker({{"55", true}, {"60", false}}), "1000 ms").isEmpty());
}

TEST(ExplorerValueChecks, ImpedanceAgainstTheOneMeasuredWithNothingPending) {
  const QString shown = QStringLiteral("A Lead impedance is 519 ohms \rV Lead impedance << 250 ohms");
  EXPECT_EQ(explorer::ohms_of(shown), (QStringList{"519", "<<250"}));
  EXPECT_TRUE(explorer::impedance_differences(shown, shown).isEmpty());
  EXPECT_EQ(explorer::impedance_differences(QStringLiteral("V Lead impedance is 369 ohms"),
                                            QStringLiteral("V Lead impedance is 519 ohms"))
                .size(),
            1);
}

// A report as the probe gives it: the window on top, the panel's controls, the pickers open.
QJsonObject report(const char* top, std::initializer_list<std::pair<int, const char*>> pickers) {
  QJsonObject r;
  r["top"] = top;
  r["panel"] = QJsonArray{QJsonArray{"pulse_width_button", "0.4 ms", "black", true},
                          QJsonArray{"ventricular_pulse_width_button", "0.4 ms", "black", true},
                          QJsonArray{"paced_av_delay_button", "141 ms", "black", true}};
  QJsonArray p;
  for (const auto& [n, title] : pickers) p.append(QJsonObject{{"n", n}, {"title", title}});
  r["pickers"] = p;
  return r;
}

TEST(ExplorerValueChecks, APickerBelongsToThePanelControlTheClickReached) {
  explorer::PickerOpeners o;
  const QString click_a = "clicked FlatButton pulse_width_button '0.4 ms'";
  const QString click_v = "clicked FlatButton ventricular_pulse_width_button '0.4 ms'";
  const auto opener = [&o] { return o.open.count(4) ? o.open[4].first : QString(); };
  explorer::follow_picker_openers(o, report("MainWindow", {}), report("MainWindow", {{4, "PW"}}), click_v);
  EXPECT_EQ(opener(), "ventricular_pulse_width_button");
  explorer::follow_picker_openers(o, report("MainWindow", {{4, "PW"}}), report("MainWindow", {}), "closed");
  explorer::follow_picker_openers(o, report("MainWindow", {}), report("MainWindow", {{4, "PW"}}), click_a);
  EXPECT_EQ(opener(), "pulse_width_button");
  // The same picker set up again, its title the same, for the other chamber (seen opening one).
  explorer::follow_picker_openers(o, report("MainWindow", {{4, "PW"}}), report("MainWindow", {{4, "PW"}}), click_v);
  EXPECT_EQ(opener(), "ventricular_pulse_width_button");
  // Seed 40403: a click on a switch that opens no picker leaves the one open as it was.
  explorer::follow_picker_openers(o, report("MainWindow", {{4, "PW"}}), report("MainWindow", {{4, "PW"}}),
                                  "clicked FlatButton paced_av_delay_button '141 ms'");
  EXPECT_EQ(opener(), "ventricular_pulse_width_button");
  // Its list changed with no click: none.
  explorer::follow_picker_openers(o, report("MainWindow", {{4, "PW"}}), report("MainWindow", {{4, "Upper Rate (BPM)"}}),
                                  "menu entry 'x'");
  EXPECT_EQ(opener(), "");
  // Seed 40302: a click under the print dialog reaches nothing; the upper rate's picker stays.
  o.open[4] = {"upper_rate_button", "Upper Rate (BPM)"};
  explorer::follow_picker_openers(o, report("QPrintDialog", {{4, "Upper Rate (BPM)"}}),
                                  report("QPrintDialog", {{4, "Upper Rate (BPM)"}}),
                                  "clicked FlatButton paced_av_delay_button '141 ms'");
  EXPECT_EQ(opener(), "upper_rate_button");
  // Closed: none.
  explorer::follow_picker_openers(o, report("MainWindow", {{4, "Upper Rate (BPM)"}}), report("MainWindow", {}), "looked");
  EXPECT_TRUE(o.open.empty());
}

// A report of the main window (or a box over it) with one picker open (none with no title), and
// the panel's controls that the clicks below reach.
QJsonObject one_picker(const char* top, const char* picker, const char* title) {
  QJsonObject r;
  r["top"] = top;
  QJsonArray panel;
  for (const char* c : {"upper_rate_button", "sensor_rate_button", "dynamic_rate1_button", "dynamic_rate2_button",
                        "dynamic_av_delay_button", "dynamic_av_delay(0)", "dynamic_av_delay(1)", "dynamic_av_delay(2)",
                        "pulse_width_button", "ventricular_pulse_width_button", "rate_bpm_button"})
    panel.append(QJsonArray{c, "x", "black", true});
  r["panel"] = panel;
  QJsonArray pickers;
  if (title) pickers.append(QJsonObject{{"n", 7}, {"name", picker}, {"title", title}});
  r["pickers"] = pickers;
  return r;
}

struct SetUpAgainCase {
  const char* name;
  const char* top;     // the window on top when the second control is clicked
  const char* picker;  // the picker's name and its title, the same before and after
  const char* title;
  const char* first;   // the control that opened it
  const char* second;  // the control clicked while it stays open under the same title
  const char* owner;   // whose value its marks are then held to
};

void PrintTo(const SetUpAgainCase& c, std::ostream* os) { *os << c.name; }

class ExplorerPickerSetUpAgain : public testing::TestWithParam<SetUpAgainCase> {};

// A picker kept open under the same title by a click on another control of its list belongs to that
// control at once, though never seen opening it; a click on a switch or on another picker's control
// leaves it as it was.
TEST_P(ExplorerPickerSetUpAgain, BelongsToTheControlItIsSetUpFor) {
  const SetUpAgainCase& c = GetParam();
  explorer::PickerOpeners o;
  const auto click = [](const char* control) { return QStringLiteral("clicked FlatButton %1 'x'").arg(control); };
  explorer::follow_picker_openers(o, one_picker("MainWindow", c.picker, nullptr), one_picker("MainWindow", c.picker, c.title),
                                  click(c.first));
  ASSERT_EQ(o.open[7].first, c.first);
  explorer::follow_picker_openers(o, one_picker(c.top, c.picker, c.title), one_picker(c.top, c.picker, c.title),
                                  click(c.second));
  ASSERT_TRUE(o.open.count(7));
  EXPECT_EQ(o.open[7].first, c.owner);
}

const SetUpAgainCase kSetUpAgainCases[] = {
    // Seed 95047: families 5, 7, 8 and 10, dynamic AV delay on.
    {"upper_rate_then_dynamic_rate2", "MainWindow", "Furd", "Upper Rate (BPM)", "upper_rate_button",
     "dynamic_rate2_button", "dynamic_rate2_button"},
    {"upper_rate_then_dynamic_rate1", "MainWindow", "Furd", "Upper Rate (BPM)", "upper_rate_button",
     "dynamic_rate1_button", "dynamic_rate1_button"},
    {"dynamic_rate1_then_dynamic_rate2", "MainWindow", "Furd", "Upper Rate (BPM)", "dynamic_rate1_button",
     "dynamic_rate2_button", "dynamic_rate2_button"},
    {"dynamic_rate2_then_upper_rate", "MainWindow", "Furd", "Upper Rate (BPM)", "dynamic_rate2_button",
     "upper_rate_button", "upper_rate_button"},
    // The rate-responsive and plus families: the upper rate and the sensor's.
    {"upper_rate_then_sensor_rate", "MainWindow", "Furd", "Upper Rate (BPM)", "upper_rate_button",
     "sensor_rate_button", "sensor_rate_button"},
    {"sensor_rate_then_upper_rate", "MainWindow", "Furd", "Upper Rate (BPM)", "sensor_rate_button",
     "upper_rate_button", "upper_rate_button"},
    // One "PW" for either chamber.
    {"atrial_then_ventricular_pulse_width", "MainWindow", "Fp", "PW", "pulse_width_button",
     "ventricular_pulse_width_button", "ventricular_pulse_width_button"},
    // The dynamic AV delay's switch opens nothing: the picker stays the upper rate's.
    {"switch_leaves_it", "MainWindow", "Furd", "Upper Rate (BPM)", "upper_rate_button", "dynamic_av_delay_button",
     "upper_rate_button"},
    // A control of another list that left this picker as it was.
    {"another_lists_control_leaves_it", "MainWindow", "Furd", "Upper Rate (BPM)", "upper_rate_button",
     "rate_bpm_button", "upper_rate_button"},
    {"other_list_keeps_the_pulse_width", "MainWindow", "Fp", "PW", "pulse_width_button", "dynamic_rate2_button",
     "pulse_width_button"},
    // A click under a box reaches no control.
    {"under_a_box", "QMessageBox", "Furd", "Upper Rate (BPM)", "upper_rate_button", "dynamic_rate2_button",
     "upper_rate_button"},
    // The three dynamic AV delay steps, one list under one title, their names with brackets.
    {"dynamic_step_0_then_step_1", "MainWindow", "av_delay_picker", "A V Interval", "dynamic_av_delay(0)",
     "dynamic_av_delay(1)", "dynamic_av_delay(1)"},
    {"dynamic_step_2_then_step_0", "MainWindow", "av_delay_picker", "A V Interval", "dynamic_av_delay(2)",
     "dynamic_av_delay(0)", "dynamic_av_delay(0)"},
    {"dynamic_switch_leaves_the_step", "MainWindow", "av_delay_picker", "A V Interval", "dynamic_av_delay(1)",
     "dynamic_av_delay_button", "dynamic_av_delay(1)"},
    {"upper_rate_leaves_the_step", "MainWindow", "av_delay_picker", "A V Interval", "dynamic_av_delay(2)",
     "upper_rate_button", "dynamic_av_delay(2)"},
    {"step_leaves_the_upper_rate", "MainWindow", "Furd", "Upper Rate (BPM)", "upper_rate_button",
     "dynamic_av_delay(0)", "upper_rate_button"},
    {"step_under_a_box", "QMessageBox", "av_delay_picker", "A V Interval", "dynamic_av_delay(0)",
     "dynamic_av_delay(2)", "dynamic_av_delay(0)"},
};

// A picker a click opened belongs to the control clicked, whatever its name holds beside letters,
// digits and underscores (the dynamic AV delay's steps are named with their index in brackets).
class ExplorerPickerOpenedBy : public testing::TestWithParam<const char*> {};

TEST_P(ExplorerPickerOpenedBy, TheControlItsClickNamed) {
  const QString control = QString::fromLatin1(GetParam());
  explorer::PickerOpeners o;
  explorer::follow_picker_openers(o, one_picker("MainWindow", "av_delay_picker", nullptr),
                                  one_picker("MainWindow", "av_delay_picker", "A V Interval"),
                                  QStringLiteral("clicked FlatButton %1 '150 ms'").arg(control));
  ASSERT_TRUE(o.open.count(7));
  EXPECT_EQ(o.open[7].first, control);
  EXPECT_EQ(o.open[7].second, "A V Interval");
}

INSTANTIATE_TEST_SUITE_P(Names, ExplorerPickerOpenedBy,
                         testing::Values("dynamic_av_delay(0)", "dynamic_av_delay(1)", "dynamic_av_delay(2)"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

INSTANTIATE_TEST_SUITE_P(Openers, ExplorerPickerSetUpAgain, testing::ValuesIn(kSetUpAgainCases),
                         [](const testing::TestParamInfo<SetUpAgainCase>& i) { return std::string(i.param.name); });

}  // namespace

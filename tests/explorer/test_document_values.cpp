// A document's implant values as pdftotext lays them out, row by row, in the report's two layouts
// and the follow-up sheet (lines as the program's documents print them).
#include <gtest/gtest.h>

#include "document_values.h"

namespace {

using explorer::DocumentRow;

// The expected rows are a list of pairs rather than a map because order counts and a label may
// come twice: the broken notice gives Pulse Width once for the value on test and again for the
// table row below it.
struct RowsCase {
  const char* name;
  const char* text;
  // label: values joined by "|", in the order read
  std::vector<std::pair<QString, QString>> rows;
};

// The expected lists also fix what gives no row: a field without a number, such as Mode DDD,
// Hysteresis blank or OFF, UR Behavior, or an Upper Rate of dashes. A line with two fields gives
// two rows, left before right.
TEST(ExplorerDocumentValues, EveryLayoutIsReadRowByRow) {
  // Values come back in one form whatever the layout: "5V" is read as "5 V", "68ms" as "68 ms",
  // and the sheet's "5.0 V." loses its full stop. The label loses its chamber letter, so "A
  // Amplitude" and "Amplitude" are compared alike.
  const RowsCase cases[] = {
      {"the report, two chambers",
       "          Rate:                       60 BPM                              Mode:                          DDD\n"
       "           ---                 RA                 RV                     PVARP:                         258 ms\n"
       "      Amplitude:              5.0 V              5.0 V                 Hysteresis:\n"
       "     Pulse Width:            0.4 ms             0.4 ms                 Upper Rate:                      119 BPM\n"
       "      Sensitivity:           1.0 mV             1.8 mV                  Pace AVI:                       141 ms\n"
       "      Refractory:            258 ms             336 ms                UR Behavior:                      Wenkebk\n",
       {{"Rate", "60 BPM"}, {"PVARP", "258 ms"}, {"Amplitude", "5.0 V|5.0 V"}, {"Pulse Width", "0.4 ms|0.4 ms"},
        {"Upper Rate", "119 BPM"}, {"Sensitivity", "1.0 mV|1.8 mV"}, {"Pace AVI", "141 ms"},
        {"Refractory", "258 ms|336 ms"}}},
      // The rate-dependent AV delays beside their rates: "Rate2" is no "Rate", and an AV delay
      // after it on its line is no basic rate.
      {"the report, the dynamic AV delay's rows",
       "         Rate:                        60 BPM                              Mode:                           DDD\n"
       "        Rate2:                          116                                AV1:                          131 ms\n"
       "        Rate1:                          116                                AV3:                           84 ms\n"
       "         AV2:                          100 ms\n",
       {{"Rate", "60 BPM"}, {"Rate2", "116"}, {"AV1", "131 ms"}, {"Rate1", "116"}, {"AV3", "84 ms"}, {"AV2", "100 ms"}}},
      {"the report, one chamber",
       "      Amplitude:                      5.0 V                      Hysteresis:                         OFF\n"
       "     Pulse Width:                    0.5 ms                      Upper Rate:                         -----\n"
       "      Sensitivity:                   .8 mV\n",
       {{"Amplitude", "5.0 V"}, {"Pulse Width", "0.5 ms"}, {"Sensitivity", ".8 mV"}}},
      {"the report of the newer families, beside the patient's data",
       "   DX  --   City/Country   A Amplitude        5V                  5V                 Blanking        68ms\n"
       "   --                      A Pulse Width      0.4 ms              0.4 ms             UR Behavior     Wenckebach\n"
       "   Age 42                  A Refractory       250 ms              325 ms             Upper Rate      120 BPM\n",
       {{"Amplitude", "5 V|5 V"}, {"Blanking", "68 ms"}, {"Pulse Width", "0.4 ms|0.4 ms"},
        {"Refractory", "250 ms|325 ms"}, {"Upper Rate", "120 BPM"}}},
      {"the follow-up sheet",
       "         Voltage:                  5.0 V.             5.0 V.                        .\n"
       "        Sensitity:                1.0 mV.            1.8 mV.                        .\n"
       "      AV / PV Delay :             141 ms.            131 ms.                        .\n"
       "      AV / PV Delay :              -----.              -----.                     .\n",
       {{"Voltage", "5.0 V|5.0 V"}, {"Sensitity", "1.0 mV|1.8 mV"}, {"AV / PV Delay", "141 ms|131 ms"}}},
      // The notice of a test not ended names each value on test beside its value before: one
      // value of one chamber, never a row of two.
      {"the notice of a test not ended",
       "THRESHOLD TEST NOT ENDED: the pacemaker holds test values until the test's End: V Pulse Width 0.3 ms test (before the test: 0.4 ms)\n",
       {{"Pulse Width", "0.3 ms"}}},
      {"the notice broken over two lines",
       "   the test's End: V Pulse Width 0.3 ms test (before the\n"
       "   test: 0.4 ms); V Amplitude 5.0 V test (before the test: 2.5 V)\n"
       "     Pulse Width:            0.4 ms             0.3 ms test\n",
       {{"Pulse Width", "0.3 ms"}, {"Amplitude", "5.0 V"}, {"Pulse Width", "0.4 ms|0.3 ms"}}},
  };
  for (const RowsCase& c : cases) {
    std::vector<std::pair<QString, QString>> got;
    // Joining with a bar keeps the number of values visible: "0.4 ms|0.4 ms" is a row of two,
    // while "0.3 ms" is a row of one.
    for (const DocumentRow& r : explorer::document_rows(QString::fromUtf8(c.text)))
      got.emplace_back(r.label, r.values.join('|'));
    // An expectation, not an assertion, so one layout that fails does not hide the result of those
    // after it.
    EXPECT_EQ(got, c.rows) << c.name;
  }
}

// The choice rests on the label, the number of values and the chamber if one is named. The rows
// built by hand leave their third member empty.
TEST(ExplorerDocumentValues, ARowStandsForItsChambersControls) {
  // With two values and no chamber named, the controls stand in the order of the values, the
  // ventricular one second.
  DocumentRow two{"Pulse Width", {"0.4 ms", "0.4 ms"}, {}};
  EXPECT_EQ(explorer::controls_of(two), (QStringList{"pulse_width_button", "ventricular_pulse_width_button"}));
  // A single value with no chamber takes the control without a prefix, not both.
  DocumentRow one{"Pulse Width", {"0.5 ms"}, {}};
  EXPECT_EQ(explorer::controls_of(one), QStringList{"pulse_width_button"});
  // Here the two values are not two chambers but two delays: 141 ms goes to the paced control and
  // 131 ms to the sensed one.
  DocumentRow delays{"AV / PV Delay", {"141 ms", "131 ms"}, {}};
  EXPECT_EQ(explorer::controls_of(delays), (QStringList{"paced_av_delay_button", "sensed_av_delay_button"}));
  // A value named with its chamber: that chamber's control alone.
  DocumentRow ventricle{"Pulse Width", {"0.3 ms"}, {}, "V"};
  EXPECT_EQ(explorer::controls_of(ventricle), QStringList{"ventricular_pulse_width_button"});
  // The atrium's control is the one without a prefix, the same that a row naming no chamber starts
  // with.
  DocumentRow atrium{"Amplitude", {"5.0 V"}, {}, "A"};
  EXPECT_EQ(explorer::controls_of(atrium), QStringList{"amplitude_button"});
  // A chamber with no control gives an empty list; it must not fall back to the V control.
  DocumentRow lv{"Pulse Width", {"0.4 ms"}, {}, "LV"};
  EXPECT_TRUE(explorer::controls_of(lv).isEmpty());
  // Reading and lookup together: the V before the label has to survive in the row, or the lookup
  // would give pulse_width_button, as for the row of one value above.
  std::vector<DocumentRow> notice = explorer::document_rows(
      QStringLiteral("End: V Pulse Width 0.3 ms test (before the test: 0.4 ms)"));
  // This must stop the test, since front() on an empty vector is undefined. A size of one also
  // shows that the 0.4 ms from before the test made no row.
  ASSERT_EQ(notice.size(), 1u);
  EXPECT_EQ(explorer::controls_of(notice.front()), QStringList{"ventricular_pulse_width_button"});
  // The dynamic AV delay's rows: each its own control.
  DocumentRow rate2{"Rate2", {"116"}, {}};
  EXPECT_EQ(explorer::controls_of(rate2), QStringList{"dynamic_rate2_button"});
  // The number in brackets is one below the label's: AV3 gives 2.
  DocumentRow av3{"AV3", {"84 ms"}, {}};
  EXPECT_EQ(explorer::controls_of(av3), QStringList{"dynamic_av_delay(2)"});
  // A known label is not enough: Rate with two values matches no set of controls, so the list is
  // empty rather than holding the rate's control for one of them.
  DocumentRow three{"Rate", {"60 BPM", "70 BPM"}, {}};
  EXPECT_TRUE(explorer::controls_of(three).isEmpty());
  // Leading blanks are skipped, the unit is ignored and a number may begin with its decimal point.
  EXPECT_EQ(explorer::leading_number(QStringLiteral(" .8 mV")), 0.8);
  EXPECT_EQ(explorer::leading_number(QStringLiteral(" 60 BPM")), 60.0);
  // Dashes hold no number, and the result then tests false instead of passing for a value.
  EXPECT_FALSE(explorer::leading_number(QStringLiteral("---")));
}

}  // namespace

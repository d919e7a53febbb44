// The parameter texts the report copies from the main window, for the older and the plus
// families.

#include <QHash>

#include "reports/report_params.h"
#include "report_test_support.h"

namespace {

// Stands in for the main window with two maps keyed by control name. A key never set reads as an
// empty caption or as 0, so a test sets only the controls it is about.
struct FakeMain {
  QHash<QString, QString> caps;
  QHash<QString, int> values;
  // Both lookups capture this, so the FakeMain must outlive the returned texts, and a later change
  // to its maps shows through them.
  MainWindowTexts texts() const {
    MainWindowTexts t;
    t.caption = [this](const QString& k) { return caps.value(k); };
    t.value = [this](const QString& k) { return values.value(k); };
    t.model = "Model X";
    t.serial_text = "K512";
    t.battery_text = "OK";
    return t;
  }
};

// Every caption is its own key with blanks around, so a slot shows where it came from.
FakeMain keyed_main() {
  FakeMain m;
  for (const char* k : {"polarity_button(1)", "polarity_button(2)", "polarity_button(3)", "rate_bpm_button", "amplitude_button", "pulse_width_button", "sensitivity_button", "refractory_button",
                        "upper_rate_button", "ventricular_amplitude_button", "ventricular_pulse_width_button", "ventricular_sensitivity_button", "ventricular_refractory_button", "pvarp_button", "upper_rate_mode_button", "paced_av_delay_button", "blanking_button",
                        "hysteresis_button", "sensed_av_delay_button", "dynamic_av_delay_button", "dynamic_rate1_button", "dynamic_rate2_button", "dynamic_av_delay(0)", "dynamic_av_delay(1)", "dynamic_av_delay(2)",
                        "bivent_button", "lv_pulse_width_button", "a_lv_delay_button", "lv_amplitude_button", "lv_polarity_button", "rate_drop_button", "rate_drop_rate_button",
                        "rate_drop_duration_button", "rate_drop_upper_button", "rate_drop_lower_button", "rate_drop_detection1_button", "rate_drop_detection2_button", "auto_measure_button",
                        "sensor_rate_button", "rate_slope_button", "rate_up_time_button", "rate_down_time_button", "at_rate_button", "at_entry_button", "at_exit_button",
                        "night_rate_button", "night_hour_button", "night_minute_button", "day_hour_button", "day_minute_button"})
    m.caps[k] = QString(" %1 ").arg(k);
  // Replaces nothing from the loop: the mode is the one caption without blanks, and the header
  // cell is compared with it as it stands.
  m.caps["mode_button"] = "DDDR";
  return m;
}

}  // namespace

TEST(ReportParams, OlderFamilySlotsAndCells) {
  FakeMain m = keyed_main();
  m.values["arc_box"] = 1;
  ParamSet par;
  par.autopol_on = 1;
  ReportParaTable tbl;
  // A marker: the last entry of the list below expects it unchanged, so family 12 must leave slot
  // 47 alone.
  tbl[47] = "earlier";
  const ReportHeaderCells cells = older_family_header_cells(m.texts(), par, 12, tbl);
  EXPECT_EQ(cells.model_line, "Model X #K512 Pacemaker");
  EXPECT_EQ(cells.battery, "OK");
  EXPECT_EQ(cells.mode, "DDDR");
  EXPECT_EQ(cells.serial_number_text, "");
  // Slots 0 to 2 do not follow the button indexes: they take buttons 2, 3 and 1. A unit is put
  // straight after the untrimmed caption, so " sensor_rate_button " and "bpm" give "
  // sensor_rate_button bpm".
  const std::pair<int, const char*> expect[] = {
      {0, " polarity_button(2) "}, {1, " polarity_button(3) "}, {2, " polarity_button(1) "}, {3, " rate_bpm_button "}, {18, " sensed_av_delay_button "},
      {19, " dynamic_av_delay_button "}, {22, " dynamic_av_delay(0) "}, {24, " dynamic_av_delay(2) "}, {25, " bivent_button "}, {29, " rate_drop_rate_button "},
      {35, " auto_measure_button "},   {36, "Enabled"},  {37, " sensor_rate_button bpm"}, {38, " rate_slope_button "},
      {39, " rate_up_time_button S"}, {40, " rate_down_time_button min"}, {41, "Disabled"}, {42, " at_rate_button bpm"},
      {43, " at_entry_button "}, {44, " at_exit_button "}, {45, "ON"}, {46, "12"}, {47, "earlier"}};
  for (const auto& [slot, text] : expect) EXPECT_EQ(tbl[std::size_t(slot)], text) << slot;
}

TEST(ReportParams, OlderFamiliesWriteOnlyTheirSlots) {
  FakeMain m = keyed_main();
  m.caps["mode_button"] = "VVI";
  ParamSet par;
  ReportParaTable tbl;
  // With each slot filled beforehand, one that still reads "old" after a call was not written by
  // it.
  for (auto& s : tbl) s = "old";
  older_family_header_cells(m.texts(), par, 27, tbl);
  EXPECT_EQ(tbl[36], "Disabled");
  EXPECT_EQ(tbl[39], " rate_up_time_button S");
  EXPECT_EQ(tbl[41], "old");
  EXPECT_EQ(tbl[45], "old");
  // The table is not refilled between calls, so this one runs over what family 27 left. Slot 46
  // takes the family number as text.
  older_family_header_cells(m.texts(), par, 1, tbl);
  EXPECT_EQ(tbl[46], "1");
  // Slot 36 was written above, so the marker has to go back in before the next call; otherwise a
  // leftover text would hide whether family 3 writes it.
  tbl[36] = "old";
  older_family_header_cells(m.texts(), par, 3, tbl);
  EXPECT_EQ(tbl[36], "old");
  // An empty serial label.
  m.caps.clear();
  // The texts below read the maps of this copy, taken after the captions were cleared, so each
  // caption is empty.
  FakeMain e = m;
  MainWindowTexts t = e.texts();
  // Only the serial drops out of the model line; the "#" and the blanks around it stay.
  t.serial_text = "";
  EXPECT_EQ(older_family_header_cells(t, par, 1, tbl).model_line, "Model X # Pacemaker");
}

TEST(ReportParams, PlusFamilySlotsAndAutomaticMeasurement) {
  FakeMain m = keyed_main();
  m.values["night_box"] = 1;
  m.values["bivent_box"] = 1;
  m.values["vsp_box"] = 1;
  m.values["af_box"] = 1;
  ParamSet par;
  // This flag and the four boxes above are the only settings switched on, and the list below
  // expects "ON" in five slots: 19, 26, 50, 53 and 54.
  par.ldmon_only_on = 1;
  ReportParaTable tbl;
  const ReportHeaderCells cells = plus_family_header_cells(m.texts(), par, 28, tbl);
  // The serial stands in its own cell here, whereas the older families put it in the model line
  // and leave that cell empty.
  EXPECT_EQ(cells.model_line, "Model X");
  EXPECT_EQ(cells.serial_number_text, "K512");
  // Slot 42 has two blanks before its "S", one from the caption and one from the unit, while the
  // older families' slot 39 has a single one.
  const std::pair<int, const char*> expect[] = {
      {19, "ON"}, {20, " night_rate_button "}, {24, " day_minute_button "}, {25, "OFF"}, {26, "ON"},
      {27, " lv_pulse_width_button "}, {30, " lv_polarity_button "}, {31, "OFF"}, {32, " rate_drop_rate_button "}, {37, " rate_drop_detection2_button "},
      {39, "OFF"}, {40, " sensor_rate_button bpm"}, {42, " rate_up_time_button  S"}, {43, " rate_down_time_button min"}, {44, "OFF"},
      {45, " at_rate_button bpm"}, {46, "28"}, {47, " at_entry_button "}, {48, " at_exit_button "}, {49, "OFF"},
      {50, "ON"}, {51, "OFF"}, {52, "OFF"}, {53, "ON"}, {54, "ON"}};
  for (const auto& [slot, text] : expect) EXPECT_EQ(tbl[std::size_t(slot)], text) << slot;

  struct Am { int a, v; const char* text; };
  // The text joins "A ON " and " V ON", hence two blanks when both are on. Only 1 counts as on:
  // with a at 2 and v at 1 the result is just " V ON".
  for (const Am& c : {Am{1, 1, "A ON  V ON"}, Am{0, 1, " V ON"}, Am{1, 0, "A ON "},
                      Am{0, 0, ""}, Am{2, 1, " V ON"}}) {
    par.am_a_on = c.a;
    par.am_v_on = c.v;
    // The table is shared by the cases, so 0 and 0 must overwrite the earlier "A ON " with an
    // empty text, not merely skip the slot.
    plus_family_header_cells(m.texts(), par, 16, tbl);
    EXPECT_EQ(tbl[38], c.text) << c.a << c.v;
  }
}

// The CRT family's V-V delay row is its own V-V delay button, never the A-LV delay button that
// its screen does not caption (which may hold the caption an implant of another family left).
TEST(ReportParams, CrtVvDelayComesFromItsOwnButton) {
  FakeMain m = keyed_main();
  // The two captions differ, so the text in slot 28 tells which button it was read from.
  m.caps["a_lv_delay_button"] = "141 ms";
  m.caps["dynamic_av_delay_button"] = "30ms";
  m.values["bivent_box"] = 1;
  ParamSet par;
  struct Case {
    int family;
    const char* slot28;
  };
  for (const Case& c : {Case{21, "30ms"}, Case{28, "141 ms"}, Case{16, "141 ms"}, Case{19, "141 ms"}}) {
    // A fresh table for each family, since three cases in a row expect "141 ms" and a text carried
    // over would pass unnoticed.
    ReportParaTable tbl;
    plus_family_header_cells(m.texts(), par, c.family, tbl);
    EXPECT_EQ(tbl[28], c.slot28) << c.family;
  }
}

/*
 * Checks what happens when a model is picked from the menu: select_model loads the nominal set of
 * the entry, resets the implant's identity and calls a list of hooks in a fixed order.
 * RecordingHooks notes those calls in place of the real windows and logs. The tests then look at
 * the state left behind, above all at st.par and its twin st.pm, because the cancel step near the
 * end copies the twin back over the working values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/model_select.h"
#include "models/nominal_sets.h"

namespace {

// Records the order of the steps that leave the model.
struct RecordingHooks : ModelSelectHooks {
  std::vector<std::string> steps;
  // -1 shows that the hook was not called, as the tests expect no such value from it.
  int tick_from = -1, tick_to = -1;
  int log_code = -1, log_len = -1;
  void stop_marker_stream() override { steps.push_back("marker"); }
  void close_implant_windows() override { steps.push_back("windows"); }
  void clear_panel_and_log_grid() override { steps.push_back("grid"); }
  void show_no_implant() override { steps.push_back("no implant"); }
  void move_menu_tick(int from, int to) override {
    steps.push_back("tick");
    tick_from = from;
    tick_to = to;
  }
  void cancel(ProgramState& st) override {
    steps.push_back("cancel");
    // Unlike the other hooks, this one has to call the base version, which does real work on the
    // state: the tests below rely on the values it brings back.
    ModelSelectHooks::cancel(st);
  }
  void init_ecg() override { steps.push_back("ecg"); }
  void load_offline_log(int code, int len) override {
    steps.push_back("log");
    log_code = code;
    log_len = len;
  }
  void reset_pacer_info() override { steps.push_back("info"); }
  void reload_longevity() override { steps.push_back("longevity"); }
};

TEST(ModelSelect, AppliesTheEntrysNominalSetAndForgetsTheImplant) {
  ProgramState st;
  POR_qorR(st);
  st.checked_model_item = 11;
  st.sn_hi = 0x12;
  st.sn_lo = 0x34;
  st.serial_no = 4660;
  st.batt_volts = 2.7;
  st.par.rate_idx = 3;  // a pending edit
  st.is_log_chosen = true;  // a log picked in the log browser
  RecordingHooks hooks;
  EXPECT_TRUE(select_model(st, 14, hooks));
  EXPECT_FALSE(st.is_log_chosen);
  EXPECT_EQ(st.model_code, 28);
  EXPECT_EQ(st.model_menu_idx, 14);
  EXPECT_EQ(st.checked_model_item, 14);
  EXPECT_EQ(hooks.tick_from, 11);
  EXPECT_EQ(hooks.tick_to, 14);
  // Both serial bytes are set to 255, and 255 * 256 + 255 = 65535, the serial that stands for no
  // implant.
  EXPECT_EQ(st.serial_no, 65535);
  EXPECT_EQ(st.sn_hi, 255);
  EXPECT_EQ(st.sn_lo, 255);
  EXPECT_EQ(st.batt_volts, 0);
  EXPECT_EQ(st.par.rate_idx, 15);
  EXPECT_EQ(hooks.log_code, 28);
  EXPECT_EQ(hooks.log_len, 189);
  const std::vector<std::string> order = {"marker", "windows", "grid", "no implant", "tick",
                                          "cancel",  "ecg",     "log",  "info",       "longevity"};
  EXPECT_EQ(hooks.steps, order);
}

TEST(ModelSelect, PlusEntriesPickTheirFamily) {
  const std::pair<int, int> rows[] = {{14, 28}, {17, 21}, {18, 19}, {19, 16}};
  for (auto [menu, family] : rows) {
    ProgramState st;
    RecordingHooks hooks;
    select_model(st, menu, hooks);
    EXPECT_EQ(st.model_code, family);
    // The plus families do not share one nominal mode: 16 and 19 start in mode 0, 21 and 28 in
    // mode 8.
    EXPECT_EQ(st.par.mode_idx, family == 19 || family == 16 ? 0 : 8);
  }
}

TEST(ModelSelect, CancelAfterTheNominalSetBringsBackTheAmTwin) {
  ProgramState st;
  st.par.am_on = -1;
  st.pm.am_on = -1;
  RecordingHooks hooks;
  select_model(st, 13, hooks);  // family 27: AM off after the twin copy
  EXPECT_EQ(st.model_code, 27);
  EXPECT_EQ(st.par.am_on, -1);  // Cancel copied the twin back
  EXPECT_EQ(st.rate_hyst_on, 0);
}

TEST(ModelSelect, IndexOutsideTheMenuKeepsTheFamily) {
  ProgramState st;
  POR_MarvikDR(st);
  st.par.rate_idx = 3;
  RecordingHooks hooks;
  // 21 is one past the last entry. The return value is false and the family stays, but the steps
  // around the choice still run, so the log is loaded for the old family 12.
  EXPECT_FALSE(select_model(st, 21, hooks));
  EXPECT_EQ(st.model_code, 12);
  EXPECT_EQ(st.serial_no, 65535);
  EXPECT_EQ(st.par.rate_idx, 15);  // Cancel still ran
  EXPECT_EQ(hooks.log_code, 12);
  EXPECT_EQ(hooks.log_len, 149);
}

}  // namespace

namespace {

TEST(ModelSelect, EveryEntryLeavesNothingMarkedAsChanged) {
  for (int index = 0; index <= 20; ++index) {
    ProgramState st;
    POR_MarvikDR(st);     // a family before, with arc_on -1 and its 1/0 twin
    st.par.mode_idx = 3;  // and a pending edit
    st.par.am_on = -1;
    RecordingHooks hooks;
    ASSERT_TRUE(select_model(st, index, hooks)) << index;
    // The working set and its twin write three switches differently: on is -1 in st.par and 1 in
    // st.pm. They are converted in a copy first, as a direct comparison would report a difference
    // where nothing has changed.
    ParamSet twin_view = st.par;
    twin_view.dyn_avi_on = st.par.dyn_avi_on == -1 ? 1 : 0;
    twin_view.arc_on = st.par.arc_on == -1 ? 1 : 0;
    twin_view.mri_on = st.par.mri_on == -1 ? 1 : 0;
    EXPECT_EQ(twin_view, st.pm) << index;
    EXPECT_EQ(st.serial_no, 65535);
    EXPECT_EQ(st.model_id, st.model_id_var);
  }
}

}  // namespace

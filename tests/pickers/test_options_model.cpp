#include <gtest/gtest.h>

#include <functional>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "pickers/options_model.h"

using namespace pickers;

namespace {

struct Host : PickerHost {
  explicit Host(const ProgramState& s) : st(s) {}
  const ProgramState& st;
  int updates = 0;
  void update_screen() override { ++updates; }
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
};

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { set_message_box(&box); }
  void TearDown() override { set_message_box(nullptr); }
  const OptionsView& am(int family, int mode) {
    st.model_code = family;
    st.par.mode_idx = mode;
    st.sel_options = 1;
    return dlg.activate();
  }
  ProgramState st;
  Host host{st};
  ScriptedMessageBox box;
  OptionsModel dlg{st, host};
};

TEST_F(OptionsTest, LeadMonitorStoresOnOkOnly) {
  st.sel_options = 0;
  st.par.ldmon_only_on = 1;
  st.par.autopol_on = 0;
  const auto& v = dlg.activate();
  EXPECT_EQ(v.title, "Lead Monitor");
  EXPECT_EQ(v.chk1_caption, "Monitor Only");
  EXPECT_EQ(v.chk2_caption, "Auto Pol SW");
  EXPECT_EQ(v.chk1, 1);
  EXPECT_EQ(v.chk2, 0);
  EXPECT_FALSE(v.label_visible);
  dlg.ok(0, 1);
  EXPECT_EQ(st.par.ldmon_only_on, 0);
  EXPECT_EQ(st.par.autopol_on, 1);
  EXPECT_EQ(host.updates, 1);
}

TEST_F(OptionsTest, DualModeAnnouncesAndClampsBothChannels) {
  st.par.amp_a_idx = 20;
  st.par.amp_v_idx = 20;
  const auto& v = am(21, 8);
  EXPECT_EQ(v.am_text, "A Amplitude will be 4.4V \rV Amplitude will be 4.4V ");
  EXPECT_TRUE(v.chk1_visible && v.chk2_visible);
  st.par.vsp_on = 0;
  dlg.ok(1, 1);
  EXPECT_EQ(st.par.am_a_on, 1);
  EXPECT_EQ(st.par.am_v_on, 1);
  EXPECT_EQ(st.par.amp_a_idx, 18);
  EXPECT_EQ(st.par.amp_v_idx, 18);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "VSP will be ON\r\n");
  EXPECT_EQ(st.par.vsp_on, 1);
  am(21, 8);
  dlg.ok(1, 1);
  EXPECT_EQ(box.asked.size(), 1u);  // shown once while VSP stays on
}

TEST_F(OptionsTest, Family24ClampsToItsOwnList) {
  st.par.amp_v_idx = 30;
  am(24, 9);
  dlg.ok(0, 1);
  EXPECT_EQ(st.par.amp_v_idx, 27);
  st.par.amp_v_idx = 10;
  am(24, 9);
  dlg.ok(0, 1);
  EXPECT_EQ(st.par.amp_v_idx, 12);

  // DDD: only the ventricular box; the hidden atrial box counts as unticked.
  st.par.amp_a_idx = 5;
  st.par.amp_v_idx = 25;
  const auto& v = am(24, 8);
  EXPECT_FALSE(v.chk1_visible);
  dlg.ok(1, 1);
  EXPECT_EQ(st.par.am_a_on, 0);
  ASSERT_FALSE(box.asked.empty());
  EXPECT_EQ(box.asked.back().text, "Please make sure that Amplitude is at safe value(A)");
}

TEST_F(OptionsTest, LowAmplitudeWarningsAndOtherModes) {
  st.par.amp_v_idx = 10;
  am(28, 0);
  dlg.ok(0, 0);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Please make sure that Amplitude is at safe value(V)");
  st.par.amp_v_idx = 15;
  am(28, 0);
  dlg.ok(0, 0);
  EXPECT_EQ(box.asked.size(), 1u);

  const auto& v = am(19, 4);
  EXPECT_FALSE(v.chk1_visible);
  EXPECT_TRUE(v.chk2_visible);
  EXPECT_EQ(v.chk2_caption, " AM ON");
  st.par.amp_v_idx = 3;
  dlg.ok(0, 0);
  EXPECT_EQ(box.asked.back().text, "Please make sure that Amplitude is at safe value");

  st.par.am_a_on = 1;
  st.par.am_v_on = 1;
  const auto& off = am(21, 1);  // VOO
  EXPECT_FALSE(off.chk1_visible || off.chk2_visible);
  EXPECT_TRUE(off.am_text.empty());
  const auto before = box.asked.size();
  dlg.ok(1, 1);
  EXPECT_EQ(st.par.am_a_on, 0);
  EXPECT_EQ(st.par.am_v_on, 0);
  EXPECT_EQ(box.asked.size(), before);
}

}  // namespace

// The box after OK is part of the OK: closed without its button (Escape, the close box, the
// wand's program key) nothing of the OK is stored and the dialog stays.
TEST_F(OptionsTest, WarningBoxClosedWithoutOkStoresNothing) {
  struct Case {
    int answer;
    bool stored;
  };
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    st.par = ParamSet{};
    st.par.amp_a_idx = 20;
    st.par.amp_v_idx = 20;
    st.par.vsp_on = 0;
    am(21, 8);
    const ParamSet before = st.par;
    const int updates = host.updates;
    box.answers = {c.answer};
    EXPECT_EQ(dlg.ok(1, 0), c.stored) << c.answer;
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_NE(box.asked[0].text.find("VSP will be ON"), std::string::npos);
    box.asked.clear();
    if (c.stored) {
      EXPECT_EQ(st.par.am_a_on, 1);
      EXPECT_EQ(st.par.vsp_on, 1);
      EXPECT_EQ(st.par.amp_a_idx, 18);
      EXPECT_EQ(host.updates, updates + 1);
    } else {
      EXPECT_TRUE(st.par == before);
      EXPECT_EQ(host.updates, updates);
    }
  }
}

// OK's box answered after the wand's key read an implant while it stood open (another one, or the
// same one again): the ticks were for what is gone, nothing is stored.
TEST_F(OptionsTest, WarningBoxOkAfterTheImplantWasReadStoresNothing) {
  struct Reading : MessageBoxService {
    std::function<void()> meanwhile;
    int ask(const MessageRequest&) override {
      meanwhile();
      return 1;
    }
  } wand;
  for (const int next : {28, 21}) {
    st.par = ParamSet{};
    st.par.amp_a_idx = 20;
    st.par.amp_v_idx = 20;
    st.pm = st.par;
    st.serial_no = 4830;
    am(21, 8);
    ParamSet read;
    read.amp_a_idx = 9;
    read.mode_idx = 8;
    wand.meanwhile = [&] {
      st.model_code = next;
      st.par = read;
      st.pm = read;
    };
    set_message_box(&wand);
    const int updates = host.updates;
    EXPECT_FALSE(dlg.ok(1, 0)) << next;
    set_message_box(&box);
    EXPECT_TRUE(st.par == read) << next;
    EXPECT_EQ(host.updates, updates) << next;
  }
}

// Coming back to the open dialog reads flags and amplitudes again: what the dialog shows is
// the working values, never a tick that OK did not store.
TEST_F(OptionsTest, ComingBackShowsTheWorkingValuesAgain) {
  st.model_code = 21;
  st.par.mode_idx = 8;
  st.par.amp_a_idx = 20;
  st.par.amp_v_idx = 12;
  st.par.am_a_on = 0;
  st.par.am_v_on = 1;
  st.sel_options = 1;
  const OptionsView first = dlg.open();
  EXPECT_EQ(first.chk1, 0);
  EXPECT_EQ(first.chk2, 1);
  EXPECT_EQ(first.am_text, "A Amplitude will be 4.4V \r");
  st.par.amp_a_idx = 12;  // changed in the main window meanwhile
  st.par.am_a_on = 1;
  st.par.am_v_on = 0;
  const OptionsView back = dlg.activate();
  EXPECT_EQ(back.chk1, 1);
  EXPECT_EQ(back.chk2, 0);
  EXPECT_EQ(back.am_text, "");  // the amplitudes as they are now
}

// The display update while the dialog is open: it follows what it was set up from. Nothing
// replaced keeps the ticks being made; values changed or replaced (also by the same values read
// again) set it up anew from the values now; another implant in hand closes it.
struct FollowCase {
  const char* name;
  void (*meanwhile)(ProgramState&);
  OptionsModel::Follow follows;
};

class OptionsFollow : public ::testing::TestWithParam<FollowCase> {};

TEST_P(OptionsFollow, TheDialogFollowsTheValues) {
  ProgramState st;
  Host host{st};
  OptionsModel dlg{st, host};
  st.model_code = 28;
  st.serial_no = 4660;
  st.sel_options = 0;
  dlg.open();
  GetParam().meanwhile(st);
  EXPECT_EQ(dlg.follow(), GetParam().follows);
  EXPECT_EQ(dlg.view().chk2, GetParam().follows == OptionsModel::Follow::changed ? st.par.autopol_on : 0);
}

using F = OptionsModel::Follow;
INSTANTIATE_TEST_SUITE_P(
    Meanwhile, OptionsFollow,
    ::testing::Values(FollowCase{"nothing", [](ProgramState&) {}, F::same},
                      FollowCase{"a_value_changed", [](ProgramState& s) { s.par.autopol_on = 1; }, F::changed},
                      FollowCase{"the_same_values_read_again", [](ProgramState& s) { ++s.values_replaced; }, F::changed},
                      FollowCase{"the_implants_values_changed", [](ProgramState& s) { s.pm.rate_idx = 9; }, F::changed},
                      FollowCase{"another_implant", [](ProgramState& s) { s.serial_no = 4661; }, F::gone}),
    [](const ::testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.name); });

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "pickers/picker_model.h"

using namespace pickers;

namespace {

struct FakeHost : PickerHost {
  explicit FakeHost(const ProgramState& s) : st(s) {}
  const ProgramState& st;
  int updates = 0;
  int recalcs = 0;
  int grid_refreshes = 0;
  bool closing = false;
  bool thr_visible = false;
  std::vector<std::string> cleared;
  std::vector<std::string> highlighted;
  std::map<std::string, std::string> captions;
  std::string temp_caption;

  void update_screen() override { ++updates; }
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
  void clear_opener(std::string_view n) override { cleared.emplace_back(n); }
  void set_opener_highlighted(std::string_view n) override { highlighted.emplace_back(n); }
  void set_opener_caption(std::string_view n, const std::string& c) override {
    captions[std::string(n)] = c;
  }
  // What the panel's buttons show, as the panel model would answer.
  std::map<std::string, std::string> shown;
  std::string opener_caption(std::string_view n) const override {
    const auto it = shown.find(std::string(n));
    return it == shown.end() ? std::string() : it->second;
  }
  void recalc_longevity() override { ++recalcs; }
  bool threshold_visible() const override { return thr_visible; }
  void refresh_threshold_grid() override { ++grid_refreshes; }
  void clear_threshold_button(std::string_view n) override { cleared.emplace_back(n); }
  void set_temp_rate_caption(const std::string& c) override { temp_caption = c; }
  bool is_closing() const override { return closing; }
  // The panel's buttons hidden or off now.
  std::vector<std::string> not_offered;
  bool opener_offered(std::string_view n) const override {
    return std::find(not_offered.begin(), not_offered.end(), n) == not_offered.end();
  }
};

class PickerModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_message_box(&box);
    // An implant read: its values are marked as held.
    st.serial_no = 4660;
  }
  void TearDown() override { set_message_box(nullptr); }

  const PickerView& open(PickerKind k, int sel, int family) {
    st.model_code = family;
    OpenRequest r;
    r.kind = k;
    r.selector = sel;
    return model.open(r);
  }
  std::vector<std::string> shown(const PickerView& v) {
    std::vector<std::string> out;
    for (const auto& b : v.buttons)
      if (b.visible) out.push_back(b.caption);
    return out;
  }
  int count_selected(const PickerView& v) {
    int n = 0;
    for (const auto& b : v.buttons) n += b.selected;
    return n;
  }

  ProgramState st;
  FakeHost host{st};
  ScriptedMessageBox box;
  PickerModel model{st, host};
};

TEST_F(PickerModelTest, PulseWidthTwelveListStoresIndexRepaintsAndCloses) {
  const auto& v = open(PickerKind::Fp, 0, 5);
  EXPECT_EQ(v.title, "A PW");
  EXPECT_EQ(v.height_twips, 2535);
  const auto s = shown(v);
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s.front(), "0.122");
  EXPECT_EQ(s.back(), "1.464");
  EXPECT_EQ(st.sel_pw, 0);

  EXPECT_TRUE(model.choose(3));
  EXPECT_EQ(st.par.pw_a_idx, 3);
  EXPECT_EQ(host.updates, 1);
  EXPECT_FALSE(model.is_open());
  EXPECT_EQ(host.cleared, (std::vector<std::string>{"ventricular_pulse_width_button", "lv_pulse_width_button", "pulse_width_button"}));
}

TEST_F(PickerModelTest, ButtonOutsideTheFamilyListStoresNothing) {
  st.par.pw_a_idx = 2;
  open(PickerKind::Fp, 0, 5);
  for (int b : {12, 15, 19, 20, -1, 99}) {
    EXPECT_FALSE(model.choose(b)) << b;
    EXPECT_EQ(st.par.pw_a_idx, 2);
  }
  EXPECT_TRUE(model.is_open());
  EXPECT_EQ(host.updates, 0);

  // Families 3 and 4 show their amplitudes off the list disabled: not a choice either.
  st.par.amp_a_idx = 15;
  open(PickerKind::Fam, 0, 4);
  EXPECT_TRUE(model.view().buttons[10].visible);
  EXPECT_FALSE(model.view().buttons[10].enabled);
  EXPECT_FALSE(model.choose(10));
  EXPECT_FALSE(model.choose(47));  // 7.5 V is offered on family 3 only
  EXPECT_EQ(st.par.amp_a_idx, 15);
  EXPECT_TRUE(model.choose(22));
  EXPECT_EQ(st.par.amp_a_idx, 22);
}

TEST_F(PickerModelTest, MarksPendingImplantAndEnergyRule) {
  st.par.pw_a_idx = 4;
  st.pm.pw_a_idx = 4;
  st.par.pw_v_idx = 2;
  st.pm.pw_v_idx = 6;
  st.model_code = 12;
  OpenRequest r{PickerKind::Fp, 0};
  r.energy_partner = "amplitude_button";
  host.shown["amplitude_button"] = "7.5 V";
  host.shown["ventricular_amplitude_button"] = "2.5 V";
  const auto& v = model.open(r);
  EXPECT_TRUE(v.buttons[4].selected);
  EXPECT_TRUE(v.buttons[4].implant_mark);
  EXPECT_EQ(v.buttons[4].ink, Ink::Black);
  EXPECT_EQ(count_selected(v), 1);
  // 1.0 x 7.5 x 10 = 75 stays; 1.1 and above reach 76.
  EXPECT_EQ(v.buttons[10].caption, "1");
  EXPECT_EQ(v.buttons[10].ink, Ink::Blue);
  for (int i = 11; i <= 15; ++i) EXPECT_EQ(v.buttons[i].ink, Ink::Red) << i;

  // Reopened for the ventricle at 2.5 V: nothing of the first opening remains.
  r.selector = 1;
  r.energy_partner = "ventricular_amplitude_button";
  const auto& v2 = model.open(r);
  EXPECT_EQ(st.sel_pw, 1);
  for (int i = 0; i <= 15; ++i) EXPECT_NE(v2.buttons[i].ink, Ink::Red) << i;
  EXPECT_TRUE(v2.buttons[2].selected);
  EXPECT_FALSE(v2.buttons[4].selected);
  EXPECT_TRUE(v2.buttons[6].implant_mark);
  EXPECT_FALSE(v2.buttons[4].implant_mark);
}

// The pulse-width picker set up again (it became the active window) rates its values against the
// amplitude the panel shows then, not the one it showed when the picker opened.
TEST_F(PickerModelTest, PulseWidthSetUpAgainReadsTheAmplitudeShownNow) {
  st.model_code = 12;
  OpenRequest r{PickerKind::Fp, 0};
  r.energy_partner = "amplitude_button";
  host.shown["amplitude_button"] = "7.5 V";
  model.open(r);
  EXPECT_EQ(model.view().buttons[15].ink, Ink::Red);  // 1.5 ms
  host.shown["amplitude_button"] = "2.5 V";
  model.refresh();
  for (int i = 0; i <= 15; ++i) EXPECT_NE(model.view().buttons[i].ink, Ink::Red) << i;
  host.shown["amplitude_button"] = "7.5 V";
  model.refresh();
  EXPECT_EQ(model.view().buttons[11].ink, Ink::Red);  // 1.1 ms
  EXPECT_EQ(model.view().buttons[10].ink, Ink::Blue); // 1 ms: 75
}

// Family 11 also marks the buttons whose text is the amplitude the panel shows.
TEST_F(PickerModelTest, Family11MarksTheAmplitudeThePanelShows) {
  struct Case {
    const char* shown;
    int working;
    std::vector<int> marked;
  };
  const Case cases[] = {
      {"1.4 V", 8, {8}},     // the panel and the pending value agree
      {"1.4 V", 20, {8}},    // a pending 3.3 V beyond the rows shown: the panel's value marked
      {"2.5 V", 3, {3, 15}}, // both marked
      {"---", 3, {3}},       // an unread amplitude names no button
  };
  for (const Case& c : cases) {
    st.par.amp_a_idx = c.working;
    host.shown["amplitude_button"] = c.shown;
    const auto& v = open(PickerKind::Fam, 0, 11);
    std::vector<int> marked;
    for (int i = 0; i < static_cast<int>(v.buttons.size()); ++i)
      if (v.buttons[static_cast<std::size_t>(i)].selected && v.buttons[static_cast<std::size_t>(i)].visible)
        marked.push_back(i);
    EXPECT_EQ(marked, c.marked) << c.shown << " " << c.working;
  }
}

// A choice whose box is closed without OK is undone whole; OK does all of it.
TEST_F(PickerModelTest, BoxedChoicesClosedWithoutOkLeaveTheWorkingSet) {
  struct Case {
    const char* what;
    int family;
    PickerKind kind;
    int sel;
    int button;
    std::function<void(ParamSet&)> set_up;
    std::function<bool(const ParamSet&)> done;  // the whole choice, after OK
  };
  const Case cases[] = {
      {"24 ventricle", 24, PickerKind::Fam, 1, 31, [](ParamSet& p) { p.am_v_on = 1; p.amp_v_idx = 21; },
       [](const ParamSet& p) { return p.amp_v_idx == 31 && p.am_v_on == 0; }},
      {"9 above 4.5 V", 9, PickerKind::Fam, 0, 29, [](ParamSet& p) { p.am_on = -1; p.amp_a_idx = 21; },
       [](const ParamSet& p) { return p.amp_a_idx == 29 && p.am_on == 0; }},
      {"25 below 2.7 V", 25, PickerKind::Fam, 0, 15, [](ParamSet& p) { p.am_on = -1; p.amp_a_idx = 21; },
       [](const ParamSet& p) { return p.amp_a_idx == 15 && p.am_on == 0; }},
      {"19 one channel", 19, PickerKind::Fam, 1, 20, [](ParamSet& p) { p.am_v_on = 1; p.amp_v_idx = 15; },
       [](const ParamSet& p) { return p.amp_v_idx == 20 && p.am_v_on == 0; }},
      // AM goes off in the family screen's run that follows, where the change is named.
      {"25 mode VOO", 25, PickerKind::fmd, 0, 1, [](ParamSet& p) { p.am_on = -1; p.mode_idx = 0; },
       [](const ParamSet& p) { return p.mode_idx == 1; }},
  };
  for (const Case& c : cases)
    for (int answer : {0, 1}) {
      st.par = ParamSet{};
      c.set_up(st.par);
      open(c.kind, c.sel, c.family);
      const ParamSet before = st.par;
      const int updates = host.updates;
      box.asked.clear();
      box.answers = {answer};
      EXPECT_EQ(model.choose(c.button), answer == 1) << c.what;
      EXPECT_EQ(box.asked.size(), 1u) << c.what;
      if (answer == 1) {
        EXPECT_TRUE(c.done(st.par)) << c.what;
        EXPECT_FALSE(model.is_open()) << c.what;
      } else {
        EXPECT_TRUE(st.par == before) << c.what;
        EXPECT_EQ(host.updates, updates) << c.what;
        EXPECT_TRUE(model.is_open()) << c.what;
        model.close();
      }
    }
}

// The box of a choice answered with OK after the wand's key read an implant while it stood open:
// another implant (the picker closed under the box), or the same one with its values read again.
// The choice was for what is gone: nothing of it is stored.
TEST_F(PickerModelTest, BoxedChoiceOkAfterTheImplantWasReadStoresNothing) {
  struct Reading : MessageBoxService {
    std::function<void()> meanwhile;
    int ask(const MessageRequest&) override {
      meanwhile();
      return 1;
    }
  } wand;
  struct Case {
    const char* what;
    int family;
    PickerKind kind;
    int button;
    std::function<void(ParamSet&)> set_up;
    int next_family;  // read while the box is open
    bool closes;      // the application closes the picker when another implant is read
  };
  const Case cases[] = {
      {"9 amplitude, then 11", 9, PickerKind::Fam, 29, [](ParamSet& p) { p.am_on = -1; p.amp_a_idx = 21; }, 11, true},
      {"9 amplitude, read again", 9, PickerKind::Fam, 29, [](ParamSet& p) { p.am_on = -1; p.amp_a_idx = 21; }, 9, false},
      {"21 amplitude, then 28", 21, PickerKind::Fam, 20, [](ParamSet& p) { p.am_a_on = 1; p.amp_a_idx = 15; }, 28, true},
      {"25 mode, then 27", 25, PickerKind::fmd, 1, [](ParamSet& p) { p.am_on = -1; p.mode_idx = 0; }, 27, true},
      {"25 mode, read again", 25, PickerKind::fmd, 1, [](ParamSet& p) { p.am_on = -1; p.mode_idx = 0; }, 25, false},
  };
  for (const Case& c : cases) {
    st.par = ParamSet{};
    c.set_up(st.par);
    st.pm = st.par;
    st.serial_no = 4830;
    open(c.kind, 0, c.family);
    ParamSet read;  // what the implant read under the box holds
    read.amp_a_idx = 7;
    read.mode_idx = 3;
    wand.meanwhile = [&] {
      st.model_code = c.next_family;
      st.par = read;
      st.pm = read;
      if (c.closes) model.close();
    };
    set_message_box(&wand);
    const int updates = host.updates;
    EXPECT_FALSE(model.choose(c.button)) << c.what;
    set_message_box(&box);
    EXPECT_TRUE(st.par == read) << c.what;
    EXPECT_TRUE(st.pm == read) << c.what;
    EXPECT_EQ(host.updates, updates) << c.what;
    EXPECT_EQ(model.is_open(), !c.closes) << c.what;
    model.close();
  }
}

TEST(EnergyRule, ReadsThePartnersFirstThreeCharacters) {
  EXPECT_TRUE(energy_too_high("1.2 ms", "6.4"));    // 76.8
  EXPECT_FALSE(energy_too_high("1.2 ms", "6.3"));   // 75.6
  EXPECT_FALSE(energy_too_high("0.07 ms", "7.5"));  // reads 0.0
  EXPECT_TRUE(energy_too_high(" 7.6 V", "1.0"));    // exactly 76
  EXPECT_FALSE(energy_too_high("", "7.5"));
  EXPECT_FALSE(energy_too_high("1.05 ms", "7.5"));  // the partner reads "1.0": 75
  EXPECT_TRUE(energy_too_high("7.5 V", "1.05"));    // the candidate reads whole: 78.75
}

TEST_F(PickerModelTest, AmplitudeTwoAndThreeChoiceLists) {
  for (int family : {5, 6, 10}) {
    st.par.amp_v_idx = 1;
    st.pm.amp_v_idx = 0;
    const auto& v = open(PickerKind::Fam, 1, family);
    EXPECT_TRUE(v.buttons[0].selected);  // "2.5"
    EXPECT_TRUE(v.buttons[1].implant_mark);
    EXPECT_EQ(shown(v), (std::vector<std::string>{"2.5", "5.0"}));
    EXPECT_TRUE(model.choose(1));
    EXPECT_EQ(st.par.amp_v_idx, 0) << family;
  }
  st.par.amp_a_idx = 0;
  st.par.amp35_a_on = 1;
  const auto& v = open(PickerKind::Fam, 0, 7);
  EXPECT_EQ(shown(v), (std::vector<std::string>{"2.5", "3.5", "5.0"}));
  EXPECT_TRUE(v.buttons[1].selected);
  EXPECT_EQ(count_selected(v), 1);
  EXPECT_TRUE(model.choose(0));
  EXPECT_EQ(st.par.amp_a_idx, 1);
  EXPECT_EQ(st.par.amp35_a_on, 0);
  open(PickerKind::Fam, 0, 8);
  EXPECT_TRUE(model.choose(1));
  EXPECT_EQ(st.par.amp_a_idx, 0);
  EXPECT_EQ(st.par.amp35_a_on, 1);
}

TEST_F(PickerModelTest, AmplitudeAutoMeasureChecks) {
  // Plus family, both AM on, both amplitudes outside 8..18: one box, OK clears both flags.
  st.par.am_a_on = 1;
  st.par.am_v_on = 1;
  st.par.amp_v_idx = 20;
  st.pm.amp_a_idx = 10;
  st.pm.amp_v_idx = 12;
  open(PickerKind::Fam, 0, 21);
  box.answers = {1};
  ASSERT_TRUE(model.choose(3));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "A AM will be OFF\r\nV AM will be OFF");
  EXPECT_EQ(box.asked[0].icon, "excl");
  EXPECT_EQ(st.par.am_a_on, 0);
  EXPECT_EQ(st.par.am_v_on, 0);
  EXPECT_EQ(st.par.amp_a_idx, 3);

  // Closed without OK: the choice is undone whole. A pending ventricular 3.5 V stays pending,
  // the atrium keeps its value, both flags stay on, nothing is repainted and the picker stays.
  st.par.am_a_on = 1;
  st.par.am_v_on = 1;
  st.par.amp_v_idx = 15;
  st.par.amp_a_idx = 12;
  open(PickerKind::Fam, 0, 21);
  const int updates = host.updates;
  box.answers = {0};
  EXPECT_FALSE(model.choose(20));
  EXPECT_EQ(st.par.amp_a_idx, 12);
  EXPECT_EQ(st.par.amp_v_idx, 15);
  EXPECT_EQ(st.par.am_a_on, 1);
  EXPECT_EQ(st.par.am_v_on, 1);
  EXPECT_EQ(host.updates, updates);
  EXPECT_TRUE(model.is_open());
  model.close();

  // Family 24: the ventricular value decides, whichever chamber was chosen.
  box.asked.clear();
  st.par.am_v_on = 1;
  st.par.amp_v_idx = 28;
  open(PickerKind::Fam, 0, 24);
  ASSERT_TRUE(model.choose(20));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "V AM will be OFF");
  EXPECT_EQ(st.par.am_v_on, 0);

  // Family 9 warns above 4.5 V even when AM is already off.
  box.asked.clear();
  st.par.am_on = 0;
  open(PickerKind::Fam, 0, 9);
  ASSERT_TRUE(model.choose(29));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Auto measure will be OFF above 4.5 Volts");
  EXPECT_EQ(st.par.am_on, 0);

  // Rate responsive single chamber: 2.5 V switches AM off, 2.7 V does not.
  box.asked.clear();
  st.par.am_on = -1;
  open(PickerKind::Fam, 0, 25);
  ASSERT_TRUE(model.choose(16));
  EXPECT_TRUE(box.asked.empty());
  EXPECT_EQ(st.par.am_on, -1);
  open(PickerKind::Fam, 0, 25);
  ASSERT_TRUE(model.choose(15));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Auto measure will be ON between 2.5V and 4.5V");
  EXPECT_EQ(st.par.am_on, 0);
}

TEST_F(PickerModelTest, AvDelayCouplingAndSelectors) {
  struct Case {
    int family, sel, button, pavi, savi, alv;
  };
  const Case cases[] = {
      {12, 0, 5, 5, 4, 0},   {12, 0, 0, 0, 9, 0},  {12, 1, 7, 8, 7, 0}, {12, 1, 22, 3, 22, 0},
      {6, 1, 3, 3, 9, 0},    {6, 2, 4, 3, 9, 4},   {21, 8, 6, 3, 9, 6},
      {12, 2, 4, 3, 9, 0},  // no A-LV delay on the six families: nothing stored
  };
  for (const auto& c : cases) {
    st.par.pavi_idx = 3;
    st.par.savi_idx = 9;
    st.par.alv_delay_idx = 0;
    open(PickerKind::av_delay_picker, c.sel, c.family);
    if (c.family == 12 && c.sel == 2) {
      EXPECT_FALSE(model.choose(c.button));
      continue;
    }
    ASSERT_TRUE(model.choose(c.button)) << c.family << "/" << c.sel;
    EXPECT_EQ(st.par.pavi_idx, c.pavi) << c.family << "/" << c.sel;
    EXPECT_EQ(st.par.savi_idx, c.savi) << c.family << "/" << c.sel;
    EXPECT_EQ(st.par.alv_delay_idx, c.alv) << c.family << "/" << c.sel;
  }
  st.par.dyn_avi1_idx = 1;
  st.pm.dyn_avi1_idx = 1;
  // The window keeps its design height for these steps; of its first four rows the fifteen
  // delays the step fields hold are offered, not button 15, which repeats button 8's delays.
  const auto& dyn = open(PickerKind::av_delay_picker, 6, 6);
  EXPECT_EQ(shown(dyn).size(), 15u);
  EXPECT_EQ(dyn.buttons[14].caption, " 272");
  EXPECT_FALSE(model.choose(15));
  EXPECT_FALSE(model.choose(16));
  EXPECT_EQ(count_selected(dyn), 0);  // these steps mark the implant's value only
  EXPECT_TRUE(dyn.buttons[1].implant_mark);
  EXPECT_EQ(dyn.buttons[0].caption, " 53");
  ASSERT_TRUE(model.choose(2));
  EXPECT_EQ(st.par.dyn_avi1_idx, 2);
  const auto& v = open(PickerKind::av_delay_picker, 1, 6);
  EXPECT_EQ(v.buttons[0].caption, " 53");
  EXPECT_EQ(v.title, "Sensitivity AV Interval");
  EXPECT_FALSE(v.buttons[15].visible);
}

TEST_F(PickerModelTest, AvIntervalUnloadLeavesFamily21Openers) {
  open(PickerKind::av_delay_picker, 8, 21);
  model.close();
  EXPECT_TRUE(host.cleared.empty());
  open(PickerKind::av_delay_picker, 0, 12);
  model.close();
  EXPECT_EQ(host.cleared.size(), 6u);
}

TEST_F(PickerModelTest, RefractoryKeepsThePvarpOnTheOlderDualFamilies) {
  st.par.refr_a_idx = 5;
  st.par.pvarp_idx = 2;
  open(PickerKind::Frf, 0, 6);
  ASSERT_TRUE(model.choose(3));
  EXPECT_EQ(st.par.refr_a_idx, 3);
  EXPECT_EQ(st.par.pvarp_idx, 4);
  EXPECT_EQ(host.highlighted, (std::vector<std::string>{"refractory_button"}));

  st.par.refr_a_idx = 5;
  st.par.pvarp_idx = 2;
  open(PickerKind::Frf, 2, 6);
  EXPECT_TRUE(model.view().buttons[7].selected);  // the PVARP's button: refr_a + offset
  ASSERT_TRUE(model.choose(3));
  EXPECT_EQ(st.par.pvarp_idx, -2);

  st.par.refr_a_idx = 5;
  open(PickerKind::Frf, 2, 12);
  ASSERT_TRUE(model.choose(6));
  EXPECT_EQ(st.par.pvarp_idx, 6);
}

TEST_F(PickerModelTest, UpperRateStoresCodeOrIndexAndResetsTheSelector) {
  open(PickerKind::Furd, 1, 6);
  ASSERT_TRUE(model.choose(24));
  EXPECT_EQ(st.par.urate_idx, 39);
  EXPECT_EQ(st.sel_param, 1);

  open(PickerKind::Furd, 7, 25);
  ASSERT_TRUE(model.choose(0));
  EXPECT_EQ(st.par.urate_idx, 24);
  EXPECT_EQ(st.sel_param, 0);

  open(PickerKind::Furd, 8, 13);
  ASSERT_TRUE(model.choose(0));
  EXPECT_EQ(st.par.rr_urate_idx, 24);

  open(PickerKind::Furd, 17, 12);
  ASSERT_TRUE(model.choose(5));
  EXPECT_EQ(st.par.at_rate_idx, 5);
  EXPECT_EQ(st.sel_param, 0);

  open(PickerKind::furs, 1, 3);
  ASSERT_TRUE(model.choose(11));
  EXPECT_EQ(st.par.urate_idx, 11);

  open(PickerKind::furs, 23, 16);
  ASSERT_TRUE(model.choose(2));
  EXPECT_EQ(st.par.night_min_idx, 2);
  EXPECT_EQ(st.sel_param, 23);

  open(PickerKind::Futr, 27, 6);
  ASSERT_TRUE(model.choose(1));
  EXPECT_EQ(st.par.urate_mode_idx, 1);
  EXPECT_EQ(host.captions["upper_rate_mode_button"], "2:1 Block");
  host.captions.clear();
  open(PickerKind::Futr, 28, 21);
  ASSERT_TRUE(model.choose(2));
  EXPECT_EQ(st.par.pol_lv_idx, 2);
  EXPECT_TRUE(host.captions.empty());
}

TEST_F(PickerModelTest, HysteresisByFamilyGroup) {
  st.par.hyst_idx = 6;
  st.rate_hyst_on = -1;
  open(PickerKind::fhy, 0, 25);
  ASSERT_TRUE(model.choose(0));
  EXPECT_EQ(st.rate_hyst_on, 0);
  EXPECT_EQ(st.par.hyst_idx, 6);
  EXPECT_EQ(st.sel_hyst, 0);
  // The hysteresis kept behind its switch is not the value chosen: the list marks OFF, as the
  // panel shows it.
  EXPECT_TRUE(open(PickerKind::fhy, 0, 25).buttons[0].selected);
  EXPECT_FALSE(open(PickerKind::fhy, 0, 25).buttons[6].selected);

  st.av_hyst_on = -1;
  st.rate_hyst_on = 0;
  st.par.hyst_idx = 3;
  open(PickerKind::fhy, 0, 24);
  ASSERT_TRUE(model.choose(3));
  EXPECT_EQ(st.par.av_hyst_idx, 3);
  EXPECT_EQ(st.par.hyst_idx, 0);

  st.par.hyst_idx = 0;
  st.pm.hyst_idx = 2;
  const auto& v = open(PickerKind::fhy, 0, 2);
  EXPECT_TRUE(v.buttons[0].selected && v.buttons[5].selected);
  EXPECT_TRUE(v.buttons[2].implant_mark);
  EXPECT_FALSE(v.buttons[7].implant_mark);
  ASSERT_TRUE(model.choose(7));
  EXPECT_EQ(st.par.hyst_idx, 2);
}

TEST_F(PickerModelTest, ModeChoiceWarnsWhenAutoMeasureGoesOff) {
  st.par.am_on = -1;
  open(PickerKind::fmd, 0, 25);
  ASSERT_TRUE(model.choose(1));
  EXPECT_EQ(st.par.mode_idx, 1);
  // The rate-responsive single-chamber screen switches it off in the update that follows, where
  // the change is named (screens_test_screen_change_names).
  EXPECT_EQ(st.par.am_on, -1);
  EXPECT_EQ(host.updates, 1);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "AM will be OFF, Please check Amplitude is at safe value");

  box.asked.clear();
  st.par.am_on = -1;
  open(PickerKind::fmd, 0, 12);
  ASSERT_TRUE(model.choose(1));
  EXPECT_TRUE(box.asked.empty());
  EXPECT_EQ(st.par.am_on, -1);

  // Family 8 relabels button 3; family 12 then sees the design captions again.
  EXPECT_EQ(open(PickerKind::fmd, 0, 8).buttons[3].caption, "ODO");
  const auto& v = open(PickerKind::fmd, 0, 12);
  EXPECT_EQ(v.buttons[3].caption, "OVO");
  EXPECT_EQ(shown(v).size(), 26u);
}

TEST_F(PickerModelTest, RatePickerTemporaryRateAndFamily4Refractory) {
  open(PickerKind::Frt, 3, 12);
  ASSERT_TRUE(model.choose(4));  // 100 bpm: 600 ms, 76.8 steps
  EXPECT_EQ(st.temp_rate_idx, 4);
  EXPECT_EQ(st.temp_rate_code, 255 - 76);
  EXPECT_EQ(host.temp_caption, "100 BPM");
  EXPECT_EQ(st.sel_param, 0);
  EXPECT_EQ(host.updates, 0);

  // The single-chamber rate-responsive list offers the rows its window shows: 32..120 bpm.
  open(PickerKind::Frt, 3, 25);
  for (int i : {45, 80, 98}) EXPECT_FALSE(model.choose(i)) << i;
  EXPECT_EQ(st.temp_rate_idx, 4);
  ASSERT_TRUE(model.choose(44));
  EXPECT_EQ(st.temp_rate_code, 44);
  EXPECT_EQ(host.temp_caption, "120 BPM");

  const int expected[][2] = {{11, 15}, {12, 8}, {22, 8}, {23, 5}, {31, 5}, {32, 0}};
  for (const auto& e : expected) {
    open(PickerKind::Frt, 0, 4);
    ASSERT_TRUE(model.choose(e[0]));
    EXPECT_EQ(st.par.refr_a_idx, e[1]) << e[0];
  }
}

TEST_F(PickerModelTest, LongevityAndThresholdHandOver) {
  // Sensitivity does not consume life_recalc; the pulse width does, once.
  st.life_recalc = -1;
  open(PickerKind::Fsn, 0, 12);
  ASSERT_TRUE(model.choose(1));
  EXPECT_EQ(st.life_recalc, -1);
  EXPECT_EQ(host.recalcs, 0);
  open(PickerKind::Fp, 0, 12);
  model.close();
  EXPECT_EQ(st.life_recalc, -1);  // closed without a choice
  open(PickerKind::Fp, 0, 12);
  ASSERT_TRUE(model.choose(1));
  EXPECT_EQ(st.life_recalc, 0);
  EXPECT_EQ(host.recalcs, 1);

  // The threshold window's row is refreshed once from the unload.
  st.thr_grid_refresh = -1;
  open(PickerKind::Fam, 0, 12);
  ASSERT_TRUE(model.choose(20));
  EXPECT_EQ(host.grid_refreshes, 1);
  EXPECT_EQ(st.thr_grid_refresh, 0);
  EXPECT_NE(std::find(host.cleared.begin(), host.cleared.end(), "amplitude_row"), host.cleared.end());

  // furs never looks at the flag.
  st.thr_grid_refresh = -1;
  open(PickerKind::furs, 22, 16);
  model.close();
  EXPECT_EQ(st.thr_grid_refresh, -1);
}

TEST_F(PickerModelTest, ProgramEndLeavesTheGuardedPickersAlone) {
  host.closing = true;
  for (PickerKind k : {PickerKind::Fam, PickerKind::Frt, PickerKind::Frtms}) {
    host.cleared.clear();
    open(k, 0, 12);
    model.close();
    EXPECT_TRUE(host.cleared.empty());
  }
  open(PickerKind::Fsn, 0, 12);
  model.close();
  EXPECT_EQ(host.cleared, (std::vector<std::string>{"sensitivity_button", "ventricular_sensitivity_button"}));
}

struct TestRules : PickerRules {
  RuleMark mark(const ProgramState&, const PickerView&, const Offer& o) const override {
    if (o.button == 1) return RuleMark::under_implant;
    if (o.button == 2) return RuleMark::over_implant;
    return RuleMark::none;
  }
};

TEST_F(PickerModelTest, RuleMarksAboveOrBelowTheImplantsBlack) {
  TestRules rules;
  PickerModel m(st, host, &rules);
  st.model_code = 12;
  st.par.blank_idx = 1;
  st.pm.blank_idx = 1;
  const auto& v = m.open({PickerKind::Fbl, 0});
  EXPECT_EQ(v.buttons[1].ink, Ink::Black);
  EXPECT_TRUE(v.buttons[1].implant_mark);
  st.pm.blank_idx = 2;
  const auto& v2 = m.open({PickerKind::Fbl, 0});
  EXPECT_EQ(v2.buttons[1].ink, Ink::Red);
  EXPECT_EQ(v2.buttons[2].ink, Ink::Red);
  EXPECT_TRUE(v2.buttons[2].implant_mark);
  EXPECT_EQ(v2.buttons[0].ink, Ink::Blue);
  ASSERT_TRUE(m.choose(2));  // a red value can still be chosen
  EXPECT_EQ(st.par.blank_idx, 2);
  EXPECT_EQ(host.captions["blanking_button"], "52 ms");
}

TEST_F(PickerModelTest, CountsStoreBySelector) {
  struct Case {
    int family, sel, button, ParamSet::*field, want;
  };
  const Case cases[] = {
      {9, 11, 4, &ParamSet::rdrop_det1_idx, 4}, {9, 13, 7, &ParamSet::rdrop_dur_idx, 7},
      {25, 14, 3, &ParamSet::rr_slope_idx, 12}, {24, 14, 3, &ParamSet::rr_slope_idx, 3},
      {16, 18, 2, &ParamSet::at_entry_idx, 2},  {16, 16, 5, &ParamSet::rr_up_idx, 5},
  };
  for (const auto& c : cases) {
    open(PickerKind::Frmbeats, c.sel, c.family);
    ASSERT_TRUE(model.choose(c.button));
    EXPECT_EQ(st.par.*c.field, c.want) << c.sel;
    EXPECT_EQ(st.sel_param, 0);
  }
  // The second detection offers 1..7 only.
  open(PickerKind::Frmbeats, 12, 9);
  EXPECT_FALSE(model.choose(7));
}

// Two pickers open at once (a restored main window leaves the first one open): a choice in
// either is stored by the selector it was opened with, whatever the later opener set the shared
// one to.
TEST_F(PickerModelTest, TwoOpenPickersEachStoreByTheirOwnSelector) {
  struct Case {
    const char* what;
    int family;
    PickerKind first;
    int first_sel;
    PickerKind second;
    int second_sel;
    int button;
    int ParamSet::*stored;
    int want;
    int ParamSet::*untouched;
  };
  const Case cases[] = {
      {"AT entry count, then the upper rate opened", 16, PickerKind::Frmbeats, 18, PickerKind::Furd, 7, 2,
       &ParamSet::at_entry_idx, 2, &ParamSet::urate_idx},
      {"upper rate, then the rate-drop rate opened", 28, PickerKind::Furd, 7, PickerKind::frdrt, 8, 3,
       &ParamSet::urate_idx, 3, &ParamSet::rr_urate_idx},
      {"sensor upper rate, then the night hour opened", 19, PickerKind::Furd, 8, PickerKind::furs, 22, 4,
       &ParamSet::rr_urate_idx, 4, &ParamSet::night_hour},
      {"LV polarity, then the AT exit count opened", 21, PickerKind::Futr, 28, PickerKind::Frmbeats, 19, 1,
       &ParamSet::pol_lv_idx, 1, &ParamSet::at_exit_idx},
      {"night minute, then the upper rate behaviour opened", 28, PickerKind::furs, 23, PickerKind::Futr, 27, 2,
       &ParamSet::night_min_idx, 2, &ParamSet::urate_mode_idx},
  };
  for (const Case& c : cases) {
    st = ProgramState{};
    st.model_code = c.family;
    st.par.*c.untouched = 7;
    st.par.*c.stored = 0;
    PickerModel second{st, host};
    model.open(OpenRequest(c.first, c.first_sel));
    second.open(OpenRequest(c.second, c.second_sel));
    ASSERT_TRUE(model.choose(c.button)) << c.what;
    EXPECT_EQ(st.par.*c.stored, c.want) << c.what;
    EXPECT_EQ(st.par.*c.untouched, 7) << c.what;
    second.close();
  }
}

// The amplitude picker opened for one chamber keeps storing for it when another opener (the
// threshold window's row) set the shared selector since.
TEST_F(PickerModelTest, AmplitudeStoresForTheChamberItWasOpenedFor) {
  st.model_code = 21;
  st.par.amp_v_idx = 10;
  st.par.amp_lv_idx = 10;
  open(PickerKind::Fam, 2, 21);
  st.sel_amp = 1;
  ASSERT_TRUE(model.choose(12));
  EXPECT_EQ(st.par.amp_lv_idx, 12);
  EXPECT_EQ(st.par.amp_v_idx, 10);
}

// Family 9, serials 9000..9050, lists the sensitivity by the chamber the mode senses. A picker
// opened in AAI and set up again after the implant was read back in VVI shows the ventricular
// list, marks the implant's value on it, and its "1.0" stores the index of 1.0 mV there.
TEST_F(PickerModelTest, SetUpAgainTheSensitivityListFollowsTheModeReadBack) {
  st.model_code = 9;
  st.serial_no = 9020;
  st.par.sens_a_idx = st.pm.sens_a_idx = 2;  // AAI: 0.5 mV
  host.shown["mode_button"] = "AAI";
  OpenRequest r(PickerKind::Fsn, 0);
  r.mode_caption = "AAI";
  const PickerView& v = model.open(r);
  ASSERT_EQ(shown(v).front(), "0.25");

  // Read back in VVI holding 2.0 mV (index 2 of the ventricular list).
  host.shown["mode_button"] = "VVI";
  model.refresh();
  ASSERT_TRUE(model.is_open());
  EXPECT_EQ(shown(model.view()),
            (std::vector<std::string>{"1.0", "1.4", "2.0", "2.8", "4.0", "5.6", "8.0", "11.2"}));
  const PickerButton& held = model.view().buttons[2];
  EXPECT_TRUE(held.implant_mark);
  EXPECT_EQ(held.caption, "2.0");
  ASSERT_TRUE(model.choose(0));
  EXPECT_EQ(st.par.sens_a_idx, 0);
}

// A picker set up again closes where what it was opened for is gone: another implant in hand,
// its opener hidden or off in the mode read back, or no list for that mode. Nothing is stored
// by a click on it.
TEST_F(PickerModelTest, SetUpAgainClosesWhereItsListNoLongerApplies) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"another serial", [&] { st.serial_no = 2400; }},
      {"another family", [&] { st.model_code = 24; }},
      {"another identification byte", [&] { st.model_id = 7; }},
      {"opener hidden", [&] { host.not_offered = {"ventricular_sensitivity_button"}; }},
  };
  for (const Case& c : cases) {
    st = ProgramState{};
    st.model_code = 12;
    st.serial_no = 1234;
    host.not_offered.clear();
    OpenRequest r(PickerKind::Fsn, 1);
    r.opener = "ventricular_sensitivity_button";
    model.open(r);
    c.change();
    model.refresh();
    EXPECT_FALSE(model.is_open()) << c.what;
  }
  // A click on a picker of the implant before, without a set-up in between.
  st = ProgramState{};
  st.model_code = 12;
  st.serial_no = 1234;
  st.par.sens_v_idx = 1;
  model.open(OpenRequest(PickerKind::Fsn, 1));
  st.serial_no = 1235;
  EXPECT_FALSE(model.choose(3));
  EXPECT_FALSE(model.is_open());
  EXPECT_EQ(st.par.sens_v_idx, 1);
}

}  // namespace

namespace {

// A host whose openers make another request once the panel has changed (another mode switched
// the hysteresis opener from AV delay to rate), or none (the opener opens nothing now).
struct ReopeningHost : FakeHost {
  using FakeHost::FakeHost;
  std::optional<std::optional<OpenRequest>> now;  // unset: the request as opened
  std::optional<OpenRequest> request_now(const OpenRequest& was) const override {
    return now ? *now : std::optional<OpenRequest>(was);
  }
};

}  // namespace

// A picker set up again takes the request its opener makes now: title and size follow the
// panel; an opener that opens nothing now, or another kind of picker, closes it. A picker of
// no opener keeps its request.
TEST(PickerModelSetUpAgain, TakesTheRequestItsOpenerMakesNow) {
  ScriptedMessageBox box;
  set_message_box(&box);
  const struct {
    const char* name;
    std::string opener;
    std::optional<std::optional<OpenRequest>> now;
    bool open_after;
    std::string title_after;
  } cases[] = {
      {"opener's title now", "hysteresis_button",
       std::optional<OpenRequest>([] {
         OpenRequest r(PickerKind::fhy, 0);
         r.title = "Hysteresis BPM";
         r.width_twips = 4905;
         r.opener = "hysteresis_button";
         return r;
       }()),
       true, "Hysteresis BPM"},
      {"opener opens nothing now", "hysteresis_button", std::optional<OpenRequest>(), false, ""},
      {"another kind now", "hysteresis_button", std::optional<OpenRequest>(OpenRequest(PickerKind::Frt, 0)), false,
       ""},
      {"no opener keeps its request", "", std::nullopt, true, "AV Hysteresis ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st;
    st.model_code = 28;
    st.serial_no = 4660;
    st.av_hyst_on = -1;
    ReopeningHost host(st);
    PickerModel model(st, host);
    OpenRequest r(PickerKind::fhy, 0);
    r.title = "AV Hysteresis ms";
    r.width_twips = 2535;
    r.opener = c.opener;
    model.open(r);
    ASSERT_EQ(model.view().title, "AV Hysteresis ms");
    st.av_hyst_on = 0;
    st.rate_hyst_on = -1;
    host.now = c.now;
    model.refresh();
    EXPECT_EQ(model.is_open(), c.open_after);
    if (c.open_after) {
      EXPECT_EQ(model.view().title, c.title_after);
    }
  }
  set_message_box(nullptr);
}

// While a threshold test runs a picker of the main window's panel takes no choice and shows its
// values off; the threshold window's own pickers (no panel opener) still take one. Once the test
// has ended, the panel's picker takes a choice again.
TEST(PickerModelSetUpAgain, ATestHoldsThePanelsPickers) {
  ScriptedMessageBox box;
  set_message_box(&box);
  const struct {
    const char* name;
    std::string opener;
    bool running;
    bool taken;
  } cases[] = {{"panel picker, test running", "rate_bpm_button", true, false},
               {"panel picker, no test", "rate_bpm_button", false, true},
               {"threshold window's picker, test running", "", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st;
    st.model_code = 5;
    st.serial_no = 500;
    st.thr.running = c.running;
    FakeHost host(st);
    PickerModel model(st, host);
    OpenRequest r(PickerKind::Frtms, 0);
    r.opener = c.opener;
    const PickerView& v = model.open(r);
    int button = -1;
    for (const Offer& o : v.offers.offers)
      if (o.enabled && o.stored != st.par.rate_idx) {
        button = o.button;
        break;
      }
    ASSERT_GE(button, 0);
    EXPECT_EQ(v.buttons[std::size_t(button)].enabled, c.taken);
    const ParamSet before = st.par;
    EXPECT_EQ(model.choose(button), c.taken);
    EXPECT_EQ(st.par == before, !c.taken);
    if (!c.taken) {
      st.thr.running = false;
      model.refresh();
      EXPECT_TRUE(model.choose(button));
      EXPECT_FALSE(st.par == before);
    }
  }
  set_message_box(nullptr);
}

// With no implant read (the start-up's nominal set, a Models menu family) no value is marked as
// the implant's; once an implant is read its value is.
TEST(PickerModelSetUpAgain, NoValueIsTheImplantsBeforeARead) {
  ScriptedMessageBox box;
  set_message_box(&box);
  for (const int serial : {65535, 4660}) {
    SCOPED_TRACE(serial);
    for (const auto& [kind, family] : {std::pair{PickerKind::Frtms, 5}, std::pair{PickerKind::Fam, 5},
                                       std::pair{PickerKind::Frt, 28}, std::pair{PickerKind::fmd, 28}}) {
      ProgramState st;
      st.model_code = family;
      st.serial_no = serial;
      FakeHost host(st);
      PickerModel model(st, host);
      const PickerView& v = model.open(OpenRequest(kind, kind == PickerKind::Frt ? 20 : 0));
      int marked = 0, black = 0;
      for (const PickerButton& b : v.buttons) {
        marked += b.visible && b.implant_mark;
        black += b.visible && b.ink == Ink::Black;
      }
      EXPECT_EQ(marked, serial == 65535 ? 0 : 1) << int(kind);
      if (serial == 65535) {
        EXPECT_EQ(black, 0) << int(kind);
      }
    }
  }
  set_message_box(nullptr);
}

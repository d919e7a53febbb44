// The names of the changes a screen makes itself follow the clinician's next choices: a name
// says why the change stands now (the mode or feature in hand), and says "was ..." once nothing
// in hand forbids the implant's value any more.

#include <algorithm>
#include <iterator>

#include "models/param_twins.h"
#include "screen_fixture.h"

namespace {

using C = Ctl;

std::vector<std::string> names(const ProgramState& st) {
  std::vector<std::string> n;
  for (const ScreenChange& c : st.screen_changes) n.push_back(c.text);
  return n;
}

struct Step {
  const char* what;
  void (*edit)(ParamSet&);
  std::vector<std::string> named;
};

struct Sequence {
  int family;
  void (*implant)(ParamSet&);
  std::vector<Step> steps;
};

const Sequence kSequences[] = {
    // ARC on in DDDR with a sensor rate that allows it: a mode without it switches it off, and
    // the next mode that has it gives it back, as hysteresis is given back.
    {12,
     [](ParamSet& p) { p.mode_idx = 14; p.rr_urate_idx = 20; p.arc_on = -1; },
     {{"VVI", [](ParamSet& p) { p.mode_idx = 0; }, {"ARC off: not available in VVI"}},
      {"DDD", [](ParamSet& p) { p.mode_idx = 8; }, {"ARC off: not available in DDD"}},
      {"DDDR again", [](ParamSet& p) { p.mode_idx = 14; }, {}}}},
    {24,
     [](ParamSet& p) { p.mode_idx = 17; p.rr_urate_idx = 20; p.arc_on = -1; },
     {{"DDI", [](ParamSet& p) { p.mode_idx = 11; }, {"ARC off: not available in DDI"}},
      {"DDIR again", [](ParamSet& p) { p.mode_idx = 17; }, {}}}},
    {13,
     [](ParamSet& p) { p.mode_idx = 19; p.rr_urate_idx = 44; p.arc_on = -1; },
     {{"VVI", [](ParamSet& p) { p.mode_idx = 0; }, {"ARC off: not available in VVI"}},
      {"VVIR again", [](ParamSet& p) { p.mode_idx = 19; }, {}}}},
    {25,
     [](ParamSet& p) { p.mode_idx = 22; p.rr_urate_idx = 44; p.arc_on = -1; },
     {{"AOOR", [](ParamSet& p) { p.mode_idx = 23; }, {"ARC off: not available in AOOR"}},
      {"AAIR again", [](ParamSet& p) { p.mode_idx = 22; }, {}}}},
    // AM on the single-chamber rate-responsive families: a mode without sensing switches it off,
    // named as the other families' screens name what a mode does not have.
    {13,
     [](ParamSet& p) { p.mode_idx = 0; p.am_on = -1; },
     {{"VOO", [](ParamSet& p) { p.mode_idx = 1; }, {"AM off: not available in VOO"}},
      {"VVI again", [](ParamSet& p) { p.mode_idx = 0; }, {"AM off: was not available in VOO"}},
      {"AM ticked again", [](ParamSet& p) { p.am_on = -1; }, {}}}},
    {30,
     [](ParamSet& p) { p.mode_idx = 4; p.am_on = -1; },
     {{"OAO", [](ParamSet& p) { p.mode_idx = 7; }, {"AM off: not available in OAO"}}}},
    // ARC on in DDDR at a sensor rate of 120: the asynchronous rate-responsive modes of families
    // 12 and 24 never allow it, whatever the sensor rate; that is named by the mode.
    {12,
     [](ParamSet& p) { p.mode_idx = 14; p.rr_urate_idx = 20; p.arc_on = -1; },
     {{"DOOR", [](ParamSet& p) { p.mode_idx = 16; }, {"ARC off: not available in DOOR"}},
      {"VOOR", [](ParamSet& p) { p.mode_idx = 20; }, {"ARC off: not available in VOOR"}},
      {"AOOR", [](ParamSet& p) { p.mode_idx = 23; }, {"ARC off: not available in AOOR"}}}},
    {24,
     [](ParamSet& p) { p.mode_idx = 17; p.rr_urate_idx = 20; p.arc_on = -1; },
     {{"sensor rate 118", [](ParamSet& p) { p.rr_urate_idx = 19; }, {"ARC off: not available below a sensor rate of 120"}},
      {"VOOR", [](ParamSet& p) { p.mode_idx = 20; }, {"ARC off: not available in VOOR"}},
      {"DDIR", [](ParamSet& p) { p.mode_idx = 17; }, {"ARC off: not available below a sensor rate of 120"}},
      {"sensor rate 120", [](ParamSet& p) { p.rr_urate_idx = 20; }, {"ARC off: was not available below a sensor rate of 120"}}}},
    // The plus families let ARC follow the sensor rate in DOOR, VOOR and AOOR too.
    // (The implant is read in that mode: ARC still on then is what lets the sensor rate name the
    // change.)
    {28,
     [](ParamSet& p) { p.mode_idx = 16; p.rr_urate_idx = 20; p.arc_on = -1; },
     {{"sensor rate 118", [](ParamSet& p) { p.rr_urate_idx = 19; }, {"ARC off: not available below a sensor rate of 120"}},
      {"sensor rate 120", [](ParamSet& p) { p.rr_urate_idx = 20; }, {"ARC off: was not available below a sensor rate of 120"}}}},
    {16,
     [](ParamSet& p) { p.mode_idx = 20; p.rr_urate_idx = 20; p.arc_on = -1; },
     {{"sensor rate 118", [](ParamSet& p) { p.rr_urate_idx = 19; }, {"ARC off: not available below a sensor rate of 120"}}}},
    {19,
     [](ParamSet& p) { p.mode_idx = 22; p.rr_urate_idx = 20; p.arc_on = -1; },
     {{"AOOR, sensor rate 118", [](ParamSet& p) { p.mode_idx = 23; p.rr_urate_idx = 19; }, {"ARC off: not available below a sensor rate of 120"}}}},
    // The single-chamber rate-responsive families count the sensor rate from 32 bpm.
    {25,
     [](ParamSet& p) { p.mode_idx = 19; p.rr_urate_idx = 44; p.arc_on = -1; },
     {{"sensor rate 118", [](ParamSet& p) { p.rr_urate_idx = 43; }, {"ARC off: not available below a sensor rate of 120"}}}},
    // Rate hysteresis in VVI.
    {12,
     [](ParamSet& p) { p.mode_idx = 0; p.hyst_idx = 3; },
     {{"DDD", [](ParamSet& p) { p.mode_idx = 8; }, {"Hysteresis off: not available in DDD"}},
      {"VVI again", [](ParamSet& p) { p.mode_idx = 0; }, {"Hysteresis off: was not available in DDD"}},
      {"DDI", [](ParamSet& p) { p.mode_idx = 11; }, {"Hysteresis off: not available in DDI"}}}},
    // Family 16 has no night rate: a night bit read stays as read and stops nothing; the mode is
    // why Rate Drop goes off.
    {16,
     [](ParamSet& p) { p.mode_idx = 0; p.rdrop_on = 1; p.night_on = 1; p.biv_on = 0; },
     {{"OVO", [](ParamSet& p) { p.mode_idx = 3; }, {"Rate Drop off: not available in OVO"}},
      {"VVI again", [](ParamSet& p) { p.mode_idx = 0; }, {"Rate Drop off: was not available in OVO"}}}},
    // Rate Drop on, then Night Rate ticked and unticked.
    {28,
     [](ParamSet& p) { p.mode_idx = 8; p.rdrop_on = 1; p.night_on = 0; p.biv_on = 0; },
     {{"Night Rate on", [](ParamSet& p) { p.night_on = 1; }, {"Rate Drop off: not available with Night Rate"}},
      {"Night Rate off", [](ParamSet& p) { p.night_on = 0; }, {"Rate Drop off: was not available with Night Rate"}}}},
};

TEST_F(ScreenTest, ChangeNamesSayWhyTheChangeStandsNow) {
  for (const Sequence& seq : kSequences) {
    SCOPED_TRACE(seq.family);
    st = ProgramState{};
    pm = PanelModel{};
    family(seq.family);
    seq.implant(st.par);
    update();
    save_para(st);  // as read from the implant
    update();
    ASSERT_TRUE(st.screen_changes.empty()) << names(st).front();
    for (const Step& step : seq.steps) {
      SCOPED_TRACE(step.what);
      step.edit(st.par);
      update();
      EXPECT_EQ(names(st), step.named);
      EXPECT_EQ(st.params_changed, step.named.empty() ? 0 : 1);
    }
  }
}

// Flags an older single-chamber implant holds but Program cannot send as they are: read as
// held, then switched off by the screen as a pending change that says why (families 2 to 4 have
// no automatic measurement or rate drop; family 9 measures only up to 4.5 V).
TEST_F(ScreenTest, OlderSingleFlagsProgramCannotKeepAreNamedPending) {
  struct Case {
    int family;
    void (*implant)(ParamSet&);
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {2, [](ParamSet& p) { p.am_on = -1; }, {"AM off: not available on this model"}},
      {3, [](ParamSet& p) { p.rdrop_on = 1; }, {"Rate Drop off: not available on this model"}},
      {4, [](ParamSet& p) { p.am_on = -1; p.rdrop_on = 1; },
       {"Rate Drop off: not available on this model", "AM off: not available on this model"}},
      {9, [](ParamSet& p) { p.amp_a_idx = 29; p.am_on = -1; }, {"AM off: not available above 4.5 V"}},
      {9, [](ParamSet& p) { p.amp_a_idx = 28; p.am_on = -1; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    st = ProgramState{};
    pm = PanelModel{};
    family(c.family);
    update();
    c.implant(st.par);
    save_para(st);  // as read from the implant
    update();
    auto got = names(st);
    auto want = c.named;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(st.params_changed, c.named.empty() ? 0 : 1);
    EXPECT_EQ(st.par.am_on, c.family == 9 && c.named.empty() ? -1 : 0);
    if (c.family == 9) {
      EXPECT_EQ(cap(C::auto_measure_button), c.named.empty() ? "ON" : "OFF");
    }
  }
  // Family 9 at 4.6 V: back to 4.5 V the implant's flag would be allowed again, so the change
  // stands only because nobody set it back; ticking it again leaves nothing pending.
  st.par.amp_a_idx = 29;
  st.pm.amp_a_idx = 29;
  update();
  EXPECT_EQ(names(st), std::vector<std::string>{"AM off: not available above 4.5 V"});
  st.par.amp_a_idx = 28;
  update();
  EXPECT_EQ(names(st), std::vector<std::string>{"AM off: was not available above 4.5 V"});
  st.par.am_on = -1;
  update();
  EXPECT_TRUE(names(st).empty());
}

// A VDD implant with dynamic AV delay whose paced delay is not its first sensing one: Program
// sends the paced delay as the first sensing one, so the screen sets it so, pending and named,
// though its button is out of sight in VDD (delay list: index 5 is 141 ms, 6 is 156 ms).
TEST_F(ScreenTest, VddPacedDelayFollowingTheFirstSensedIsNamedPending) {
  for (int code : {10, 8}) {
    SCOPED_TRACE(code);
    st = ProgramState{};
    pm = PanelModel{};
    family(code);
    update();
    st.par.mode_idx = 9;
    st.par.dyn_avi_on = -1;
    st.par.pavi_idx = 6;
    st.par.savi_idx = 5;
    st.par.dyn_avi1_idx = 4;
    st.par.dyn_avi2_idx = 3;
    save_para(st);  // as read from the implant
    update();
    EXPECT_EQ(st.par.pavi_idx, 5);
    EXPECT_EQ(st.par.dyn_avi_on, -1);
    EXPECT_EQ(names(st), std::vector<std::string>{"Paced AV Delay 141 ms: taken from the first sensing AV delay in VDD"});
    EXPECT_EQ(st.params_changed, 1);
    EXPECT_FALSE(vis(C::paced_av_delay_button));
    // In VVI the delay would stay as the implant holds it: the change stands only because
    // nobody set it back.
    st.par.mode_idx = 0;
    update();
    EXPECT_EQ(names(st), (std::vector<std::string>{"Paced AV Delay 141 ms: was taken from the first sensing AV delay in VDD",
                                                   "Dynamic AVI off: not available in VVI"}));
  }
  // Every sensing step at the first: once the paced delay follows, no step differs, and the
  // dynamic AV delay is off as the implant will read it.
  st = ProgramState{};
  pm = PanelModel{};
  family(10);
  update();
  st.par.mode_idx = 9;
  st.par.dyn_avi_on = -1;
  st.par.pavi_idx = 6;
  st.par.savi_idx = st.par.dyn_avi1_idx = st.par.dyn_avi2_idx = 5;
  save_para(st);
  update();
  EXPECT_EQ(st.par.pavi_idx, 5);
  EXPECT_EQ(st.par.dyn_avi_on, 0);
  // The same implant whose paced delay is already the first sensing one: nothing to change.
  st.par.pavi_idx = 5;
  st.par.dyn_avi_on = -1;
  st.par.dyn_avi1_idx = 4;
  save_para(st);
  update();
  EXPECT_TRUE(st.screen_changes.empty());
  EXPECT_EQ(st.params_changed, 0);
}

// Family 8 holds one pacing polarity in both bits of its mode byte: an image whose atrial bit
// differs shows the atrial polarity as Program will send it, pending and named.
TEST_F(ScreenTest, Family8AtrialPolarityFollowingTheVentricularIsNamedPending) {
  family(8);
  update();
  st.par.mode_idx = 4;  // AAI, where the atrial polarity shows
  st.par.pol_v = 1;
  st.par.pol_a = 0;
  save_para(st);  // as read from the implant
  update();
  EXPECT_EQ(st.par.pol_a, 1);
  EXPECT_EQ(cap(C::atrial_polarity_button), "A Uni");  // a set bit is unipolar
  EXPECT_TRUE(vis(C::atrial_polarity_button));
  EXPECT_EQ(pm[C::atrial_polarity_button].colour, PanelColour::Blue);
  EXPECT_EQ(names(st), std::vector<std::string>{"A Polarity Uni: set with the V polarity on this model"});
  EXPECT_EQ(st.params_changed, 1);
  // Family 7 keeps two polarities.
  family(7);
  update();
  st.par.mode_idx = 4;
  st.par.pol_v = 1;
  st.par.pol_a = 0;
  save_para(st);
  update();
  EXPECT_EQ(st.par.pol_a, 0);
  EXPECT_TRUE(st.screen_changes.empty());
}

// Trying what the screen makes of the implant's values shows no notice and leaves the working
// values and the boxes as the screen run left them: VSP switched on for atrial Auto Measure is
// told once, however often the panel is redrawn while the change stands.
TEST_F(ScreenTest, NamingTheChangesShowsNothingAndChangesNothing) {
  family(28);
  st.par.mode_idx = 8;
  st.par.am_a_on = 0;
  st.par.vsp_on = 0;
  update();
  save_para(st);
  update();
  st.par.am_a_on = 1;  // the clinician's choice in the Auto Measure dialog
  update();
  ASSERT_EQ(names(st), std::vector<std::string>{"VSP on: needed with A Auto Measure"});
  ASSERT_EQ(box_texts(), std::vector<std::string>{"VSP will be ON"});
  const ParamSet shown = st.par;
  const int vsp_box = pm[C::vsp_box].value;
  st.par.rate_idx += 1;
  update();
  st.par.rate_idx -= 1;
  update();
  EXPECT_EQ(st.par, shown);
  EXPECT_EQ(pm[C::vsp_box].value, vsp_box);
  EXPECT_EQ(boxes.asked.size(), 1u);
  EXPECT_EQ(names(st), std::vector<std::string>{"VSP on: needed with A Auto Measure"});
}

// On the single-chamber rate-responsive families the hysteresis switch is the implant's own
// value. A mode without hysteresis holds it off, pending and named; a mode with hysteresis gives
// it back (search included) as the implant holds it. What the clinician chose is never given
// back over: hysteresis switched off by the clinician stays off.
TEST_F(ScreenTest, SingleRrHysteresisHeldOffByAModeComesBackWithTheNext) {
  const int kWithout[] = {1, 3, 5, 7, 19, 20, 21, 22, 23, 24, 25};
  const char* kNames[] = {"VOO", "OVO", "AOO", "OAO", "VVIR", "VOOR", "VVTR", "AAIR", "AOOR", "AATR", "OOO"};
  for (int fam : {13, 25, 27, 29, 30})
    for (int start : {0, 2, 4, 6})
      for (std::size_t k = 0; k < std::size(kWithout); ++k) {
        SCOPED_TRACE(std::to_string(fam) + " from " + std::to_string(start) + " over " + kNames[k]);
        st = ProgramState{};
        pm = PanelModel{};
        family(fam);
        st.par.mode_idx = start;
        st.par.rr_urate_idx = 10;  // no ARC: nothing else the modes change
        st.par.arc_on = 0;
        st.par.hyst_idx = 5;
        st.par.hyst_search_on = 1;
        st.rate_hyst_on = -1;
        save_para(st);  // as read from the implant
        update();
        ASSERT_TRUE(st.screen_changes.empty()) << names(st).front();
        ASSERT_EQ(st.params_changed, 0);

        st.par.mode_idx = kWithout[k];
        update();
        EXPECT_EQ(st.rate_hyst_on, 0);
        EXPECT_EQ(names(st), (std::vector<std::string>{std::string("Hysteresis off: not available in ") + kNames[k],
                                                       std::string("Hysteresis Search off: not available in ") + kNames[k]}));
        EXPECT_EQ(st.params_changed, 1);

        st.par.mode_idx = start;
        update();
        EXPECT_EQ(st.rate_hyst_on, -1);
        EXPECT_EQ(st.par.hyst_search_on, 1);
        EXPECT_EQ(cap(C::hysteresis_button), " 10 bpm");
        EXPECT_EQ(pm[C::hysteresis_button].colour, PanelColour::Black);
        EXPECT_TRUE(names(st).empty());
        EXPECT_EQ(st.params_changed, 0);
      }

  // The clinician's own OFF stays off over a mode without hysteresis, and is pending blue.
  st = ProgramState{};
  pm = PanelModel{};
  family(13);
  st.par.mode_idx = 0;
  st.par.arc_on = 0;
  st.par.hyst_idx = 5;
  st.rate_hyst_on = -1;
  save_para(st);
  update();
  st.rate_hyst_on = 0;  // the hysteresis picker's "OFF"
  update();
  EXPECT_EQ(pm[C::hysteresis_button].colour, PanelColour::Blue);
  EXPECT_EQ(st.params_changed, 1);
  st.par.mode_idx = 1;
  update();
  st.par.mode_idx = 0;
  update();
  EXPECT_EQ(st.rate_hyst_on, 0);
  EXPECT_EQ(cap(C::hysteresis_button), "OFF");
  EXPECT_EQ(pm[C::hysteresis_button].colour, PanelColour::Blue);
  EXPECT_EQ(st.params_changed, 1);
  // Cancel puts the implant's hysteresis back.
  restore_from_twins(st);
  update();
  EXPECT_EQ(st.rate_hyst_on, -1);
  EXPECT_EQ(st.params_changed, 0);
}

}  // namespace

// Rate Drop read on, then modes chosen one after another with no Program. A mode without Rate
// Drop switches it off; the change stands (its twin still holds it on) until the clinician
// ticks it again, also in a later mode that has it. Its name says which mode forbids it: the
// mode in hand while that one has no Rate Drop, else the mode that switched it off ("was").
// Oracle: the modes without Rate Drop and the mode names as the family screens' mode tables
// give them, not the code's causes.
TEST_F(ScreenTest, RateDropSwitchedOffByAModeIsNamedByThatMode) {
  static const char* const kModeName[26] = {"VVI",  "VOO",  "VVT",  "OVO",  "AAI",  "AOO",  "AAT",
                                            "OAO",  "DDD",  "VDD",  "DOO",  "DDI",  "ODO",  "DVI",
                                            "DDDR", "VDDR", "DOOR", "DDIR", "DVIR", "VVIR", "VOOR",
                                            "VVTR", "AAIR", "AOOR", "AATR", "OFF"};
  // The modes that keep Rate Drop: VVI, AAI, DDD and VDD on the dual plus screens, VVI and AAI
  // on the single ones. Every other mode switches it off.
  auto keeps_rate_drop = [](int family, int mode) {
    if (family == 28 || family == 21) return mode == 0 || mode == 4 || mode == 8 || mode == 9;
    return mode == 0 || mode == 4;
  };
  struct Case {
    int family;
    std::vector<int> modes;  // the first is the mode read
  };
  const Case cases[] = {
      {28, {8, 3, 8}},          {21, {8, 3, 8}},       {28, {8, 7, 8}},     {28, {8, 12, 8}},
      {28, {8, 25, 8}},         {28, {9, 3, 9}},       {28, {8, 3, 0, 8}},  {28, {8, 14, 8}},
      {21, {8, 10, 4, 9}},      {28, {8, 3, 11, 8}},   {19, {0, 3, 0}},     {19, {4, 7, 4}},
      {16, {0, 1, 0}},          {19, {0, 19, 3, 0}},   {16, {4, 25, 0}},    {28, {0, 2, 0}},
  };
  for (const Case& c : cases) {
    std::string path;
    for (int m : c.modes) path += std::string(path.empty() ? "" : " -> ") + kModeName[m];
    SCOPED_TRACE(std::to_string(c.family) + ": " + path);
    ASSERT_TRUE(keeps_rate_drop(c.family, c.modes.front()));
    st = ProgramState{};
    pm = PanelModel{};
    family(c.family);
    st.par.mode_idx = c.modes.front();
    st.par.rdrop_on = 1;
    st.par.night_on = st.par.auto_day_on = 0;
    st.par.biv_on = 0;
    update();
    save_para(st);  // as read from the implant
    update();
    ASSERT_EQ(st.par.rdrop_on, 1);
    const char* forbidden_by = nullptr;  // the last mode chosen that had no Rate Drop
    for (std::size_t i = 1; i < c.modes.size(); ++i) {
      const int mode = c.modes[i];
      SCOPED_TRACE(kModeName[mode]);
      st.par.mode_idx = mode;
      update();
      if (!keeps_rate_drop(c.family, mode)) forbidden_by = kModeName[mode];
      // The change list: Rate Drop differs from the implant's once a mode forbade it.
      EXPECT_EQ(st.par.rdrop_on, forbidden_by ? 0 : 1);
      EXPECT_EQ(st.pm.rdrop_on, 1);
      EXPECT_EQ(pm[C::rate_drop_box].colour, forbidden_by ? PanelColour::Blue : PanelColour::Black);
      if (forbidden_by) {
        EXPECT_EQ(st.params_changed, 1);
      }
      std::vector<std::string> rate_drop;
      for (const std::string& n : names(st))
        if (n.rfind("Rate Drop", 0) == 0) rate_drop.push_back(n);
      std::vector<std::string> want;
      if (forbidden_by) {
        const bool now = !keeps_rate_drop(c.family, mode);
        want.push_back(std::string("Rate Drop off: ") + (now ? "not available in " : "was not available in ") +
                       forbidden_by);
      }
      EXPECT_EQ(rate_drop, want);
      // Every named change is one the change list holds: its value differs from the implant's.
      const ParamSet twins = as_twins(st.par);
      for (const ScreenChange& n : st.screen_changes) {
        if (n.field) {
          EXPECT_NE(twins.*(n.field), st.pm.*(n.field)) << n.text;
        }
      }
    }
    // Ticked again in a mode that has it: nothing of Rate Drop stands.
    if (forbidden_by && keeps_rate_drop(c.family, c.modes.back())) {
      st.par.rdrop_on = 1;
      update();
      EXPECT_EQ(pm[C::rate_drop_box].colour, PanelColour::Black);
      for (const std::string& n : names(st)) EXPECT_NE(n.rfind("Rate Drop", 0), 0u) << n;
    }
  }
}

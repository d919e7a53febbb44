// What each panel opener asks of its picker, worked out from the family, the mode's hysteresis
// and the panel as they are now: a table of openers and states, with the kind, selector, title
// and size each picker is opened with, or none where the opener opens no picker.
#include <gtest/gtest.h>

#include "common/lang_strings.h"
#include "panel/opener_request.h"
#include "panel/panel_picker_host.h"

using namespace panel;
using pickers::OpenRequest;
using pickers::PickerKind;

namespace {

// The three optionals are compared even when empty: an empty title, width or height means the
// request must leave that field unset, so a request that fills in a value of its own fails the
// row.
struct Want {
  PickerKind kind;
  int selector;
  std::optional<std::string> title;
  std::optional<int> width;
  std::optional<int> height;
};

// The hysteresis flags hold -1 for on and 0 for off. An empty want means that opener_request must
// return nothing at all, not a request with empty fields.
struct Case {
  const char* name;
  int family;
  Ctl opener;
  int av_hyst_on;
  int rate_hyst_on;
  std::optional<Want> want;
};

// The hysteresis rows show how the state decides. On family 28, av_hyst_on -1 gives the AV title
// and width 2535, rate_hyst_on -1 gives the BPM title and width 4905, and both at 0 give no
// picker. Family 5 opens one with both at 0, and leaves the title unset.
const Case kCases[] = {
    {"28 hysteresis in DDD", 28, Ctl::hysteresis_button, -1, 0,
     Want{PickerKind::fhy, 0, "AV Hysteresis ms", 2535, std::nullopt}},
    {"28 hysteresis in VVI", 28, Ctl::hysteresis_button, 0, -1,
     Want{PickerKind::fhy, 0, "Hysteresis BPM", 4905, std::nullopt}},
    {"28 hysteresis in a mode without", 28, Ctl::hysteresis_button, 0, 0, std::nullopt},
    {"13 hysteresis", 13, Ctl::hysteresis_button, 0, -1,
     Want{PickerKind::fhy, 0, "Hysteresis BPM", 6105, std::nullopt}},
    {"5 hysteresis", 5, Ctl::hysteresis_button, 0, 0, Want{PickerKind::fhy, 0, std::nullopt, 2535, std::nullopt}},
    {"28 rate", 28, Ctl::rate_bpm_button, 0, 0, Want{PickerKind::Frt, 20, "Rate (BPM)", std::nullopt, 6885}},
    {"28 rate in ms", 28, Ctl::rate_ms_button, 0, 0, Want{PickerKind::Frt, 26, "Rate (ms)", std::nullopt, std::nullopt}},
    {"12 rate", 12, Ctl::rate_bpm_button, 0, 0, Want{PickerKind::Frtms, 0, "Rate (BPM)", std::nullopt, std::nullopt}},
    {"9 rate", 9, Ctl::rate_bpm_button, 0, 0, Want{PickerKind::Frt, 0, "Rate (BPM)", std::nullopt, std::nullopt}},
    {"12 upper rate", 12, Ctl::upper_rate_button, 0, 0, Want{PickerKind::Furd, 7, std::nullopt, std::nullopt, std::nullopt}},
    {"9 upper rate", 9, Ctl::upper_rate_button, 0, 0, Want{PickerKind::furs, 1, std::nullopt, std::nullopt, std::nullopt}},
    {"12 upper rate mode", 12, Ctl::upper_rate_mode_button, 0, 0, std::nullopt},
    {"28 LV amplitude", 28, Ctl::lv_amplitude_button, 0, 0, std::nullopt},
    {"21 LV amplitude", 21, Ctl::lv_amplitude_button, 0, 0, Want{PickerKind::Fam, 2, std::nullopt, std::nullopt, std::nullopt}},
    {"9 blanking", 9, Ctl::blanking_button, 0, 0, std::nullopt},
    {"28 blanking", 28, Ctl::blanking_button, 0, 0, Want{PickerKind::Fbl, 0, std::nullopt, std::nullopt, std::nullopt}},
    {"5 dynamic AV switch", 5, Ctl::dynamic_av_delay_button, 0, 0, std::nullopt},
    {"21 VV delay", 21, Ctl::dynamic_av_delay_button, 0, 0, Want{PickerKind::av_delay_picker, 8, std::nullopt, std::nullopt, std::nullopt}},
    {"28 ventricular sensitivity", 28, Ctl::ventricular_sensitivity_button, 0, 0, Want{PickerKind::Fsn, 1, std::nullopt, std::nullopt, std::nullopt}},
    {"28 rate drop switch", 28, Ctl::rate_drop_button, 0, 0, std::nullopt},
};

}  // namespace

// Calls opener_request directly, with no click and no window. Each row gets a fresh ProgramState
// and PanelModel, so no flag or selector carries over from the row before.
TEST(OpenerRequest, EachOpenerAsksForItsPickerAsThePanelIsNow) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramState st;
    st.model_code = c.family;
    st.av_hyst_on = c.av_hyst_on;
    st.rate_hyst_on = c.rate_hyst_on;
    PanelModel pm;
    // The caption is DDD in every row, even the one named for VVI: the hysteresis rows are told
    // apart by the two flags, and the caption is only checked as handed on in mode_caption.
    pm[Ctl::mode_button].caption = QStringLiteral("DDD");
    const auto text = [&](int n) { return load_lang_string(st, n).toStdString(); };
    const auto r = opener_request(st, pm, c.opener, text);
    // Once both sides agree on whether there is a request, a set r means that c.want is set too,
    // which the dereferences below rely on. Being an ASSERT, a mismatch ends the whole test and
    // later rows are not tried.
    ASSERT_EQ(r.has_value(), c.want.has_value());
    if (!r) continue;
    const OpenRequest& q = r->request;
    EXPECT_EQ(q.kind, c.want->kind);
    EXPECT_EQ(q.selector, c.want->selector);
    EXPECT_EQ(q.title, c.want->title);
    EXPECT_EQ(q.width_twips, c.want->width);
    EXPECT_EQ(q.height_twips, c.want->height);
    EXPECT_EQ(q.mode_caption, "DDD");
    // The opener is stored as its key string, which is what lets the host find the button again
    // for request_now in the next test.
    EXPECT_EQ(q.opener, PanelModel::key(c.opener).toStdString());
  }
}

// The panel's picker host hands an open picker the request of its opener as it is now; a
// request of no opener (the threshold and temporary pacing windows' own) stays as it was.
TEST(OpenerRequest, ThePanelHostAsksTheOpenerAgain) {
  // The base gets a pointer to the program state here, beside the panel model. The test changes st
  // after the host is built and expects the answers to follow, so the host has to see the live
  // state and not a snapshot.
  struct Host : PanelPickerHost {
    Host(PanelModel& pm, const ProgramState& st) : PanelPickerHost(pm, &st), st_(st) {}
    void update_screen() override {}
    std::string text(int n) const override { return load_lang_string(st_, n).toStdString(); }
    const ProgramState& st_;
  };
  ProgramState st;
  st.model_code = 28;
  st.av_hyst_on = -1;
  PanelModel pm;
  Host host(pm, st);
  OpenRequest was(PickerKind::fhy, 0);
  was.title = "AV Hysteresis ms";
  was.opener = "hysteresis_button";
  // The mode changes while the picker is open: AV hysteresis goes off and rate hysteresis on, so
  // the title the request was made with no longer fits and must come back as the BPM one.
  st.av_hyst_on = 0;
  st.rate_hyst_on = -1;
  auto now = host.request_now(was);
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->title, std::optional<std::string>("Hysteresis BPM"));
  // With both flags off the opener asks for no picker, so the answer is empty; handing back the
  // old request would keep a picker open for a value the mode does not have.
  st.rate_hyst_on = 0;
  EXPECT_FALSE(host.request_now(was).has_value());
  OpenRequest own(PickerKind::Frt, 3);
  own.title = "Temporary";
  now = host.request_now(own);
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->title, std::optional<std::string>("Temporary"));
  EXPECT_EQ(now->selector, 3);
}

// Every value every picker offers, on every family, reaches the implant as chosen: the panel's
// own button opens the picker as the clinician would, the choice is stored, the encoder builds
// the image, and decoding that image gives the same working set back. A value the image cannot
// hold is not offered: the dual-chamber hysteresis at long basic intervals is checked rate by
// rate.

#include <gtest/gtest.h>

#include "../models/test_codec_support.h"
#include "../screens/screen_fixture.h"
#include "picker_road.h"
#include "panel/panel_controls.h"
#include "panel/panel_picker_host.h"
#include "pickers/picker_lists.h"
#include "rules/rule_check.h"
#include "rules/rule_sets.h"

namespace {

using pickers::PickerKind;
using pickers::PickerModel;

// The pickers' side of the main window: a choice repaints through a whole display update.
struct Host : panel::PanelPickerHost {
  Host(PanelModel& pm, ProgramState& s, TestHost& screen) : PanelPickerHost(pm), st(s), screen(screen) {}
  ProgramState& st;
  TestHost& screen;
  void update_screen() override { screen.update(); }
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
};

using Window = RoadWindow;

// A decoded power-on implant of the family in the given mode, its panel painted.
struct Bench {
  Bench(const StoredImage& img, int mode) {
    set_message_box(&box);
    load_image(st, img);
    decode(st);
    screen_battery(st);
    if (st.model_code == 9) {  // start the rate drop from list values
      st.par.rdrop_rate_idx = 8;
      st.par.rdrop_dur_idx = 5;
      st.par.rdrop_upper_idx = 16;
    }
    if (mode >= 0) st.par.mode_idx = mode;
    st.pm = st.par;
    screen.update();
  }
  ~Bench() { set_message_box(nullptr); }
  ScriptedMessageBox box;
  ProgramState st;
  PanelModel pm;
  TestHost screen{st, pm};
  Host host{pm, st, screen};
  Window win{st, host};
  panel::PanelControls controls{st, pm, win};

  // Opens the picker of `button` when the panel shows it; the picker's model when one opened
  // with offers.
  PickerModel* open(Ctl button) {
    if (!rules::shown(pm, button)) return nullptr;
    win.last.reset();
    if (button == Ctl::blanking_button)
      controls.blanking_press(10, 10);
    else
      controls.click(button);
    if (!win.last) return nullptr;
    PickerModel& m = win.model(win.last->kind);
    return m.is_open() && !m.view().offers.offers.empty() ? &m : nullptr;
  }
};

// The panel's value buttons that open pickers.
const std::vector<Ctl> kOpeners = {
    Ctl::mode_button,      Ctl::rate_bpm_button,     Ctl::rate_ms_button,      Ctl::amplitude_button,        Ctl::ventricular_amplitude_button,       Ctl::lv_amplitude_button,
    Ctl::pulse_width_button,       Ctl::ventricular_pulse_width_button,       Ctl::lv_pulse_width_button,     Ctl::sensitivity_button,       Ctl::ventricular_sensitivity_button,      Ctl::refractory_button,
    Ctl::ventricular_refractory_button,     Ctl::pvarp_button,    Ctl::hysteresis_button,       Ctl::upper_rate_button,       Ctl::upper_rate_mode_button,      Ctl::sensor_rate_button,
    Ctl::rate_slope_button,    Ctl::rate_up_time_button,    Ctl::rate_down_time_button,    Ctl::paced_av_delay_button,       Ctl::sensed_av_delay_button,      Ctl::a_lv_delay_button,
    Ctl::dynamic_av_delay_button,   Ctl::lv_polarity_button,   Ctl::at_rate_button,   Ctl::at_entry_button,   Ctl::at_exit_button,   Ctl::rate_drop_rate_button,
    Ctl::rate_drop_duration_button, Ctl::rate_drop_detection1_button,  Ctl::rate_drop_detection2_button,  Ctl::rate_drop_upper_button,    Ctl::rate_drop_lower_button,   Ctl::night_rate_button,
    Ctl::night_hour_button, Ctl::night_minute_button, Ctl::day_hour_button, Ctl::day_minute_button, Ctl::blanking_button,
};

// The modes each family group is tried in: its power-on mode, and the modes that change which
// lists the pickers give (rate hysteresis, rate response).
std::vector<int> modes_of(int mc) {
  if (mc >= 5 && mc <= 10 && mc != 9) return {-1, 0};
  if (mc == 12 || mc == 24 || mc == 28 || mc == 21) return {-1, 0, 14};
  if (mc == 13 || mc == 25 || mc == 19) return {-1, 19};
  return {-1};
}

class OffersReachImplant : public ::testing::TestWithParam<StoredImage> {};

TEST_P(OffersReachImplant, EveryOfferedValueEncodesAndDecodesToItself) {
  const StoredImage& img = GetParam();
  int tried = 0, held_back = 0;
  for (int mode : modes_of(img.model_code)) {
    for (Ctl opener : kOpeners) {
      std::vector<int> buttons;
      {
        Bench b(img, mode);
        PickerModel* m = b.open(opener);
        if (!m) continue;
        for (const auto& o : m->view().offers.offers)
          if (o.enabled && m->view().buttons[static_cast<std::size_t>(o.button)].visible) buttons.push_back(o.button);
      }
      for (int button : buttons) {
        Bench b(img, mode);
        PickerModel* m = b.open(opener);
        ASSERT_NE(m, nullptr);
        b.box.answers = {1, 1, 1};
        const std::string what = "family " + std::to_string(img.model_code) + " mode " + std::to_string(mode) +
                                 " " + PanelModel::key(opener).toStdString() + " button " + std::to_string(button);
        ASSERT_TRUE(m->choose(button)) << what;
        const CodecResult enc = encode(b.st);
        if (!enc.ok()) {
          // A choice the image cannot hold together with the rest of the set (an atrial
          // refractory beyond the PVARP): a timing rule holds Program back with its message
          // before anything could be sent.
          const rules::RuleCheckResult check = rules::check_rules(b.st, b.pm, false);
          EXPECT_EQ(check.states, rules::CommandStates::PanelAndInterrogate) << what << ": " << enc.describe();
          EXPECT_FALSE(check.rule_msgs.empty()) << what << ": " << enc.describe();
          ++held_back;
          continue;
        }
        const ParamSet sent = b.st.par;
        const int rate_hyst = b.st.rate_hyst_on;
        const CodecResult dec = decode(b.st);
        EXPECT_TRUE(dec.ok()) << what << ": " << dec.describe();
        EXPECT_EQ(b.st.par, sent) << what;
        EXPECT_EQ(b.st.rate_hyst_on, rate_hyst) << what;
        ++tried;
      }
    }
  }
  EXPECT_GT(tried, 100) << img.model_code;
  EXPECT_LT(held_back, 20) << img.model_code;
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, OffersReachImplant, ::testing::ValuesIn(stored_images()),
                         [](const auto& info) { return "family_" + std::to_string(info.param.model_code); });

// Families 5, 6, 7, 8, 10 in VVI, VVT, AAI and AAT hold the hysteresis as a count of 15.625 ms
// steps in four bits. At every rate the picker offers exactly the percentages whose count fits,
// each reaches the implant as chosen, and one that does not fit is refused by the encoder.
TEST(DualHysteresis, OffersExactlyWhatFitsAtEveryRate) {
  for (const StoredImage& img : stored_images()) {
    const int mc = img.model_code;
    if (!is_dual(mc)) continue;
    for (int mode : {0, 2, 4, 6}) {
      for (int rate = 0; rate <= 50; ++rate) {
        const double T = *pickers::tooltip_value(pickers::List::Frtms_spms, mc, rate);
        const std::string what = "family " + std::to_string(mc) + " mode " + std::to_string(mode) + " rate " +
                                 std::to_string(rate);
        std::vector<int> offered;
        {
          Bench b(img, mode);
          b.st.par.rate_idx = b.st.pm.rate_idx = rate;
          b.screen.update();
          PickerModel* m = b.open(Ctl::hysteresis_button);
          ASSERT_NE(m, nullptr) << what;
          for (const auto& o : m->view().offers.offers)
            if (m->view().buttons[static_cast<std::size_t>(o.button)].visible) offered.push_back(o.button);
        }
        for (int pct_idx = 0; pct_idx <= 4; ++pct_idx) {
          const int pct = 5 * pct_idx;
          const bool fits = num::to_whole(pct * T / 1562.5) <= 15;
          const bool as_percent = std::find(offered.begin(), offered.end(), pct_idx) != offered.end();
          const bool as_ms = std::find(offered.begin(), offered.end(), pct_idx + 5) != offered.end();
          EXPECT_EQ(as_percent, fits) << what << " " << pct << " %";
          EXPECT_EQ(as_ms, fits) << what << " " << pct << " %";
          Bench b(img, mode);
          b.st.par.rate_idx = rate;
          b.st.par.hyst_idx = pct_idx;
          const auto image = b.st.param_buf;
          const CodecResult enc = encode(b.st);
          if (!fits) {
            EXPECT_FALSE(enc.ok()) << what << " " << pct << " %";
            EXPECT_EQ(b.st.param_buf, image) << what;
            continue;
          }
          ASSERT_TRUE(enc.ok()) << what << ": " << enc.describe();
          EXPECT_EQ(b.st.param_buf[29] & 15, num::to_whole(pct * T / 1562.5)) << what;
          b.st.par.hyst_idx = 9;
          decode(b.st);
          EXPECT_EQ(b.st.par.hyst_idx, pct_idx) << what;
        }
      }
    }
  }
}

}  // namespace

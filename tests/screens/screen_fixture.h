/*
 * Runs a family screen against in-memory state, so that a test can set parameters, run an update
 * and read back captions, visibility, menu entries and message boxes. ScreenTest owns the program
 * state and the panel, and its TestHost works on those same objects, so an edit made by the screen
 * or by a handler is seen by the test at once. Control goes from update() into the screen, from
 * there into check_box_changed() when a box is reported as changed, and possibly back into
 * update(). Tests normally call family() first, since it loads the parameter set the screen shows.
 */
#pragma once
// A display update around the family screens for tests: the panel's common reset, the change
// marking, then the family screen. The check boxes' click handlers are played as the panel
// would run them (store the flag, maybe run the update again, nested), message boxes are
// scripted and recorded.

#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <vector>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "mainwin/core/change_marking.h"
#include "mainwin/core/panel_captions.h"
#include "mainwin/core/panel_model.h"
#include "models/nominal_sets.h"
#include "screens/family_screen.h"
#include "screens/group_toggles.h"

class TestHost : public ScreenHost {
 public:
  TestHost(ProgramState& st, PanelModel& pm) : st_(st), pm_(pm) {
    lay_.lay_w6 = 600;
    lay_.lay_h6 = 300;
    lay_.lay_gap = 4;
    lay_.base_font_size = 9;
  }

  void set_menu_visible(MenuEntry e, bool on) override { menu_visible[e] = on; }
  void set_menu_checked(MenuEntry e, bool on) override { menu_checked[e] = on; }
  void set_longevity_text(LifeText which, const QString& text) override { life[which] = text; }
  const LayoutValues& layout() const override { return lay_; }

  // Reads the new value from the panel, so it must already be stored in pm_[box].value before the
  // call.
  void check_box_changed(Ctl box) override {
    clicked.push_back(box);
    auto& p = st_.par;
    const int v = pm_[box].value;
    bool again = true;
    switch (box) {
      case Ctl::antitachy_show_box:
        toggle_antitachy_frame(pm_);
        again = false;
        break;
      case Ctl::night_show_box:
        toggle_night_frame(pm_);
        again = false;
        break;
      case Ctl::rate_response_show_box:
        toggle_rate_response_frame(pm_);
        again = false;
        break;
      case Ctl::antitachy_box:
        p.at_on = v;
        break;
      case Ctl::hysteresis_search_box:
        // Both search flags are cleared first, so at most one is set afterwards: the one whose
        // hysteresis is active (-1). With neither active, a ticked box stores nothing.
        p.hyst_search_on = p.av_hyst_search_on = 0;
        if (v != 0) {
          if (st_.rate_hyst_on == -1)
            p.hyst_search_on = v;
          else if (st_.av_hyst_on == -1)
            p.av_hyst_search_on = v;
        }
        break;
      case Ctl::auto_polarity_box:
        p.autopol_on = v;
        break;
      case Ctl::arc_box:
        // The box holds 1 for on, but this flag holds -1; most other flags here take the box value
        // as it is.
        p.arc_on = v == 1 ? -1 : 0;
        again = false;
        break;
      case Ctl::af_box:
        p.af_on = v;
        again = false;
        break;
      case Ctl::auto_day_rate_box:
        p.auto_day_on = v;
        break;
      case Ctl::night_box:
        p.night_on = v;
        break;
      case Ctl::pvc_box:
        p.pvc_on = v;
        break;
      case Ctl::ncap_box:
        p.ncap_on = v;
        break;
      case Ctl::rate_drop_box:
        p.rdrop_on = v;
        break;
      case Ctl::vsp_box:
        p.vsp_on = v;
        break;
      case Ctl::bivent_box:
        // Switching off clears the two LV options as well, so neither stays set without
        // biventricular pacing; switching on leaves them alone.
        if (v == 1)
          p.biv_on = -1;
        else
          p.biv_on = p.lv_only_on = p.lv_first_on = 0;
        break;
      case Ctl::lv_only_box:
        p.lv_only_on = v;
        break;
      case Ctl::lv_first_box:
        p.lv_first_on = v;
        break;
      default:
        again = false;
        break;
    }
    // Comes after the switch, so the nested update already sees the stored flag.
    if (again) update();
  }

  // One display update (nested when a handler runs it).
  void update() {
    ++updates;
    // Ten levels (depth_ 0 to 9) are allowed. A failed assert returns before depth_ is raised, so
    // the outer levels still count back down to 0.
    ASSERT_LT(depth_, 10) << "display updates nest without end";
    ++depth_;
    auto text = [this](int n) { return load_lang_string(st_, n); };
    reset_panel_common(pm_, lay_, text);
    // Just these three entries are reset here; others keep what an earlier update or the test
    // itself put there.
    menu_visible[MenuEntry::act] = false;
    menu_visible[MenuEntry::rst] = false;
    menu_checked[MenuEntry::MRI] = false;
    mark_changed_params(st_, pm_);
    reset_panel_after_marking(pm_, text);
    // As the display update does: what the screen changed itself is marked at once.
    if (run_family_screen(st_, pm_, *this)) mark_changed_params(st_, pm_);
    --depth_;
  }

  // Reading an entry that was never set gives false or an empty text, because operator[] creates
  // it.
  std::map<MenuEntry, bool> menu_visible;
  std::map<MenuEntry, bool> menu_checked;
  std::map<LifeText, QString> life;
  std::vector<Ctl> clicked;
  int updates = 0;

 private:
  ProgramState& st_;
  PanelModel& pm_;
  LayoutValues lay_;
  int depth_ = 0;
};

// A family's nominal set, an implant read (serial bytes not 255) unless said otherwise, the
// message boxes scripted.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { set_message_box(&boxes); }
  void TearDown() override { set_message_box(nullptr); }

  void family(int code, bool implant = true) {
    ASSERT_TRUE(apply_family_nominal(st, code));
    if (implant) {
      st.sn_hi = 0x12;
      // The serial number is the two bytes joined: 0x12 * 256 + 0x34 = 0x1234, and 255 with 255
      // gives 65535.
      st.sn_lo = 0x34;
      st.serial_no = 0x1234;
    } else {
      st.sn_hi = st.sn_lo = 255;
      st.serial_no = 65535;
    }
  }
  void update() { host.update(); }

  QString cap(Ctl c) const { return pm[c].caption; }
  bool vis(Ctl c) const { return pm[c].visible; }
  bool ena(Ctl c) const { return pm[c].enabled; }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> t;
    for (const auto& r : boxes.asked) t.push_back(r.text);
    return t;
  }

  ProgramState st;
  PanelModel pm;
  ScriptedMessageBox boxes;
  // Declared last, since it takes references to st and pm, which have to be constructed before it.
  TestHost host{st, pm};
};

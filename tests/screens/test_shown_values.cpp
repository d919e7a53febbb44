// Which value each control of the main window's panel shows (mainwin/core/shown_values.h), held
// against the family screens themselves through the display update: on every family, in every
// mode it offers and with its switches either way, every control in sight that shows a value has
// its values in the table; a value the table gives a control changes what that control shows
// when it changes, and turns it blue; and no value is claimed by two controls in sight unless the
// panel shows it twice.

#include <gtest/gtest.h>

#include <QDate>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/owed_fields.h"
#include "common/state/hysteresis_search.h"
#include "mainwin/core/display_update.h"
#include "mainwin/core/main_lifecycle.h"
#include "mainwin/core/shown_values.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"
#include "pickers/picker_lists.h"
#include "screens/family_screen.h"

namespace {

using C = Ctl;

// The display update with the family screen over a view of its own: the check boxes a screen
// writes run their handlers as the panel's do (store the flag, update again).
class PanelRun : public ScreenHost, public DisplayServices {
 public:
  PanelRun() {
    view.screen = {1024, 768, 15, 15};
    WindowMetrics win;
    win.client_width = 1024;
    win.client_height = 700;
    win.toolbar_height = 28;
    win.statusbar_top = 680;
    ActiveState active;
    main_load(st, view, active, win, QDate(2026, 12, 12));
  }

  void update() {
    if (depth_ > 8) return;
    ++depth_;
    update_screen(st, view, *this, [this](int n) { return load_lang_string(st, n); });
    --depth_;
  }

  // ScreenHost
  void set_menu_visible(MenuEntry, bool) override {}
  void set_menu_checked(MenuEntry, bool) override {}
  void set_longevity_text(LifeText, const QString&) override {}
  const LayoutValues& layout() const override { return view.lay; }
  void check_box_changed(Ctl box) override {
    ParamSet& p = st.par;
    const int v = view.panel[box].value == 1 ? 1 : 0;
    switch (box) {
      case C::rate_drop_box: p.rdrop_on = v; break;
      case C::night_box: p.night_on = v; break;
      case C::auto_day_rate_box: p.auto_day_on = v; break;
      case C::antitachy_box: p.at_on = v; break;
      case C::af_box: p.af_on = v; break;
      case C::auto_polarity_box:
        if (is_dual_rr_or_plus_family(st.model_code)) p.autopol_on = v;
        break;
      case C::pvc_box: p.pvc_on = v; break;
      case C::ncap_box: p.ncap_on = v; break;
      case C::vsp_box: p.vsp_on = v; break;
      case C::lv_only_box: p.lv_only_on = v; break;
      case C::lv_first_box: p.lv_first_on = v; break;
      case C::arc_box: p.arc_on = v == 1 ? -1 : 0; break;
      case C::bivent_box:
        p.biv_on = v == 1 ? -1 : 0;
        if (v == 0) p.lv_only_on = p.lv_first_on = 0;
        break;
      case C::hysteresis_search_box: set_hysteresis_search(p, st.rate_hyst_on, st.av_hyst_on, v); break;
      default: return;
    }
    update();
  }

  // DisplayServices
  void run_family_screen(std::string_view) override { ::run_family_screen(st, view.panel, *this); }
  void check_rules() override {}
  std::optional<QString> patient_name() override { return std::nullopt; }
  bool main_visible() const override { return true; }
  void show_main() override {}

  ProgramState st;
  MainView view;

 private:
  int depth_ = 0;
};

// The boxes the screens ask, answered as closed.
class QuietBoxes {
 public:
  QuietBoxes() { set_message_box(&boxes_); }
  ~QuietBoxes() { set_message_box(nullptr); }
  QuietBoxes(const QuietBoxes&) = delete;
  QuietBoxes& operator=(const QuietBoxes&) = delete;

 private:
  ScriptedMessageBox boxes_;
};

// The control and every frame it sits in are visible, inside the parameter panel.
bool in_sight(const PanelModel& pm, Ctl c) {
  for (;;) {
    if (!pm[c].visible) return false;
    const Ctl parent = ctl_info(c).parent;
    if (parent == C::parameter_panel) return true;
    if (parent == c || parent == C::main_form) return false;
    c = parent;
  }
}

// The panel's value controls: buttons and check boxes.
bool value_kind(Ctl c) {
  const CtlKind k = ctl_info(c).kind;
  return k == CtlKind::FlatButton || k == CtlKind::CheckBox;
}

// Controls in sight that show no value of the implant: the Show/Hide boxes, and the upper-rate
// behaviour's fixed "Wenckebach" where the family has no choice of it.
bool shows_no_value(Ctl c, int family) {
  if (c == C::rate_response_show_box || c == C::antitachy_show_box || c == C::night_show_box) return true;
  if (c == C::lv_amplitude_button && !is_plus_crt_family(family)) return true;
  return c == C::upper_rate_mode_button && !is_dual_family(family);
}

// Values a control does not show but opens the choice of, in the dialog or picker it opens: it
// shows them waiting all the same.
bool opens_the_choice(Ctl c, std::string_view field, int family) {
  if (c == C::lead_monitor_button) return field == "ldmon_only_on" && is_plus_family(family);
  return c == C::dynamic_av_delay_button && is_plus_crt_family(family) && (field == "lv_first_on" || field == "lv_only_on");
}

// Values the panel shows twice, on two controls in sight: the rate in bpm and in ms (and in the
// hysteresis interval, a share of it), the hysteresis and its interval, the paced AV delay with
// its sensed value (older two-chamber families).
const std::set<std::pair<std::string, std::set<Ctl>>> kShownTwice = {
    {"rate_idx", {C::rate_bpm_button, C::rate_ms_button}},
    {"rate_idx", {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_interval_button}},
    {"hyst_idx", {C::hysteresis_button, C::hysteresis_interval_button}},
    {"pavi_idx", {C::paced_av_delay_button, C::sensed_av_delay_button}},
};

// What a control shows: its caption and its tick.
std::pair<QString, int> look(const PanelModel& pm, Ctl c) { return {pm[c].caption, pm[c].value}; }

bool minus_one_flag(std::string_view f) {
  return f == "rate_hyst_on" || f == "biv_on" || f == "am_on" || f == "dyn_avi_on" || f == "arc_on" || f == "mri_on";
}
bool zero_one_flag(std::string_view f) {
  return !minus_one_flag(f) && f.size() > 3 && f.substr(f.size() - 3) == "_on";
}

// Other values to try for a value, nearest first.
std::vector<double> others(std::string_view f, double v) {
  if (minus_one_flag(f)) return {v == -1 ? 0.0 : -1.0};
  if (zero_one_flag(f) || (f.substr(0, 4) == "pol_" && f != "pol_lv_idx")) return {v == 0 ? 1.0 : 0.0};
  std::vector<double> out;
  for (int d = 1; d <= 4; ++d) {
    if (v - d >= 0) out.push_back(v - d);
    out.push_back(v + d);
  }
  return out;
}

struct Setting {
  const char* name;
  std::function<bool(int family)> applies;
  std::function<void(ProgramState&)> set;
};

// The switches each family's panel shows its groups by, either way.
const std::vector<Setting>& settings() {
  static const std::vector<Setting> s = {
      {"as read", [](int) { return true; }, [](ProgramState&) {}},
      {"dynamic AV delay on", [](int f) { return is_dual_family(f) && !is_dual_crt_family(f); },
       [](ProgramState& st) {
         st.par.dyn_avi_on = -1;
         st.par.pavi_idx = 8;
         st.par.savi_idx = 6;
         st.par.dyn_avi1_idx = 4;
         st.par.dyn_avi2_idx = 2;
       }},
      {"upper rate behaviour off", [](int f) { return is_dual_family(f); }, [](ProgramState& st) { st.par.urate_mode_idx = 0; }},
      {"Bivent on", [](int f) { return is_crt_family(f); }, [](ProgramState& st) { st.par.biv_on = -1; st.par.rdrop_on = 0; }},
      {"anti-tachy and ARC on", [](int f) { return is_dual_rr_or_plus_family(f); },
       [](ProgramState& st) {
         st.par.at_on = 1;
         st.par.arc_on = -1;
         st.par.rr_urate_idx = 30;
       }},
      {"night and rate drop", [](int f) { return is_plus_family(f) || is_single_am_family(f); },
       [](ProgramState& st) {
         st.par.rdrop_on = 1;
         st.par.biv_on = 0;
       }},
      {"night rate on", [](int f) { return is_plus_family(f); }, [](ProgramState& st) { st.par.night_on = 1; }},
      {"hysteresis on", [](int f) { return is_single_rr_family(f); },
       [](ProgramState& st) {
         st.rate_hyst_on = -1;
         st.par.hyst_idx = 5;
       }},
      {"AV hysteresis", [](int f) { return is_dual_rr_or_plus_family(f); }, [](ProgramState& st) { st.par.av_hyst_idx = 3; }},
  };
  return s;
}

const int kFamilies[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30};

// The panel of a family read with `setting` in `mode`, settled and held: nothing waits.
bool held_panel(PanelRun& run, int family, int mode, const Setting& setting) {
  if (!apply_family_nominal(run.st, family)) return false;
  run.st.sn_hi = 0x12;
  run.st.sn_lo = 0x34;
  run.st.serial_no = 0x1234;
  run.st.par.mode_idx = mode;
  setting.set(run.st);
  run.st.params_reloaded = true;
  for (int i = 0; i < 2; ++i) run.update();
  if (run.st.par.mode_idx != mode) return false;
  save_para(run.st);
  run.update();
  return run.st.params_changed == 0;
}

std::string where(int family, int mode, const Setting& s) {
  return "family " + std::to_string(family) + ", mode " + std::to_string(mode) + ", " + s.name;
}

template <class Each>
void every_held_panel(Each each) {
  const QuietBoxes quiet;
  for (int family : kFamilies)
    for (const pickers::Offer& m : pickers::mode_offers(family).offers)
      for (const Setting& s : settings()) {
        if (!s.applies(family)) continue;
        PanelRun run;
        if (!held_panel(run, family, m.stored, s)) continue;
        SCOPED_TRACE(where(family, m.stored, s));
        each(run, family);
      }
}

}  // namespace

TEST(ShownValues, EveryControlInSightThatShowsAValueHasItsValuesInTheTable) {
  int panels = 0;
  every_held_panel([&](PanelRun& run, int family) {
    ++panels;
    for (Ctl c : PanelModel::all()) {
      if (!value_kind(c) || !in_sight(run.view.panel, c) || shows_no_value(c, family)) continue;
      EXPECT_FALSE(values_shown_on(c, run.st).empty()) << PanelModel::key(c).toStdString();
    }
  });
  EXPECT_GT(panels, 300);
}

TEST(ShownValues, NoValueIsClaimedByTwoControlsInSightUnlessShownTwice) {
  every_held_panel([&](PanelRun& run, int) {
    std::map<std::string, std::set<Ctl>> claimed;
    for (const ShownValue& row : shown_values(run.st))
      if (in_sight(run.view.panel, row.control)) claimed[std::string(row.field)].insert(row.control);
    for (const auto& [field, controls] : claimed) {
      if (controls.size() < 2) continue;
      EXPECT_TRUE(kShownTwice.count({field, controls})) << field << " on " << controls.size() << " controls";
    }
  });
}

// Each value the table gives a control in sight, changed alone (to the nearest value the screen
// keeps), changes the control's caption or tick (or is chosen in what the control opens), and
// the display update paints it blue.
TEST(ShownValues, AValueTheTableGivesAControlChangesItAndTurnsItBlue) {
  int checked = 0;
  PanelRun run;
  every_held_panel([&](PanelRun& held, int family) {
    for (const ShownValue& row : shown_values(held.st)) {
      if (!in_sight(held.view.panel, row.control) || ctl_info(row.control).parent == C::av_delay_picker) continue;
      const std::pair<QString, int> before = look(held.view.panel, row.control);
      const int f = param_field_index(row.field);
      const double was = f >= 0 ? param_field(held.st.par, f) : held.st.rate_hyst_on;
      if (is_unread(was)) continue;
      bool kept_any = false, changed = false;
      PanelColour colour = PanelColour::Black;
      for (double v : others(row.field, was)) {
        run.st = held.st;
        run.view = held.view;
        if (f >= 0)
          set_param_field(run.st.par, f, v);
        else
          run.st.rate_hyst_on = int(v);
        run.update();
        const double now = f >= 0 ? param_field(run.st.par, f) : run.st.rate_hyst_on;
        if (now != v) continue;  // the screen did not keep it
        kept_any = true;
        if (look(run.view.panel, row.control) == before && !opens_the_choice(row.control, row.field, family)) continue;
        changed = true;
        colour = run.view.panel[row.control].colour;
        break;
      }
      if (!kept_any) continue;
      ++checked;
      EXPECT_TRUE(changed) << PanelModel::key(row.control).toStdString() << " does not show " << row.field
                           << " (family " << family << ")";
      if (changed) EXPECT_EQ(colour, PanelColour::Blue) << PanelModel::key(row.control).toStdString() << " " << row.field;
    }
  });
  EXPECT_GT(checked, 5000);
}

// Family 9 from serial 9000 to 9050 captions one sensitivity code by the chamber the mode senses
// (code 2: "2.0 mV" in a ventricular mode, "0.5 mV" in an atrial one). A mode of the other chamber
// chosen over a held one changes the sensitivity shown, though its code stays: it waits, blue,
// never black as if the implant held it. A mode of the same chamber, or a serial outside the
// series, leaves it black.
TEST(ShownValues, SensitivityCaptionedByTheModesChamberWaitsWhenTheChamberChanges) {
  struct Case {
    int serial, held_mode, chosen_mode;
    PanelColour sensitivity;
  };
  const Case cases[] = {
      {9020, 0, 6, PanelColour::Blue},   // VVI held, AAT chosen
      {9020, 4, 0, PanelColour::Blue},   // AAI held, VVI chosen
      {9000, 2, 7, PanelColour::Blue},   // VVT held, OAO chosen
      {9050, 6, 3, PanelColour::Blue},   // AAT held, OVO chosen
      {9020, 0, 2, PanelColour::Black},  // VVI held, VVT chosen: the same chamber
      {9020, 4, 6, PanelColour::Black},  // AAI held, AAT chosen
      {8999, 0, 6, PanelColour::Black},  // outside the series: one caption for both chambers
  };
  const QuietBoxes quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE("serial " + std::to_string(c.serial) + ", mode " + std::to_string(c.held_mode) + " to " +
                 std::to_string(c.chosen_mode));
    PanelRun run;
    ASSERT_TRUE(apply_family_nominal(run.st, 9));
    run.st.sn_hi = c.serial >> 8;
    run.st.sn_lo = c.serial & 0xFF;
    run.st.serial_no = c.serial;
    run.st.par.mode_idx = c.held_mode;
    run.st.par.sens_a_idx = 2;
    run.st.params_reloaded = true;
    for (int i = 0; i < 2; ++i) run.update();
    save_para(run.st);
    run.update();
    ASSERT_EQ(run.st.params_changed, 0);
    const QString held = run.view.panel[C::sensitivity_button].caption;
    run.st.par.mode_idx = c.chosen_mode;
    run.update();
    ASSERT_EQ(run.st.par.sens_a_idx, 2);
    EXPECT_EQ(run.view.panel[C::sensitivity_button].colour, c.sensitivity)
        << held.toStdString() << " held, " << run.view.panel[C::sensitivity_button].caption.toStdString() << " shown";
  }
}

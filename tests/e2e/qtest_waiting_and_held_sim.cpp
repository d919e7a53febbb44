// A change waiting for Program is shown waiting, and a value the implant holds is shown held, on
// every control of every family: through the real main window against the simulator, each value
// control in sight is chosen in turn (a picker's nearest value, a switch, a check box, the options
// dialog's tick). Oracles: the window's own colours and the panel model's (the chosen control and
// every control whose caption or tick the choice changed blue, the rest black), then after
// Program every control black with the choice still shown; and the simulator's image read by the
// test's own layout tables: the choice's value changed there, nothing outside the values the
// choice moved changed, and every value changed holds what the window now shows as held.

#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>

#include "app_on_sim.h"
#include "common/owed_fields.h"
#include "image_layouts.h"
#include "mainwin/panel_colours.h"
#include "picker_steps.h"
#include "pickers/ui/options_window.h"
#include "pickers/ui/picker_windows.h"

using namespace e2e;
using pickers::PickerWindow;

namespace {

using C = Ctl;
using Names = std::vector<std::string>;

// ---- what the test knows of the panels, apart from the program's own tables ----

// The values a control shows (or chooses, for the openers of a dialog), by family, from the
// screens' descriptions of each group.
Names values_on(int family, Ctl c) {
  const bool dual = is_dual_family(family), rr = is_dual_rr_family(family), plus = is_plus_family(family);
  const bool single_rr = is_single_rr_family(family), single = is_old_single_family(family);
  switch (c) {
    case C::mode_button: return {"mode_idx"};
    case C::rate_bpm_button:
    case C::rate_ms_button: return {"rate_idx"};
    case C::amplitude_button: return has_35v_output(family) ? Names{"amp_a_idx", "amp35_a_on"} : Names{"amp_a_idx"};
    case C::ventricular_amplitude_button:
      return has_35v_output(family) ? Names{"amp_v_idx", "amp35_v_on"} : Names{"amp_v_idx"};
    case C::lv_amplitude_button: return {"amp_lv_idx"};
    case C::pulse_width_button: return {"pw_a_idx"};
    case C::ventricular_pulse_width_button: return {"pw_v_idx"};
    case C::lv_pulse_width_button: return {"pw_lv_idx"};
    case C::sensitivity_button: return {"sens_a_idx"};
    case C::ventricular_sensitivity_button: return {"sens_v_idx"};
    case C::refractory_button: return {"refr_a_idx"};
    case C::ventricular_refractory_button: return {"refr_v_idx"};
    case C::pvarp_button: return {"pvarp_idx"};
    case C::hysteresis_button:
      if (rr || plus) return {"hyst_idx", "av_hyst_idx"};
      if (single_rr) return {"rate_hyst_on", "hyst_idx"};
      return {"hyst_idx"};
    case C::hysteresis_search_box: return {"hyst_search_on", "av_hyst_search_on"};
    case C::hysteresis_interval_button: return {"hyst_idx"};
    case C::paced_av_delay_button: return {"pavi_idx"};
    case C::sensed_av_delay_button: return dual ? Names{"pavi_idx"} : Names{"savi_idx"};
    case C::a_lv_delay_button: return {"alv_delay_idx"};
    case C::dynamic_av_delay_button:
      return is_plus_crt_family(family) ? Names{"alv_delay_idx"} : Names{"savi_idx", "dyn_avi1_idx", "dyn_avi2_idx"};
    case C::dynamic_av_delay_0: return {"savi_idx"};
    case C::dynamic_av_delay_1: return {"dyn_avi1_idx"};
    case C::dynamic_av_delay_2: return {"dyn_avi2_idx"};
    case C::dynamic_rate1_button: return {"dyn_rate1"};
    case C::dynamic_rate2_button: return {"dyn_rate2"};
    case C::upper_rate_button: return {"urate_idx"};
    case C::upper_rate_mode_button: return {"urate_mode_idx"};
    case C::blanking_button: return {"blank_idx"};
    // Family 8 holds one pacing polarity, in both bits.
    case C::atrial_polarity_button: return family == 8 ? Names{"pol_v"} : Names{"pol_a"};
    case C::ventricular_polarity_button: return {"pol_v"};
    case C::sensing_polarity_button: return {"pol_sens"};
    case C::lv_polarity_button: return {"pol_lv_idx"};
    case C::bivent_button:
    case C::bivent_box: return {"biv_on"};
    case C::auto_measure_button:
      if (single || single_rr) return {"am_on"};
      return plus ? Names{"am_a_on", "am_v_on"} : Names{"am_v_on"};
    case C::lead_monitor_button: return {"ldmon_only_on"};
    case C::rate_drop_button:
    case C::rate_drop_box: return {"rdrop_on"};
    case C::rate_drop_detection1_button: return {"rdrop_det1_idx"};
    case C::rate_drop_detection2_button: return {"rdrop_det2_idx"};
    case C::rate_drop_rate_button: return {"rdrop_rate_idx"};
    case C::rate_drop_duration_button: return {"rdrop_dur_idx"};
    case C::rate_drop_upper_button: return {"rdrop_upper_idx"};
    case C::rate_drop_lower_button: return {"rdrop_lower_idx"};
    case C::sensor_rate_button: return {"rr_urate_idx"};
    case C::rate_up_time_button: return {"rr_up_idx"};
    case C::rate_down_time_button: return {"rr_down_idx"};
    case C::rate_slope_button: return {"rr_slope_idx"};
    case C::at_rate_button: return {"at_rate_idx"};
    case C::at_entry_button: return {"at_entry_idx"};
    case C::at_exit_button: return {"at_exit_idx"};
    case C::antitachy_box: return {"at_on"};
    case C::auto_polarity_box: return {"autopol_on"};
    case C::arc_box: return {"arc_on"};
    case C::night_rate_button: return {"night_rate_idx"};
    case C::night_box: return {"night_on"};
    case C::night_hour_button: return {"night_hour"};
    case C::night_minute_button: return {"night_min_idx"};
    case C::auto_day_rate_box: return {"auto_day_on"};
    case C::day_hour_button: return {"day_hour"};
    case C::day_minute_button: return {"day_min_idx"};
    case C::vsp_box: return {"vsp_on"};
    case C::ncap_box: return {"ncap_on"};
    case C::pvc_box: return {"pvc_on"};
    case C::af_box: return {"af_on"};
    default: return {};
  }
}

// What else a choice moves in the image though no control in sight shows it changed: the older
// two-chamber families send the rate as an interval count less the AV delay, the hysteresis as a
// count of the basic interval, and with dynamic AV delay off every step as the paced delay and
// both dynamic rates past the upper rate; the single-chamber hysteresis is a share of the rate;
// a mode switches what it does not have.
Names also_moves(int family, Ctl c) {
  if (is_dual_family(family)) {
    if (c == C::paced_av_delay_button || c == C::sensed_av_delay_button)
      return {"rate_idx", "savi_idx", "dyn_avi1_idx", "dyn_avi2_idx", "alv_delay_idx"};
    if (c == C::rate_bpm_button || c == C::rate_ms_button) return {"hyst_idx", "pvarp_idx"};
    if (c == C::upper_rate_button) return {"dyn_rate1", "dyn_rate2"};
    // A new refractory period keeps the PVARP counted from it where it was.
    if (c == C::refractory_button) return {"pvarp_idx", "hyst_idx"};
    if (c == C::dynamic_av_delay_button) return {"dyn_rate1", "dyn_rate2", "pavi_idx"};
    // The interval count takes the AV delay off in the modes that have one; the mode decides
    // whether bits 0..3 of element 29 hold the PVARP or the hysteresis count.
    if (c == C::mode_button) return {"rate_idx", "pvarp_idx", "hyst_idx"};
  }
  if (is_dual_family(family) && c == C::dynamic_av_delay_0) return {"pavi_idx", "rate_idx"};  // VDD: the paced delay follows
  if (is_old_single_family(family) && (c == C::rate_bpm_button || c == C::rate_ms_button)) return {"hyst_idx"};
  return {};
}

// Values a choice moves with its own, shown where their control is in sight: 12, 24 and the plus
// families choose the paced and the sensed AV delay as a pair (VDD hides the paced one).
Names moves_with(int family, Ctl c) {
  if (is_dual_rr_or_plus_family(family) && c == C::paced_av_delay_button) return {"savi_idx"};
  if (is_dual_rr_or_plus_family(family) && c == C::sensed_av_delay_button) return {"pavi_idx"};
  return {};
}

// Controls in sight that show no value: the Show/Hide boxes, the fixed upper-rate behaviour
// where the family has no choice of it, family 6's LV amplitude button, the hysteresis interval
// (it shows the hysteresis chosen on its neighbour).
bool no_choice(int family, Ctl c) {
  switch (c) {
    case C::rate_response_show_box:
    case C::antitachy_show_box:
    case C::night_show_box:
    case C::hysteresis_interval_button: return true;
    case C::upper_rate_mode_button: return !is_dual_family(family);
    case C::lv_amplitude_button: return !is_plus_crt_family(family);
    default: return false;
  }
}

// ---- the window ----

bool value_kind(Ctl c) {
  const CtlKind k = ctl_info(c).kind;
  return (k == CtlKind::FlatButton || k == CtlKind::CheckBox) && ctl_info(c).parent != C::av_delay_picker;
}

QWidget* widget(AppOnSim& a, Ctl c) { return a.w().panel()->widget(c); }

bool in_sight(AppOnSim& a, Ctl c) {
  QWidget* w = widget(a, c);
  return w && w->isVisibleTo(a.w().panel());
}

// The colour the window draws the control's text in, by meaning.
PanelColour window_colour(AppOnSim& a, Ctl c) {
  QWidget* w = widget(a, c);
  if (auto* b = qobject_cast<FlatButton*>(w)) return b->foreColour();
  const QColor k = w->palette().color(QPalette::WindowText);
  for (PanelColour p : {PanelColour::Black, PanelColour::Blue, PanelColour::Red, PanelColour::Green})
    if (k == colour_of(p)) return p;
  return PanelColour::Green;
}

const char* colour_name(PanelColour c) {
  switch (c) {
    case PanelColour::Black: return "black";
    case PanelColour::Blue: return "blue";
    case PanelColour::Red: return "red";
    case PanelColour::Green: return "green";
  }
  return "?";
}

// What a control shows: its caption, or its tick.
QString shows(AppOnSim& a, Ctl c) {
  QWidget* w = widget(a, c);
  if (auto* b = qobject_cast<FlatButton*>(w)) return b->caption();
  if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]");
  return {};
}

std::map<Ctl, QString> shown_now(AppOnSim& a) {
  std::map<Ctl, QString> out;
  for (Ctl c : PanelModel::all())
    if (value_kind(c) && in_sight(a, c)) out[c] = shows(a, c);
  return out;
}

// Folds every Show/Hide group of the panel out.
bool groups_folded_out(AppOnSim& a) {
  for (Ctl box : {C::antitachy_show_box, C::rate_response_show_box, C::night_show_box}) {
    auto* b = qobject_cast<QCheckBox*>(widget(a, box));
    if (!b || !b->isVisibleTo(a.w().panel()) || !b->isEnabled() || b->isChecked()) continue;
    b->click();
    if (!QTest::qWaitFor([&] { return b->isChecked(); }, kLoadedWaitMs)) return false;
  }
  return loop_turns();
}

PickerWindow* open_picker_window() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<PickerWindow*>(top); p && p->isVisible()) return p;
  return nullptr;
}

pickers::OptionsWindow* open_options(AppOnSim& a) {
  pickers::OptionsWindow* o = a.app().pickers().options_window();
  return o && o->isVisible() ? o : nullptr;
}

// In an open picker, the value buttons a choice may take, nearest the one the panel shows first
// (never the one it shows, never one a rule marks red); `tried` are left out.
std::vector<int> candidates(PickerWindow* p, const std::set<int>& tried) {
  const pickers::PickerView& v = p->model().view();
  int current = -1;
  for (std::size_t i = 0; i < v.buttons.size(); ++i)
    if (v.buttons[i].selected || (current < 0 && v.buttons[i].implant_mark)) current = int(i);
  std::vector<int> out;
  for (int i = 0; i < int(v.buttons.size()); ++i) {
    const pickers::PickerButton& b = v.buttons[std::size_t(i)];
    if (i == current || tried.count(i) || !p->model().offered(i) || b.ink == pickers::Ink::Red) continue;
    if (current >= 0 && b.caption == v.buttons[std::size_t(current)].caption) continue;
    FlatButton* w = p->button(i);
    if (!w || !w->isVisible() || !w->isEnabled()) continue;
    out.push_back(i);
  }
  std::stable_sort(out.begin(), out.end(), [&](int x, int y) { return std::abs(x - current) < std::abs(y - current); });
  return out;
}

enum class Chosen { value, nothing_offered, refused };

// Chooses another value on control `c` as a clinician does; `tried` keeps the picker buttons
// already tried, so that a choice the rules refused (taken back by Cancel) is not made again.
Chosen choose(AppOnSim& a, Ctl c, std::set<int>& tried, QString& how) {
  QWidget* w = widget(a, c);
  const QString before = shows(a, c);
  const int changed_before = a.st().params_changed;
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    box->click();
    how = QStringLiteral("ticked");
  } else {
    QTest::mouseClick(static_cast<FlatButton*>(w), Qt::LeftButton, {}, QPoint(5, 5));
  }
  PickerWindow* picker = nullptr;
  pickers::OptionsWindow* options = nullptr;
  const bool reacted = QTest::qWaitFor(
      [&] {
        picker = open_picker_window();
        options = open_options(a);
        return picker || options || shows(a, c) != before || a.st().params_changed != changed_before;
      },
      kLoadedWaitMs);
  if (!reacted) return Chosen::nothing_offered;
  if (picker) {
    const std::vector<int> offer = candidates(picker, tried);
    if (offer.empty()) {
      picker->close();
      return Chosen::nothing_offered;
    }
    tried.insert(offer.front());
    how = QStringLiteral("picked ") + picker->button(offer.front())->caption().trimmed();
    QTest::mouseClick(picker->button(offer.front()), Qt::LeftButton, {}, QPoint(4, 4));
    if (!QTest::qWaitFor([&] { return !picker->isVisible(); }, kLoadedWaitMs)) return Chosen::nothing_offered;
  } else if (options) {
    // The lead monitor's own box; for Auto Measure the ventricular one first (the atrial one
    // rules out blanking and VSP choices), the other where that one broke a rule.
    QCheckBox* tick = c == C::lead_monitor_button || !options->chk2()->isVisible() || tried.count(2) ? options->chk1()
                                                                                                      : options->chk2();
    tried.insert(tick == options->chk1() ? 1 : 2);
    tick->click();
    how = QStringLiteral("ticked ") + tick->text().trimmed() + QStringLiteral(" and OK");
    QTest::mouseClick(options->ok_button(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !options->isVisible(); }, kLoadedWaitMs)) return Chosen::nothing_offered;
  } else if (how.isEmpty()) {
    how = QStringLiteral("switched");
  }
  if (!loop_turns() || a.st().params_changed != 1) return Chosen::nothing_offered;
  return a.st().rules_refuse || !a.w().command_button(Ctl::program_button)->isEnabled() ? Chosen::refused : Chosen::value;
}

void cancel(AppOnSim& a) {
  QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
  (void)QTest::qWaitFor([&] { return a.st().params_changed == 0; }, kLoadedWaitMs);
  (void)loop_turns();
}

// ---- the rows ----

struct Setup {
  const char* name;
  std::vector<Bits> bits;  // what the implant holds beyond its nominal image
  std::vector<Ctl> only;   // the controls this setup brings in sight (empty: every control)
  std::vector<Ctl> skip;   // controls whose choice this setup does not make
};

struct Row {
  int family;
  Setup setup;
};

// Elements of the image as the rows put them: mode codes keep their other bits.
std::vector<Row> rows() {
  std::vector<Row> out;
  const auto add = [&](std::initializer_list<int> families, const Setup& s) {
    for (int f : families) out.push_back({f, s});
  };
  // ARC first: a lower sensor rate may rule it out.
  const std::vector<Ctl> rate_response = {C::arc_box, C::sensor_rate_button, C::rate_up_time_button,
                                          C::rate_down_time_button, C::rate_slope_button};
  const std::vector<Ctl> anti_tachy = {C::at_rate_button, C::at_entry_button, C::at_exit_button, C::antitachy_box};
  const std::vector<Ctl> night = {C::night_rate_button, C::night_hour_button, C::night_minute_button, C::day_hour_button,
                                  C::day_minute_button, C::auto_day_rate_box, C::night_box};
  const std::vector<Ctl> rate_drop = {C::rate_drop_rate_button, C::rate_drop_duration_button, C::rate_drop_detection1_button,
                                      C::rate_drop_detection2_button, C::rate_drop_upper_button, C::rate_drop_lower_button,
                                      C::rate_drop_box, C::rate_drop_button};

  // The oldest single chamber: VVI as read (9 at 2.5 V, where Auto Measure works); VVT shows the
  // upper rate; 9's rate drop.
  add({2, 3, 4, 11}, {"as read", {}, {}, {}});
  add({9}, {"as read at 2.5 V", {{21, 0xC0, 0}}, {}, {C::rate_drop_button}});
  add({2, 3, 4, 9}, {"VVT", {{19, 0x81, 120}}, {C::upper_rate_button}, {}});
  add({11}, {"VVT", {{19, 0x80, 123}}, {C::upper_rate_button}, {}});
  add({9}, {"rate drop on", {{19, 0xFE, 1}, {26, 0, 70}, {27, 0, 70}, {29, 0, 50}, {30, 0, 42}}, rate_drop, {}});
  // The dual-chamber families: DDD (10: VDD) as read; dynamic AV delay on; VVI's hysteresis;
  // 6's Bivent.
  add({5, 6, 7, 8, 10}, {"as read", {}, {}, {C::dynamic_av_delay_button}});
  add({5, 7, 8, 10},
      {"dynamic AV delay on",
       {{19, 0, 0x54}, {20, 0, 0x23}, {27, 0xC0, 50}, {28, 0xC0, 40}},
       {C::dynamic_av_delay_0, C::dynamic_av_delay_1, C::dynamic_av_delay_2, C::dynamic_rate1_button,
        C::dynamic_rate2_button, C::dynamic_av_delay_button},
       {}});
  add({5, 6, 7, 8, 10}, {"VVI", {{24, 0xC0, 16}}, {C::hysteresis_button}, {}});
  // VDD, where the sensed AV delay is chosen (10 reads in VDD).
  add({5, 7, 8}, {"VDD", {{24, 0xC0, 33}}, {C::sensed_av_delay_button}, {}});
  add({6}, {"Bivent on", {{24, 0x7F, 0x80}}, {C::lv_pulse_width_button, C::a_lv_delay_button}, {}});
  // 12 and 24: DDD as read (ARC off, which DDD does not have); anti-tachy therapy on (trigger
  // rate 160); VVIR with ARC; VVI's hysteresis.
  add({12, 24}, {"as read", {{26, 0x7F, 0}}, {}, {C::antitachy_box}});
  add({12, 24}, {"anti-tachy on", {{26, 0x3F, 0x40}, {32, 0xC0, 40}}, anti_tachy, {}});
  add({12, 24}, {"VVIR", {{19, 0x03, 212}}, rate_response, {}});
  add({12, 24}, {"VVI", {{19, 0x03, 84}, {23, 0xF0, 2}, {26, 0x7F, 0}}, {C::hysteresis_button, C::hysteresis_search_box}, {}});
  add({12, 24}, {"VDD", {{19, 0x03, 120}, {26, 0x7F, 0}}, {C::sensed_av_delay_button}, {}});
  // The plus families: as read (DDD on 21 and 28, VVI on 16 and 19); each group switched on.
  add({16, 19, 21, 28}, {"as read", {}, {}, {C::rate_drop_box}});
  add({21, 28}, {"anti-tachy on", {{26, 0xBF, 0x40}}, anti_tachy, {}});
  add({19, 21, 28}, {"night rate on", {{34, 0x7F, 0x80}}, night, {}});
  add({16, 19, 21, 28},
      {"rate drop on", {{36, 0xFE, 1}, {38, 0xE0, 20}, {39, 0xE0, 15}}, rate_drop, {}});
  add({21, 28}, {"DDDR", {{19, 0x03, 252}}, rate_response, {}});
  add({19}, {"VVIR", {{19, 0x03, 212}}, rate_response, {}});
  add({21, 28}, {"VVI", {{19, 0x03, 84}, {23, 0xF0, 2}}, {C::hysteresis_button, C::hysteresis_search_box}, {}});
  add({21, 28}, {"VDD", {{19, 0x03, 120}}, {C::sensed_av_delay_button}, {}});
  add({21, 28}, {"AV hysteresis", {{29, 0x1F, 0x20}}, {C::hysteresis_button, C::hysteresis_search_box}, {}});
  add({21},
      {"Bivent on", {{38, 0x7F, 0x80}},
       {C::dynamic_av_delay_button, C::lv_amplitude_button, C::lv_pulse_width_button, C::lv_polarity_button}, {}});
  // The rate-responsive single chamber: VVI at 3.0 V and without ARC as read (Auto Measure may
  // go on); its hysteresis on; VVIR with ARC; VVT.
  add({13, 25, 27, 29, 30}, {"as read", {{21, 0x80, 3}}, {}, {}});
  add({13, 25, 27, 29, 30},
      {"hysteresis on", {{21, 0, 0x83}}, {C::hysteresis_button, C::hysteresis_search_box}, {}});
  add({13, 25, 27, 29, 30}, {"VVIR", {{19, 0x07, 216}}, rate_response, {}});
  add({13, 25, 27, 29, 30}, {"VVT", {{19, 0x07, 120}, {21, 0x80, 3}}, {C::upper_rate_button}, {}});
  return out;
}

int serial_for(int family, int n) { return family == 10 ? 41300 + n : family == 3 ? 21300 + n : family == 4 ? 31300 + n : 4300 + n; }

bool listed(const std::vector<Ctl>& l, Ctl c) { return std::find(l.begin(), l.end(), c) != l.end(); }

// The value the program now holds as the implant's, by name.
double held(AppOnSim& a, const std::string& name) {
  if (name == "rate_hyst_on") return a.st().pm_rate_hyst_on == -1 ? -1 : 0;
  const int f = param_field_index(name);
  if (f < 0) return 0;
  const double twin = param_field(a.st().pm, f);
  // These three flags' twins hold 1 for on.
  if (name == "arc_on" || name == "dyn_avi_on" || name == "mri_on") return twin == 1 ? -1 : 0;
  return twin;
}

// Two values in one place (the PVARP and the hysteresis count of the older two-chamber
// families) are one place.
bool among(int family, const layout::Field& f, const Names& names) {
  for (const layout::Field& g : layout::fields_of(family))
    if (g.element == f.element && (g.mask & f.mask) && std::find(names.begin(), names.end(), g.name) != names.end())
      return true;
  return false;
}
bool shared(int family, const layout::Field& f) {
  for (const layout::Field& g : layout::fields_of(family))
    if (g.name != f.name && g.element == f.element && (g.mask & f.mask)) return true;
  return false;
}

bool any_moved(int family, const Names& names, const std::vector<int>& before, const std::vector<int>& after) {
  for (const layout::Field& f : layout::fields_of(family))
    if (among(family, f, names) && layout::bits(before, f) != layout::bits(after, f)) return true;
  return false;
}

// Whether the value control `k` shows changed in the implant by the choice made on `chosen`. What
// the choice only moves in the image's own terms (an interval count, a hysteresis count) is no
// change of another control's value; the PVARP of the older two-chamber families is counted from
// the refractory period, and the hysteresis interval is a share of the rate where there is one.
bool moved(int family, Ctl k, Ctl chosen, const std::vector<int>& before, const std::vector<int>& after) {
  Names names = values_on(family, k);
  if (k == C::hysteresis_interval_button) {
    const std::optional<layout::Field> h = layout::field_named(family, "hyst_idx");
    const bool share = h && layout::bits(before, *h) != 0 && layout::bits(after, *h) != 0;
    return any_moved(family, {"hyst_idx"}, before, after) || (share && any_moved(family, {"rate_idx"}, before, after));
  }
  if (k != chosen) {
    const Names only_moved = also_moves(family, chosen);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& n) {
                                 return std::find(only_moved.begin(), only_moved.end(), n) != only_moved.end();
                               }),
                names.end());
  }
  // The dynamic AV delay switch shows whether the sensed steps differ.
  if (is_dual_family(family) && k == C::dynamic_av_delay_button) {
    const auto on = [&](const std::vector<int>& image) {
      const auto b = [&](const char* n) { return layout::bits(image, *layout::field_named(family, n)); };
      return b("dyn_avi1_idx") != b("savi_idx") || b("dyn_avi2_idx") != b("savi_idx");
    };
    return on(before) != on(after);
  }
  if (is_dual_family(family) && k == C::pvarp_button) {
    const auto sum = [&](const std::vector<int>& image) {
      return layout::bits(image, *layout::field_named(family, "refr_a_idx")) + layout::bits(image, *layout::field_named(family, "pvarp_idx"));
    };
    return sum(before) != sum(after);
  }
  return any_moved(family, names, before, after);
}

}  // namespace

Q_DECLARE_METATYPE(Row)

class WaitingAndHeldSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void everyControlWaitsBlueAndIsHeldBlack_data() {
    QTest::addColumn<Row>("row");
    QTest::addColumn<int>("n");
    int n = 0;
    for (const Row& r : rows()) QTest::addRow("%d %s", r.family, r.setup.name) << r << n++;
  }
  void everyControlWaitsBlueAndIsHeldBlack() {
    QFETCH(Row, row);
    QFETCH(int, n);
    const int family = row.family;
    const int serial = serial_for(family, n);
    AppOnSim a(family, serial);
    QVERIFY(put_implant(a.sim(), family, serial, row.setup.bits));
    QVERIFY(a.started() && a.interrogate(family, serial));
    QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs));
    QVERIFY(groups_folded_out(a));
    QCOMPARE(a.st().params_changed, 0);

    QStringList problems;
    int chosen = 0;
    const auto problem = [&](Ctl c, const QString& what) { problems << PanelModel::key(c) + QStringLiteral(": ") + what; };
    // Auto Measure first (a new amplitude may rule it out), the mode last (a new mode lays the
    // panel out anew).
    // A setup's own controls in its order (the switch of its group last, as it hides the rest).
    std::vector<Ctl> order{C::auto_measure_button};
    for (Ctl c : PanelModel::all())
      if (c != C::mode_button && c != C::auto_measure_button) order.push_back(c);
    order.push_back(C::mode_button);
    if (!row.setup.only.empty()) order = row.setup.only;
    for (Ctl c : order) {
      if (!value_kind(c) || !in_sight(a, c) || no_choice(family, c)) continue;
      if (!row.setup.only.empty() && !listed(row.setup.only, c)) continue;
      if (listed(row.setup.skip, c) || !widget(a, c)->isEnabled()) continue;
      const Names values = values_on(family, c);
      if (values.empty()) {
        problem(c, QStringLiteral("no value of it known to the test"));
        continue;
      }
      // As read, or as programmed by the control before: every control black, nothing waiting.
      for (const auto& [k, text] : shown_now(a))
        if (a.panel()[k].colour != PanelColour::Black || window_colour(a, k) != PanelColour::Black)
          problem(c, QStringLiteral("before the choice %1 is not black").arg(PanelModel::key(k)));
      const std::vector<int> image_before = sim_image(a.sim());
      const std::size_t boxes_before = a.box.asked.size();

      std::set<int> tried;
      QString how;
      Chosen outcome = Chosen::nothing_offered;
      for (int attempt = 0; attempt < 4; ++attempt) {
        how.clear();
        outcome = choose(a, c, tried, how);
        if (outcome != Chosen::refused) break;
        cancel(a);
      }
      if (outcome == Chosen::refused) {
        problem(c, QStringLiteral("every choice tried broke a rule (%1): %2")
                       .arg(how, box_texts(a).mid(qsizetype(boxes_before)).join(QStringLiteral(" / "))));
        continue;
      }
      if (outcome == Chosen::nothing_offered) {
        problem(c, QStringLiteral("offered no other value (%1): %2")
                       .arg(how, box_texts(a).mid(qsizetype(boxes_before)).join(QStringLiteral(" / "))));
        continue;
      }
      ++chosen;
      qInfo("%s: %s", qPrintable(PanelModel::key(c)), qPrintable(how));

      // Waiting: the chosen control blue in the window and in the panel model; every control in
      // sight as the choice leaves the panel, judged against the implant once it holds the choice.
      std::map<Ctl, std::pair<PanelColour, PanelColour>> waiting;
      for (const auto& [k, text] : shown_now(a)) waiting[k] = {window_colour(a, k), a.panel()[k].colour};
      const QString chose = shows(a, c);
      if (waiting[c].first != PanelColour::Blue || waiting[c].second != PanelColour::Blue)
        problem(c, how + QStringLiteral(": %1 in the window, %2 in the panel model, blue wanted")
                         .arg(colour_name(waiting[c].first), colour_name(waiting[c].second)));
      if (!a.w().windowTitle().contains(QStringLiteral("  *"))) problem(c, how + QStringLiteral(": the title shows nothing waiting"));

      // Held: Program, then every control black, the choice still shown.
      if (!program(a) || !a.settled()) {
        problem(c, how + QStringLiteral(": Program did not end"));
        break;
      }
      for (std::size_t i = boxes_before; i < a.box.asked.size(); ++i)
        if (a.box.asked[i].text.find("Program anyway") != std::string::npos || a.box.asked[i].text.find("Error") != std::string::npos)
          problem(c, how + QStringLiteral(": asked \"%1\"").arg(QString::fromStdString(a.box.asked[i].text)));
      if (a.st().params_changed != 0) problem(c, how + QStringLiteral(": still waiting after Program"));
      if (shows(a, c) != chose) problem(c, how + QStringLiteral(": shows %1 after Program, %2 chosen").arg(shows(a, c), chose));
      for (const auto& [k, text] : shown_now(a))
        if (a.panel()[k].colour != PanelColour::Black || window_colour(a, k) != PanelColour::Black)
          problem(c, how + QStringLiteral(": after Program %1 is %2").arg(PanelModel::key(k), colour_name(window_colour(a, k))));

      // The implant: the choice's value changed; a control was blue while it waited exactly where
      // its value changed; nothing moved that no control waiting shows; every value moved holds
      // what the window now shows as held.
      const std::vector<int> image_after = sim_image(a.sim());
      if (!moved(family, c, c, image_before, image_after)) problem(c, how + QStringLiteral(": the implant's value did not change"));
      Names may_move = values;
      for (const std::string& n : also_moves(family, c)) may_move.push_back(n);
      for (const std::string& n : moves_with(family, c)) may_move.push_back(n);
      for (const auto& [k, colours] : waiting) {
        if (k == c || (no_choice(family, k) && k != C::hysteresis_interval_button)) continue;
        const bool changed = moved(family, k, c, image_before, image_after);
        const PanelColour want = changed ? PanelColour::Blue : PanelColour::Black;
        if (colours.first != want || colours.second != want)
          problem(c, how + QStringLiteral(": %1 was %2 in the window, %3 in the panel model while it waited; the implant's value %4")
                         .arg(PanelModel::key(k), colour_name(colours.first), colour_name(colours.second),
                              changed ? QStringLiteral("changed") : QStringLiteral("stayed")));
        if (changed)
          for (const std::string& n : values_on(family, k)) may_move.push_back(n);
      }
      for (const layout::Field& f : layout::fields_of(family)) {
        if (layout::bits(image_before, f) == layout::bits(image_after, f)) continue;
        if (c != C::mode_button && !among(family, f, may_move))
          problem(c, how + QStringLiteral(": the implant's %1 changed too (element %2)").arg(QString::fromStdString(f.name)).arg(f.element));
        if (shared(family, f)) continue;  // which of the two it is, the mode says
        if (const std::optional<double> v = layout::decoded(image_after, f); v && *v != held(a, f.name))
          problem(c, how + QStringLiteral(": the implant holds %1 = %2, the window %3")
                         .arg(QString::fromStdString(f.name)).arg(*v).arg(held(a, f.name)));
      }
    }
    QVERIFY2(chosen > 0, "no control was chosen");
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 controls chosen\n").arg(chosen) + problems.join(u'\n')));
  }
};

QTEST_MAIN(WaitingAndHeldSim)
#include "qtest_waiting_and_held_sim.moc"

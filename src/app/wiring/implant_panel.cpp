#include "app/wiring/implant_panel.h"

#include <array>

#include "common/families.h"
#include "common/owed_fields.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "mainwin/core/change_marking.h"
#include "mainwin/core/shown_values.h"
#include "link/owed_end_read.h"
#include "models/param_twins.h"
#include "panel/panel_actions.h"
#include "panel/panel_controls.h"
#include "reports/report_window_logic.h"
#include "screens/family_screen.h"
#include "screens/screen_changes.h"
#include "screens/screen_context.h"
#include "screens/screen_host.h"
#include "screens/unread_captions.h"
#include "tools/ui/longevity_window.h"

namespace {

// Notices the screens give were given when the window showed them; a copy shows none.
class SilentBoxes : public MessageBoxService {
 public:
  int ask(const MessageRequest&) override { return 0; }
};

class BoxesSilenced {
 public:
  BoxesSilenced() : before_(&message_box()) { set_message_box(&silent_); }
  ~BoxesSilenced() { set_message_box(before_); }
  BoxesSilenced(const BoxesSilenced&) = delete;
  BoxesSilenced& operator=(const BoxesSilenced&) = delete;

 private:
  SilentBoxes silent_;
  MessageBoxService* before_;
};

// The display update over the copies: the family screen, the check boxes' handlers (a screen
// that ticks a box runs its handler, which may update again), no rules, no patient name, no
// picker, no window.
class CopyRender : public ScreenHost,
                   public DisplayServices,
                   public panel::PanelActions,
                   public LongevityHost {
 public:
  CopyRender(ProgramState& st, MainView& view) : st_(st), view_(view), controls_(st, view.panel, *this) {}

  void run() {
    if (depth_ >= kMaxDepth) return;
    ++depth_;
    ::update_screen(st_, view_, *this, [this](int n) { return load_lang_string(st_, n); });
    --depth_;
  }

  // ScreenHost
  void set_menu_visible(MenuEntry, bool) override {}
  void set_menu_checked(MenuEntry, bool) override {}
  void set_longevity_text(LifeText which, const QString& text) override {
    life_[static_cast<std::size_t>(which)] = text;
  }
  const LayoutValues& layout() const override { return view_.lay; }
  void check_box_changed(Ctl box) override { controls_.check_box(box, view_.panel[box].value); }

  // DisplayServices
  void run_family_screen(std::string_view) override { ::run_family_screen(st_, view_.panel, *this); }
  void check_rules() override {}
  std::optional<QString> patient_name() override { return std::nullopt; }
  bool main_visible() const override { return true; }
  void show_main() override {}

  // PanelActions
  void chk_active_ctrl() override {}
  void open_picker(const pickers::OpenRequest&, double, double) override {}
  void unload_picker(pickers::PickerKind) override {}
  void open_options(double, double) override {}
  void update_screen() override { run(); }
  double toolbar_height_px() const override { return 0; }
  std::string text(int n) const override { return load_lang_string(st_, n).toStdString(); }

  // LongevityHost
  LifeTexts life_texts() const override {
    const auto t = [this](LifeText w) { return life_[static_cast<std::size_t>(w)]; };
    return {t(LifeText::rate), t(LifeText::pw), t(LifeText::amp), t(LifeText::vpw),
            t(LifeText::vamp), t(LifeText::lvpw), t(LifeText::lvamp)};
  }
  QString mode_caption() const override { return view_.panel[Ctl::mode_button].caption; }
  QString biv_caption() const override { return view_.panel[Ctl::bivent_button].caption; }
  bool biv_ticked() const override { return view_.panel[Ctl::bivent_box].value != 0; }
  void open_picker(Param) override {}

 private:
  // A screen and a box handler that kept updating each other would never end.
  static constexpr int kMaxDepth = 10;
  ProgramState& st_;
  MainView& view_;
  panel::PanelControls controls_;
  std::array<QString, 7> life_{};
  int depth_ = 0;
};

// Switches a screen turns off in the copy because the values held do not allow them (Auto
// Measure above 4.5 V, rate hysteresis in a mode without it) are a change Program would send:
// their buttons say what the implant holds, as read, as the feature boxes do.
void caption_held_switches(const ProgramState& as_read, const ProgramState& rendered,
                           PanelModel& pm) {
  const int code = as_read.model_code;
  const auto on_off = [&](bool on) { return load_lang_string(as_read, on ? 131 : 132); };
  if (is_single_am_family(code) && rendered.par.am_on != as_read.par.am_on)
    pm[Ctl::auto_measure_button].caption = on_off(as_read.par.am_on == -1);
  if (is_single_rr_family(code) && rendered.rate_hyst_on != as_read.rate_hyst_on) {
    const int idx = as_read.par.hyst_idx;
    pm[Ctl::hysteresis_button].caption =
        as_read.rate_hyst_on != -1 ? on_off(false)
        : screens::value_named(as_read, "hyst_idx", idx) ? QString::number(2 * idx) + QStringLiteral(" bpm")
                                                          : QStringLiteral("---");
  }
}

// Runs the screens' shared caption steps over copies: no box, menu, life text or handler.
class QuietHost : public ScreenHost {
 public:
  explicit QuietHost(const LayoutValues& lay) : lay_(lay) {}
  void set_menu_visible(MenuEntry, bool) override {}
  void set_menu_checked(MenuEntry, bool) override {}
  void set_longevity_text(LifeText, const QString&) override {}
  const LayoutValues& layout() const override { return lay_; }
  void check_box_changed(Ctl) override {}

 private:
  const LayoutValues& lay_;
};

// What the older two-chamber screens switch themselves by mode (family 8's atrial polarity taken
// from the ventricular one, the paced AV delay of VDD taken from the first sensing one, the
// dynamic AV delay outside the modes that have it) is a change Program would send: the buttons
// the report reads say what the implant holds, as read, captioned by the screens' own steps.
// On 12, 24 and the plus families a mode that gives the hysteresis neither meaning leaves its
// frame and button as the screen found them: they say the hysteresis the implant holds (the rate
// one, or the AV one when only that is on).
void caption_held_dual_values(const ProgramState& as_read, const ProgramState& rendered,
                              PanelModel& pm, const LayoutValues& lay) {
  using screens::Screen;
  const int code = as_read.model_code;
  const ParamSet& held = as_read.par;
  const ParamSet& shown = rendered.par;
  ProgramState values = as_read;
  QuietHost host(lay);
  Screen s{values, pm, host};
  const auto ms = [](const std::optional<QString>& t) { return t ? *t + QStringLiteral(" ms") : screens::kNoValue; };
  if (is_dual_family(code) && !is_dual_crt_family(code)) {
    if (shown.pol_a != held.pol_a)
      s.caption(Ctl::atrial_polarity_button, held.pol_a == 0 ? QStringLiteral("A Bi") : QStringLiteral("A Uni"));
    if (shown.pavi_idx != held.pavi_idx) {
      s.caption(Ctl::paced_av_delay_button, ms(s.tooltip_of(pickers::List::Fav_sav, held.pavi_idx)));
      s.caption(Ctl::sensed_av_delay_button, ms(s.tag_number(pickers::List::Fav_sav, held.pavi_idx)));
    }
    if (shown.dyn_avi_on != held.dyn_avi_on) {
      s.caption(Ctl::dynamic_av_delay_button, s.text(held.dyn_avi_on == -1 ? 131 : 132));
      if (held.dyn_avi_on == -1) {
        const std::pair<Ctl, int> delays[] = {{Ctl::dynamic_av_delay_0, held.savi_idx},
                                              {Ctl::dynamic_av_delay_1, held.dyn_avi1_idx},
                                              {Ctl::dynamic_av_delay_2, held.dyn_avi2_idx}};
        for (const auto& [ctl, idx] : delays) s.caption(ctl, ms(s.tag_number(pickers::List::Fav_sav, idx)));
        s.caption(Ctl::dynamic_rate1_button, screens::urate_caption(s, held.dyn_rate1).value_or(screens::kNoValue));
        s.caption(Ctl::dynamic_rate2_button, screens::urate_caption(s, held.dyn_rate2).value_or(screens::kNoValue));
      }
    }
  }
  if (is_dual_rr_or_plus_family(code) && rendered.rate_hyst_on != -1 && rendered.av_hyst_on != -1) {
    if (screens::holds_only_av_hysteresis(held))
      screens::av_hyst_form(s);
    else
      screens::rate_hyst_form(s);
  }
}

}  // namespace

ImplantPanel implant_panel(const ProgramState& st, const MainView& view) {
  ProgramState held = st;
  MainView shown = view;
  restore_from_twins(held);
  held.params_changed = 0;
  const ProgramState as_read = held;
  const BoxesSilenced quiet;
  CopyRender render(held, shown);
  render.run();
  // A screen switches off what it does not allow beside another feature (rate drop beside
  // Bivent or night rate, ARC in a mode without a sensor): that is a change Program would send,
  // not what the implant holds. The boxes say what it holds, as read.
  tick_feature_boxes(as_read, shown.panel);
  caption_held_switches(as_read, held, shown.panel);
  caption_held_dual_values(as_read, held, shown.panel, shown.lay);
  ImplantPanel out;
  out.life = loaded_remaining_life(held, render);
  out.panel = shown.panel;
  return out;
}

RenderedView render_values(const ProgramState& st, const MainView& view) {
  ProgramState held = st;
  RenderedView out{view, {}};
  CopyRender render(held, out.view);
  render.run();
  out.life = loaded_remaining_life(held, render);
  return out;
}

bool clinician_edits_pending(const ProgramState& st) {
  if (st.params_changed != 1) return false;
  // The screen's own changes put back at the implant's values: what still differs was chosen.
  return as_twins(screens::with_noted_at_implant(st)) != st.pm;
}

std::optional<Ctl> field_button(const ProgramState& st, int field) {
  return control_showing(param_field_name(field), st);
}

QString held_value_caption(const ProgramState& st, const MainView& view, int field, double value) {
  const std::optional<Ctl> button = field_button(st, field);
  if (!button) return QString::number(value);
  // The family screen's own caption of the value, drawn over a copy: the implant in hand's
  // values with this one value put in.
  ProgramState copy = st;
  set_param_field(copy.pm, field, value);
  return implant_panel(copy, view).panel[*button].caption.trimmed();
}

std::vector<DocumentValueOnTest> document_values_on_test(const ProgramState& st, const MainView& view) {
  std::vector<DocumentValueOnTest> out;
  const OwedThresholdEnd* owed = owed_threshold_end(st);
  if (!owed || !is_dual_family(st.model_code) || st.implant_unconfirmed) return out;
  // What the implant holds: its values as read or programmed; while the test's window is open,
  // the values its last accepted step left in what the test sets, which the working set shows.
  ParamSet holds = st.pm;
  if (st.thr_test_open) {
    const ParamSet working = as_twins(st.par);
    for (int f = 0; f < kParamFieldCount; ++f)
      if (owed->left[std::size_t(f)].any()) set_param_field(holds, f, param_field(working, f));
  }
  ProgramState now = st;
  now.pm = holds;
  for (const ValueOnTest& v : values_on_test(*owed, holds))
    out.push_back({field_button(st, v.field), value_on_test_name(v, st.model_code),
                   held_value_caption(now, view, v.field, v.now),
                   held_value_caption(now, view, v.field, v.before)});
  return out;
}

QString implant_values_notice_of(const ProgramState& st, const std::vector<DocumentValueOnTest>& on_test) {
  QStringList made;
  for (const ScreenChange& c : st.screen_changes) made << QString::fromStdString(c.text);
  QStringList named;
  for (const DocumentValueOnTest& v : on_test) named << value_on_test_text(v.name, v.now, v.before);
  return implant_values_notice(st.implant_unconfirmed, clinician_edits_pending(st), made,
                               st.thr.running || st.thr_end_outstanding, named);
}

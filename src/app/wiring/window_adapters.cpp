#include "app/wiring/window_adapters.h"

#include <QPointer>

#include "app/wiring/implant_panel.h"
#include "common/diagnostics.h"
#include "common/lang_strings.h"
#include "common/ui/blocking_windows.h"
#include "common/message_box.h"
#include "common/owed_fields.h"
#include "logs/log_view.h"
#include "mainwin/core/panel_captions.h"
#include "mainwin/core/screen_geometry.h"
#include "threshold/threshold_run.h"
#include "tools/temp_pacing.h"

namespace {

QString menu_name(MenuEntry e) {
  switch (e) {
    case MenuEntry::act:
      return QStringLiteral("act");
    case MenuEntry::rst:
      return QStringLiteral("rst");
    case MenuEntry::MRI:
      return QStringLiteral("MRI");
    case MenuEntry::AFCNT:
      return QStringLiteral("AFCNT");
  }
  return {};
}

}  // namespace

void WindowScreenHost::set_menu_visible(MenuEntry entry, bool visible) {
  w_.view().cmds[menu_name(entry)].visible = visible;
}

void WindowScreenHost::set_menu_checked(MenuEntry entry, bool checked) {
  w_.view().cmds[menu_name(entry)].checked = checked;
}

void WindowScreenHost::set_longevity_text(LifeText which, const QString& text) {
  life_[static_cast<std::size_t>(which)] = text;
}

void WindowScreenHost::check_box_changed(Ctl box) {
  if (check_box_) check_box_(box);
}

bool WindowLinkEffects::splash_visible() const {
  SplashWindow* s = splash_();
  return s && s->isVisible();
}

void WindowLinkEffects::unload_splash() {
  if (SplashWindow* s = splash_()) s->unload();
}

void WindowLinkEffects::enable_parameter_panel() {
  w_.view().panel[Ctl::parameter_panel].enabled = true;
  w_.refresh();
}

void WindowLinkEffects::enable_ecg_recording() {
  w_.view().cmds[CommandStates::toolbar(15)].enabled = true;
  w_.view().cmds[u"ecgrec"].enabled = true;
  w_.refresh();
}

void WindowLinkEffects::when_no_box(std::function<void()> task) {
  if (blocking::loops_running() == 0)
    task();
  else
    blocking::defer(&w_, std::move(task));
}

void WindowLinkEffects::release_toolbar_buttons() {
  for (int i = 3; i <= 15; ++i) w_.view().cmds[CommandStates::toolbar(i)].pressed = false;
  w_.refresh();
}

void WindowLinkEffects::disable_ecg_recording() {
  w_.view().cmds[CommandStates::toolbar(15)].enabled = false;
  w_.view().cmds[u"ecgrec"].enabled = false;
  w_.view().cmds[u"ecgrec"].checked = false;
  w_.refresh();
}

void WindowLinkEffects::unload_threshold_window() {
  if (ThresholdWindow* t = threshold ? threshold() : nullptr) {
    t->run().link_gone();
    t->close_by_test();
  }
}

void WindowLinkEffects::end_threshold_test() {
  if (ThresholdWindow* t = threshold ? threshold() : nullptr) t->run().on_end_test_clicked();
}

void WindowLinkEffects::restart_threshold_test() {
  if (ThresholdWindow* t = threshold ? threshold() : nullptr) t->run().restart_after_link_trouble();
}

void WindowLinkEffects::release_threshold_button() {
  w_.view().cmds[CommandStates::toolbar(9)].pressed = false;
  w_.refresh();
}

void WindowReceiveEffects::draw_ecg(const Frame& packet, const Frame& marker) {
  if (link_.draw_ecg) {
    link_.draw_ecg(packet, marker);
  } else if (link_fx_.splash_visible()) {
    // Without a strip the first pair closes the splash, as the strip's first scroll would.
    link_fx_.unload_splash();
  }
}

bool WindowReceiveEffects::interrogate_enabled() const {
  return w_.view().panel[Ctl::interrogate_button].enabled;
}

// A wand key's command runs from the event loop once the receive event is over and no box or
// dialog loop runs: inside the receive event no further receive event could run, and inside a
// box's loop the read could end the window or the question the box stands in.
void WindowReceiveEffects::defer_key_command(std::function<void()> command) {
  ++key_commands_owed_;
  blocking::defer(&w_, [this, command] {
    --key_commands_owed_;
    command();
    w_.refresh();
  });
}

void WindowReceiveEffects::run_interrogate() {
  defer_key_command([this, urgent_calls = w_.state().urgent_calls] {
    if (interrogate_key_stands(urgent_calls) && w_.handlers().interrogate) w_.handlers().interrogate();
  });
}

bool WindowReceiveEffects::interrogate_key_stands(int urgent_calls_at_press) const {
  // Urgent comes first: a key held under a box or dialog never goes before an urgent call that
  // waits, nor after one that started since the press. The urgent call reads the implant itself,
  // or the clinician presses the key again.
  const ProgramState& st = w_.state();
  if (!st.urgent_waits && st.urgent_calls == urgent_calls_at_press) return true;
  qCInfo(lcCommands) << "wand's Interrogate key dropped: an urgent call came after it";
  return false;
}

void WindowReceiveEffects::run_urgent_read(int entry) {
  // The interface's urgent result: never dropped, whatever holds the gate now.
  if (link_.urgent_result) {
    link_.urgent_result(entry);
    return;
  }
  defer_key_command([this] {
    if (w_.handlers().interrogate) w_.handlers().interrogate();
  });
}

void WindowReceiveEffects::after_command(std::function<void()> task) {
  // Looked at again until the command has ended and its boxes have gone.
  constexpr int kLookAgainMs = 50;
  auto* look = new QTimer(&w_);
  look->setInterval(kLookAgainMs);
  QObject::connect(look, &QTimer::timeout, &w_, [this, look, task] {
    if (w_.state().command_running || blocking::loops_running() > 0) return;
    look->stop();
    look->deleteLater();
    blocking::defer(&w_, task);
  });
  look->start();
}

void WindowReceiveEffects::run_interrogate_after_command() {
  if (interrogation_owed_) return;
  interrogation_owed_ = true;
  after_command([this, urgent_calls = w_.state().urgent_calls] {
    interrogation_owed_ = false;
    if (w_.state().command_running) return;
    if (interrogate_enabled() && interrogate_key_stands(urgent_calls) && w_.handlers().interrogate)
      w_.handlers().interrogate();
    w_.refresh();
  });
}

void WindowReceiveEffects::run_program_after_command() {
  if (program_owed_) return;
  program_owed_ = true;
  after_command([this, pressed_over = ImplantInHand::of(w_.state()), urgent_calls = w_.state().urgent_calls] {
    program_owed_ = false;
    if (w_.state().command_running) return;
    if (program_enabled() && program_key_stands(pressed_over, urgent_calls) && w_.handlers().program)
      w_.handlers().program();
    w_.refresh();
  });
}

bool WindowReceiveEffects::program_key_stands(const ImplantInHand& pressed_over,
                                             int urgent_calls_at_press) const {
  // Urgent comes first, and a set it replaced is never sent afterwards: the key was pressed over
  // values that are no longer the ones shown. The clinician presses Program again for what is
  // shown now.
  const ProgramState& st = w_.state();
  if (!st.urgent_waits && st.urgent_calls == urgent_calls_at_press && pressed_over.still_in(st)) return true;
  qCInfo(lcCommands) << "wand's Program key dropped: an urgent call came after it, or the values it "
                        "was pressed over were replaced";
  return false;
}

void WindowReceiveEffects::key_notice(const QString& text) {
  if (key_notice_owed_) return;
  key_notice_owed_ = true;
  // Told once the receive event is over, so the stream runs on while the box is open; never
  // inside another box's loop.
  blocking::defer(&w_, [this, text] {
    MessageRequest r;
    r.text = text.toStdString();
    r.icon = "info";
    message_box().ask(r);
    key_notice_owed_ = false;
  });
}

void WindowReceiveEffects::key_not_taken(const QString& key) {
  key_notice(key_not_taken_during_test_text(w_.view().panel[Ctl::serial_label].caption, key));
}

void WindowReceiveEffects::program_key_in_view() { key_notice(program_key_in_view_text()); }

void WindowReceiveEffects::program_key_during_pacing() {
  key_notice(tools::temp_pacing_program_key_text());
}

void WindowReceiveEffects::end_temp_pacing_and_interrogate() {
  // As Interrogate: the window's closing ends the pacing with its end exchange, and the read
  // follows once that exchange has let the gate go.
  blocking::defer(&w_, [this] {
    if (link_.close_temp_pacing) link_.close_temp_pacing();
  });
  run_interrogate_after_command();
}

bool WindowReceiveEffects::program_enabled() const { return w_.view().panel[Ctl::program_button].enabled; }

void WindowReceiveEffects::run_program() {
  defer_key_command([this, pressed_over = ImplantInHand::of(w_.state()), urgent_calls = w_.state().urgent_calls] {
    if (program_key_stands(pressed_over, urgent_calls) && w_.handlers().program) w_.handlers().program();
  });
}

void WindowReceiveEffects::report_error(const QString& what) {
  ReceiveEffects::report_error(what);
  if (link_.report_error) blocking::defer(&w_, [this, what] { link_.report_error(what); });
}

void WindowReceiveEffects::marker_stopped_by_interface() {
  w_.state().marker_on = false;
  w_.view().cmds[CommandStates::toolbar(5)].pressed = false;
  // No more markers come: the intervals and the heart rate they gave are not shown as current.
  link_fx_.stream_ended();
  w_.refresh();
}

void WindowReceiveEffects::show_log_entry(const QString& log_msg, int log_rec_type, bool is_err_entry) {
  ProgramState& st = w_.state();
  st.log_msg = log_msg;
  st.log_rec_type = log_rec_type;
  st.is_err_entry = is_err_entry;
  log_.show_log_entry(st);
}

void WindowReceiveEffects::show_plus_log_entry(const QString& log_msg, int log_rec_type_n,
                                      bool is_err_entry) {
  ProgramState& st = w_.state();
  st.log_msg = log_msg;
  st.log_rec_type_n = log_rec_type_n;
  st.is_err_entry = is_err_entry;
  log_.show_plus_log_entry(st);
}

namespace {

Ctl button_of(CommandButton b) {
  switch (b) {
    case CommandButton::Interrogate:
      return Ctl::interrogate_button;
    case CommandButton::Program:
      return Ctl::program_button;
    case CommandButton::Cancel:
      return Ctl::cancel_button;
  }
  return Ctl::interrogate_button;
}

}  // namespace

WindowCommandEffects::WindowCommandEffects(MainWindow& w, Billboard& bb, Link link)
    : w_(w), bb_(bb), link_(std::move(link)) {
  timer2_.setSingleShot(true);
  QObject::connect(&timer2_, &QTimer::timeout, [this] { timer2_fired(); });
}

std::optional<SetAsideEdits> WindowCommandEffects::unload_threshold_window_edits_aside() {
  std::optional<SetAsideEdits> aside;
  const QPointer<ThresholdWindow> t = threshold ? threshold() : nullptr;
  if (!t) return aside;
  t->run().hold_edits_aside_for(&aside);
  t->close();
  // A window that stays (a step still exchanging) gives its edits back itself when it ends.
  if (t) t->run().hold_edits_aside_for(nullptr);
  return aside;
}

void WindowCommandEffects::highlight_command_button(CommandButton button) {
  w_.highlight_command(button_of(button));
}

void WindowCommandEffects::clear_button_states(CommandButton button) {
  w_.clear_command_button_states(button_of(button));
}

bool WindowCommandEffects::temporary_button_pressed() const {
  return w_.view().cmds[CommandStates::toolbar(8)].pressed;
}

void WindowCommandEffects::set_mri_menu_checked(bool checked) {
  w_.view().cmds[u"MRI"].checked = checked;
  w_.refresh();
}

void WindowCommandEffects::show_activity_entry() {
  w_.view().cmds[u"act"].visible = true;
  w_.refresh();
}

void WindowCommandEffects::blank_para() {
  ::blank_para(w_.view().panel);
  w_.refresh();
}

void WindowCommandEffects::show_unknown_model() {
  MainView& v = w_.view();
  // Nothing of the implant before stays: the panel as drawn before any implant, the common
  // layout without any family's own frames, and no model name.
  const TextLookup text = [this](int n) { return load_lang_string(w_.state(), n); };
  start_panel_of(w_.state(), v, text);
  reset_panel_common(v.panel, v.lay, text);
  hide_dual_chamber_group(v.panel);
  v.panel[Ctl::model_label].caption.clear();
  // Its serial number was read: shown at once, as every later redraw shows it.
  v.panel[Ctl::serial_label].caption = sno_text(w_.state().model_code, w_.state().serial_no);
  v.panel[Ctl::mode_button].caption = QStringLiteral("......");
  set_battery_caption(w_.state(), v.panel, QStringLiteral("......"));
  v.caption_base = QStringLiteral("Unknown Model");
  v.caption = v.caption_base;
  w_.refresh();
}

void WindowCommandEffects::show_wuno_label() {
  w_.view().panel[Ctl::model_label].caption = QStringLiteral("Wuno");
  w_.refresh();
}

QString WindowCommandEffects::field_value_caption(int field, double value) {
  return held_value_caption(w_.state(), w_.view(), field, value);
}

void WindowCommandEffects::maximise_main_window() {
  if (!w_.isMaximized()) w_.showMaximized();
}

void WindowCommandEffects::start_recovery_timer(int interval_ms) {
  timer2_.setInterval(interval_ms);
  timer2_.start();
}

void WindowCommandEffects::timer2_fired() {
  timer2_.stop();
  CommandItem& impedance = w_.view().cmds[CommandStates::toolbar(7)];
  if (impedance.pressed) {
    const QString text = load_lang_string(w_.state(), 192);
    MessageRequest r;
    r.text = text.toStdString();
    message_box().ask(r);
    impedance.pressed = false;
    if (link_.add_log_row) link_.add_log_row(text);
  }
  if (!w_.isVisible()) w_.show();
  w_.refresh();
}

void WindowPanelActions::open_picker(const pickers::OpenRequest& req, double left, double top) {
  w_.set_active_window(pickers_().open(req, left, top));
}

void WindowPanelActions::open_options(double left, double top) {
  // Shown beside the main window and not remembered as its secondary window: a click on the
  // main window does not close it (its OK and Cancel do).
  pickers_().open_options(left, top);
}

std::string WindowPanelActions::text(int n) const {
  return load_lang_string(w_.state(), n).toStdString();
}

void WindowPanelActions::adjust_at_nit() {
  align_antitachy_and_night_frames(w_.view().panel);
  w_.refresh();
}

std::string WindowPickerHost::text(int n) const {
  return load_lang_string(w_.state(), n).toStdString();
}

void WindowPickerHost::clear_opener(std::string_view name) {
  PanelPickerHost::clear_opener(name);
  w_.refresh();
}

void WindowPickerHost::set_opener_highlighted(std::string_view name) {
  PanelPickerHost::set_opener_highlighted(name);
  w_.refresh();
}

void WindowPickerHost::set_opener_caption(std::string_view name, const std::string& caption) {
  PanelPickerHost::set_opener_caption(name, caption);
  w_.refresh();
}

void WindowPickerHost::set_opener_blue(std::string_view name) {
  PanelPickerHost::set_opener_blue(name);
  w_.refresh();
}

void WindowPickerHost::clear_threshold_button(std::string_view name) {
  ThresholdWindow* t = threshold ? threshold() : nullptr;
  if (!t) return;
  for (ThrCtl c : {ThrCtl::rate_row, ThrCtl::pulse_width_row, ThrCtl::amplitude_row}) {
    const bool named = (c == ThrCtl::rate_row && name == "rate_row") ||
                       (c == ThrCtl::pulse_width_row && name == "pulse_width_row") ||
                       (c == ThrCtl::amplitude_row && name == "amplitude_row");
    if (!named) continue;
    if (FlatButton* b = t->flat(c)) {
      b->setSelected(false);
      b->setHighlighted(false);
    }
  }
}

/*
 * Connects the tool, longevity, statistics and threshold windows to the main window and the
 * program state. Button state is written to the main window's view model first and then drawn by
 * its refresh. A picker asked for by the longevity window becomes a click on a panel control,
 * while one asked for by the threshold window is built here as an open request, after its selector
 * is stored in the program state. Statistics reads pass their result and error text straight
 * through.
 */
#include "app/wiring/tool_adapters.h"

#include "stats/stats_log_file.h"

void WindowToolEffects::set_toolbar_pressed(int button, bool pressed) {
  w_.view().cmds[CommandStates::toolbar(button)].pressed = pressed;
  w_.refresh();
}

bool WindowToolEffects::toolbar_pressed(int button) const {
  return w_.view().cmds[CommandStates::toolbar(button)].pressed;
}

// The handler may be unset, in which case only the redraw happens; otherwise the redraw follows
// the handler's return and shows what it changed.
void WindowToolEffects::interrogate() {
  if (w_.handlers().interrogate) w_.handlers().interrogate();
  w_.refresh();
}

LongevityHost::LifeTexts WindowLongevityHost::life_texts() const {
  LifeTexts t;
  t.rate = screens_.longevity_text(LifeText::rate);
  t.pw = screens_.longevity_text(LifeText::pw);
  t.amp = screens_.longevity_text(LifeText::amp);
  t.vpw = screens_.longevity_text(LifeText::vpw);
  t.vamp = screens_.longevity_text(LifeText::vamp);
  t.lvpw = screens_.longevity_text(LifeText::lvpw);
  t.lvamp = screens_.longevity_text(LifeText::lvamp);
  return t;
}

// A parameter with no case here clicks nothing.
void WindowLongevityHost::open_picker(Param p) {
  switch (p) {
    case Param::Rate:
      click_(Ctl::rate_bpm_button);
      break;
    case Param::Pw:
      click_(Ctl::pulse_width_button);
      break;
    case Param::Amp:
      click_(Ctl::amplitude_button);
      break;
    case Param::VPw:
      click_(Ctl::ventricular_pulse_width_button);
      break;
    case Param::VAmp:
      click_(Ctl::ventricular_amplitude_button);
      break;
    case Param::LvPw:
      click_(Ctl::lv_pulse_width_button);
      break;
    case Param::LvAmp:
      click_(Ctl::lv_amplitude_button);
      break;
  }
}

// Clears the same flag that set_toolbar_pressed(6, false) would.
void WindowStatsHost::release_stat_button() {
  w_.view().cmds[CommandStates::toolbar(6)].pressed = false;
  w_.refresh();
}

std::optional<QByteArray> WindowStatsHost::read_command_log(int record_length, QString& error) {
  return read_statistics_log(w_.state(), file_, record_length, error);
}

std::optional<QByteArray> ViewedLogStatsHost::read_command_log(int record_length, QString& error) {
  // The viewed log's own file, its header checked against the log's implant.
  return read_statistics_log(log_, file_, record_length, true, error);
}

#include "threshold/ui/show_thr_form.h"

QString WindowThresholdHost::main_caption(std::string_view button) const {
  return panel_caption(w_.view().panel, button);
}

void WindowThresholdHost::close_window() {
  if (ThresholdWindow* t = app_.window()) t->close_by_test();
}

// A window that still exists but is no longer loaded is left alone; close_window tests only for
// null.
void WindowThresholdHost::show_test_window() {
  if (ThresholdWindow* t = app_.window(); t && t->loaded()) t->refresh();
}

// An upper rate request leaves before any selector is written. Otherwise just the selector named
// by the request changes, and it is set before the picker opens.
void WindowThresholdHost::open_picker(const PickerRequest& request) {
  if (request.upper_rate_handler) {
    app_.upper_rate();
    return;
  }
  ProgramState& st = w_.state();
  switch (request.selector) {
    case PickerSelector::sel_param:
      st.sel_param = request.selector_value;
      break;
    case PickerSelector::sel_pw:
      st.sel_pw = request.selector_value;
      break;
    case PickerSelector::sel_amp:
      st.sel_amp = request.selector_value;
      break;
    case PickerSelector::sel_sens:
      st.sel_sens = request.selector_value;
      break;
    case PickerSelector::sel_delay:
      st.sel_delay = request.selector_value;
      break;
    case PickerSelector::None:
      break;
  }
  pickers::OpenRequest req(request.picker, request.selector_value);
  // An empty caption or a height of zero or less keeps the open request's own defaults.
  if (!request.caption.isEmpty()) req.title = request.caption.toStdString();
  if (request.height_twips > 0) req.height_twips = request.height_twips;
  const PanelModel& pm = w_.view().panel;
  req.mode_caption = pm[Ctl::mode_button].caption.toStdString();
  // The energy rule pairs a chamber's amplitude with its pulse width, as the panel's openers do.
  const int ch = request.selector_value;
  // For example, Fp with selector value 1 pairs with "ventricular_amplitude_button"; any value
  // other than 0 or 1 falls to the LV button.
  if (request.picker == pickers::PickerKind::Fp)
    req.energy_partner = ch == 0   ? "amplitude_button"
                         : ch == 1 ? "ventricular_amplitude_button"
                                   : "lv_amplitude_button";
  if (request.picker == pickers::PickerKind::Fam)
    req.energy_partner = ch == 0   ? "pulse_width_button"
                         : ch == 1 ? "ventricular_pulse_width_button"
                                   : "lv_pulse_width_button";
  // The cast gives both branches a common type, as the two window pointers differ. Without a
  // threshold window the second branch yields null.
  QWidget* owner = request.owner_main ? static_cast<QWidget*>(&w_) : app_.window();
  // The opened picker becomes the secondary window, as with the main panel's openers.
  w_.set_active_window(app_.open_picker(req, request.left, request.top, owner));
}

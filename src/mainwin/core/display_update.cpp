#include "mainwin/core/display_update.h"

#include <algorithm>
#include <initializer_list>

#include "common/box_origin.h"
#include "common/families.h"
#include "common/message_box.h"
#include "mainwin/core/change_marking.h"
#include "mainwin/core/panel_placement.h"
#include "mainwin/core/twips.h"
#include "models/identification.h"
#include "models/model_family.h"

namespace {

using C = Ctl;

void show(PanelModel& pm, std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].visible = on;
}

void show_menu(CommandStates& cs, std::initializer_list<const char*> names, bool on) {
  for (const char* n : names) cs[QString::fromLatin1(n)].visible = on;
}

// Families without a night-rate group: anti-tachy and night frames hidden, both night flags off.
void hide_at_and_night(ProgramState& st, PanelModel& pm) {
  show(pm, {C::atrial_tachy_frame, C::antitachy_show_frame, C::night_show_frame, C::night_rate_frame}, false);
  st.par.auto_day_on = 0;
  st.par.night_on = 0;
}

void say(const QString& text) {
  MessageRequest r;
  r.text = text.toStdString();
  r.button1 = "OK";
  r.icon = "info";
  message_box().ask(r);
}

void common_reset(MainView& view, const TextLookup& text) {
  reset_panel_common(view.panel, view.lay, text);
  show_menu(view.cmds, {"implant_data_menu", "stDTTM", "act", "rst"}, false);
  view.cmds[u"MRI"].checked = false;
}

// The plus families' common layout (28, 21, 19, 16).
void plus_layout(MainView& view) {
  show_menu(view.cmds, {"implant_data_menu", "rst", "stDTTM"}, true);
  show(view.panel, {C::lead_monitor_button, C::night_show_frame}, true);
  move_to_pvarp_frvref(view.panel, C::auto_measure_frame);
}

// The single-chamber rate-responsive layout (13, 25, 27, 29, 30).
void single_rr_layout(MainView& view) {
  move_to_frblk(view.panel, C::auto_measure_frame);
  view.panel[C::auto_measure_frame].visible = true;
  hide_dual_chamber_group(view.panel);
  view.cmds[u"rst"].visible = true;
}

// Layout of the family branch; false for a code without a branch of its own.
bool family_layout(ProgramState& st, MainView& view) {
  PanelModel& pm = view.panel;
  if (st.model_code == 0) {
    hide_at_and_night(st, pm);
    return true;
  }
  if (!find_family(st.model_code)) return false;
  switch (panel_layout(st.model_code)) {
    case PanelLayout::Unknown:
      hide_at_and_night(st, pm);
      // The unknown model's screen hides the two-chamber frames at its read; every later update
      // keeps them hidden.
      hide_dual_chamber_group(pm);
      return true;
    case PanelLayout::Single:
      hide_dual_chamber_group(pm);
      return true;
    case PanelLayout::SingleNoTachy:
      hide_dual_chamber_group(pm);
      show(pm, {C::atrial_tachy_frame, C::antitachy_show_frame}, false);
      return true;
    case PanelLayout::SinglePolarity:
      hide_dual_chamber_group(pm);
      pm[C::hysteresis_button].enabled = false;
      pm[C::refractory_button].enabled = false;
      for (Ctl c : {C::pulse_width_button, C::sensing_polarity_button, C::ventricular_polarity_button}) pm[c].enabled = true;
      pm[C::model_label].word_wrap = true;
      show(pm, {C::atrial_tachy_frame, C::antitachy_show_frame}, false);
      return true;
    case PanelLayout::Dual:
      return true;
    case PanelLayout::DualCrt:
      show(pm, {C::dynamic_av_delay_frame, C::dynamic_av_delay_button, C::sensing_polarity_button, C::atrial_polarity_button}, false);
      pm[C::bivent_frame].visible = true;
      pm[C::bivent_frame].caption = QStringLiteral("BiVent");
      move_to_pvarp_frvref(pm, C::bivent_frame);
      return true;
    case PanelLayout::DualVdd:
      show(pm, {C::amplitude_button, C::pulse_width_button, C::paced_av_delay_button, C::blanking_button}, false);
      pm[C::dynamic_av_delay_frame].visible = st.par.dyn_avi_on != 0;
      return true;
    case PanelLayout::SingleAm:
      move_to_frblk(pm, C::auto_measure_frame);
      pm[C::auto_measure_frame].visible = true;
      pm[C::auto_measure_frame].caption = QStringLiteral("Auto Measure");
      hide_dual_chamber_group(pm);
      pm[C::rate_drop_frame].visible = true;
      return true;
    case PanelLayout::DualRr:
      move_to_pvarp_frvref(pm, C::auto_measure_frame);
      pm[C::dynamic_av_delay_button].visible = false;
      return true;
    case PanelLayout::SingleRrNoTachy:
      single_rr_layout(view);
      show(pm, {C::atrial_tachy_frame, C::antitachy_show_frame}, false);
      return true;
    case PanelLayout::SingleRr:
      single_rr_layout(view);
      return true;
    case PanelLayout::PlusDual:
      plus_layout(view);
      pm[C::dynamic_av_delay_button].visible = false;
      return true;
    case PanelLayout::PlusCrt:
      plus_layout(view);
      return true;
    case PanelLayout::PlusRr:
      plus_layout(view);
      pm[C::dynamic_av_delay_button].visible = false;
      pm[C::av_delay_frame].visible = false;
      return true;
    case PanelLayout::PlusSingle:
      plus_layout(view);
      pm[C::dynamic_av_delay_button].visible = false;
      pm[C::av_delay_frame].visible = false;
      show(pm, {C::night_show_frame, C::night_rate_frame}, false);
      pm[C::night_show_box].value = 0;
      // The night flags go off in the family screen, where the change is named and pending.
      return true;
  }
  return false;
}

}  // namespace

std::optional<FamilyTitles> family_titles(int model_code, int serial_no, const TextLookup& text) {
  if (model_code == 0) return FamilyTitles{text(189), text(189)};
  if (!find_family(model_code))
    return FamilyTitles{QStringLiteral("Unknown Model"), QStringLiteral("Unknown Model")};
  const FamilyTitle t = family_title(model_code, serial_no);
  if (t.label[0] == '\0') return std::nullopt;  // the unknown model keeps what it shows
  const QString caption = QString::fromUtf8(t.caption);
  return FamilyTitles{QString::fromUtf8(t.label), t.after_text29 ? text(29) + caption : caption};
}

namespace {

// The polarity column when the lead-monitor button and the automatic-polarity box both show:
// the box goes below the button instead of sharing its row, and the four buttons give up height
// (never below a line of their text) so that the column stays inside its frame under the title.
void fit_polarity_column(PanelModel& pm, const LayoutValues& lay) {
  if (!pm[C::lead_monitor_button].visible || !pm[C::auto_polarity_box].visible) return;
  const double vg = lay.lay_vgap;
  const double title = px_to_twips(lay.base_font_size * 4 / 3 * 1.15 + 3);
  const double top = std::max(pm[C::atrial_polarity_button].top, title);
  const double room = px_to_twips(pm[C::polarity_frame].height) - 60 - top - pm[C::auto_polarity_box].height;
  const double line = px_to_twips(std::max(lay.base_font_size, 8.0) * 4 / 3 * 1.15 + 4);
  const double h = std::max(line, std::min(pm[C::atrial_polarity_button].height, (room - 4 * vg) / 4));
  double y = top;
  for (Ctl c : {C::atrial_polarity_button, C::ventricular_polarity_button, C::sensing_polarity_button, C::lead_monitor_button}) {
    pm[c].top = y;
    pm[c].height = h;
    y += h + vg;
  }
  pm[C::auto_polarity_box].top = y;
}

}  // namespace

void states_without_broken_rules(const ModelState& st, MainView& view, bool threshold_test_running) {
  if (threshold_test_running) return;
  but_stat(view.panel, view.cmds, !st.no_implant(), true);
}

void start_panel_of(const ProgramState& st, MainView& view, const TextLookup& text) {
  const ImplantIdentity now = implant_identity(st);
  if (view.panel_of == now) return;
  // The first update draws over the panel as designed: nothing to take back.
  const bool drawn_before = view.panel_of.has_value();
  view.panel_of = now;
  if (drawn_before) reset_panel_to_design(view.panel, text);
}

void update_screen(ProgramState& st, MainView& view, DisplayServices& svc, const TextLookup& text) {
  // Its boxes report what it shows (common/box_origin.h).
  const box_origin::DisplayUpdate reporting;
  PanelModel& pm = view.panel;
  // Another implant in hand: the open windows that follow the panel were the one before's, and go
  // before this update can stop at a box of its own.
  if (st.session_end_owed) svc.set_up_open_windows();
  start_panel_of(st, view, text);
  // 1, 2: placement and serial label.
  place_panel_controls(pm, view.lay, view.screen);
  pm[C::serial_label].caption = serial_label_text(st);
  // 3, 4, 5: common reset, change marking, what follows it.
  common_reset(view, text);
  // "MRI Safe" is offered only for an implant that has the mode.
  view.cmds[u"MRI"].visible = has_mri_mode(st.model_code);
  mark_changed_params(st, pm);
  view.cmds[u"AFCNT"].checked = false;
  view.cmds[u"AFCNT"].visible = false;
  reset_panel_after_marking(pm, text);

  // 6: the family branch.
  const bool known = family_layout(st, view);
  const ModelFamily* family = known && st.model_code != 0 ? find_family(st.model_code) : nullptr;
  // Only a family screen captions the panel from the working set; without one (no family, a code
  // without a branch, the unknown model) no value of any implant is shown, and no rule is
  // checked over the blanks.
  const bool screen_runs = family != nullptr && !family->screen.empty();
  if (const auto titles = family_titles(st.model_code, st.serial_no, text)) {
    pm[C::model_label].caption = titles->model_label;
    view.caption_base = titles->caption;
  }
  if (st.model_code == 0) {
    pm[C::serial_label].caption = QStringLiteral("-----");
    but_stat(pm, view.cmds, false, true);
    st.param_buf[30] = 128;
    // No family reads these values: the buttons must not go on showing the ones of the implant
    // or log before.
    blank_para(pm);
    set_battery_caption(st, pm, QStringLiteral("......"));
    // A log that names no family was reported as a file problem by the log loader; the box is
    // for an implant under the wand, the one just read: once another has been named, this one is
    // out of hand and the box would only stand in the way (of an urgent set above all).
    if (!st.is_log_chosen && !st.in_hand_ended_by) say(text(178));
  } else if (!known) {
    hide_at_and_night(st, pm);
    set_battery_caption(st, pm, QStringLiteral("--"));
    but_stat(pm, view.cmds, false, true);
    move_to_pvarp_frvref(pm, C::bivent_frame);
    hide_dual_chamber_group(pm);
    view.cmds[u"rst"].visible = true;
    st.param_buf[30] = 128;
    blank_para(pm);
    if (!st.is_log_chosen && !st.in_hand_ended_by) say(QStringLiteral("Unknown Model"));
  } else if (screen_runs) {
    svc.run_family_screen(family->screen);
    // What the screen changed itself is pending now, not from the next update on: its controls
    // are marked and Program is marked at once.
    mark_changed_params(st, pm);
  } else {
    // The unknown model: what its interrogation blanked stays blank.
    blank_para(pm);
    set_battery_caption(st, pm, QStringLiteral("......"));
  }

  show_battery_label(st, pm);
  keep_frames_in_panel(pm);
  fit_polarity_column(pm, view.lay);

  // 7: shown again (a model switch at interrogation hides it).
  if (!svc.main_visible()) svc.show_main();

  // 8: the caption from its base, then the pending mark. With no family (or a code without a
  // branch) no value is shown and nothing can be programmed: nothing is pending, whatever the
  // implant before left.
  if (st.model_code == 0 || !known) st.params_changed = 0;
  view.caption = view.caption_base;
  mark_pending_changes(st.params_changed, pm, view.caption, st.is_report_saved);
  // A change the family screen made itself is named beside the mark and on Program.
  if (!screen_runs) st.screen_changes.clear();
  const QString made = screen_changes_text(st);
  pm[C::program_button].tooltip = st.params_changed == 1 ? made : QString();
  if (st.params_changed == 1 && !made.isEmpty()) view.caption += QStringLiteral(" (") + made + ")";

  // 9, 10: rule check and patient name. A panel without a family screen of its own ("-----",
  // "Unknown Model") has no values to check, and must not offer Program or the other implant
  // commands.
  if (screen_runs)
    svc.check_rules();
  else
    but_stat(pm, view.cmds, false, true);
  if (const auto name = svc.patient_name()) view.caption += QStringLiteral(" - ") + *name;

  // 11: what open windows derive from the panel follows it, whichever change this was.
  svc.set_up_open_windows();
}

void keep_frames_in_panel(PanelModel& pm) {
  const double right = pm[C::parameter_panel].width - 4, bottom = pm[C::parameter_panel].height - 1;
  if (right <= 0 || bottom <= 0) return;
  // The features frame takes the room from where the family screen put it to the panel's edge.
  PanelControl& features = pm[C::features_frame];
  features.width = right - features.left;
  features.height = std::min(kFeaturesHeight, bottom - features.top);
  // Where the rate drop's detection frame comes into the features frame's column on the row
  // below, the features frame is lifted into the room below the night frame, so that neither
  // hides the other's buttons when Rate Drop is on.
  const PanelControl& detection = pm[C::rate_drop_detection_frame];
  const bool same_column = detection.left < features.left + features.width &&
                           features.left < detection.left + detection.width;
  if (same_column && detection.top > features.top &&
      features.top + features.height > detection.top - 5) {
    double highest = 0;
    for (Ctl above : {C::antitachy_show_frame, C::night_show_frame})
      if (pm[above].visible) highest = std::max(highest, pm[above].top + pm[above].height + 5);
    features.top = std::max(highest, detection.top - 5 - features.height);
    features.height = std::min(features.height, detection.top - 5 - features.top);
  }
  for (Ctl c : PanelModel::children(C::parameter_panel)) {
    PanelControl& f = pm[c];
    if (ctl_info(c).kind != CtlKind::Frame || !f.visible) continue;
    if (f.left + f.width > right) f.width = std::max(0.0, right - f.left);
    if (f.top + f.height > bottom) f.height = std::max(0.0, bottom - f.top);
  }
}

void show_battery_label(const ProgramState& st, PanelModel& pm) {
  PanelControl& battery_text = pm[C::battery_label];
  battery_text.caption = QString::fromStdString(st.bats_caption);
  switch (st.bats_colour) {
    case BatteryColour::Blue: battery_text.colour = PanelColour::Blue; break;
    case BatteryColour::Red: battery_text.colour = PanelColour::Red; break;
    case BatteryColour::Green: battery_text.colour = PanelColour::Green; break;
    // No reading (none yet, or one no cell gives): the plain text colour, no status.
    case BatteryColour::None: battery_text.colour = PanelColour::Black; break;
  }
}

void set_battery_caption(ProgramState& st, PanelModel& pm, const QString& caption) {
  st.bats_caption = caption.toStdString();
  st.bats_colour = BatteryColour::None;  // no reading, no status: not the green of the one before
  show_battery_label(st, pm);
}

void blank_para(PanelModel& pm) {
  // The ventricular refractory period and the polarities are values of the implant too.
  for (Ctl c : {C::mode_button, C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::hysteresis_button, C::hysteresis_interval_button, C::refractory_button, C::pulse_width_button, C::sensitivity_button, C::paced_av_delay_button,
                C::upper_rate_button, C::upper_rate_mode_button, C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::ventricular_sensitivity_button, C::sensed_av_delay_button, C::blanking_button, C::pvarp_button, C::ventricular_refractory_button,
                C::sensing_polarity_button, C::atrial_polarity_button, C::ventricular_polarity_button,
                C::dynamic_av_delay_button, C::dynamic_rate1_button, C::dynamic_rate2_button, C::dynamic_av_delay_0, C::dynamic_av_delay_1, C::dynamic_av_delay_2}) {
    pm[c].caption = QStringLiteral("......");
  }
}

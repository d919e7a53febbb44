/*
 * Fills the main window's models with start values, runs the set-up that may happen only once, and
 * turns menu clicks into state changes. main_load writes ProgramState and the panel layout;
 * first_activation then prepares captions, the first display and the Models menu, guarded by
 * activated_once. The two Tools handlers change a tick and its parameter together and end in
 * update_screen, which gets the changed state.
 */
#include "mainwin/core/main_lifecycle.h"

#include <QLocale>

#include "common/families.h"
#include "mainwin/core/panel_placement.h"
#include "mainwin/core/screen_geometry.h"
#include "models/nominal_sets.h"

QString pacer_info_blank() {
  const QString cr2 = QStringLiteral("\r\r");
  return QStringLiteral("* Life (Approx) --- yrs") + cr2 +
         QStringLiteral("* Impedance(Ohms) = ---") + cr2 + QStringLiteral("* Threshold = ---");
}

void main_load(ProgramState& st, MainView& view, ActiveState& active, const WindowMetrics& win,
               const QDate& today) {
  st.is_closing = false;
  active.active_ctrl = ctrl_id(Ctl::mode_button);
  st.exit_pending = false;
  // "ddd, mmm d, yyyy" in English whatever the system's locale.
  view.status[4] = QLocale(QLocale::English, QLocale::UnitedStates)
                       .toString(today, QStringLiteral("ddd, MMM d, yyyy"));
  // Goes before the placement: only this call receives the window metrics, while
  // place_panel_controls works from view.lay and view.screen.
  screen_adjust(view.panel, view.lay, view.screen, win);
  place_panel_controls(view.panel, view.lay, view.screen);
  st.params_changed = 0;
  st.batt_raw = 3;
  st.sn_hi = 255;
  st.sn_lo = 255;
  st.serial_no = 65535;
  view.panel[Ctl::serial_label].caption = QStringLiteral("65535");
  st.lang_ofs = 0;
}

bool first_activation(ProgramState& st, MainView& view, ActiveState& active, DisplayServices& svc,
                      StartupEffects& fx, const TextLookup& text) {
  if (st.activated_once) return false;
  view.status[1] = QString::fromLatin1(kCompanyName);
  fx.unload_threshold_window();
  active.active_ctrl = ctrl_id(Ctl::mode_button);
  // Set before the steps below, so an activation raised while one of them runs returns at the
  // guard instead of starting the set-up again.
  st.activated_once = true;

  POR_qorR(st);
  show_menu_captions(view.cmds, text);
  show_frame_captions(view.panel, text);
  update_screen(st, view, svc, text);
  view.panel[Ctl::implant_info_label].caption = pacer_info_blank();
  fx.init_ecg();
  fx.list_command_log();

  st.model_menu_set = true;
  st.checked_model_item = build_model_menu(view.cmds);
  fx.start_interface_search();
  fx.focus_main();
  fx.enable_watchdog();
  return true;
}

void on_mri_safe_clicked(ProgramState& st, MainView& view, DisplayServices& svc, const TextLookup& text) {
  // An implant without the mode has nothing to set (the entry is hidden for it).
  if (!has_mri_mode(st.model_code)) return;
  CommandItem& mri = view.cmds[u"MRI"];
  mri.checked = !mri.checked;
  // On is -1 here but 1 for af_on, so test these flags against zero, not against a shared "on"
  // value.
  st.par.mri_on = mri.checked ? -1 : 0;
  update_screen(st, view, svc, text);
}

void on_af_counts_clicked(ProgramState& st, MainView& view, DisplayServices& svc, const TextLookup& text) {
  CommandItem& af = view.cmds[u"AFCNT"];
  af.checked = !af.checked;
  st.par.af_on = af.checked ? 1 : 0;
  update_screen(st, view, svc, text);
}

void chk_model_menu(ProgramState& st, MainView& view) {
  const int entry = model_menu_entry_of(st.model_code);
  // Needs the old entry as well as the new one, so checked_model_item may be overwritten only
  // afterwards.
  move_model_tick(view.cmds, st.checked_model_item, entry);
  st.checked_model_item = entry;
  st.model_menu_set = true;
}

QString about_text(const TextLookup& text) {
  return QStringLiteral("Pacemaker Software") + text(179) + QStringLiteral("4.4.70C");
}

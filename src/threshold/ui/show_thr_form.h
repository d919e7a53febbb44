#pragma once
// Opening the threshold window from the main window (toolbar button 9), and the captions the
// test reads from the main window's parameter panel.
//
// The open window's run is what the other subsystems call while a test runs:
//   ReceiveEffects::feed_threshold_test     -> run().feed_automatic()
//   DrawEcgEffects::end_threshold_test      -> run().on_end_test_clicked()
//   LinkEffects::restart_threshold_test     -> run().restart_after_link_trouble()
//   LinkEffects::unload_threshold_window    -> run().link_gone() from the link-lost exit, then
//                                              close_by_test(); from trouble_timer's Cancel only the
//                                              latter
//   PickerHost::refresh_threshold_grid      -> refresh_row()

#include <QPointer>
#include <string_view>

#include "mainwin/core/panel_model.h"
#include "threshold/ui/threshold_window.h"

// show_thr_form: an open threshold window is closed first (its unload ends that test); then
// thr_test_open is set and a new window is loaded, placed below the parameter panel's corner
// and shown modeless, owned by `owner`. The window deletes itself once closed.
ThresholdWindow* show_thr_form(QPointer<ThresholdWindow>& current, ProgramState& st, PortIo& port,
                               CommandEffects& fx, CommandLog& log, ThresholdHost& host,
                               QWidget* owner, const QPoint& panel_top_left);

// The caption of a main-window parameter button by its name ("rate_bpm_button", "sensitivity_button", ...); empty for
// a name the panel does not know.
QString panel_caption(const PanelModel& pm, std::string_view name);

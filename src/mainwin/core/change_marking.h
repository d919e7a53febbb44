#pragma once
// Change marking: every parameter control black when its working value equals the implant
// twin, blue when it differs; `params_changed` set while any working value is pending.

#include <QString>

#include "common/state/model_state.h"
#include "mainwin/core/panel_model.h"

// Paints the parameter controls (and the AV delay picker's "LV First" / "LV Only" boxes, whose
// colours the picker applies when it opens) and recomputes `st.params_changed`.
//
// `params_changed` is 1 whenever any working value differs from its twin as the twin would be
// stored, also for the values no control shows and for the hysteresis rows that the family does
// not display: a pending value is never dropped without the exit question.
void mark_changed_params(ModelState& st, PanelModel& pm);

// The working set as `save_para` would store it in the twins: the -1/0 flags dyn_avi_on,
// arc_on and mri_on become 1 for -1 and 0 otherwise.
ParamSet as_twins(const ParamSet& working);

// The pending-changes mark of the display update: the Program button's implant-value state and
// "  *" after the window caption while `params_changed` is 1; then the report counts as unsaved.
void mark_pending_changes(int params_changed, PanelModel& pm, QString& caption,
                          bool& is_report_saved);

// The changes the family screen made itself (ModelState::screen_changes), joined with "; " for
// the window caption and Program's tool tip; empty for none.
QString screen_changes_text(const ModelState& st);

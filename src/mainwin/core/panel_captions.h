#pragma once
#include <optional>
// Panel steps of the display update and the frame captions, over the panel model. Texts of the
// string table come through `text` (the string number to its text).

#include <QString>
#include <functional>

#include "common/state/model_state.h"
#include "mainwin/core/layout_values.h"
#include "mainwin/core/panel_model.h"

using TextLookup = std::function<QString(int)>;

// The serial label: the family letter (K 28, W 21, R 19, Q 16, none otherwise), then the serial
// number as a plain number text (" 65535").
QString sno_text(int model_code, int serial_no);
// The serial label of the implant in hand: sno_text, or "-----" for a family chosen from the
// Models menu while no implant is read.
QString serial_label_text(const ModelState& st);

// The panel part of the display update's common reset (menu entries excluded), and the
// enabling and hysteresis caption that follow the change marking.
void reset_panel_common(PanelModel& pm, const LayoutValues& lay, const TextLookup& text);
void reset_panel_after_marking(PanelModel& pm, const TextLookup& text);

// Every control inside the parameter panel back to its design state with the frame captions
// (texts, ticks, colours, hover texts, button states, shown and enabled), its place and size
// kept; the serial, model and battery labels are left as they are.
void reset_panel_to_design(PanelModel& pm, const TextLookup& text);

// The group the single-chamber families hide.
void hide_dual_chamber_group(PanelModel& pm);

// A frame moved into the place of the blanking frame, or left of PVARP at the top of ventricular_refractory_frame.
void move_to_frblk(PanelModel& pm, Ctl frame);
void move_to_pvarp_frvref(PanelModel& pm, Ctl frame);

// The captions of the panel's frames and the three command buttons.
void show_frame_captions(PanelModel& pm, const TextLookup& text);

// The status-bar hint of the mouse over a group of the panel ("Ready" over the bare panel);
// nullopt for the groups without one.
std::optional<QString> panel_hint(Ctl c);

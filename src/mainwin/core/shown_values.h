#pragma once
// Which value each control of the main window's parameter panel shows, family by family and as
// the mode's switches stand: the one table that the change marking (blue while the value shown
// waits for Program, black once the implant holds it), the documents (the button of a value) and
// the rule report (the name of a control's value) read.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/state/model_state.h"
#include "mainwin/core/panel_controls.h"

// One value a control shows: a value of the working set by its name (common/owed_fields.h), or
// "rate_hyst_on", the single-chamber rate-responsive hysteresis switch (its button shows OFF).
struct ShownValue {
  Ctl control;
  std::string_view field;
  // Where the control shows the value: the family and its switches; nullptr for every family.
  bool (*applies)(const ModelState&) = nullptr;
  // What the control shows of the set where it is more than the value itself (the PVARP counted
  // from the refractory period); nullptr: the value.
  double (*shown)(const ParamSet&) = nullptr;
};

// The whole table, in the panel's order.
std::span<const ShownValue> shown_value_table();

// The rows that apply to the family and switches of `st`.
std::vector<ShownValue> shown_values(const ModelState& st);
// The values `control` shows for `st`, by name, in table order (empty: it shows none).
std::vector<std::string_view> values_shown_on(Ctl control, const ModelState& st);
// The first control that shows the value `field` for `st`; nullopt for a value no control shows.
std::optional<Ctl> control_showing(std::string_view field, const ModelState& st);

// Whether the value of a row as its control shows it differs from the implant's: the working
// value against its twin (the three -1/0 flags mapped as the twins hold them), the hysteresis
// switch against the implant's switch.
bool shown_value_differs(const ShownValue& row, const ModelState& st);

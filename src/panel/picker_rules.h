#pragma once
// The red marks the openers and pickers paint on candidate values: each candidate is tested
// with the picker's own timing rules (constants, comparisons and mode sets of its own, not the
// consistency check's). Rules that read a displayed value read the panel model's captions.

#include "mainwin/core/panel_model.h"
#include "pickers/picker_model.h"

namespace panel {

class PanelPickerRules : public pickers::PickerRules {
 public:
  explicit PanelPickerRules(const PanelModel& pm) : pm_(pm) {}
  pickers::RuleMark mark(const ProgramState& st, const pickers::PickerView& view,
                         const pickers::Offer& offer) const override;

 private:
  const PanelModel& pm_;
};

}  // namespace panel

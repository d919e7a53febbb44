#pragma once
// The pickers' side effects on the main window's panel model: clearing an opener's states,
// highlighting it, recaptioning it. The window layer adds the repaint, the string table and
// the longevity and threshold windows.

#include "mainwin/core/panel_model.h"
#include "pickers/picker_model.h"

namespace panel {

class PanelPickerHost : public pickers::PickerHost {
 public:
  // With the program state, an open picker's request is worked out again from its opener at
  // every set-up; without it, the request stays as opened.
  explicit PanelPickerHost(PanelModel& pm, const ProgramState* st = nullptr) : pm_(pm), st_(st) {}

  void clear_opener(std::string_view name) override;
  void set_opener_highlighted(std::string_view name) override;
  void set_opener_caption(std::string_view name, const std::string& caption) override;
  void set_opener_blue(std::string_view name) override;
  std::string opener_caption(std::string_view name) const override;
  bool opener_offered(std::string_view name) const override;
  std::optional<pickers::OpenRequest> request_now(const pickers::OpenRequest& was) const override;

 protected:
  PanelModel& pm_;

 private:
  PanelControl* control(std::string_view name);
  const ProgramState* st_;
};

}  // namespace panel

#pragma once
// The pickers' side effects on the main window's panel model: clearing an opener's states,
// highlighting it, recaptioning it. The window layer adds the repaint, the string table and
// the longevity and threshold windows.

#include "mainwin/core/panel_model.h"
#include "pickers/picker_model.h"

namespace panel {

class PanelPickerHost : public pickers::PickerHost {
 public:
  explicit PanelPickerHost(PanelModel& pm) : pm_(pm) {}

  void clear_opener(std::string_view name) override;
  void set_opener_highlighted(std::string_view name) override;
  void set_opener_caption(std::string_view name, const std::string& caption) override;
  void set_opener_blue(std::string_view name) override;
  std::string opener_caption(std::string_view name) const override;
  bool opener_offered(std::string_view name) const override;

 protected:
  PanelModel& pm_;

 private:
  PanelControl* control(std::string_view name);
};

}  // namespace panel

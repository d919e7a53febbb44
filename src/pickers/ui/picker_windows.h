#pragma once
// The picker windows of the main window: one model and one window per picker kind, created on
// first use. The main window's openers call open(); a second opening of the same picker puts
// it back to its design state, moves and refills it.

#include <QPointer>
#include <array>
#include <memory>

#include "pickers/options_model.h"
#include "pickers/ui/options_window.h"
#include "pickers/ui/picker_window.h"

namespace pickers {

class PickerWindows {
 public:
  PickerWindows(ProgramState& st, PickerHost& host, const PickerRules* rules, QWidget* owner);
  ~PickerWindows();

  // Fills the picker from the request and shows it modeless at the screen position (twips),
  // in front, owned by `owner` (the main window when null; the threshold and temporary
  // pacing windows pass themselves). Returns the window (for set_active_frm).
  PickerWindow* open(const OpenRequest& req, double left_twips, double top_twips,
                     QWidget* owner = nullptr);
  // The options dialog; sel_options is set by the caller before.
  OptionsWindow* open_options(double left_twips, double top_twips);

  PickerModel& model(PickerKind kind);
  OptionsModel& options_model() { return options_model_; }
  // The window of a kind, or nullptr before its first opening.
  PickerWindow* window(PickerKind kind) const;
  OptionsWindow* options_window() const { return options_window_; }

  // Unloads the picker (its unload runs) when it is open.
  void close(PickerKind kind);
  // Program end: unloads every open picker.
  void close_all();
  // Every open picker set up again from the panel and the values now (its list, marks and title
  // follow whatever changed them); it stays where it is. One whose list no longer applies, whose
  // opener is hidden or off, or opened for another implant than the one in hand, closes instead.
  // The options dialog follows the values it shows the same way.
  void refresh_open();

 private:
  ProgramState& st_;
  PickerHost& host_;
  const PickerRules* rules_;
  QPointer<QWidget> owner_;
  std::array<std::unique_ptr<PickerModel>, kPickerKindCount> models_;
  std::array<QPointer<PickerWindow>, kPickerKindCount> windows_{};
  OptionsModel options_model_;
  QPointer<OptionsWindow> options_window_;
  bool refreshing_ = false;
};

}  // namespace pickers

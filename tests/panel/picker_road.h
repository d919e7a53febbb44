#pragma once
// The main window's side of the editing road, without a display: one picker model per kind,
// opened where the panel's buttons say, repainting through the pickers' host.

#include <map>
#include <memory>
#include <optional>

#include "panel/panel_actions.h"
#include "pickers/picker_model.h"

struct RoadWindow : panel::PanelActions {
  RoadWindow(ProgramState& s, pickers::PickerHost& h) : st(s), host(h) {}
  ProgramState& st;
  pickers::PickerHost& host;
  std::map<pickers::PickerKind, std::unique_ptr<pickers::PickerModel>> models;
  std::optional<pickers::OpenRequest> last;  // the last request a button made

  pickers::PickerModel& model(pickers::PickerKind k) {
    auto& m = models[k];
    if (!m) m = std::make_unique<pickers::PickerModel>(st, host);
    return *m;
  }
  void chk_active_ctrl() override {}
  void open_picker(const pickers::OpenRequest& r, double, double) override {
    last = r;
    model(r.kind).open(r);
  }
  void unload_picker(pickers::PickerKind k) override { model(k).close(); }
  void open_options(double, double) override {}
  void update_screen() override { host.update_screen(); }
  double toolbar_height_px() const override { return 0; }
  std::string text(int n) const override { return host.text(n); }
};

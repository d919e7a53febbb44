/*
 * Keeps models and windows in two arrays indexed by picker kind. A request goes to the model first
 * and then to the window, which draws whatever the model holds. The models stay until this object
 * goes, while the windows sit in QPointers because a Qt parent may delete them earlier, so a
 * filled slot can read null again.
 */
#include "pickers/ui/picker_windows.h"

namespace pickers {

PickerWindows::PickerWindows(ProgramState& st, PickerHost& host, const PickerRules* rules,
                             QWidget* owner)
    : st_(st), host_(host), rules_(rules), owner_(owner), options_model_(st, host) {}

// The body runs before the members are destroyed, so a window deleted here still has its model.
PickerWindows::~PickerWindows() {
  // Windows owned by the main window go with it; the others go here.
  for (auto& w : windows_)
    if (w && !w->parent()) delete w.data();
  if (options_window_ && !options_window_->parent()) delete options_window_.data();
}

PickerModel& PickerWindows::model(PickerKind kind) {
  auto& m = models_[static_cast<std::size_t>(kind)];
  if (!m) m = std::make_unique<PickerModel>(st_, host_, rules_);
  return *m;
}

PickerWindow* PickerWindows::window(PickerKind kind) const {
  return windows_[static_cast<std::size_t>(kind)];
}

PickerWindow* PickerWindows::open(const OpenRequest& req, double left_twips, double top_twips,
                                  QWidget* owner) {
  PickerModel& m = model(req.kind);
  // Must precede show_at(), whose render() reads the model's view.
  m.open(req);
  QPointer<PickerWindow>& w = windows_[static_cast<std::size_t>(req.kind)];
  QWidget* want = owner ? owner : owner_.data();
  // setParent() hides the window, which show_at() then undoes; passing the flags keeps it a tool
  // window.
  if (!w) w = new PickerWindow(req.kind, m, want);
  else if (w->parentWidget() != want) w->setParent(want, w->windowFlags());
  w->show_at(left_twips, top_twips);
  return w.data();
}

OptionsWindow* PickerWindows::open_options(double left_twips, double top_twips) {
  if (!options_window_) options_window_ = new OptionsWindow(options_model_, owner_);
  options_window_->show_at(left_twips, top_twips);
  return options_window_;
}

void PickerWindows::close(PickerKind kind) {
  if (PickerWindow* w = window(kind)) {
    // A visible window's closeEvent closes the model and emits closed(); otherwise the model is
    // closed without that signal.
    if (w->isVisible()) w->close();
    else model(kind).close();
  } else if (models_[static_cast<std::size_t>(kind)]) {
    model(kind).close();
  }
}

void PickerWindows::refresh_open() {
  // A picker closing may redraw a window whose own update asks for this again: once is enough.
  if (refreshing_) return;
  refreshing_ = true;
  // Clears the flag on every way out, exceptions included.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{refreshing_};
  for (int k = 0; k < kPickerKindCount; ++k) {
    PickerWindow* w = window(static_cast<PickerKind>(k));
    PickerModel* m = models_[static_cast<std::size_t>(k)].get();
    if (!w || !m || !w->isVisible() || !m->is_open()) continue;
    m->refresh();
    // refresh() may have closed the model; hide() sends no close event, so closed() is not
    // emitted.
    if (m->is_open()) w->render();
    else w->hide();
  }
  if (options_window_ && options_window_->isVisible()) {
    switch (options_model_.follow()) {
      case OptionsModel::Follow::gone: options_window_->hide(); break;
      case OptionsModel::Follow::changed: options_window_->render(); break;
      case OptionsModel::Follow::same: break;
    }
  }
}

void PickerWindows::close_all() {
  for (int k = 0; k < kPickerKindCount; ++k) close(static_cast<PickerKind>(k));
  if (options_window_) options_window_->hide();
}

}  // namespace pickers

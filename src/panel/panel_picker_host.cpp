/*
 * Lets a picker reach the panel button that opened it, by name, through the shared panel model.
 * Names are looked up on every use; the writers drop an unknown name silently, while the readers
 * fall back to a default. Nothing here repaints.
 */
#include "panel/panel_picker_host.h"

#include "panel/opener_request.h"

namespace panel {

PanelControl* PanelPickerHost::control(std::string_view name) {
  const auto c = PanelModel::find(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  return c ? &pm_[*c] : nullptr;
}

void PanelPickerHost::clear_opener(std::string_view name) {
  if (PanelControl* c = control(name)) {
    c->selected = false;
    c->highlighted = false;
  }
}

void PanelPickerHost::set_opener_highlighted(std::string_view name) {
  if (PanelControl* c = control(name)) c->highlighted = true;
}

void PanelPickerHost::set_opener_caption(std::string_view name, const std::string& caption) {
  if (PanelControl* c = control(name)) c->caption = QString::fromStdString(caption);
}

std::string PanelPickerHost::opener_caption(std::string_view name) const {
  const auto c = PanelModel::find(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  return c ? pm_[*c].caption.toStdString() : std::string();
}

bool PanelPickerHost::opener_offered(std::string_view name) const {
  const auto c = PanelModel::find(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  if (!c) return true;
  if (!pm_[*c].enabled) return false;
  // Walks up the parents, since a button inside a hidden frame counts as not offered. The walk
  // ends before parameter_panel or a self-parented control, whose own visibility is not read.
  for (Ctl at = *c; at != Ctl::parameter_panel && ctl_info(at).parent != at; at = ctl_info(at).parent)
    if (!pm_[at].visible) return false;
  return true;
}

// An empty result means the opener makes no request now; an opener that cannot be resolved keeps
// the old one.
std::optional<pickers::OpenRequest> PanelPickerHost::request_now(const pickers::OpenRequest& was) const {
  if (!st_ || was.opener.empty()) return was;
  const auto c = PanelModel::find(QString::fromStdString(was.opener));
  if (!c) return was;
  const auto now = opener_request(*st_, pm_, *c, [this](int n) { return text(n); });
  if (!now) return std::nullopt;
  return now->request;
}

void PanelPickerHost::set_opener_blue(std::string_view name) {
  if (PanelControl* c = control(name)) c->colour = PanelColour::Blue;
}

}  // namespace panel

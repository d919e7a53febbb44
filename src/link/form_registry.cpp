/*
 * Keeps the open windows in a list, in the order they registered, each with the callback that
 * closes it. Names may repeat, and a lookup by name takes the earliest entry. At exit,
 * unload_all_forms goes through a fixed order of names and closes those it finds registered.
 */
#include "link/form_registry.h"

#include <algorithm>

void FormRegistry::loaded(const QString& name, std::function<void()> close) {
  open_.push_back({name, std::move(close)});
}

void FormRegistry::unloaded(const QString& name) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const Entry& e) { return e.name == name; });
  if (it != open_.end()) open_.erase(it);
}

bool FormRegistry::contains(const QString& name) const {
  return std::any_of(open_.begin(), open_.end(), [&](const Entry& e) { return e.name == name; });
}

bool FormRegistry::close(const QString& name) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const Entry& e) { return e.name == name; });
  if (it == open_.end()) return false;
  // Forget the window before its callback runs: the callback may deregister it again or open
  // and close other windows.
  std::function<void()> callback = std::move(it->close);
  // Erasing destroys the entry, which is why the callback was moved out first; `it` is invalid
  // from here on.
  open_.erase(it);
  if (callback) callback();
  return true;
}

QStringList FormRegistry::names() const {
  QStringList out;
  for (const Entry& e : open_) out << e.name;
  return out;
}

bool is_form_loaded(const FormRegistry& forms, const QString& name) { return forms.contains(name); }

const QStringList& unload_order() {
  static const QStringList order = {
      "Fautosplash", "av_delay_picker",   "Fbbord", "Fbl",      "fhy",  "FIdx",  "fmd",   "fmsg",
      "Fprin",       "frdrt", "Frf",    "Frmbeats", "Fsn",  "Fstat", "Furd",  "furs",
      "Futr",        "tfrm",  "Frt",    "Frtms",    "Fp",   "Flong", "Fthr",  "Fam",
  };
  return order;
}

void unload_all_forms(FormRegistry& forms) {
  // The loop runs over the fixed list, not over open_, so a callback may change the registry
  // meanwhile. A name gets one close call, even when two windows share it.
  for (const QString& name : unload_order())
    if (is_form_loaded(forms, name)) forms.close(name);
}

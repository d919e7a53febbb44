#pragma once
// Texts of the status bar's caps-lock and num-lock panels.

#include <QString>
#include <optional>

struct LockKeys {
  bool caps = false;
  bool num = false;
};

// Each panel shows its key's name while the lock is on and stays blank while it is off, or when
// the keyboard state cannot be read (no X11 display).
inline QString caps_lock_text(const std::optional<LockKeys>& keys) {
  return keys && keys->caps ? QStringLiteral("CAPS") : QString();
}
inline QString num_lock_text(const std::optional<LockKeys>& keys) {
  return keys && keys->num ? QStringLiteral("NUM") : QString();
}

#pragma once
// Reads the keyboard's lock indicators from the X11 server the application runs on.

#include <optional>

#include "mainwin/core/lock_keys.h"

// Empty when the application does not run on X11 (offscreen, Wayland) or the server has no
// keyboard extension.
std::optional<LockKeys> read_lock_keys();

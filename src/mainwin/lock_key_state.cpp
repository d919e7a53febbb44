/*
 * Asks the X server through Xkb whether the Caps Lock and Num Lock indicators are on. Without an
 * X11 display, or when either indicator cannot be read, the result is nullopt.
 */
#include "mainwin/lock_key_state.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>

std::optional<LockKeys> read_lock_keys() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return std::nullopt;
  auto named = [display](const char* name, bool& on) {
    // True looks the name up without creating it; an unknown name gives None.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool state = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) return false;
    on = state == True;
    return true;
  };
  LockKeys keys;
  if (!named("Caps Lock", keys.caps) || !named("Num Lock", keys.num)) return std::nullopt;
  return keys;
}

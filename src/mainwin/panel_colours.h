#pragma once
// Screen colours of the panel's text colours.

#include <QColor>

#include "mainwin/core/panel_model.h"

inline QColor colour_of(PanelColour c) {
  switch (c) {
    case PanelColour::Blue: return QColor(0, 0, 255);
    case PanelColour::Red: return QColor(255, 0, 0);
    case PanelColour::Green: return QColor(0, 128, 0);
    case PanelColour::Black: break;
  }
  return QColor(0, 0, 0);
}

// The text colour of a disabled control: the change marking stays readable (a pending change
// behind a greyed button must still be seen), paler than on an enabled one; black becomes grey.
inline QColor disabled_colour_of(PanelColour c) {
  switch (c) {
    case PanelColour::Blue: return QColor(120, 150, 255);
    case PanelColour::Red: return QColor(240, 130, 130);
    case PanelColour::Green: return QColor(100, 175, 100);
    case PanelColour::Black: break;
  }
  return QColor(128, 128, 128);
}

// Arial of the original layout, drawn with its metric-compatible free twin.
inline constexpr const char* kPanelFontFamily = "Liberation Sans";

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

// Arial of the original layout, drawn with its metric-compatible free twin.
inline constexpr const char* kPanelFontFamily = "Liberation Sans";

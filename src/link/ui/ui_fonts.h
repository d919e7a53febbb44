#pragma once
// The program's "Arial": Liberation Sans on Linux, by its metric-compatible name.

#include <QFont>

inline QFont ui_arial_font(double point_size, bool bold = false) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(point_size);
  font.setBold(bold);
  return font;
}

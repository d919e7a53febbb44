#pragma once
// A font asked for the way the strips' drawing code asks for one: by its cell in pixels (ascent +
// descent), its average character width in pixels and its weight, face Arial. Liberation Sans is
// drawn in Arial's place and has its metrics. Qt sizes a font by its em and widens it by a stretch
// in percent, so both come from the face's design units.

#include <QFont>

#include <cmath>

inline QFont arial_by_cell(double cell_px, double average_width_px, int weight) {
  constexpr double kEm = 2048, kCell = 1854 + 434, kAverageWidth = 904;
  const int em = int(std::lround(cell_px * kEm / kCell));
  QFont f(QStringLiteral("Liberation Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(em);
  f.setStretch(int(std::lround(100 * average_width_px / (em * kAverageWidth / kEm))));
  f.setWeight(QFont::Weight(weight));
  // Text drawn into a bitmap sets letters at their own widths, without kerning pairs ("LV").
  f.setKerning(false);
  return f;
}

#pragma once
// The average character width of a face as a font declares it, measured from its glyphs: the
// lowercase letters and the blank, each weighted by how often it occurs in text, per thousand.

#include <QChar>
#include <QFont>
#include <QFontMetricsF>
#include <QtGlobal>

#include <utility>

inline double weighted_average_width(const QFontMetricsF& m) {
  static const std::pair<char, int> kWeights[] = {
      {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14},
      {'h', 42}, {'i', 63}, {'j', 3},  {'k', 6},  {'l', 35},  {'m', 20}, {'n', 56},
      {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49}, {'s', 56},  {'t', 71}, {'u', 31},
      {'v', 10}, {'w', 18}, {'x', 3},  {'y', 18}, {'z', 2},   {' ', 166}};
  double sum = 0;
  for (const auto& [c, weight] : kWeights) sum += weight * m.horizontalAdvance(QChar(c));
  return sum / 1000;
}

// The font a text drawn by cell asks for, worked out from Liberation Sans's own glyphs (drawn for
// Arial): a cell (ascent + descent) of `cell` pixels, characters `width` pixels wide on average.
// Qt asks for an em in pixels and a stretch in percent: em = cell x (em units / cell units),
// stretch = 100 x width / (the em's average width).
inline QFont font_from_glyphs(double cell, double width, int weight) {
  QFont design(QStringLiteral("Liberation Sans"));
  design.setPixelSize(2048);  // about one pixel to a font unit
  design.setHintingPreference(QFont::PreferNoHinting);
  const QFontMetricsF units(design);
  const double em_units = 2048;
  const int em = qRound(cell * em_units / (units.ascent() + units.descent()));
  const double natural_average = weighted_average_width(units) * em / em_units;
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(em);
  f.setStretch(qRound(100.0 * width / natural_average));
  f.setWeight(QFont::Weight(weight));
  f.setKerning(false);  // text drawn into a bitmap sets no kerning pairs
  return f;
}

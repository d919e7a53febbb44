/*
 * Paints the toolbar pictures and the window icon in code, each on a transparent 32 by 32 pixmap.
 * A toolbar index is looked up in a constant table, which gives the tile colour and the sign to
 * put on it. Nothing is cached, so each call paints a new icon.
 */
#include "mainwin/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 32;

struct IconStyle {
  int index;
  QColor tile;
  const char* sign;  // one or two letters on the tile
};

// The indexes have gaps: 4, 11, 13 and 16 have no row and get the empty icon.
const IconStyle kStyles[] = {
    {2, QColor(40, 110, 190), "I"},    {3, QColor(30, 150, 80), "P"},
    {5, QColor(150, 60, 160), "M"},    {6, QColor(200, 120, 30), "S"},
    {7, QColor(90, 90, 90), "\u03a9"}, {8, QColor(200, 50, 50), "T"},
    {9, QColor(110, 80, 40), "Th"},    {10, QColor(60, 140, 150), "Md"},
    {12, QColor(220, 30, 30), "U"},    {14, QColor(60, 160, 60), "L"},
    {15, QColor(20, 20, 20), "E"},     {17, QColor(70, 100, 160), "Pi"},
    {18, QColor(120, 120, 170), "O"},  {19, QColor(100, 100, 100), "Tl"},
    {20, QColor(130, 100, 60), "Lb"},
};

}  // namespace

QIcon toolbar_icon(int index) {
  for (const IconStyle& s : kStyles) {
    if (s.index != index) continue;
    QPixmap pix(kSize, kSize);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.tile);
    p.drawRoundedRect(QRectF(2, 2, kSize - 4, kSize - 4), 6, 6);
    if (index == 15) {
      // A small trace for the ECG recording.
      QPainterPath trace;
      trace.moveTo(5, 18);
      trace.lineTo(11, 18);
      trace.lineTo(14, 8);
      trace.lineTo(18, 26);
      trace.lineTo(21, 18);
      trace.lineTo(27, 18);
      // The tile was filled without an outline, so the line needs a pen of its own, and the brush
      // goes so that the path is not filled.
      p.setPen(QPen(QColor(0, 230, 0), 2));
      p.setBrush(Qt::NoBrush);
      p.drawPath(trace);
    } else {
      QFont f(QStringLiteral("Liberation Sans"));
      f.setBold(true);
      // Counted after decoding: the omega is two bytes in UTF-8 but one character, so it gets 16
      // pixels, while "Th" gets 12.
      f.setPixelSize(QString::fromUtf8(s.sign).size() > 1 ? 12 : 16);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QString::fromUtf8(s.sign));
    }
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pix);
  }
  return QIcon();
}

QIcon window_icon() {
  QPixmap pix(kSize, kSize);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(190, 30, 40));
  p.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
  QPainterPath trace;
  trace.moveTo(6, 17);
  trace.lineTo(12, 17);
  trace.lineTo(15, 9);
  trace.lineTo(18, 24);
  trace.lineTo(21, 17);
  trace.lineTo(26, 17);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(trace);
  p.end();
  return QIcon(pix);
}

// Colours, line style and width, paint mode, shapes and the watermark of kzqPDF.

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "docwriters/kzq_pdf.h"

namespace {

QByteArray fn(double v, int d) { return QByteArray::fromStdString(num::fixed(v, d)); }

// The value stays wide until it is clamped, so a large number becomes 255 instead of wrapping when
// narrowed to int.
int clamp_byte(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 255)); }

// A character that is no hex digit counts as 0, because toInt returns 0 when it fails.
int hex_digit(QChar c) {
  const int d = QString(c).toInt(nullptr, 16);
  return c.isLetterOrNumber() ? d : 0;
}

}  // namespace

// ---- colours ----

QByteArray kzqPDF::ColorOperator(int r, int g, int b, const char* kind) {
  // PDF keeps separate fill and stroke colours: "rg" sets the fill used by text and filled shapes,
  // "RG" the stroke used by lines. Components run from 0 to 1, so 255 becomes 1. Another kind
  // yields an empty operator.
  const QByteArray kind_s(kind);
  QByteArray op;
  if (kind_s == "TEXT" || kind_s == "BORDER") op = " rg";
  else if (kind_s == "LINE") op = " RG";
  else return QByteArray();
  return fn(r / 255.0, 3) + " " + fn(g / 255.0, 3) + " " + fn(b / 255.0, 3) + op;
}

// Red is the lowest byte and blue the highest, the reverse of HTML order. 16711680 is 255 * 65536,
// so it gives b = 255 and r = g = 0, which is pure blue.
void kzqPDF::SplitColorNumber(double n, int& r, int& g, int& b) {
  // Numbers outside the colour range are taken as its nearest end.
  const long long v = std::clamp<long long>(num::Int(n), 0, 16777215);
  b = static_cast<int>(v / 65536);
  g = static_cast<int>((v - b * 65536LL) / 256);
  r = static_cast<int>(v - b * 65536LL - g * 256LL);
}

void kzqPDF::ParseHtmlColor(const QString& text, int& r, int& g, int& b) {
  // Taking the last six characters drops the leading '#', and the zeros in front guarantee six
  // characters to index even for short input.
  const QString six = QString("000000" + text).right(6);
  r = hex_digit(six[0]) * 16 + hex_digit(six[1]);
  g = hex_digit(six[2]) * 16 + hex_digit(six[3]);
  b = hex_digit(six[4]) * 16 + hex_digit(six[5]);
}

// Accepts a list of red, green and blue, a string starting with '#', or a number. Other strings
// are passed to refuse and, if that returns, the zeros set here stand, which means black.
QByteArray kzqPDF::colour_from(const QVariant& colour, const char* kind, const char* topic,
                               const char* lead, const char* consequence) {
  int r = 0, g = 0, b = 0;
  if (colour.typeId() == QMetaType::QVariantList) {
    const QVariantList parts = colour.toList();
    auto part = [&](int i) {
      // Missing list entries count as 0 and the others are held to 0..255, so a list of {300, 20}
      // gives 255, 20, 0.
      return i < parts.size() ? clamp_byte(num::to_whole(parts[i].toDouble())) : 0;
    };
    r = part(0);
    g = part(1);
    b = part(2);
  } else if (colour.typeId() == QMetaType::QString) {
    const QString text = colour.toString();
    if (text.startsWith('#')) {
      ParseHtmlColor(text, r, g, b);
    } else {
      refuse(topic, QString(lead) + text + "." + "\r\n" + consequence);
    }
  } else {
    SplitColorNumber(colour.toDouble(), r, g, b);
  }
  return ColorOperator(r, g, b, kind);
}

void kzqPDF::PDFSetTextColor(const QVariant& colour) {
  sTextColor = colour_from(colour, "TEXT", "Text Color ", "Invalid HTMl color set", "Set color to  black.");
}

void kzqPDF::PDFSetLineColor(const QVariant& colour) {
  sLineColor = colour_from(colour, "LINE", "Line Color - ", "Invalid line color set ",
                           "Setting line color to black.");
}

// Despite its "BORDER" kind this is a fill colour ("rg"). Shapes use it in modes "D" and "DB", and
// CellLine writes it ahead of the cell background.
void kzqPDF::PDFSetDrawColor(const QVariant& colour) {
  sDrawColor = colour_from(colour, "BORDER", "Draw Color - ", "Invalid Draw Color set ", "Using black.");
}

// ---- line style and paint mode ----

QByteArray kzqPDF::ParseLineStyle(long value) {
  // Dash lengths are given in the current unit and scaled to points. In points, style 1 becomes
  // "[16 8 ] 0 d": 16 drawn, 8 left out, repeating. Style 0 has an empty array, which PDF reads as
  // a solid line.
  auto t = [this](double m) { return QByteArray::number(num::Int(m * dScale)); };
  switch (value) {
    case 0: return "[] 0 d";
    case 1: return "[" + t(16) + " " + t(8) + " ] 0 d";
    case 2: return "[" + t(8) + " " + t(7) + " " + t(2) + " " + t(7) + " ] 0 d";
    case 3:
      return "[" + t(8) + " " + t(4) + " " + t(2) + " " + t(4) + " " + t(2) + " " + t(4) + " ] 0 d";
    default:
      refuse("Line Style - ", "Line style set incorrectly : " + QString::number(value) + "." + "\r\n" +
                                  "Line style set to solid.");
      return "[] 0 d";
  }
}

void kzqPDF::PDFSetLineStyle(long value) { sLineStyle = ParseLineStyle(value); }

// The mode is read later by the shape methods: "D" fills, "DB" fills and strokes, and empty
// strokes the outline.
void kzqPDF::PDFSetDrawMode(long value) {
  switch (value) {
    case 0: sDrawMode = ""; break;
    case 1: sDrawMode = "D"; break;
    case 2: sDrawMode = "DB"; break;
    default:
      refuse("Object Rectangle - ", "Draw Mode set incorrectly : " + QString::number(value) + "." +
                                        "\r\n" + "Draw mode set to normal");
      sDrawMode = "";
  }
}

// Just stores the text; DrawWatermark does the drawing and returns at once while boWatermark is
// false.
void kzqPDF::PDFWatermark(const QString& text) {
  sWatermark = text;
  boWatermark = true;
}

// ---- paths ----

QByteArray kzqPDF::point(double x, double y) const {
  // Callers measure y downwards from the top of the page, while PDF measures upwards from the
  // bottom, hence the subtraction. With a height of 841.89 and points as the unit, y = 100 becomes
  // 741.89.
  return fn(x * dScale, 2) + " " + fn(page_height() - y * dScale, 2);
}

void kzqPDF::PathMoveTo(double x, double y) { AppendLine(sPageBuffer, point(x, y) + " m"); }

void kzqPDF::PathLineTo(double x, double y) { AppendLine(sPageBuffer, point(x, y) + " l"); }

// Takes points that are already scaled and flipped, unlike PathMoveTo and PathLineTo, which
// convert their arguments through point(). Passing user units here would put the curve in the
// wrong place.
void kzqPDF::PathCurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  AppendLine(sPageBuffer, fn(x1, 2) + " " + fn(y1, 2) + " " + fn(x2, 2) + " " + fn(y2, 2) + " " +
                              fn(x3, 2) + " " + fn(y3, 2) + " c");
}

void kzqPDF::paint_colour_lines() {
  if (sDrawMode == "D") {
    AppendLine(sPageBuffer, sDrawColor);
  } else if (sDrawMode == "DB") {
    AppendLine(sPageBuffer, sDrawColor);
    AppendLine(sPageBuffer, sLineColor);
  } else {
    AppendLine(sPageBuffer, sLineColor);
  }
}

// ---- lines ----

namespace {
// The fill form of a stroke colour operator: "... RG" becomes "... rg", "0 G" becomes "0 g".
QByteArray fill_form(const QByteArray& stroke) {
  if (stroke.endsWith("RG")) return stroke.left(stroke.size() - 2) + "rg";
  // An empty colour stays empty; otherwise the last line would produce a "g" without an operand.
  if (stroke.isEmpty()) return stroke;
  return stroke.left(stroke.size() - 1) + "g";
}
}  // namespace

void kzqPDF::PDFDrawLine(double x1, double y1, double x2, double y2) {
  const QByteArray W = fn(dLineWidth * dScale, 2);
  AppendLine(sPageBuffer, "%DEBUT_LN/%");
  AppendLine(sPageBuffer, sLineStyle);
  AppendLine(sPageBuffer, point(x1, y1) + " m");
  AppendLine(sPageBuffer, point(x2, y2) + " l");
  AppendLine(sPageBuffer, sLineColor);
  AppendLine(sPageBuffer, W + " w S");
  AppendLine(sPageBuffer, "%FIN_LN/%");
  // The position moves to the larger x and the larger y of the two ends, whichever way the line
  // was drawn. From (50, 10) to (20, 40) it becomes (50, 40).
  dCurX = std::max(x1, x2);
  dCurY = std::max(y1, y2);
}

void kzqPDF::PDFDrawLineHor(double x, double y, double w) {
  // This replaces the draw colour beyond this call: later filled shapes and cells use the line
  // colour until PDFSetDrawColor is called again.
  sDrawColor = fill_form(sLineColor);
  const QByteArray W = fn(dLineWidth * dScale, 2);
  AppendLine(sPageBuffer, "%DEBUT_LNH/%");
  AppendLine(sPageBuffer, sLineStyle);
  AppendLine(sPageBuffer, point(x, y) + " m");
  AppendLine(sPageBuffer, point(x + w, y) + " l");
  AppendLine(sPageBuffer, sLineColor);
  AppendLine(sPageBuffer, W + " w S");
  AppendLine(sPageBuffer, "%FIN_LNH/%");
  dCurX = x + w;
  dCurY = y;
}

void kzqPDF::PDFDrawLineVer(double x, double y, double h) {
  // As in PDFDrawLineHor, the draw colour stays changed after the call.
  sDrawColor = fill_form(sLineColor);
  const QByteArray W = fn(dLineWidth * dScale, 2);
  AppendLine(sPageBuffer, "%DEBUT_LNV/%");
  AppendLine(sPageBuffer, sLineStyle);
  AppendLine(sPageBuffer, point(x, y) + " m");
  AppendLine(sPageBuffer, point(x, y + h) + " l");
  AppendLine(sPageBuffer, sLineColor);
  AppendLine(sPageBuffer, W + " w S");
  AppendLine(sPageBuffer, "%FIN_LNV/%");
  dCurX = x;
  dCurY = y + h;
}

// ---- shapes ----

void kzqPDF::PDFDrawRectangle(double x, double y, double w, double h, const QString& link) {
  const QByteArray op = sDrawMode == "D" ? "f" : sDrawMode == "DB" ? "B" : "s";
  AppendLine(sPageBuffer, "%DEBUT_RECT/%");
  paint_colour_lines();
  AppendLine(sPageBuffer, sLineStyle);
  // The height is negated because PDF rectangles grow upwards from their corner, while here (x, y)
  // is the upper left corner.
  AppendLine(sPageBuffer, point(x, y) + " " + fn(w * dScale, 2) + " " + fn(-h * dScale, 2) + " re " + op);
  AppendLine(sPageBuffer, fn(dLineWidth * dScale, 2) + " w S");
  PDFSetTextColor(16777215);
  sLinkText = "LINK";
  // PDFLink chooses the clickable width by sLinkObject, and for a rectangle takes it from
  // lLinkRectWidth, so both must be set before CheckLink.
  sLinkObject = "RECTANGLE";
  lLinkRectWidth = static_cast<long>(num::to_whole(w));
  CheckLink(link, "RECTANGLE", static_cast<double>(num::Int(x + 5)), static_cast<double>(num::Int(y + h / 2)));
  AppendLine(sPageBuffer, "%FIN_RECT/%");
  // PDFLink clears this too, but it does not run when link is empty.
  sLinkObject.clear();
  // Set after CheckLink, because the PDFTextOut call within PDFLink moves the position as well.
  dCurX = x;
  dCurY = y + h;
}

void kzqPDF::PDFDrawEllipse(double x, double y, double rx, double ry, const QString& link) {
  // rx and ry are the full width and height, not radii, and a zero ry means a circle.
  if (ry == 0) ry = rx;
  // a and b are the half axes, (cx, cy) is the centre, and m = 0.55 is close to the 0.5523 that
  // makes a Bézier curve follow a quarter circle. With x = 10 and rx = 40, a is 20, cx is 30 and
  // the right edge lies at 50.
  const double a = rx / 2, b = ry / 2, cx = x + a, cy = y + b, m = 11.0 / 20.0;
  const double k = dScale, H = page_height();
  auto px = [k](double v) { return v * k; };
  auto py = [k, H](double v) { return H - v * k; };
  const QByteArray op = sDrawMode == "D" ? "h f" : sDrawMode == "DB" ? "B" : "s";
  paint_colour_lines();
  AppendLine(sPageBuffer, sLineStyle);
  // Four quarter curves run from the left end over the top, the right end and the bottom back to
  // the left end. Each starts where the previous one stopped, so their order matters.
  PathMoveTo(x, cy);
  PathCurveTo(px(x), py(cy - m * b), px(cx - m * a), py(y), px(cx), py(y));
  PathCurveTo(px(cx + m * a), py(y), px(x + rx), py(cy - m * b), px(x + rx), py(cy));
  PathCurveTo(px(x + rx), py(cy + m * b), px(cx + m * a), py(y + ry), px(cx), py(y + ry));
  PathCurveTo(px(cx - m * a), py(y + ry), px(x), py(cy + m * b), px(x), py(cy));
  AppendLine(sPageBuffer, fn(dLineWidth * dScale, 2) + " w " + op);
  PDFSetTextColor(16777215);
  // For an ellipse PDFLink measures this word to get the clickable width; the word itself is not
  // written.
  sLinkText = "LINK";
  sLinkObject = "ELLIPSE";
  CheckLink(link, "ELLIPSE", static_cast<double>(num::Int(x - a)), static_cast<double>(num::Int(cy - m * b)));
  sLinkObject.clear();
  dCurX = x;
  dCurY = cy;
}

void kzqPDF::PDFDrawPolygon(const QList<double>& v) {
  // A trailing odd coordinate is ignored; fewer than one point draws nothing.
  const qsizetype points = v.size() / 2;
  if (points < 1) return;
  const QByteArray op = sDrawMode == "D" ? "h f" : sDrawMode == "DB" ? "B" : "s";
  paint_colour_lines();
  AppendLine(sPageBuffer, "%DEBUT_POLY/%");
  AppendLine(sPageBuffer, sLineStyle);
  PathMoveTo(v[0], v[1]);
  // With seven numbers there are three points, so i takes 2 and 4 and the seventh number is not
  // read.
  for (qsizetype i = 2; i <= 2 * points - 1; i += 2) PathLineTo(v[i], v[i + 1]);
  // The line back to the start is needed for "B", which strokes without closing the path.
  PathLineTo(v[0], v[1]);
  AppendLine(sPageBuffer, fn(dLineWidth * dScale, 2) + " w " + op);
  AppendLine(sPageBuffer, "%FIN_POLY/%");
}

// ---- watermark ----

void kzqPDF::RotatedText(double x, double y, const QString& text, int angle) {
  // The angle must be set before PDFTextOut, which chooses between a rotated and a plain text
  // position by looking at dAngle.
  PDFSetRotation(angle);
  PDFTextOut(text, x, y);
  PDFSetRotation(0);
}

void kzqPDF::DrawWatermark() {
  if (!boWatermark) return;
  // The font has to be chosen before the width is measured, since text_width uses the current font
  // and size. Font 0 with style 2 is Helvetica-Bold. Font and text colour stay changed afterwards.
  PDFSetFont(0, 50, 2);
  PDFSetTextColor(QVariantList{255, 192, 203});
  const double w = text_width(sWatermark);
  // The angle 45 is taken in radians, as the placement always was.
  const double y = (std::sin(45.0) * w + PDFGetPageHeight()) / 2.15;
  // For a text 400 points wide on an A4 page, x is (595.28 - 0.5253 * 400) / 2.75, about 140, and
  // y is (0.8509 * 400 + 841.89) / 2.15, about 550.
  const double x = (PDFGetPageWidth() - std::cos(45.0) * w) / 2.75;
  RotatedText(x, y, sWatermark, 45);
}

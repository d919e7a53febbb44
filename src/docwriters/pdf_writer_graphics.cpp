// Colours, line style and width, paint mode, shapes and the watermark of PdfWriter.

#include <algorithm>
#include <cmath>

#include "docwriters/pdf_number.h"
#include "docwriters/pdf_writer.h"

using pdf_number::fn;

namespace {

int clamp_byte(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 255)); }

int hex_digit(QChar c) {
  // toInt gives 0 when it fails, so a letter such as G counts as 0 instead of stopping the colour.
  const int d = QString(c).toInt(nullptr, 16);
  return c.isLetterOrNumber() ? d : 0;
}

}  // namespace

// ---- colours ----

QByteArray PdfWriter::ColorOperator(int r, int g, int b, const char* kind) {
  const QByteArray kind_s(kind);
  QByteArray op;
  // Lower-case rg sets the fill colour and upper-case RG the stroke colour. Text and shape
  // interiors are filled, lines are stroked; an unknown kind gives an empty operator.
  if (kind_s == "TEXT" || kind_s == "BORDER") op = " rg";
  else if (kind_s == "LINE") op = " RG";
  else return QByteArray();
  // PDF wants each component from 0 to 1, hence the division by 255.
  return fn(r / 255.0, 3) + " " + fn(g / 255.0, 3) + " " + fn(b / 255.0, 3) + op;
}

// Red sits in the lowest byte and blue in the highest. So 255 is pure red, while 16711680, which
// is 255 * 65536, is pure blue.
void PdfWriter::SplitColorNumber(double n, int& r, int& g, int& b) {
  // Numbers outside the colour range are taken as its nearest end.
  const long long v = std::clamp<long long>(num::Int(n), 0, 16777215);
  b = static_cast<int>(v / 65536);
  g = static_cast<int>((v - b * 65536LL) / 256);
  r = static_cast<int>(v - b * 65536LL - g * 256LL);
}

void PdfWriter::ParseHtmlColor(const QString& text, int& r, int& g, int& b) {
  // Zeros in front guarantee six characters to index, and taking the right end drops the # of a
  // full colour: "#FF8000" gives 255, 128, 0. In a shorter text the # stays among the six and
  // counts as 0.
  const QString six = QString("000000" + text).right(6);
  r = hex_digit(six[0]) * 16 + hex_digit(six[1]);
  g = hex_digit(six[2]) * 16 + hex_digit(six[3]);
  b = hex_digit(six[4]) * 16 + hex_digit(six[5]);
}

QByteArray PdfWriter::colour_from(const QVariant& colour, const char* kind, const char* topic,
                               const char* lead, const char* consequence) {
  // Black is the starting value, so a refused text still yields a usable operator. The caller's
  // kind decides between fill and stroke.
  int r = 0, g = 0, b = 0;
  if (colour.typeId() == QMetaType::QVariantList) {
    const QVariantList parts = colour.toList();
    auto part = [&](int i) {
      // A list shorter than three is allowed: absent parts count as 0, and values beyond 0 to 255
      // are pulled to the nearest end.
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
    // Everything that is neither list nor text is taken as a number; a value that cannot be
    // converted gives 0, which is black.
    SplitColorNumber(colour.toDouble(), r, g, b);
  }
  return ColorOperator(r, g, b, kind);
}

void PdfWriter::set_text_colour(const QVariant& colour) {
  text_colour_ = colour_from(colour, "TEXT", "Text Color ", "Invalid HTMl color set", "Set color to  black.");
}

void PdfWriter::set_line_colour(const QVariant& colour) {
  line_colour_ = colour_from(colour, "LINE", "Line Color - ", "Invalid line color set ",
                           "Setting line color to black.");
}

void PdfWriter::set_draw_colour(const QVariant& colour) {
  draw_colour_ = colour_from(colour, "BORDER", "Draw Color - ", "Invalid Draw Color set ", "Using black.");
}

// ---- line style and paint mode ----

QByteArray PdfWriter::ParseLineStyle(long value) {
  // Dash lengths are in the user unit and become whole points. With points as the unit, style 1
  // gives "[16 8 ] 0 d".
  auto t = [this](double m) { return QByteArray::number(num::Int(m * scale_)); };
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

// The finished operator is stored, with the scale of this moment built in. A later set_unit does
// not change it, so the unit has to be chosen first.
void PdfWriter::set_line_style(long value) { line_style_ = ParseLineStyle(value); }

// The shapes compare these exact strings: "D" fills, "DB" fills and strokes, and the empty mode
// strokes the outline.
void PdfWriter::set_draw_mode(long value) {
  switch (value) {
    case 0: draw_mode_ = ""; break;
    case 1: draw_mode_ = "D"; break;
    case 2: draw_mode_ = "DB"; break;
    default:
      refuse("Object Rectangle - ", "Draw Mode set incorrectly : " + QString::number(value) + "." +
                                        "\r\n" + "Draw mode set to normal");
      draw_mode_ = "";
  }
}

void PdfWriter::set_watermark(const QString& text) {
  watermark_ = text;
  // DrawWatermark tests this flag, not the text.
  has_watermark_ = true;
}

// ---- paths ----

QByteArray PdfWriter::point(double x, double y) const {
  // Callers measure y down from the top of the page, PDF measures it up from the bottom. With
  // scale 1 and a page height of 841.89, y = 100 becomes 741.89.
  return fn(x * scale_, 2) + " " + fn(page_height() - y * scale_, 2);
}

void PdfWriter::PathMoveTo(double x, double y) { AppendLine(page_buffer_, point(x, y) + " m"); }

void PdfWriter::PathLineTo(double x, double y) { AppendLine(page_buffer_, point(x, y) + " l"); }

// Unlike PathMoveTo and PathLineTo, this takes coordinates already scaled and flipped; passing
// user units here would misplace the curve.
void PdfWriter::PathCurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  AppendLine(page_buffer_, fn(x1, 2) + " " + fn(y1, 2) + " " + fn(x2, 2) + " " + fn(y2, 2) + " " +
                              fn(x3, 2) + " " + fn(y3, 2) + " c");
}

// Must run before the paint operator, which uses the colours in force at that point. Filling needs
// draw_colour_, stroking needs line_colour_, and "DB" needs both.
void PdfWriter::paint_colour_lines() {
  if (draw_mode_ == "D") {
    AppendLine(page_buffer_, draw_colour_);
  } else if (draw_mode_ == "DB") {
    AppendLine(page_buffer_, draw_colour_);
    AppendLine(page_buffer_, line_colour_);
  } else {
    AppendLine(page_buffer_, line_colour_);
  }
}

// ---- lines ----

namespace {
// The fill form of a stroke colour operator: "... RG" becomes "... rg", "0 G" becomes "0 g".
QByteArray fill_form(const QByteArray& stroke) {
  // The RG test has to come first: such an operator also ends in G, and the last line would turn
  // it into "Rg".
  if (stroke.endsWith("RG")) return stroke.left(stroke.size() - 2) + "rg";
  if (stroke.isEmpty()) return stroke;
  return stroke.left(stroke.size() - 1) + "g";
}
}  // namespace

void PdfWriter::draw_line(double x1, double y1, double x2, double y2) {
  const QByteArray W = fn(line_width_ * scale_, 2);
  // Lines starting with % are comments in a PDF content stream; they mark the block and draw
  // nothing.
  AppendLine(page_buffer_, "%DEBUT_LN/%");
  AppendLine(page_buffer_, line_style_);
  AppendLine(page_buffer_, point(x1, y1) + " m");
  AppendLine(page_buffer_, point(x2, y2) + " l");
  AppendLine(page_buffer_, line_colour_);
  AppendLine(page_buffer_, W + " w S");
  AppendLine(page_buffer_, "%FIN_LN/%");
  // The position moves to the larger of both coordinates whatever the direction: a line from (10,
  // 50) to (40, 20) leaves it at (40, 50).
  cur_x_ = std::max(x1, x2);
  cur_y_ = std::max(y1, y2);
}

void PdfWriter::draw_horizontal_line(double x, double y, double w) {
  // The line colour also replaces draw_colour_ and stays there, so shapes filled later use it
  // until set_draw_colour is called again. draw_line leaves draw_colour_ alone.
  draw_colour_ = fill_form(line_colour_);
  const QByteArray W = fn(line_width_ * scale_, 2);
  AppendLine(page_buffer_, "%DEBUT_LNH/%");
  AppendLine(page_buffer_, line_style_);
  AppendLine(page_buffer_, point(x, y) + " m");
  AppendLine(page_buffer_, point(x + w, y) + " l");
  AppendLine(page_buffer_, line_colour_);
  AppendLine(page_buffer_, W + " w S");
  AppendLine(page_buffer_, "%FIN_LNH/%");
  cur_x_ = x + w;
  cur_y_ = y;
}

void PdfWriter::draw_vertical_line(double x, double y, double h) {
  // Replaces the fill colour for later shapes, just as draw_horizontal_line does.
  draw_colour_ = fill_form(line_colour_);
  const QByteArray W = fn(line_width_ * scale_, 2);
  AppendLine(page_buffer_, "%DEBUT_LNV/%");
  AppendLine(page_buffer_, line_style_);
  AppendLine(page_buffer_, point(x, y) + " m");
  AppendLine(page_buffer_, point(x, y + h) + " l");
  AppendLine(page_buffer_, line_colour_);
  AppendLine(page_buffer_, W + " w S");
  AppendLine(page_buffer_, "%FIN_LNV/%");
  cur_x_ = x;
  cur_y_ = y + h;
}

// ---- shapes ----

void PdfWriter::draw_rectangle(double x, double y, double w, double h, const QString& link) {
  // PDF paint operators: f fills, B fills and strokes, s closes the path and strokes it.
  const QByteArray op = draw_mode_ == "D" ? "f" : draw_mode_ == "DB" ? "B" : "s";
  AppendLine(page_buffer_, "%DEBUT_RECT/%");
  paint_colour_lines();
  AppendLine(page_buffer_, line_style_);
  // (x, y) is the upper left corner. The height is negated because PDF's y axis points up, so the
  // rectangle has to extend downwards from there.
  AppendLine(page_buffer_, point(x, y) + " " + fn(w * scale_, 2) + " " + fn(-h * scale_, 2) + " re " + op);
  AppendLine(page_buffer_, fn(line_width_ * scale_, 2) + " w S");
  set_text_colour(16777215);
  link_text_ = "LINK";
  link_object_ = "RECTANGLE";
  // Has to be set before CheckLink, because write_link takes the width of a rectangle's link area
  // from here.
  link_rect_width_ = static_cast<long>(num::to_whole(w));
  CheckLink(link, "RECTANGLE", static_cast<double>(num::Int(x + 5)), static_cast<double>(num::Int(y + h / 2)));
  AppendLine(page_buffer_, "%FIN_RECT/%");
  // write_link clears this too, but it is skipped when the link is empty. Left set, the next text
  // link would take this shape's width and write no text.
  link_object_.clear();
  cur_x_ = x;
  cur_y_ = y + h;
}

void PdfWriter::draw_ellipse(double x, double y, double rx, double ry, const QString& link) {
  // rx and ry are the full width and height of the enclosing box, not radii. A zero ry gives a
  // circle.
  if (ry == 0) ry = rx;
  // m = 0.55 is close to the usual factor (about 0.5523) by which a Bezier curve imitates a
  // quarter circle. a and b are the half axes, (cx, cy) the centre.
  const double a = rx / 2, b = ry / 2, cx = x + a, cy = y + b, m = 11.0 / 20.0;
  const double k = scale_, H = page_height();
  auto px = [k](double v) { return v * k; };
  auto py = [k, H](double v) { return H - v * k; };
  const QByteArray op = draw_mode_ == "D" ? "h f" : draw_mode_ == "DB" ? "B" : "s";
  paint_colour_lines();
  AppendLine(page_buffer_, line_style_);
  // The start point goes in as user units because PathMoveTo converts it itself; the curves below
  // need px and py.
  PathMoveTo(x, cy);
  // Four quarter curves run from the left edge over the top, right and bottom back to the start.
  // For x = y = 0 and rx = ry = 20, the first goes from (0, 10) to (10, 0) with control points (0,
  // 4.5) and (4.5, 0).
  PathCurveTo(px(x), py(cy - m * b), px(cx - m * a), py(y), px(cx), py(y));
  PathCurveTo(px(cx + m * a), py(y), px(x + rx), py(cy - m * b), px(x + rx), py(cy));
  PathCurveTo(px(x + rx), py(cy + m * b), px(cx + m * a), py(y + ry), px(cx), py(y + ry));
  PathCurveTo(px(cx - m * a), py(y + ry), px(x), py(cy + m * b), px(x), py(cy));
  AppendLine(page_buffer_, fn(line_width_ * scale_, 2) + " w " + op);
  set_text_colour(16777215);
  link_text_ = "LINK";
  link_object_ = "ELLIPSE";
  CheckLink(link, "ELLIPSE", static_cast<double>(num::Int(x - a)), static_cast<double>(num::Int(cy - m * b)));
  link_object_.clear();
  cur_x_ = x;
  cur_y_ = cy;
}

void PdfWriter::draw_polygon(const QList<double>& v) {
  // A trailing odd coordinate is ignored; fewer than one point draws nothing.
  const qsizetype points = v.size() / 2;
  if (points < 1) return;
  const QByteArray op = draw_mode_ == "D" ? "h f" : draw_mode_ == "DB" ? "B" : "s";
  paint_colour_lines();
  AppendLine(page_buffer_, "%DEBUT_POLY/%");
  AppendLine(page_buffer_, line_style_);
  PathMoveTo(v[0], v[1]);
  // The bound keeps v[i + 1] inside the list: five values make two points, so the loop handles
  // v[2] and v[3] and stops.
  for (qsizetype i = 2; i <= 2 * points - 1; i += 2) PathLineTo(v[i], v[i + 1]);
  // The explicit line back to the first point is needed for "B", which does not close the path
  // before stroking.
  PathLineTo(v[0], v[1]);
  AppendLine(page_buffer_, fn(line_width_ * scale_, 2) + " w " + op);
  AppendLine(page_buffer_, "%FIN_POLY/%");
}

// ---- watermark ----

void PdfWriter::RotatedText(double x, double y, const QString& text, int angle) {
  set_rotation(angle);
  write_text(text, x, y);
  // Turns the rotation off again so that text written later is level.
  set_rotation(0);
}

void PdfWriter::DrawWatermark() {
  if (!has_watermark_) return;
  // The font has to be set before text_width, which measures with the current font and size. Font
  // and text colour are not restored, so later text on the page has to set its own.
  set_font(0, 50, 2);
  set_text_colour(QVariantList{255, 192, 203});
  const double w = text_width(watermark_);
  // The angle 45 is taken in radians, as the placement always was.
  const double y = (std::sin(45.0) * w + page_height_points()) / 2.15;
  // With 45 taken in radians, the cosine is about 0.525 and the sine about 0.851. A text 300
  // points wide on a page 595.28 wide gets x = (595.28 - 157.6) / 2.75, about 159.2.
  const double x = (page_width_points() - std::cos(45.0) * w) / 2.75;
  RotatedText(x, y, watermark_, 45);
}

// Text lines, rotated and underlined text, and wrapped cells of kzqPDF.

#include <cmath>

#include "common/numbers.h"
#include "docwriters/kzq_pdf.h"
#include "docwriters/pdf_text.h"

namespace {
QByteArray fn(double v, int d) { return QByteArray::fromStdString(num::fixed(v, d)); }
}  // namespace

// CellLine reads this code to place each line: centred, left, right, or "FJ", which stretches the
// blanks to fill the width.
void kzqPDF::PDFSetAlignement(long value) {
  switch (value) {
    case 0: sAlign = "C"; break;
    case 1: sAlign = "L"; break;
    case 2: sAlign = "R"; break;
    case 3: sAlign = "FJ"; break;
    default:
      refuse("Alignment - ", "Invalid alignment set. : " + QString::number(value) + "." + "\r\n" +
                                 "Using left alignment.");
      sAlign = "L";
  }
}

// Justified text and an alignment not yet set are both reported as "Left".
QString kzqPDF::PDFGetAlignement() const {
  if (sAlign == "C") return "Center";
  if (sAlign == "R") return "Right";
  return "Left";
}

void kzqPDF::PDFSetBorder(long value) {
  switch (value) {
    case 0: sBorder = "0"; return;
    case 1: sBorder = "1"; return;
    case 2: sBorder = "T"; return;
    case 3: sBorder = "B"; return;
    case 4: sBorder = "L"; return;
    case 5: sBorder = "R"; return;
    default: break;
  }
  // Longer codes are read as a set of digits, whose order does not matter: 45 gives "LR", and both
  // 2345 and 5432 give "LRTB". The fixed order of the letters matters, since PDFCell compares with
  // "LRTB".
  const QString digits = QString::number(value);
  sBorder.clear();
  if (digits.contains('4')) sBorder += "L";
  if (digits.contains('5')) sBorder += "R";
  if (digits.contains('2')) sBorder += "T";
  if (digits.contains('3')) sBorder += "B";
}

int kzqPDF::CountOccurrences(const QString& text, const QString& find) {
  // An empty search string would otherwise match at every position.
  if (find.isEmpty()) return 0;
  int count = 0;
  // The search moves on by one character, so overlapping matches count: "aa" occurs twice in
  // "aaa".
  for (qsizetype at = text.indexOf(find); at >= 0; at = text.indexOf(find, at + 1)) ++count;
  return count;
}

void kzqPDF::TextMatrix(double angle, double x, double y) {
  // For angle 0 nothing is written, and the caller must place the text itself.
  if (angle == 0) return;
  const double rad = angle * 3.1416 / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  // With these signs a positive angle turns the text clockwise: at 90 the writing direction is (0,
  // -1), down the page. Unlike the plain placement in PDFTextOut, the left margin is not added.
  AppendLine(sPageBuffer, fn(c, 5) + " " + fn(-s, 5) + " " + fn(s, 5) + " " + fn(c, 5) + " " +
                              fn(x * dScale, 2) + " " + fn(page_height() - y * dScale, 2) + " Tm");
}

// Builds a thin filled rectangle and returns it without writing it, so the caller can place it
// outside the text object. For plain text y is in points from the top of the page and is flipped
// here; for a cell y is the already flipped baseline.
QByteArray kzqPDF::UnderlineText(bool in_cell, const QString& text, double x, double y) {
  const double u = static_cast<double>(num::to_whole(text_width("up")));
  const int s = CountOccurrences(text, " ");
  double len = s * text_width(" ") + text_width(text) + s * dWordSpacing;
  if (dWordSpacing != 0) len -= (s + 1) * iCellMargin;
  // The thickness grows with the length: 500 points give -1.00, and the minus sign makes the bar
  // extend downwards.
  const QByteArray t = fn(-2.0 / 1000.0 * len, 2);
  QByteArray X, Y, W;
  if (!in_cell) {
    X = fn(static_cast<double>(num::to_whole(iLeftMargin * dScale + x)), 2);
    Y = fn(page_height() - (y - u / 1000.0 * iFontSize) - 2, 2);
    W = fn(len, 2);
  } else {
    X = fn(x, 2);
    Y = fn(y - 3, 2);
    W = fn(len - iCellMargin, 2);
  }
  return X + " " + Y + " " + W + " " + t + " re f";
}

void kzqPDF::PDFTextOut(const QString& str_Text, double x, double y) {
  // Zero means "continue at the current position" for x and y separately.
  if (x == 0) x = dCurX;
  if (y == 0) y = dCurY;
  const int n = font_resource_number();
  if (iFontSize == 0) iFontSize = 10;
  const double k = dScale;
  const double H = page_height();
  const bool coloured = !sTextColor.isEmpty();
  // "q" saves the graphics state and the "Q" below restores it, so the text colour does not spread
  // to later drawing. The two must stay paired under the same condition.
  if (coloured) AppendLine(sPageBuffer, "q " + sTextColor + " ");
  QByteArray underline;
  if (boUnderline) underline = UnderlineText(false, str_Text, x * k, y * k);
  AppendLine(sPageBuffer, "%DEBUT_TEXT/%");
  AppendLine(sPageBuffer, "BT");
  if (dAngle != 0) {
    TextMatrix(dAngle, x, y);
    // The rotation is used up by one text, so it has to be set again for the next.
    dAngle = 0;
  } else {
    AppendLine(sPageBuffer, fn((iLeftMargin + x) * k, 2) + " " + fn(H - y * k, 2) + " Td");
  }
  AppendLine(sPageBuffer, "/F" + QByteArray::number(n) + " " + fn(iFontSize, 2) + " Tf");
  AppendLine(sPageBuffer, "(" + pdf_text::escaped(str_Text) + ") Tj");
  AppendLine(sPageBuffer, "ET");
  // Written after "ET" because PDF does not allow drawing paths inside a text object, and before
  // "Q" so that it takes the text colour.
  if (boUnderline) AppendLine(sPageBuffer, underline);
  if (coloured) AppendLine(sPageBuffer, "Q");
  AppendLine(sPageBuffer, "%FIN_TEXT/%");
  boUnderline = false;
  dCurX = x + text_width(str_Text);
  dCurY = y + iFontSize;
}

// Splits the text into lines no wider than the limit and draws each as its own box of height h
// through CellLine, so the whole cell becomes higher with each line. Line ends in the text force a
// break; otherwise the last blank is preferred.
void kzqPDF::PDFCell(const QString& str_Text, double x, double y, double w, double h,
                     const QString& /*URLLink: the lines carry no link*/) {
  if (iFontSize == 0) throw PdfError("division by zero: no font size set");
  const double limit = (w - 2.0 * iCellMargin) * 10.0 / iFontSize;
  // Copied because CellLine resets sBorder to "0" after each line.
  const QString code = sBorder;
  QString first_border, further_border;
  // A full frame is spread over the lines so that no rule appears between them: three lines get
  // "LRT", "LR" and "LRB".
  if (code == "1" || code == "LRTB") {
    first_border = "LRT";
    further_border = "LR";
  } else {
    if (code.contains('L')) further_border += "L";
    if (code.contains('R')) further_border += "R";
    first_border = further_border + (code.contains('T') ? "T" : "");
  }
  AppendLine(sPageBuffer, "%DEBUT_CELL/%");

  bool broken = false;
  auto draw = [&](const QString& line, double at_x) {
    sBorder = broken ? further_border : first_border;
    // The first line starts at y, and later ones at dCurY, which CellLine leaves at the bottom
    // edge of the line before.
    CellLine(line, at_x, broken ? dCurY : y, w, h, QString());
    broken = true;
  };

  const qsizetype len = str_Text.size();
  qsizetype start = 0, last_blank = -1;
  long long line_width = 0;
  qsizetype i = 0;
  while (i < len) {
    const QChar c = str_Text[i];
    // A line end in the text ends the cell line (CR LF, LF or CR).
    if (c == '\r' || c == '\n') {
      draw(str_Text.mid(start, i - start), x);
      i += (c == '\r' && i + 1 < len && str_Text[i + 1] == '\n') ? 2 : 1;
      start = i;
      last_blank = -1;
      line_width = 0;
      continue;
    }
    if (c == ' ') last_blank = i;
    line_width = num::to_whole(line_width + text_width(QString(c)));
    if (line_width <= limit) {
      ++i;
      continue;
    }
    if (last_blank < start) {
      // Without a blank the line breaks before the character that did not fit. If that is the
      // first one it is taken anyway, or the loop would not move on.
      const qsizetype end = (i == start) ? i + 1 : i;  // at least one character a line
      draw(str_Text.mid(start, end - start), x);
      start = end;
    } else {
      draw(str_Text.mid(start, last_blank - start), x - iCellMargin);
      // The blank at the break is dropped. If "ab cd" overflows at the "d", "ab" is drawn and
      // measuring starts again at the "c".
      start = last_blank + 1;
    }
    i = start;
    last_blank = -1;
    line_width = 0;
  }

  QString last_border;
  // The rest of the text is always drawn here, even when empty, so an empty text still gives one
  // framed line. That line gets the bottom edge.
  if (code == "1" || code.contains('B')) last_border = (broken ? further_border : first_border) + "B";
  else if (broken) last_border = further_border;
  else last_border = code;
  const double last_y = broken ? dCurY : y;
  sBorder = last_border;
  CellLine(str_Text.mid(start), x - iCellMargin, last_y, w, h, QString());

  boUnderline = false;
  if (sAlign == "FJ") {
    // Word spacing stays in force in PDF until it is changed, so it must be reset or later text
    // would be stretched as well.
    AppendLine(sPageBuffer, "0 Tw");
    dWordSpacing = 0;
  }
  AppendLine(sPageBuffer, "%FIN_CELL/%");
}

void kzqPDF::CellLine(const QString& text, double x, double y, double w, double h, const QString& link) {
  const int n = font_resource_number();
  if (iFontSize == 0) iFontSize = 10;
  const double k = dScale;
  const double H = page_height();
  if (!sLineColor.isEmpty()) AppendLine(sPageBuffer, sLineColor.trimmed());
  if (!sDrawColor.isEmpty()) AppendLine(sPageBuffer, sDrawColor);
  QByteArray rect;
  // The background comes first in rect, so the border lines added below are painted over it.
  if (boFill)
    rect = fn(x * k, 2) + " " + fn(H - y * k, 2) + " " + fn(w * k, 2) + " " + fn(-h * k, 2) + " re f\r";
  if (sBorder != "0") {
    AppendLine(sPageBuffer, fn(dLineWidth * k, 2) + " w");
    const QString b = sBorder.toUpper();
    const QByteArray left = fn(x * k, 2), right = fn(x * k + w * k, 2);
    const QByteArray top = fn(H - y * k, 2), bottom = fn(H - (y + h) * k, 2);
    if (b.contains('L')) rect += left + " " + top + " m " + left + " " + bottom + " l S\r";
    if (b.contains('T')) rect += left + " " + top + " m " + right + " " + top + " l S \r";
    if (b.contains('R')) rect += right + " " + top + " m " + right + " " + bottom + " l S \r";
    if (b.contains('B')) rect += left + " " + bottom + " m " + right + " " + bottom + " l S \r";
  }
  // The border applies to one line, so callers set it again before each call.
  sBorder = "0";
  if (sAlign.isEmpty()) sAlign = "L";
  const double width = text_width(text);
  double a = 0;
  if (sAlign == "R") {
    // With a scaled width of 200, a margin of 2 and a text 50 wide, right alignment starts at 148;
    // centring below starts at 75.
    a = static_cast<double>(num::to_whole(w * k - iCellMargin - static_cast<double>(num::to_whole(width))));
  } else if (sAlign == "C") {
    a = static_cast<double>(num::to_whole((w * k - static_cast<double>(num::to_whole(width))) / 2.0));
  } else if (sAlign == "FJ") {
    const int s = CountOccurrences(text, " ");
    // Shares the leftover width among the blanks. With 200 available, margin 2, text width 150 and
    // four blanks it is (200 - 10 - 150) / 4 = 10. A line without blanks divides by 1 instead of
    // 0.
    dWordSpacing = (w * k - (s + 1) * iCellMargin - width) / (s == 0 ? 1 : s);
    AppendLine(sPageBuffer, fn(dWordSpacing * k, 3) + " Tw");
    a = 2.0 * iCellMargin;
  } else {
    a = 2.0 * iCellMargin;
  }
  if (!rect.isEmpty()) AppendLine(sPageBuffer, rect);
  // The baseline lies 0.3 of the font size below the middle of the cell, which makes the letters
  // look centred. For H 800, y 100, h 20, size 10 and scale 1 it is 800 - 113 = 687.
  const double Y = H - (h * k / 2.0 + y * k + 0.3 * iFontSize);
  QByteArray underline;
  if (boUnderline) underline = UnderlineText(true, text, a + x * k, Y);
  const bool coloured = !sTextColor.isEmpty();
  if (coloured) {
    AppendLine(sPageBuffer, "q " + sTextColor + " ");
    if (boUnderline) AppendLine(sPageBuffer, underline);
  }
  dCellLinkX = x;
  dCellLinkY = y;
  AppendLine(sPageBuffer, "BT");
  AppendLine(sPageBuffer, "/F" + QByteArray::number(n) + " " + QByteArray::number(iFontSize) + " Tf");
  AppendLine(sPageBuffer, fn(a + x * k, 2) + " " + fn(Y, 2) + " Td");
  AppendLine(sPageBuffer, "(" + pdf_text::escaped(text) + ") Tj");
  AppendLine(sPageBuffer, "ET");
  if (coloured) AppendLine(sPageBuffer, "Q");
  // With "CELL" set, PDFLink measures this text for the clickable width and does not print the
  // address over the cell.
  sLinkText = text;
  sLinkObject = "CELL";
  CheckLink(link, "CELL", dCellLinkX, dCellLinkY);
  sLinkObject.clear();
  // Leaves the position at the lower right corner, which PDFCell relies on to stack its lines. It
  // must follow CheckLink, which may move the position.
  dCurX = x + w;
  dCurY = y + h;
}

// Text lines, rotated and underlined text, and wrapped cells of PdfWriter.

#include <cmath>

#include "docwriters/pdf_number.h"
#include "docwriters/pdf_text.h"
#include "docwriters/pdf_writer.h"

using pdf_number::fn;

// Values other than 0 to 3 are reported through refuse() and then fall back to left. The letters
// stored here are the ones CellLine compares when it places the text.
void PdfWriter::set_alignment(long value) {
  switch (value) {
    case 0: align_ = "C"; break;
    case 1: align_ = "L"; break;
    case 2: align_ = "R"; break;
    case 3: align_ = "FJ"; break;
    default:
      refuse("Alignment - ", "Invalid alignment set. : " + QString::number(value) + "." + "\r\n" +
                                 "Using left alignment.");
      align_ = "L";
  }
}

// Anything but "C" and "R" reads as "Left", including the justified "FJ" and an align_ still
// empty.
QString PdfWriter::alignment() const {
  if (align_ == "C") return "Center";
  if (align_ == "R") return "Right";
  return "Left";
}

void PdfWriter::set_border(long value) {
  switch (value) {
    case 0: border_ = "0"; return;
    case 1: border_ = "1"; return;
    case 2: border_ = "T"; return;
    case 3: border_ = "B"; return;
    case 4: border_ = "L"; return;
    case 5: border_ = "R"; return;
    default: break;
  }
  // Any other number is read digit by digit, each digit naming one side: 24 gives "LT". The sides
  // are added in a fixed order, so 2345 and 5432 both give "LRTB", the spelling write_cell takes
  // as a full box. Digits without a side are ignored, and a number holding none of the four leaves
  // border_ empty.
  const QString digits = QString::number(value);
  border_.clear();
  if (digits.contains('4')) border_ += "L";
  if (digits.contains('5')) border_ += "R";
  if (digits.contains('2')) border_ += "T";
  if (digits.contains('3')) border_ += "B";
}

int PdfWriter::CountOccurrences(const QString& text, const QString& find) {
  if (find.isEmpty()) return 0;
  int count = 0;
  // The search resumes one character after each hit, so overlapping hits count: "aa" is found
  // twice in "aaa".
  for (qsizetype at = text.indexOf(find); at >= 0; at = text.indexOf(find, at + 1)) ++count;
  return count;
}

// Positive angles, in degrees, turn the text clockwise: 90 gives about 0 -1 1 0, a line running
// down the page. The vertical position is subtracted from the page height because PDF measures
// upwards from the bottom edge.
void PdfWriter::TextMatrix(double angle, double x, double y) {
  if (angle == 0) return;
  const double rad = angle * 3.1416 / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  AppendLine(page_buffer_, fn(c, 5) + " " + fn(-s, 5) + " " + fn(s, 5) + " " + fn(c, 5) + " " +
                              fn(x * scale_, 2) + " " + fn(page_height() - y * scale_, 2) + " Tm");
}

QByteArray PdfWriter::UnderlineText(bool in_cell, const QString& text, double x, double y) {
  const double u = static_cast<double>(num::to_whole(text_width("up")));
  const int s = CountOccurrences(text, " ");
  double len = s * text_width(" ") + text_width(text) + s * word_spacing_;
  if (word_spacing_ != 0) len -= (s + 1) * cell_margin_;
  // The height is negative, so the bar grows downwards from Y. It follows the length: 100 gives
  // -0.20.
  const QByteArray t = fn(-2.0 / 1000.0 * len, 2);
  QByteArray X, Y, W;
  // Outside a cell, y is measured from the top of the page and is flipped here, and the left
  // margin is added. In a cell, CellLine passes a baseline already measured from the bottom and an
  // x that includes its alignment offset.
  if (!in_cell) {
    X = fn(static_cast<double>(num::to_whole(left_margin_ * scale_ + x)), 2);
    Y = fn(page_height() - (y - u / 1000.0 * font_size_) - 2, 2);
    W = fn(len, 2);
  } else {
    X = fn(x, 2);
    Y = fn(y - 3, 2);
    W = fn(len - cell_margin_, 2);
  }
  return X + " " + Y + " " + W + " " + t + " re f";
}

void PdfWriter::write_text(const QString& shown_text, double x, double y) {
  // Zero stands for the current position, so a coordinate of exactly 0 can't be requested.
  if (x == 0) x = cur_x_;
  if (y == 0) y = cur_y_;
  const int n = font_resource_number();
  if (font_size_ == 0) font_size_ = 10;
  const double k = scale_;
  const double H = page_height();
  const bool coloured = !text_colour_.isEmpty();
  if (coloured) AppendLine(page_buffer_, "q " + text_colour_ + " ");
  QByteArray underline;
  // Built before the text but written only after ET, since PDF allows no path drawing inside a
  // text object.
  if (underline_) underline = UnderlineText(false, shown_text, x * k, y * k);
  AppendLine(page_buffer_, "%DEBUT_TEXT/%");
  AppendLine(page_buffer_, "BT");
  if (angle_ != 0) {
    TextMatrix(angle_, x, y);
    // The angle serves one text only; the next is horizontal unless it is set again.
    angle_ = 0;
  } else {
    AppendLine(page_buffer_, fn((left_margin_ + x) * k, 2) + " " + fn(H - y * k, 2) + " Td");
  }
  AppendLine(page_buffer_, "/F" + QByteArray::number(n) + " " + fn(font_size_, 2) + " Tf");
  AppendLine(page_buffer_, "(" + pdf_text::escaped(shown_text) + ") Tj");
  AppendLine(page_buffer_, "ET");
  if (underline_) AppendLine(page_buffer_, underline);
  if (coloured) AppendLine(page_buffer_, "Q");
  AppendLine(page_buffer_, "%FIN_TEXT/%");
  underline_ = false;
  cur_x_ = x + text_width(shown_text);
  cur_y_ = y + font_size_;
}

void PdfWriter::write_cell(const QString& shown_text, double x, double y, double w, double h,
                     const QString& /*link_url: the lines carry no link*/) {
  // Checked before anything is written, because the limit below divides by the size; CellLine's
  // default of 10 comes too late for that.
  if (font_size_ == 0) throw PdfError("division by zero: no font size set");
  const double limit = (w - 2.0 * cell_margin_) * 10.0 / font_size_;
  // Kept because CellLine sets border_ back to "0" after each line, while the closing line still
  // needs the requested code.
  const QString code = border_;
  QString first_border, further_border;
  // A box broken over several lines is framed in parts: "LRT" on the first line, "LR" between and
  // "LRB" on the last, so no rule crosses its inside.
  if (code == "1" || code == "LRTB") {
    first_border = "LRT";
    further_border = "LR";
  } else {
    if (code.contains('L')) further_border += "L";
    if (code.contains('R')) further_border += "R";
    first_border = further_border + (code.contains('T') ? "T" : "");
  }
  AppendLine(page_buffer_, "%DEBUT_CELL/%");

  bool broken = false;
  auto draw = [&](const QString& line, double at_x) {
    border_ = broken ? further_border : first_border;
    // CellLine leaves cur_y_ at the bottom of the line it drew, which is where the next one
    // starts.
    CellLine(line, at_x, broken ? cur_y_ : y, w, h, QString());
    broken = true;
  };

  const qsizetype len = shown_text.size();
  qsizetype start = 0, last_blank = -1;
  long long line_width = 0;
  qsizetype i = 0;
  while (i < len) {
    const QChar c = shown_text[i];
    // A line end in the text ends the cell line (CR LF, LF or CR).
    if (c == '\r' || c == '\n') {
      draw(shown_text.mid(start, i - start), x);
      i += (c == '\r' && i + 1 < len && shown_text[i + 1] == '\n') ? 2 : 1;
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
      // Without a blank to break at, the line ends before the character that overflowed. A single
      // character wider than the limit is still drawn alone, otherwise the loop would never
      // advance.
      const qsizetype end = (i == start) ? i + 1 : i;  // at least one character a line
      draw(shown_text.mid(start, end - start), x);
      start = end;
    } else {
      // The blank at the break is dropped. If the F of "AB CD EF" overflows, "AB CD" is drawn and
      // scanning restarts at the E, so the carried characters are measured again for the new line.
      draw(shown_text.mid(start, last_blank - start), x - cell_margin_);
      start = last_blank + 1;
    }
    i = start;
    last_blank = -1;
    line_width = 0;
  }

  QString last_border;
  // The bottom rule belongs to the closing line alone. An unbroken cell with code "1" gets "LRT"
  // plus "B", all four sides at once.
  if (code == "1" || code.contains('B')) last_border = (broken ? further_border : first_border) + "B";
  else if (broken) last_border = further_border;
  else last_border = code;
  const double last_y = broken ? cur_y_ : y;
  border_ = last_border;
  // Runs even when nothing is left, so an empty text still gets its frame, and a text ending in a
  // line end gets one more empty line.
  CellLine(shown_text.mid(start), x - cell_margin_, last_y, w, h, QString());

  underline_ = false;
  if (align_ == "FJ") {
    // Word spacing outlives ET in the page's text state, so later texts would be spread too
    // without this reset.
    AppendLine(page_buffer_, "0 Tw");
    word_spacing_ = 0;
  }
  AppendLine(page_buffer_, "%FIN_CELL/%");
}

void PdfWriter::CellLine(const QString& text, double x, double y, double w, double h, const QString& link) {
  const int n = font_resource_number();
  if (font_size_ == 0) font_size_ = 10;
  const double k = scale_;
  const double H = page_height();
  if (!line_colour_.isEmpty()) AppendLine(page_buffer_, line_colour_.trimmed());
  if (!draw_colour_.isEmpty()) AppendLine(page_buffer_, draw_colour_);
  QByteArray rect;
  // The height is negated so that the fill extends down from the top edge. It comes first in rect,
  // so the border strokes are painted over it.
  if (fill_)
    rect = fn(x * k, 2) + " " + fn(H - y * k, 2) + " " + fn(w * k, 2) + " " + fn(-h * k, 2) + " re f\r";
  if (border_ != "0") {
    AppendLine(page_buffer_, fn(line_width_ * k, 2) + " w");
    const QString b = border_.toUpper();
    const QByteArray left = fn(x * k, 2), right = fn(x * k + w * k, 2);
    const QByteArray top = fn(H - y * k, 2), bottom = fn(H - (y + h) * k, 2);
    if (b.contains('L')) rect += left + " " + top + " m " + left + " " + bottom + " l S\r";
    if (b.contains('T')) rect += left + " " + top + " m " + right + " " + top + " l S \r";
    if (b.contains('R')) rect += right + " " + top + " m " + right + " " + bottom + " l S \r";
    if (b.contains('B')) rect += left + " " + bottom + " m " + right + " " + bottom + " l S \r";
  }
  border_ = "0";
  if (align_.isEmpty()) align_ = "L";
  const double width = text_width(text);
  // Offset of the text from the cell's left edge, in scaled units. With a scaled width of 200,
  // text 50 wide and a margin of 5, "R" gives 145 and "C" gives 75.
  double a = 0;
  if (align_ == "R") {
    a = static_cast<double>(num::to_whole(w * k - cell_margin_ - static_cast<double>(num::to_whole(width))));
  } else if (align_ == "C") {
    a = static_cast<double>(num::to_whole((w * k - static_cast<double>(num::to_whole(width))) / 2.0));
  } else if (align_ == "FJ") {
    const int s = CountOccurrences(text, " ");
    // The room left is shared among the blanks; a line without any divides by 1 instead of 0.
    word_spacing_ = (w * k - (s + 1) * cell_margin_ - width) / (s == 0 ? 1 : s);
    AppendLine(page_buffer_, fn(word_spacing_ * k, 3) + " Tw");
    a = 2.0 * cell_margin_;
  } else {
    a = 2.0 * cell_margin_;
  }
  if (!rect.isEmpty()) AppendLine(page_buffer_, rect);
  // The baseline lies 0.3 of the font size below the cell's middle: page height 800, scaled top
  // 100, scaled height 20 and size 10 give 687.
  const double Y = H - (h * k / 2.0 + y * k + 0.3 * font_size_);
  QByteArray underline;
  if (underline_) underline = UnderlineText(true, text, a + x * k, Y);
  const bool coloured = !text_colour_.isEmpty();
  if (coloured) {
    AppendLine(page_buffer_, "q " + text_colour_ + " ");
    if (underline_) AppendLine(page_buffer_, underline);
  }
  cell_link_x_ = x;
  cell_link_y_ = y;
  AppendLine(page_buffer_, "BT");
  AppendLine(page_buffer_, "/F" + QByteArray::number(n) + " " + QByteArray::number(font_size_) + " Tf");
  AppendLine(page_buffer_, fn(a + x * k, 2) + " " + fn(Y, 2) + " Td");
  AppendLine(page_buffer_, "(" + pdf_text::escaped(text) + ") Tj");
  AppendLine(page_buffer_, "ET");
  if (coloured) AppendLine(page_buffer_, "Q");
  link_text_ = text;
  link_object_ = "CELL";
  CheckLink(link, "CELL", cell_link_x_, cell_link_y_);
  link_object_.clear();
  cur_x_ = x + w;
  cur_y_ = y + h;
}

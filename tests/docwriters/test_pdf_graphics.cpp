// Colours, shapes, watermark, links and bookmarks of the PDF writer.

#include <QRegularExpression>

#include <cmath>

#include "pdf_test_support.h"

using pdftest::crlf_lines;
using pdftest::read_file;

namespace {

// Checks what the drawing calls add to a page and what links and bookmarks become in the finished
// file. The shape and line tests compare page_content while the document is still open; watermark,
// link and outline tests end the document and search the file, because annotations and outline
// objects are found only there. Colours, draw mode, line width and line style are state of the
// writer and apply to the shapes drawn after them, so the order of calls matters. Coordinates
// count from the top of the page and appear as 792 minus y.
class PdfGraphics : public pdftest::PdfTest {
 protected:
  // Leaves the document begun on its first page, in points on Letter paper, so expected numbers
  // need no conversion other than the flipped y. Tests about units set up their writer by hand
  // instead.
  void begin(PdfWriter& pdf, const QString& file = QString()) {
    letter_points(pdf, file.isEmpty() ? path("g.pdf") : file);
    pdf.load_metrics(pdftest::metric_folder(tmp, {"Helvetica", "Helvetica-Bold"}));
    pdf.begin_document();
  }
  static QList<QByteArray> lines(const PdfWriter& pdf) { return crlf_lines(pdf.page_content()); }
};

TEST_F(PdfGraphics, FilledRectangleExample) {
  PdfWriter pdf;
  begin(pdf);
  pdf.set_draw_mode(1);
  pdf.set_draw_colour(QVariantList{150, 150, 150});
  pdf.set_line_width(0.1);
  pdf.draw_rectangle(100, 200, 50, 20);
  // 150 / 255 gives 0.588, and the top edge is 792 - 200 = 592 with a negative height because the
  // rectangle extends downwards. The empty line is the place of the dash pattern, which stays
  // blank until a line style is set.
  EXPECT_EQ(lines(pdf), (QList<QByteArray>{"%DEBUT_RECT/%", "0.588 0.588 0.588 rg", "",
                                           "100.00 592.00 50.00 -20.00 re f", "0.10 w S", "%FIN_RECT/%"}));
  EXPECT_EQ(pdf.text_colour(), "1.000 1.000 1.000 rg");  // text after a shape is white
  EXPECT_EQ(pdf.current_x(), 100);
  // The position moves to the lower edge, 200 + 20, while x stays at the left edge.
  EXPECT_EQ(pdf.current_y(), 220);
}

TEST_F(PdfGraphics, EllipseExampleAndPaintModes) {
  PdfWriter pdf;
  begin(pdf);
  // The point is the upper left corner of the surrounding box and the sizes are diameters: the
  // centre lies at 125, 125, which is 667 in the file. Four Bézier curves go round it, with
  // control points 0.55 of the radius away from the end points: 0.55 * 25 = 13.75, hence 680.75
  // and 111.25.
  pdf.draw_ellipse(100, 100, 50, 50);
  EXPECT_EQ(lines(pdf), (QList<QByteArray>{"0 G", "", "100.00 667.00 m",
                                           "100.00 680.75 111.25 692.00 125.00 692.00 c",
                                           "138.75 692.00 150.00 680.75 150.00 667.00 c",
                                           "150.00 653.25 138.75 642.00 125.00 642.00 c",
                                           "111.25 642.00 100.00 653.25 100.00 667.00 c", "0.57 w s"}));
  // An ellipse leaves y at its centre, 100 + 25, unlike a rectangle, which leaves it at the lower
  // edge.
  EXPECT_EQ(pdf.current_y(), 125);

  PdfWriter circle;
  begin(circle);
  circle.set_draw_mode(1);
  circle.draw_ellipse(100, 100, 50, 0);  // ry 0: a circle of diameter rx
  EXPECT_TRUE(circle.page_content().contains("150.00 653.25 138.75 642.00 125.00 642.00 c"));
  // Fill mode closes the path with h and paints it with f. The outline above ends in s, which
  // closes and strokes in one operator.
  EXPECT_TRUE(circle.page_content().endsWith(" w h f\r\n"));

  PdfWriter both;
  begin(both);
  // Mode 2 fills and strokes with B, so both colours are written before the path: the draw colour
  // as rg for the inside and the line colour as RG for the edge.
  both.set_draw_mode(2);
  both.set_line_colour("#00FF00");
  both.set_draw_colour(255);
  both.draw_rectangle(10, 10, 5, 5);
  EXPECT_TRUE(both.page_content().startsWith(
      "%DEBUT_RECT/%\r\n1.000 0.000 0.000 rg\r\n0.000 1.000 0.000 RG\r\n\r\n10.00 782.00 5.00 -5.00 re B\r\n"));

  pdf.set_draw_mode(5);
  // The recorded messages belong to the fixture and not to one writer, so a count of 1 also shows
  // that modes 1 and 2 above raised none.
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].title, "Object Rectangle - kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].text, "Draw Mode set incorrectly : 5.\r\nDraw mode set to normal");
  // After the refused mode 5 the writer is back in outline mode, which the closing s proves.
  pdf.draw_rectangle(10, 10, 5, 5);
  EXPECT_TRUE(pdf.page_content().contains(" re s\r\n"));
}

TEST_F(PdfGraphics, PolygonAndLines) {
  PdfWriter pdf;
  begin(pdf);
  // The numbers are x, y pairs. Three corners give three line operators, since the path is led
  // back to the first point before it is stroked.
  pdf.draw_polygon({0, 0, 10, 0, 10, 10});
  EXPECT_EQ(lines(pdf), (QList<QByteArray>{"0 G", "%DEBUT_POLY/%", "", "0.00 792.00 m", "10.00 792.00 l",
                                           "10.00 782.00 l", "0.00 792.00 l", "0.57 w s", "%FIN_POLY/%"}));

  PdfWriter ln;
  begin(ln);
  ln.set_line_width(0.1);
  // The last two numbers are the end point, not a length: y 10 becomes 782. Afterwards the
  // position is the start of the line again.
  ln.draw_line(50, 80, 20, 10);
  EXPECT_EQ(lines(ln), (QList<QByteArray>{"%DEBUT_LN/%", "", "50.00 712.00 m", "20.00 782.00 l", "0 G",
                                          "0.10 w S", "%FIN_LN/%"}));
  EXPECT_EQ(ln.current_x(), 50);
  EXPECT_EQ(ln.current_y(), 80);

  // Here the third number is a length, and the position moves to the far end: x 10 + 30 = 40, and
  // for the vertical line y 20 + 30 = 50. Both calls also copy the line colour into the draw
  // colour, so a later filled shape takes it over.
  ln.draw_horizontal_line(10, 20, 30);
  EXPECT_EQ(ln.draw_colour(), "0 g");
  EXPECT_EQ(ln.current_x(), 40);
  ln.set_line_colour(QVariantList{255, 0, 0});
  ln.draw_vertical_line(10, 20, 30);
  EXPECT_EQ(ln.draw_colour(), "1.000 0.000 0.000 rg");
  EXPECT_EQ(ln.current_y(), 50);
  EXPECT_TRUE(ln.page_content().contains("%DEBUT_LNV/%\r\n\r\n10.00 772.00 m\r\n10.00 742.00 l\r\n"
                                         "1.000 0.000 0.000 RG\r\n0.10 w S\r\n%FIN_LNV/%\r\n"));
}

TEST_F(PdfGraphics, LineStylesAreFixedInTheUnitOfTheirMoment) {
  PdfWriter pdf;
  pdf.set_file_name(path("s.pdf"));
  pdf.begin_document();  // centimetres
  // The dash lengths are converted when the style is set, not when a line is drawn. Style 1 is 16
  // and 8 units; at about 28.35 points to the centimetre that is 453.5 and 226.8, cut to 453 and
  // 226, and the later change to points leaves them alone.
  pdf.set_line_style(1);
  pdf.set_unit(0);
  pdf.draw_line(1, 1, 2, 2);
  EXPECT_TRUE(pdf.page_content().contains("%DEBUT_LN/%\r\n[453 226 ] 0 d\r\n"));
  struct Case {
    long style;
    const char* op;
  };
  // Style 0 writes an explicit empty pattern instead of a blank line, because a dash set earlier
  // would otherwise stay in force.
  for (const Case& c : {Case{0, "[] 0 d"}, Case{1, "[16 8 ] 0 d"}, Case{2, "[8 7 2 7 ] 0 d"},
                        Case{3, "[8 4 2 4 2 4 ] 0 d"}}) {
    pdf.set_line_style(c.style);
    // Earlier patterns stay in the page content, so only what this draw_line adds is searched.
    const qsizetype from = pdf.page_content().size();
    pdf.draw_line(1, 1, 2, 2);
    EXPECT_TRUE(pdf.page_content().mid(from).contains(QByteArray("\r\n") + c.op + "\r\n")) << c.style;
  }
  pdf.set_line_style(4);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].title, "Line Style - kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].text, "Line style set incorrectly : 4.\r\nLine style set to solid.");

  PdfWriter cm;
  cm.set_file_name(path("cm.pdf"));
  cm.begin_document();
  cm.draw_line(1, 1, 2, 2);
  // The default width is a number in the writer's unit: about 0.567, written as 0.57 in points and
  // as 0.567 * 28.35 = 16.07 in centimetres.
  EXPECT_TRUE(cm.page_content().contains("\r\n16.07 w S\r\n"));
}

TEST_F(PdfGraphics, ColourForms) {
  PdfWriter pdf;
  struct Case {
    QVariant colour;
    const char* op;
  };
  // Integers hold red in the lowest byte and blue in the highest, so 255 is red and 16711680, or
  // 0xFF0000, is blue. HTML texts run the other way, red first, in either letter case. A short one
  // is filled up from the left: #F0 counts as #0000F0, and 240 / 255 gives 0.941 blue.
  const Case cases[] = {
      {QVariantList{255, 192, 203}, "1.000 0.753 0.796 rg"},
      {QString("#FF0000"), "1.000 0.000 0.000 rg"},
      {QString("#ff8000"), "1.000 0.502 0.000 rg"},
      {QString("#F0"), "0.000 0.000 0.941 rg"},
      {16711680, "0.000 0.000 1.000 rg"},
      {255, "1.000 0.000 0.000 rg"},
      {16777215, "1.000 1.000 1.000 rg"},
      {-5, "0.000 0.000 0.000 rg"},  // outside the colour range: its nearest end
  };
  for (const Case& c : cases) {
    pdf.set_text_colour(c.colour);
    EXPECT_EQ(pdf.text_colour(), c.op) << c.op;
  }
  pdf.set_line_colour(255);
  EXPECT_EQ(pdf.line_colour(), "1.000 0.000 0.000 RG");
  // None of the accepted forms may raise a message, not even the clamped -5. Only text that cannot
  // be read as a colour does, and each setter then has its own wording.
  EXPECT_TRUE(box.asked.empty());

  pdf.set_text_colour(QString("red"));
  pdf.set_line_colour(QString("blue"));
  pdf.set_draw_colour(QString("green"));
  ASSERT_EQ(box.asked.size(), 3u);
  EXPECT_EQ(box.asked[0].title, "Text Color kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].text, "Invalid HTMl color setred.\r\nSet color to  black.");
  EXPECT_EQ(box.asked[1].title, "Line Color - kzqPDF 1.0");
  EXPECT_EQ(box.asked[1].text, "Invalid line color set blue.\r\nSetting line color to black.");
  EXPECT_EQ(box.asked[2].title, "Draw Color - kzqPDF 1.0");
  EXPECT_EQ(box.asked[2].text, "Invalid Draw Color set green.\r\nUsing black.");
  // The setters do not keep the colour they had: the line was red before the refused "blue" and is
  // black now.
  EXPECT_EQ(pdf.text_colour(), "0.000 0.000 0.000 rg");
  EXPECT_EQ(pdf.line_colour(), "0.000 0.000 0.000 RG");
}

TEST_F(PdfGraphics, WatermarkOnEveryPage) {
  const QString file = path("wm.pdf");
  PdfWriter pdf;
  begin(pdf, file);
  pdf.set_watermark("DRAFT");
  // The width is measured at the size the watermark is printed in, 50, because its position
  // depends on the length of the text.
  const double w = pdf.string_width("DRAFT", "Helvetica-Bold", 50);
  const double x = (612 - std::cos(45.0) * w) / 2.75, y = (std::sin(45.0) * w + 792) / 2.15;
  pdf.end_page();  // page 1 at its end
  pdf.new_page();  // page 2 at its start ...
  pdf.end_document();   // ... and at its end
  const QByteArray got = read_file(file);
  // The four factors are the sine and cosine of 45 degrees, so the text runs upwards to the right.
  // The position is flipped against the page height like any other y.
  const QByteArray tm = "0.70711 0.70711 -0.70711 0.70711 " + PdfWriter::FormatNumber(x, 2).toLatin1() + " " +
                        PdfWriter::FormatNumber(792 - y, 2).toLatin1() + " Tm\r\n/F1 50.00 Tf\r\n(DRAFT) Tj";
  // Three copies for two pages: one on page 1 and two on page 2, at the moments noted above.
  EXPECT_EQ(got.count(tm), 3);
  EXPECT_EQ(got.count("q 1.000 0.753 0.796 rg "), 3);
}

// The object holding a bookmark, and its number.
std::pair<int, QByteArray> outline_item(const QByteArray& file, const char* title) {
  // The title must be given as escaped in the file. The closing bracket belongs to the search, so
  // "A" cannot match a longer title that begins with A. Number 0 reports a missing title, as it is
  // not the number of any written object.
  const qsizetype at = file.indexOf(QByteArray("<</Title (") + title + ")");
  if (at < 0) return {0, {}};
  // Objects are separated by a blank line, so the header starts right after the last one before
  // the title, and its first word is the object number.
  const qsizetype head = file.lastIndexOf("\r\n\r\n", at) + 4;
  const int num = file.mid(head, at - head).split(' ').first().toInt();
  return {num, file.mid(at, file.indexOf("endobj", at) - at)};
}

TEST_F(PdfGraphics, LinksBecomeAnnotations) {
  const QString file = path("links.pdf");
  {
    PdfWriter pdf;
    begin(pdf, file);
    pdf.set_font(0, 12, 0);
    // With an empty target the text itself becomes the address, and the target "0" in the next
    // link does the same. Without text and target the annotation is written without an action.
    pdf.write_link(50, 100, "Home", "");
    const int w = static_cast<int>(pdf.string_width("Home", "", 12));
    EXPECT_TRUE(pdf.page_content().contains("(Home) Tj"));
    EXPECT_TRUE(pdf.page_content().contains(" re f\r\n"));  // underlined
    pdf.write_link(50, 200, "Home", "0");
    pdf.write_link(50, 300, "a(b)", "http://x/a(b)\\c");
    pdf.write_link(50, 400, "", "");
    pdf.draw_rectangle(100, 200, 60, 24, "http://example.org/rect");
    pdf.end_page();
    pdf.new_page();
    pdf.set_text_colour(0);
    pdf.write_link(10, 20, "p2", "");
    pdf.end_document();
    const QByteArray got = read_file(file);
    // The box starts at 792 - 100 = 692 and is one font size high, which leads to 680. Its right
    // edge is x plus the text width cut to a whole number.
    const QByteArray home = "<</Type /Annot /Subtype /Link /Rect [50 692 " + QByteArray::number(50 + w) +
                            " 680] /Border [0 0 0] /A <</S /URI /URI (Home)>>>>\r\n";
    EXPECT_TRUE(got.contains("/Annots [" + home));
    EXPECT_TRUE(got.contains("/Rect [50 592 " + QByteArray::number(50 + w) + " 580] /Border [0 0 0] "
                             "/A <</S /URI /URI (Home)>>>>"));
    EXPECT_TRUE(got.contains("/URI (http://x/a\\(b\\)\\\\c)>>"));
    EXPECT_TRUE(got.contains("/Rect [50 392 50 380] /Border [0 0 0] >>\r\n"));  // no target: no action
    // A rectangle's link: 5 right of its left edge, at half its height, its width, the font size high.
    EXPECT_TRUE(got.contains("/Rect [105 580 165 568] /Border [0 0 0] /A <</S /URI /URI (http://example.org/rect)>>>>\r\n]"));
    // Each page has its own array, and the links of page 1 stand in it in the order of the calls.
    EXPECT_EQ(got.count("/Annots ["), 2);
    EXPECT_TRUE(got.contains("/Rect [10 772 "));
  }
  {
    PdfWriter full;
    begin(full, path("full.pdf"));
    full.set_font(0, 12, 0);
    // A document takes 1000 links; the next one throws instead of being dropped.
    for (int i = 0; i < 1000; ++i) full.write_link(10, 10, "x", "");
    EXPECT_THROW(full.write_link(10, 10, "x", ""), PdfError);
  }
}

TEST_F(PdfGraphics, BookmarkOutline) {
  const QString file = path("bm.pdf");
  {
    PdfWriter pdf;
    begin(pdf, file);
    pdf.use_outlines(true);
    pdf.set_font(0, 12, 0);
    pdf.add_bookmark("A", 0, 100);
    pdf.add_bookmark("B", 1, 200);
    // Moves the current y to 300 + 12 = 312, one font size below the text, which the next bookmark
    // picks up through its -1 and writes as 792 - 312 = 480.
    pdf.write_text("x", 10, 300);
    pdf.add_bookmark("C (b\\)", 1, -1);  // the current y, 312
    pdf.end_page();
    pdf.new_page();
    pdf.add_bookmark("D", 0, 50);
    pdf.end_document();
  }
  const QByteArray got = read_file(file);
  const auto [a, A] = outline_item(got, "A");
  const auto [b, B] = outline_item(got, "B");
  const auto [c, C] = outline_item(got, "C \\(b\\\\\\)");
  const auto [d, D] = outline_item(got, "D");
  ASSERT_TRUE(a && b && c && d);
  auto ref = [](int n) { return QByteArray::number(n) + " 0 R"; };
  // The outline root is numbered after its entries, so it directly follows the last bookmark.
  const int root = d + 1;
  // /Next leads from A to D, past the children, which are reached through /First and /Last. Since
  // /Parent is followed directly by /Next, the check also proves that a first entry has no /Prev.
  EXPECT_TRUE(A.contains("/Parent " + ref(root) + "\r\n/Next " + ref(d) + "\r\n/First " + ref(b) +
                         "\r\n/Last " + ref(c) + "\r\n/Dest ["));
  EXPECT_TRUE(B.contains("/Parent " + ref(a) + "\r\n/Next " + ref(c) + "\r\n/Dest ["));
  EXPECT_TRUE(C.contains("/Parent " + ref(a) + "\r\n/Prev " + ref(b) + "\r\n/Dest ["));
  EXPECT_TRUE(C.contains(" 0 R /XYZ 0 480.00 null]\r\n/Count 0>>"));
  EXPECT_TRUE(D.contains("/Parent " + ref(root) + "\r\n/Prev " + ref(a) + "\r\n/Dest ["));
  EXPECT_TRUE(D.contains(" 0 R /XYZ 0 742.00 null]"));
  EXPECT_TRUE(got.contains(QByteArray::number(root) + " 0 obj\r\n<</Type /Outlines /First " + ref(a) +
                           "\r\n/Last " + ref(d) + ">>\r\nendobj"));
  EXPECT_TRUE(got.contains("/Outlines " + ref(root) + "\r\n/PageMode /UseOutlines"));
  // The two pages' objects are the destinations.
  EXPECT_TRUE(A.contains("/Dest [" + ref(a - 2) + " /XYZ 0 692.00 null]"));
  EXPECT_TRUE(D.contains("/Dest [" + ref(a - 1) + " /XYZ"));
}

TEST_F(PdfGraphics, OneBookmarkAndLevelsThatAreNoTree) {
  const QString file = path("bm1.pdf");
  {
    PdfWriter pdf;
    begin(pdf, file);
    // use_outlines is not called here, yet the outline objects are written: that switch affects
    // only the page mode.
    pdf.add_bookmark("only", 0, 10);
    pdf.end_document();
  }
  const QByteArray got = read_file(file);
  const auto [o, O] = outline_item(got, "only");
  ASSERT_TRUE(o);
  EXPECT_FALSE(O.contains("/Prev") || O.contains("/Next") || O.contains("/First"));
  EXPECT_TRUE(got.contains("<</Type /Outlines /First " + QByteArray::number(o) + " 0 R\r\n/Last " +
                           QByteArray::number(o) + " 0 R>>"));

  // Levels starting deeper or jumping two levels are taken one level below the bookmark before.
  const QString odd = path("bm2.pdf");
  {
    PdfWriter pdf;
    begin(pdf, odd);
    // Level 2 at the start is taken as 0, the following 3 as 1, and -1 as 0. So y becomes a child
    // of x, and z follows x on the top level.
    pdf.add_bookmark("x", 2, 10);
    pdf.add_bookmark("y", 3, 10);
    pdf.add_bookmark("z", -1, 10);
    pdf.end_document();
  }
  const QByteArray g2 = read_file(odd);
  const auto [x, X] = outline_item(g2, "x");
  const auto [y, Y] = outline_item(g2, "y");
  const auto [z, Z] = outline_item(g2, "z");
  EXPECT_TRUE(X.contains("/Next " + QByteArray::number(z) + " 0 R"));
  EXPECT_TRUE(Y.contains("/Parent " + QByteArray::number(x) + " 0 R"));
  EXPECT_TRUE(Z.contains("/Prev " + QByteArray::number(x) + " 0 R"));
}

}  // namespace

// Fonts and metrics, text lines and cells, and page setup of the PDF writer.

#include "pdf_test_support.h"

using pdftest::crlf_lines;

namespace {

// The tests drive a PdfWriter in memory: settings first, then texts or cells, and then the
// operators in page_content() are compared as bytes. PDF counts y upward from the bottom edge
// while the calls count it downward, so on a 792-point Letter page y = 100 appears as 692.00.
// Refused values show up in the inherited box.asked.
class PdfText : public pdftest::PdfTest {
 protected:
  // A metric file "Helvetica.afm" whose table holds the given "code width" pairs.
  QString fixture_font(const std::vector<std::pair<int, int>>& widths, bool with_end = true) {
    // Each call uses the same folder and file name, so a test that needs two tables has to finish
    // with the first before it asks for the second.
    const QString dir = path("fixture");
    QDir().mkpath(dir);
    // The count stays at 3 whatever the number of pairs. The writer goes by the glyph lines
    // instead: WidthsFollowTheMetricTable passes four pairs, and the last one, code 251, is still
    // measured.
    QByteArray afm = "StartFontMetrics 4.1\nFontName Helvetica\nStartCharMetrics 3\n";
    for (auto [code, w] : widths)
      afm += "C " + QByteArray::number(code) + " ; WX " + QByteArray::number(w) + " ; N x ; B 0 0 0 0 ;\n";
    // Without this line the table has no end, and the writer then measures its glyphs as 0.
    if (with_end) afm += "EndCharMetrics\n";
    afm += "EndFontMetrics\n";
    pdftest::write_file(dir + "/Helvetica.afm", afm);
    return dir;
  }

  // A begun Letter document in points, with the given metric folder.
  void begin(PdfWriter& pdf, const QString& afm) {
    // Two writers of one test share t.pdf, which works because these tests look at page_content()
    // and not at the file.
    letter_points(pdf, path("t.pdf"));
    pdf.load_metrics(afm);
    pdf.begin_document();
  }

  // Splits the whole content written so far, so comparing the full list suits a page with a single
  // text; with more texts, use contains().
  static QList<QByteArray> lines(const PdfWriter& pdf) { return crlf_lines(pdf.page_content()); }
};

TEST_F(PdfText, FontNamesByFamilyAndStyle) {
  // The style is read digit by digit: 1 is italic or oblique, 2 bold, 3 underline. The order does
  // not matter, so 12 and 21 give the same name. Digit 3 leaves the name alone: 123 is
  // Helvetica-BoldOblique plus a line.
  struct Case {
    long font, style;
    const char* name;
    bool underline;
  };
  const Case cases[] = {
      {0, 0, "Helvetica", false},        {0, 1, "Helvetica-Oblique", false},
      {0, 2, "Helvetica-Bold", false},   {0, 12, "Helvetica-BoldOblique", false},
      {0, 21, "Helvetica-BoldOblique", false}, {0, 3, "Helvetica", true},
      {0, 123, "Helvetica-BoldOblique", true}, {1, 2, "Courier-Bold", false},
      {2, 0, "Times-Roman", false},      {2, 1, "Times-Italic", false},
      {2, 12, "Times-BoldItalic", false}, {2, 2, "Times-Bold", false},
      {4, 0, "ZapfDingbats", false},
  };
  for (const Case& c : cases) {
    PdfWriter pdf;
    begin(pdf, pdftest::metric_folder(tmp, {"Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique",
                                            "Helvetica-Oblique", "Courier-Bold", "Times-Roman",
                                            "Times-Italic", "Times-BoldItalic", "Times-Bold",
                                            "ZapfDingbats"}));
    pdf.set_font(c.font, 11, c.style);
    EXPECT_EQ(pdf.font_name(), c.name) << c.font << "/" << c.style;
    EXPECT_EQ(pdf.font_size(), 11);
    pdf.write_text("a", 10, 10);
    // An underline is a filled rectangle, so the operator " re f" tells whether one was drawn; no
    // cell or shape here could add another.
    EXPECT_EQ(pdf.page_content().contains(" re f"), c.underline) << c.font << "/" << c.style;
    pdf.write_text("b", 10, 30);  // the underline applies to one text only
    EXPECT_EQ(pdf.page_content().count(" re f"), c.underline ? 1 : 0);
  }
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(PdfText, UnknownFontFallsBackToTimes) {
  PdfWriter pdf;
  // Starts from a valid font, so that Times-Roman below has to come from the fallback.
  pdf.set_font(1, 10, 0);
  pdf.set_font(7, 14, 2);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].title, "Font name - kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].text, "Font name set incorrectly : 7.\r\nFont set to Times New Roman.");
  EXPECT_EQ(box.asked[0].icon, "crit");
  // The refused call still sets its size, 14, but its bold style is dropped: the name is
  // Times-Roman and not Times-Bold.
  EXPECT_EQ(pdf.font_name(), "Times-Roman");
  EXPECT_EQ(pdf.font_size(), 14);
}

TEST_F(PdfText, WidthsFollowTheMetricTable) {
  PdfWriter pdf;
  pdf.load_metrics(fixture_font({{32, 250}, {65, 667}, {66, 667}, {251, 500}}));
  pdf.set_font(0, 10, 0);
  // Metric widths are thousandths of the font size: (667 + 667) * 10 / 1000 = 13.34. The size
  // argument counts, not the size given to set_font, so 12 yields 16.008.
  EXPECT_DOUBLE_EQ(pdf.string_width("AB", "", 10), 13.34);
  EXPECT_DOUBLE_EQ(pdf.string_width("AB", "", 12), 16.008);
  EXPECT_DOUBLE_EQ(pdf.string_width("", "", 12), 0.0);
  // Codes outside the table's first and last code measure 0.
  EXPECT_DOUBLE_EQ(pdf.string_width(QString(QChar(31)) + QChar(0xFC), "", 10), 0.0);
  EXPECT_DOUBLE_EQ(pdf.string_width(QString(QChar(0xFB)), "", 10), 5.0);
  QString name;
  pdf.string_width("A", name, 10);
  EXPECT_EQ(name, "Helvetica");  // an empty name variable learns the current font

  PdfWriter open_ended;
  open_ended.load_metrics(fixture_font({{65, 667}, {66, 667}}, false));
  open_ended.set_font(0, 10, 0);
  EXPECT_DOUBLE_EQ(open_ended.string_width("AB", "", 10), 0.0);

  // Reading stops at the first unencoded glyph line, as in the real metric files.
  PdfWriter real;
  real.load_metrics(pdftest::metric_folder(tmp, {"Helvetica"}));
  real.set_font(0, 12, 0);
  // H 722, e 556, twice l 222 and o 556 make 2278 thousandths, times 12 is 27.336.
  EXPECT_DOUBLE_EQ(real.string_width("Hello", "", 12), 27.336);
  // The height is the font size times the points in one unit: 72 / 2.54 for the default
  // centimetre, 1 for the point and 72 / 25.4 for the millimetre.
  EXPECT_DOUBLE_EQ(real.text_height(), 12.0 * 72.0 / 2.54);
  real.set_unit(0);
  EXPECT_DOUBLE_EQ(real.text_height(), 12.0);
  real.set_unit(1);
  EXPECT_NEAR(real.text_height(), 34.015748, 1e-6);
}

TEST_F(PdfText, FontNumbersFollowTheSortedMetricFiles) {
  PdfWriter pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica", "Courier", "Helvetica-Bold"}));
  // The files are sorted by name with their extension, and '-' comes before '.', so
  // Helvetica-Bold.afm precedes Helvetica.afm. The place in this list is the resource number:
  // Helvetica is third, hence /F3 below.
  EXPECT_EQ(pdf.font_names(), (QStringList{"Courier", "Helvetica-Bold", "Helvetica"}));
  // No font set yet: resource 1, size 10, and the width asks for a metric file without a name.
  EXPECT_THROW(pdf.write_text("none", 10, 10), PdfError);
  // The text operators are already on the page when the width lookup throws, so a failed
  // write_text leaves its text behind.
  EXPECT_TRUE(pdf.page_content().contains("/F1 10.00 Tf\r\n(none) Tj"));
  pdf.set_font(0, 12, 0);
  pdf.write_text("x", 10, 20);
  EXPECT_TRUE(pdf.page_content().contains("/F3 12.00 Tf"));
}

TEST_F(PdfText, TextOutWritesEscapedTextAndMovesThePosition) {
  PdfWriter pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica"}));
  pdf.set_font(0, 12, 0);
  pdf.write_text("a\\b(x)", 100, 100);
  // The text starts one point right of the x asked for, hence 101.00.
  EXPECT_EQ(lines(pdf), (QList<QByteArray>{"q 0 g ", "%DEBUT_TEXT/%", "BT", "101.00 692.00 Td",
                                           "/F1 12.00 Tf", "(a\\\\b\\(x\\)) Tj", "ET", "Q",
                                           "%FIN_TEXT/%"}));
  // The width is that of the plain string; the backslashes added by escaping do not count.
  const double w = pdf.string_width("a\\b(x)", "", 12);
  // current_x() reports a whole number, but the writer goes on from the exact position: w is
  // 30.672, so 131 is reported while the next text starts at 131.67 and not at 132.00.
  EXPECT_EQ(pdf.current_x(), qRound(100 + w));
  // Each text moves y down by the font size, 12, so the next one lands at 792 - 112 = 680.
  EXPECT_EQ(pdf.current_y(), 112);
  pdf.write_text("next", 0, 0);  // continues at the current position
  EXPECT_TRUE(lines(pdf).contains(PdfWriter::FormatNumber(101 + w, 2).toLatin1() + " 680.00 Td"));
  EXPECT_EQ(pdf.current_y(), 124);
  pdf.write_text(QString("tab\there"), 10, 10);
  EXPECT_TRUE(pdf.page_content().contains("(tab\\011here) Tj"));
}

TEST_F(PdfText, UnderlineAndRotation) {
  PdfWriter pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica"}));
  pdf.set_font(0, 12, 3);
  pdf.write_text("Hello", 100, 100);
  const auto l = lines(pdf);
  // One line more than the nine of a plain text. The assertion stops the test here if lines are
  // lacking, so the indexes below stay in range.
  ASSERT_EQ(l.size(), 10);
  EXPECT_EQ(l[7], "101.00 690.16 27.34 -0.05 re f");  // between ET and Q
  EXPECT_EQ(l[6], "ET");
  EXPECT_EQ(l[8], "Q");

  PdfWriter rot;
  begin(rot, pdftest::metric_folder(tmp, {"Helvetica"}));
  rot.set_font(0, 12, 0);
  rot.set_rotation(30);
  rot.write_text("up", 100, 100);
  // The matrix holds cos, sin, -sin, cos and the start point, which lacks the extra point that
  // unrotated text gets. The cosine of 30 degrees is 0.8660254, and the expected digits are
  // 0.86602, where rounding would give 0.86603.
  EXPECT_TRUE(lines(rot).contains("0.86602 0.50000 -0.50000 0.86602 100.00 692.00 Tm"));
  rot.write_text("flat", 100, 200);
  // The rotation is used up by one text: "flat" is placed with Td again.
  EXPECT_EQ(rot.page_content().count(" Tm"), 1);
  EXPECT_TRUE(lines(rot).contains("101.00 592.00 Td"));
}

TEST_F(PdfText, CellBordersFillAndConsumption) {
  PdfWriter pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica"}));
  pdf.set_font(0, 10, 0);
  pdf.set_border(1);
  pdf.write_cell("short", 100, 100, 200, 20);
  const QByteArray one = pdf.page_content();
  EXPECT_TRUE(one.startsWith("%DEBUT_CELL/%\r\n0 G\r\n0 g\r\n0.57 w\r\n"));
  // Four sides, each its own segment, separated by CR alone.
  // A one-line cell is drawn one cell margin left of x.
  EXPECT_TRUE(one.contains("97.00 692.00 m 97.00 672.00 l S\r97.00 692.00 m 297.00 692.00 l S \r"
                           "297.00 692.00 m 297.00 672.00 l S \r97.00 672.00 m 297.00 672.00 l S \r\r\n"));
  EXPECT_TRUE(one.endsWith("%FIN_CELL/%\r\n"));

  PdfWriter two;
  begin(two, pdftest::metric_folder(tmp, {"Helvetica"}));
  two.set_font(0, 10, 0);
  two.set_border(1);
  two.write_cell("alpha beta gamma delta", 100, 100, 60, 20);  // needs two lines or more
  const QByteArray c = two.page_content();
  // First line: left, top, right; last line: left, right, bottom; no line both top and bottom.
  EXPECT_TRUE(c.contains("l S\r97.00 692.00 m 157.00 692.00 l S \r157.00 692.00 m"));
  EXPECT_EQ(c.count("m 157.00 692.00 l S"), 1);
  EXPECT_TRUE(c.contains(" l S \r\r\n"));
  EXPECT_GE(c.count("BT"), 2);
  // The border is consumed: the next cell has none.
  two.write_cell("plain", 100, 300, 60, 20);
  const QByteArray after = two.page_content().mid(c.size());
  // The line width operator " w" comes with a border, so its absence shows that none was drawn.
  // Only the part after the first cell is searched, since that cell has one.
  EXPECT_FALSE(after.contains(" w\r\n"));

  PdfWriter fill;
  begin(fill, pdftest::metric_folder(tmp, {"Helvetica"}));
  fill.set_font(0, 10, 0);
  fill.set_border(0);
  fill.set_fill(true);
  fill.write_cell("x", 100, 100, 50, 20);
  EXPECT_FALSE(fill.page_content().contains(" w\r\n"));
  // The height is negative because the rectangle starts at the top edge, 692.00, and grows down
  // the page.
  EXPECT_TRUE(fill.page_content().contains("97.00 692.00 50.00 -20.00 re f\r\r\n"));
}

TEST_F(PdfText, CellTextIsBrokenInsideWordsAtBlanksAndLineEnds) {
  PdfWriter pdf;
  // "A" 500, blank 250: at size 10 an "A" is 5 points, the limit of a 26-wide cell is 20.
  begin(pdf, fixture_font({{10, 0}, {13, 0}, {32, 250}, {65, 500}, {66, 3000}}));
  pdf.set_font(0, 10, 0);
  // Returns the lines shown by this one call, without the opening bracket and the ") Tj", five
  // characters together. It does not undo escapes, so the texts must be free of brackets and
  // backslashes.
  auto texts = [&](const QString& text, double w) {
    const qsizetype from = pdf.page_content().size();
    pdf.write_cell(text, 10, 10, w, 12);
    QList<QByteArray> shown;
    for (const QByteArray& l : crlf_lines(pdf.page_content().mid(from)))
      if (l.endsWith(") Tj")) shown << l.mid(1, l.size() - 5);
    return shown;
  };
  // The 26 points less a cell margin of 3 on either side leave 20, room for four "A".
  EXPECT_EQ(texts("AAAAAAAAA", 26), (QList<QByteArray>{"AAAA", "AAAA", "A"}));
  // "AA AA" would need 10 + 2.5 + 10 = 22.5 points, so the line breaks at the blank, which is
  // shown on neither line.
  EXPECT_EQ(texts("AA AA AA", 26), (QList<QByteArray>{"AA", "AA", "AA"}));
  // A "B" is 30 points wide and exceeds the limit alone; the last one is followed by an empty
  // line.
  EXPECT_EQ(texts("BB", 26), (QList<QByteArray>{"B", "B", ""}));  // one character a line at least
  // "\r\n" is one line end; counted as two it would add an empty line between "AA" and "A".
  EXPECT_EQ(texts("AA\r\nA\nA", 100), (QList<QByteArray>{"AA", "A", "A"}));
  // At size 20 the limit is halved while the characters are twice as wide.
  pdf.set_font(0, 20, 0);
  EXPECT_EQ(texts("AAAA", 26), (QList<QByteArray>{"A", "A", "A", "A"}));

  PdfWriter zero;
  zero.set_file_name(path("z.pdf"));
  zero.begin_document();
  // With no font chosen, the cell throws before it writes anything, unlike write_text, which
  // leaves its operators on the page.
  EXPECT_THROW(zero.write_cell("x", 1, 1, 5, 1), PdfError);
  EXPECT_TRUE(zero.page_content().isEmpty());
}

TEST_F(PdfText, CellAlignmentOffsets) {
  PdfWriter pdf;
  begin(pdf, fixture_font({{65, 4760}}));
  pdf.set_font(0, 10, 0);  // "A" is 47.6 points wide
  struct Case {
    long align;
    const char* td;
  };
  // Code 2 is right, 0 centred, 1 left. Offsets are whole points: centred, (200 - 47.6) / 2 = 76.2
  // becomes 76, and 7 + 76 gives 83.00.
  for (const Case& c : {Case{2, "156.00"}, Case{0, "83.00"}, Case{1, "13.00"}}) {
    pdf.set_alignment(c.align);
    const qsizetype from = pdf.page_content().size();
    pdf.write_cell("A", 10, 10, 200, 200);  // drawn at x - cell margin = 7; offsets 149, 76, 6
    const QByteArray td = QByteArray(c.td) + " ";
    EXPECT_TRUE(pdf.page_content().mid(from).contains("\r\n" + td)) << c.align;
  }
  pdf.set_alignment(3);
  EXPECT_EQ(pdf.alignment(), "Left");
  // Moves away from left, so that the "Left" after the refused 9 is the fallback and not a
  // leftover.
  pdf.set_alignment(0);
  EXPECT_EQ(pdf.alignment(), "Center");
  pdf.set_alignment(9);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].title, "Alignment - kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].text, "Invalid alignment set. : 9.\r\nUsing left alignment.");
  EXPECT_EQ(pdf.alignment(), "Left");
}

TEST_F(PdfText, BorderCodesFromDigits) {
  PdfWriter pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica"}));
  pdf.set_font(0, 10, 0);
  // The border is set anew for each cell because a cell uses it up. The letters are added in a
  // fixed order, so the result does not show the order of the digits.
  auto sides = [&](long code) {
    pdf.set_border(code);
    const qsizetype from = pdf.page_content().size();
    pdf.write_cell("x", 100, 100, 50, 20);
    const QByteArray c = pdf.page_content().mid(from);
    QString s;
    if (c.contains("97.00 692.00 m 97.00 672.00 l S")) s += "L";
    if (c.contains("147.00 692.00 m 147.00 672.00 l S")) s += "R";
    if (c.contains("97.00 692.00 m 147.00 692.00 l S")) s += "T";
    if (c.contains("97.00 672.00 m 147.00 672.00 l S")) s += "B";
    return s;
  };
  // Digit 2 is the top, 3 the bottom, 4 the left and 5 the right side; 9 matches no side and draws
  // nothing.
  EXPECT_EQ(sides(23), "TB");
  EXPECT_EQ(sides(45), "LR");
  EXPECT_EQ(sides(2345), "LRTB");
  EXPECT_EQ(sides(2), "T");
  EXPECT_EQ(sides(5), "R");
  EXPECT_EQ(sides(9), "");
}

TEST_F(PdfText, PageSetupValues) {
  PdfWriter pdf;
  EXPECT_EQ(pdf.unit_name(), "cm");
  pdf.set_unit(0);
  EXPECT_EQ(pdf.unit_name(), "pt");
  pdf.set_unit(1);
  EXPECT_EQ(pdf.unit_name(), "mm");
  // A list gives width and height in points whatever the unit: millimetres are set here, yet 300.5
  // is not converted.
  pdf.set_page_format(QVariant::fromValue(QList<double>{300.5, 400.25}));
  EXPECT_DOUBLE_EQ(pdf.page_width_points(), 300.5);
  EXPECT_DOUBLE_EQ(pdf.page_height_points(), 400.25);
  pdf.set_page_format(4);
  EXPECT_DOUBLE_EQ(pdf.page_height_points(), 1008);
  pdf.set_page_format(0);
  pdf.set_orientation(0);
  EXPECT_DOUBLE_EQ(pdf.page_width_points(), 842);
  EXPECT_DOUBLE_EQ(pdf.page_height_points(), 595);
  // Asking for landscape again swaps the sides back, so the number of calls matters.
  pdf.set_orientation(0);
  EXPECT_DOUBLE_EQ(pdf.page_width_points(), 595);
  // A right margin of -1 copies the left one, and a bottom margin of -1 the top one.
  pdf.set_margins(2, 3, -1, -1);
  EXPECT_EQ(pdf.left_margin(), 2);
  EXPECT_EQ(pdf.top_margin(), 3);
  EXPECT_EQ(pdf.right_margin(), 2);
  EXPECT_EQ(pdf.bottom_margin(), 3);
  pdf.set_left_margin(2.5);
  // Margins are rounded to whole numbers with halves going to the even neighbour: 2.5 becomes 2
  // and 3.5 becomes 4.
  EXPECT_EQ(pdf.left_margin(), 2);
  pdf.set_left_margin(3.5);
  EXPECT_EQ(pdf.left_margin(), 4);
  EXPECT_EQ(pdf.cell_margin(), 3);
  EXPECT_FALSE(pdf.layout_mode().isValid());
  EXPECT_FALSE(pdf.zoom_mode().isValid());
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(PdfText, RefusedSetupValuesAskAndFallBack) {
  struct Case {
    // Each call makes one refused setting, and check looks at the value that took its place.
    std::function<void(PdfWriter&)> call;
    const char* title;
    const char* text;
    std::function<void(PdfWriter&)> check;
  };
  // The type of a page format counts too: 3 as an int is Letter, but 3 as a short is refused, and
  // so is a list with a single number, reported as "array".
  const std::vector<Case> cases = {
      {[](PdfWriter& p) { p.set_unit(7); }, "Error in measurement unit - kzqPDF 1.0",
       "Incorrect Unit of Measure : 7.\r\nUsing centimeter ",
       [](PdfWriter& p) { EXPECT_EQ(p.unit_name(), "cm"); }},
      {[](PdfWriter& p) { p.set_layout_mode(-1); }, "Layout Mode - kzqPDF 1.0",
       "Layout incorrect : -1.\r\nLayout will be set to simple single page.",
       [](PdfWriter& p) { EXPECT_EQ(p.layout_mode().toLongLong(), 0); }},
      {[](PdfWriter& p) {
         // Letter comes first so that the width of 612 proves portrait was applied to the chosen
         // format.
         p.set_page_format(3);
         p.set_orientation(5);
       },
       "Error in orientation - kzqPDF 1.0", "Orientation set incorrectly: 5.\r\nOrientation set to portrait.",
       [](PdfWriter& p) { EXPECT_DOUBLE_EQ(p.page_width_points(), 612); }},
      {[](PdfWriter& p) { p.set_page_format(8); }, "Format Page - kzqPDF 1.0",
       "Format page set incorrectly : 8.\r\nFormat page set to A4.",
       [](PdfWriter& p) { EXPECT_DOUBLE_EQ(p.page_width_points(), 595.28); }},
      {[](PdfWriter& p) { p.set_page_format(QVariant::fromValue<short>(3)); }, "Format Page - kzqPDF 1.0",
       "Format page set incorrectly : 3.\r\nFormat page set to A4",
       [](PdfWriter& p) { EXPECT_DOUBLE_EQ(p.page_height_points(), 841.89); }},
      {[](PdfWriter& p) { p.set_page_format(QVariant::fromValue(QList<double>{300})); }, "Format Page - kzqPDF 1.0",
       "Format page set incorrectly : array.\r\nFormat page set to A4",
       [](PdfWriter& p) { EXPECT_DOUBLE_EQ(p.page_width_points(), 595.28); }},
  };
  for (const Case& c : cases) {
    // The box belongs to the fixture and gathers across cases, so it is emptied for the count of
    // one below.
    box.asked.clear();
    PdfWriter pdf;
    // Leaves the default centimetre, so that the first case shows a real fallback to it.
    pdf.set_unit(0);
    c.call(pdf);
    ASSERT_EQ(box.asked.size(), 1u) << c.text;
    EXPECT_EQ(box.asked[0].title, c.title);
    EXPECT_EQ(box.asked[0].text, c.text);
    EXPECT_EQ(box.asked[0].icon, "crit");
    EXPECT_EQ(box.asked[0].button1, "OK");
    c.check(pdf);
  }
}

TEST_F(PdfText, LetterAndA4MediaBoxesAreWholePoints) {
  for (auto [format, box_text] : {std::pair{3, "[ 0 0 612 792]"}, std::pair{0, "[ 0 0 595 842]"}}) {
    const QString file = path(QString("media%1.pdf").arg(format));
    {
      // The writer is destroyed before the file is read back, so the check does not depend on when
      // it lets go of the file.
      PdfWriter pdf;
      pdf.set_file_name(file);
      pdf.set_page_format(format);
      pdf.set_orientation(1);
      pdf.begin_document();
      pdf.end_document();
    }
    EXPECT_TRUE(pdftest::read_file(file).contains(QByteArray("/MediaBox ") + box_text)) << format;
  }
}

}  // namespace

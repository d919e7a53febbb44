// Fonts and metrics, text lines and cells, and page setup of the PDF writer.

#include "pdf_test_support.h"

using pdftest::crlf_lines;

namespace {

class PdfText : public pdftest::PdfTest {
 protected:
  // A metric file "Helvetica.afm" whose table holds the given "code width" pairs.
  QString fixture_font(const std::vector<std::pair<int, int>>& widths, bool with_end = true) {
    const QString dir = path("fixture");
    QDir().mkpath(dir);
    QByteArray afm = "StartFontMetrics 4.1\nFontName Helvetica\nStartCharMetrics 3\n";
    for (auto [code, w] : widths)
      afm += "C " + QByteArray::number(code) + " ; WX " + QByteArray::number(w) + " ; N x ; B 0 0 0 0 ;\n";
    if (with_end) afm += "EndCharMetrics\n";
    afm += "EndFontMetrics\n";
    pdftest::write_file(dir + "/Helvetica.afm", afm);
    return dir;
  }

  // A begun Letter document in points, with the given metric folder.
  void begin(kzqPDF& pdf, const QString& afm) {
    letter_points(pdf, path("t.pdf"));
    pdf.PDFLoadAfm(afm);
    pdf.PDFBeginDoc();
  }

  static QList<QByteArray> lines(const kzqPDF& pdf) { return crlf_lines(pdf.page_content()); }
};

TEST_F(PdfText, FontNamesByFamilyAndStyle) {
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
    kzqPDF pdf;
    begin(pdf, pdftest::metric_folder(tmp, {"Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique",
                                            "Helvetica-Oblique", "Courier-Bold", "Times-Roman",
                                            "Times-Italic", "Times-BoldItalic", "Times-Bold",
                                            "ZapfDingbats"}));
    pdf.PDFSetFont(c.font, 11, c.style);
    EXPECT_EQ(pdf.font_name(), c.name) << c.font << "/" << c.style;
    EXPECT_EQ(pdf.font_size(), 11);
    pdf.PDFTextOut("a", 10, 10);
    EXPECT_EQ(pdf.page_content().contains(" re f"), c.underline) << c.font << "/" << c.style;
    pdf.PDFTextOut("b", 10, 30);  // the underline applies to one text only
    EXPECT_EQ(pdf.page_content().count(" re f"), c.underline ? 1 : 0);
  }
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(PdfText, UnknownFontFallsBackToTimes) {
  kzqPDF pdf;
  pdf.PDFSetFont(1, 10, 0);
  pdf.PDFSetFont(7, 14, 2);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].title, "Font name - kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].text, "Font name set incorrectly : 7.\r\nFont set to Times New Roman.");
  EXPECT_EQ(box.asked[0].icon, "crit");
  EXPECT_EQ(pdf.font_name(), "Times-Roman");
  EXPECT_EQ(pdf.font_size(), 14);
}

TEST_F(PdfText, WidthsFollowTheMetricTable) {
  kzqPDF pdf;
  pdf.PDFLoadAfm(fixture_font({{32, 250}, {65, 667}, {66, 667}, {251, 500}}));
  pdf.PDFSetFont(0, 10, 0);
  EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("AB", "", 10), 13.34);
  EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("AB", "", 12), 16.008);
  EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("", "", 12), 0.0);
  // Codes outside the table's first and last code measure 0.
  EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth(QString(QChar(31)) + QChar(0xFC), "", 10), 0.0);
  EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth(QString(QChar(0xFB)), "", 10), 5.0);
  QString name;
  pdf.PDFGetStringWidth("A", name, 10);
  EXPECT_EQ(name, "Helvetica");  // an empty name variable learns the current font

  kzqPDF open_ended;
  open_ended.PDFLoadAfm(fixture_font({{65, 667}, {66, 667}}, false));
  open_ended.PDFSetFont(0, 10, 0);
  EXPECT_DOUBLE_EQ(open_ended.PDFGetStringWidth("AB", "", 10), 0.0);

  // Reading stops at the first unencoded glyph line, as in the real metric files.
  kzqPDF real;
  real.PDFLoadAfm(pdftest::metric_folder(tmp, {"Helvetica"}));
  real.PDFSetFont(0, 12, 0);
  EXPECT_DOUBLE_EQ(real.PDFGetStringWidth("Hello", "", 12), 27.336);
  EXPECT_DOUBLE_EQ(real.PDFTextHeight(), 12.0 * 72.0 / 2.54);
  real.PDFSetUnit(0);
  EXPECT_DOUBLE_EQ(real.PDFTextHeight(), 12.0);
  real.PDFSetUnit(1);
  EXPECT_NEAR(real.PDFTextHeight(), 34.015748, 1e-6);
}

TEST_F(PdfText, FontNumbersFollowTheSortedMetricFiles) {
  kzqPDF pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica", "Courier", "Helvetica-Bold"}));
  EXPECT_EQ(pdf.font_names(), (QStringList{"Courier", "Helvetica-Bold", "Helvetica"}));
  // No font set yet: resource 1, size 10, and the width asks for a metric file without a name.
  EXPECT_THROW(pdf.PDFTextOut("none", 10, 10), PdfError);
  EXPECT_TRUE(pdf.page_content().contains("/F1 10.00 Tf\r\n(none) Tj"));
  pdf.PDFSetFont(0, 12, 0);
  pdf.PDFTextOut("x", 10, 20);
  EXPECT_TRUE(pdf.page_content().contains("/F3 12.00 Tf"));
}

TEST_F(PdfText, TextOutWritesEscapedTextAndMovesThePosition) {
  kzqPDF pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica"}));
  pdf.PDFSetFont(0, 12, 0);
  pdf.PDFTextOut("a\\b(x)", 100, 100);
  EXPECT_EQ(lines(pdf), (QList<QByteArray>{"q 0 g ", "%DEBUT_TEXT/%", "BT", "101.00 692.00 Td",
                                           "/F1 12.00 Tf", "(a\\\\b\\(x\\)) Tj", "ET", "Q",
                                           "%FIN_TEXT/%"}));
  const double w = pdf.PDFGetStringWidth("a\\b(x)", "", 12);
  EXPECT_EQ(pdf.PDFGetX(), qRound(100 + w));
  EXPECT_EQ(pdf.PDFGetY(), 112);
  pdf.PDFTextOut("next", 0, 0);  // continues at the current position
  EXPECT_TRUE(lines(pdf).contains(kzqPDF::FormatNumber(101 + w, 2).toLatin1() + " 680.00 Td"));
  EXPECT_EQ(pdf.PDFGetY(), 124);
  pdf.PDFTextOut(QString("tab\there"), 10, 10);
  EXPECT_TRUE(pdf.page_content().contains("(tab\\011here) Tj"));
}

TEST_F(PdfText, UnderlineAndRotation) {
  kzqPDF pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica"}));
  pdf.PDFSetFont(0, 12, 3);
  pdf.PDFTextOut("Hello", 100, 100);
  const auto l = lines(pdf);
  ASSERT_EQ(l.size(), 10);
  EXPECT_EQ(l[7], "101.00 690.16 27.34 -0.05 re f");  // between ET and Q
  EXPECT_EQ(l[6], "ET");
  EXPECT_EQ(l[8], "Q");

  kzqPDF rot;
  begin(rot, pdftest::metric_folder(tmp, {"Helvetica"}));
  rot.PDFSetFont(0, 12, 0);
  rot.PDFSetRotation(30);
  rot.PDFTextOut("up", 100, 100);
  EXPECT_TRUE(lines(rot).contains("0.86602 0.50000 -0.50000 0.86602 100.00 692.00 Tm"));
  rot.PDFTextOut("flat", 100, 200);
  EXPECT_EQ(rot.page_content().count(" Tm"), 1);
  EXPECT_TRUE(lines(rot).contains("101.00 592.00 Td"));
}

TEST_F(PdfText, CellBordersFillAndConsumption) {
  kzqPDF pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica"}));
  pdf.PDFSetFont(0, 10, 0);
  pdf.PDFSetBorder(1);
  pdf.PDFCell("short", 100, 100, 200, 20);
  const QByteArray one = pdf.page_content();
  EXPECT_TRUE(one.startsWith("%DEBUT_CELL/%\r\n0 G\r\n0 g\r\n0.57 w\r\n"));
  // Four sides, each its own segment, separated by CR alone.
  // A one-line cell is drawn one cell margin left of x.
  EXPECT_TRUE(one.contains("97.00 692.00 m 97.00 672.00 l S\r97.00 692.00 m 297.00 692.00 l S \r"
                           "297.00 692.00 m 297.00 672.00 l S \r97.00 672.00 m 297.00 672.00 l S \r\r\n"));
  EXPECT_TRUE(one.endsWith("%FIN_CELL/%\r\n"));

  kzqPDF two;
  begin(two, pdftest::metric_folder(tmp, {"Helvetica"}));
  two.PDFSetFont(0, 10, 0);
  two.PDFSetBorder(1);
  two.PDFCell("alpha beta gamma delta", 100, 100, 60, 20);  // needs two lines or more
  const QByteArray c = two.page_content();
  // First line: left, top, right; last line: left, right, bottom; no line both top and bottom.
  EXPECT_TRUE(c.contains("l S\r97.00 692.00 m 157.00 692.00 l S \r157.00 692.00 m"));
  EXPECT_EQ(c.count("m 157.00 692.00 l S"), 1);
  EXPECT_TRUE(c.contains(" l S \r\r\n"));
  EXPECT_GE(c.count("BT"), 2);
  // The border is consumed: the next cell has none.
  two.PDFCell("plain", 100, 300, 60, 20);
  const QByteArray after = two.page_content().mid(c.size());
  EXPECT_FALSE(after.contains(" w\r\n"));

  kzqPDF fill;
  begin(fill, pdftest::metric_folder(tmp, {"Helvetica"}));
  fill.PDFSetFont(0, 10, 0);
  fill.PDFSetBorder(0);
  fill.PDFSetFill(true);
  fill.PDFCell("x", 100, 100, 50, 20);
  EXPECT_FALSE(fill.page_content().contains(" w\r\n"));
  EXPECT_TRUE(fill.page_content().contains("97.00 692.00 50.00 -20.00 re f\r\r\n"));
}

TEST_F(PdfText, CellTextIsBrokenInsideWordsAtBlanksAndLineEnds) {
  kzqPDF pdf;
  // "A" 500, blank 250: at size 10 an "A" is 5 points, the limit of a 26-wide cell is 20.
  begin(pdf, fixture_font({{10, 0}, {13, 0}, {32, 250}, {65, 500}, {66, 3000}}));
  pdf.PDFSetFont(0, 10, 0);
  auto texts = [&](const QString& text, double w) {
    const qsizetype from = pdf.page_content().size();
    pdf.PDFCell(text, 10, 10, w, 12);
    QList<QByteArray> shown;
    for (const QByteArray& l : crlf_lines(pdf.page_content().mid(from)))
      if (l.endsWith(") Tj")) shown << l.mid(1, l.size() - 5);
    return shown;
  };
  EXPECT_EQ(texts("AAAAAAAAA", 26), (QList<QByteArray>{"AAAA", "AAAA", "A"}));
  EXPECT_EQ(texts("AA AA AA", 26), (QList<QByteArray>{"AA", "AA", "AA"}));
  EXPECT_EQ(texts("BB", 26), (QList<QByteArray>{"B", "B", ""}));  // one character a line at least
  EXPECT_EQ(texts("AA\r\nA\nA", 100), (QList<QByteArray>{"AA", "A", "A"}));
  // At size 20 the limit is halved while the characters are twice as wide.
  pdf.PDFSetFont(0, 20, 0);
  EXPECT_EQ(texts("AAAA", 26), (QList<QByteArray>{"A", "A", "A", "A"}));

  kzqPDF zero;
  zero.PDFFileName(path("z.pdf"));
  zero.PDFBeginDoc();
  EXPECT_THROW(zero.PDFCell("x", 1, 1, 5, 1), PdfError);
  EXPECT_TRUE(zero.page_content().isEmpty());
}

TEST_F(PdfText, CellAlignmentOffsets) {
  kzqPDF pdf;
  begin(pdf, fixture_font({{65, 4760}}));
  pdf.PDFSetFont(0, 10, 0);  // "A" is 47.6 points wide
  struct Case {
    long align;
    const char* td;
  };
  for (const Case& c : {Case{2, "156.00"}, Case{0, "83.00"}, Case{1, "13.00"}}) {
    pdf.PDFSetAlignement(c.align);
    const qsizetype from = pdf.page_content().size();
    pdf.PDFCell("A", 10, 10, 200, 200);  // drawn at x - cell margin = 7; offsets 149, 76, 6
    const QByteArray td = QByteArray(c.td) + " ";
    EXPECT_TRUE(pdf.page_content().mid(from).contains("\r\n" + td)) << c.align;
  }
  pdf.PDFSetAlignement(3);
  EXPECT_EQ(pdf.PDFGetAlignement(), "Left");
  pdf.PDFSetAlignement(0);
  EXPECT_EQ(pdf.PDFGetAlignement(), "Center");
  pdf.PDFSetAlignement(9);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].title, "Alignment - kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].text, "Invalid alignment set. : 9.\r\nUsing left alignment.");
  EXPECT_EQ(pdf.PDFGetAlignement(), "Left");
}

TEST_F(PdfText, BorderCodesFromDigits) {
  kzqPDF pdf;
  begin(pdf, pdftest::metric_folder(tmp, {"Helvetica"}));
  pdf.PDFSetFont(0, 10, 0);
  auto sides = [&](long code) {
    pdf.PDFSetBorder(code);
    const qsizetype from = pdf.page_content().size();
    pdf.PDFCell("x", 100, 100, 50, 20);
    const QByteArray c = pdf.page_content().mid(from);
    QString s;
    if (c.contains("97.00 692.00 m 97.00 672.00 l S")) s += "L";
    if (c.contains("147.00 692.00 m 147.00 672.00 l S")) s += "R";
    if (c.contains("97.00 692.00 m 147.00 692.00 l S")) s += "T";
    if (c.contains("97.00 672.00 m 147.00 672.00 l S")) s += "B";
    return s;
  };
  EXPECT_EQ(sides(23), "TB");
  EXPECT_EQ(sides(45), "LR");
  EXPECT_EQ(sides(2345), "LRTB");
  EXPECT_EQ(sides(2), "T");
  EXPECT_EQ(sides(5), "R");
  EXPECT_EQ(sides(9), "");
}

TEST_F(PdfText, PageSetupValues) {
  kzqPDF pdf;
  EXPECT_EQ(pdf.PDFGetUnit(), "cm");
  pdf.PDFSetUnit(0);
  EXPECT_EQ(pdf.PDFGetUnit(), "pt");
  pdf.PDFSetUnit(1);
  EXPECT_EQ(pdf.PDFGetUnit(), "mm");
  pdf.PDFFormatPage(QVariant::fromValue(QList<double>{300.5, 400.25}));
  EXPECT_DOUBLE_EQ(pdf.PDFGetPageWidth(), 300.5);
  EXPECT_DOUBLE_EQ(pdf.PDFGetPageHeight(), 400.25);
  pdf.PDFFormatPage(4);
  EXPECT_DOUBLE_EQ(pdf.PDFGetPageHeight(), 1008);
  pdf.PDFFormatPage(0);
  pdf.PDFOrientation(0);
  EXPECT_DOUBLE_EQ(pdf.PDFGetPageWidth(), 842);
  EXPECT_DOUBLE_EQ(pdf.PDFGetPageHeight(), 595);
  pdf.PDFOrientation(0);
  EXPECT_DOUBLE_EQ(pdf.PDFGetPageWidth(), 595);
  pdf.PDFSetMargins(2, 3, -1, -1);
  EXPECT_EQ(pdf.PDFGetLeftMargin(), 2);
  EXPECT_EQ(pdf.PDFGetTopMargin(), 3);
  EXPECT_EQ(pdf.PDFGetRightMargin(), 2);
  EXPECT_EQ(pdf.PDFGetBottomMargin(), 3);
  pdf.PDFSetLeftMargin(2.5);
  EXPECT_EQ(pdf.PDFGetLeftMargin(), 2);
  pdf.PDFSetLeftMargin(3.5);
  EXPECT_EQ(pdf.PDFGetLeftMargin(), 4);
  EXPECT_EQ(pdf.PDFGetCellMargin(), 3);
  EXPECT_FALSE(pdf.PDFGetLayoutMode().isValid());
  EXPECT_FALSE(pdf.PDFGetZoomMode().isValid());
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(PdfText, RefusedSetupValuesAskAndFallBack) {
  struct Case {
    std::function<void(kzqPDF&)> call;
    const char* title;
    const char* text;
    std::function<void(kzqPDF&)> check;
  };
  const std::vector<Case> cases = {
      {[](kzqPDF& p) { p.PDFSetUnit(7); }, "Error in measurement unit - kzqPDF 1.0",
       "Incorrect Unit of Measure : 7.\r\nUsing centimeter ",
       [](kzqPDF& p) { EXPECT_EQ(p.PDFGetUnit(), "cm"); }},
      {[](kzqPDF& p) { p.PDFSetLayoutMode(-1); }, "Layout Mode - kzqPDF 1.0",
       "Layout incorrect : -1.\r\nLayout will be set to simple single page.",
       [](kzqPDF& p) { EXPECT_EQ(p.PDFGetLayoutMode().toLongLong(), 0); }},
      {[](kzqPDF& p) {
         p.PDFFormatPage(3);
         p.PDFOrientation(5);
       },
       "Error in orientation - kzqPDF 1.0", "Orientation set incorrectly: 5.\r\nOrientation set to portrait.",
       [](kzqPDF& p) { EXPECT_DOUBLE_EQ(p.PDFGetPageWidth(), 612); }},
      {[](kzqPDF& p) { p.PDFFormatPage(8); }, "Format Page - kzqPDF 1.0",
       "Format page set incorrectly : 8.\r\nFormat page set to A4.",
       [](kzqPDF& p) { EXPECT_DOUBLE_EQ(p.PDFGetPageWidth(), 595.28); }},
      {[](kzqPDF& p) { p.PDFFormatPage(QVariant::fromValue<short>(3)); }, "Format Page - kzqPDF 1.0",
       "Format page set incorrectly : 3.\r\nFormat page set to A4",
       [](kzqPDF& p) { EXPECT_DOUBLE_EQ(p.PDFGetPageHeight(), 841.89); }},
      {[](kzqPDF& p) { p.PDFFormatPage(QVariant::fromValue(QList<double>{300})); }, "Format Page - kzqPDF 1.0",
       "Format page set incorrectly : array.\r\nFormat page set to A4",
       [](kzqPDF& p) { EXPECT_DOUBLE_EQ(p.PDFGetPageWidth(), 595.28); }},
  };
  for (const Case& c : cases) {
    box.asked.clear();
    kzqPDF pdf;
    pdf.PDFSetUnit(0);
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
      kzqPDF pdf;
      pdf.PDFFileName(file);
      pdf.PDFFormatPage(format);
      pdf.PDFOrientation(1);
      pdf.PDFBeginDoc();
      pdf.PDFEndDoc();
    }
    EXPECT_TRUE(pdftest::read_file(file).contains(QByteArray("/MediaBox ") + box_text)) << format;
  }
}

}  // namespace

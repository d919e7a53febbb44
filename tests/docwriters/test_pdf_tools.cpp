// Documents of the PDF writer checked with the tools that readers' software uses:
// qpdf, pdftoppm, pdffonts, pdftotext and pdfimages.

#include <QRegularExpression>

#include "pdf_test_support.h"

using pdftest::make_jpeg;
using pdftest::read_file;
using pdftest::run_tool;
using pdftest::write_file;

namespace {

class PdfTools : public pdftest::PdfTest {
 protected:
  // Every document must pass qpdf's check and render without a word on standard error.
  void expect_sound(const QString& file) {
    const auto check = run_tool("qpdf", {"--check", file});
    EXPECT_EQ(check.exit_code, 0) << check.out.constData() << check.err.constData();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors found")) << check.out.constData();
    EXPECT_TRUE(check.err.isEmpty()) << check.err.constData();
    const auto render = run_tool("pdftoppm", {"-r", "40", "-png", file, tmp.path() + "/page"});
    EXPECT_EQ(render.exit_code, 0);
    EXPECT_TRUE(render.err.isEmpty()) << render.err.constData();
  }

  // A two-page report-like document using every kind of content.
  QString rich_document() {
    write_file(path("logo.jpg"), make_jpeg(120, 60));
    write_file(path("strip.jpg"), make_jpeg(300, 80, true));
    const QString file = path("rich.pdf");
    kzqPDF pdf;
    letter_points(pdf, file);
    pdf.PDFAuthor("Clinic (north) \\ ward");
    pdf.PDFSubject(QString("Follow-up\r\n(2026)"));
    pdf.PDFLoadAfm(pdf.afm_folder());  // the program's own Fonts folder
    pdf.PDFSetViewerPreferences(126);
    pdf.PDFUseOutlines(true);
    pdf.PDFBeginDoc();
    pdf.PDFWatermark("COPY");
    double w = 0, h = 0;
    pdf.PDFImage(path("logo.jpg"), 20, 20, w, h);
    pdf.PDFSetBookmark("Patient (data)", 0, 20);
    pdf.PDFSetFont(0, 12, 2);
    pdf.PDFSetTextColor(0);
    pdf.PDFTextOut("Patient report (A) \\ B)", 160, 50);
    pdf.PDFSetFont(0, 10, 0);
    pdf.PDFTextOut("Lead impedance: 520 ohm (ventricle)", 160, 70);
    pdf.PDFSetFont(2, 10, 13);
    pdf.PDFTextOut("Times italic underlined", 160, 90);
    pdf.PDFSetFont(1, 10, 0);
    pdf.PDFSetBorder(1);
    pdf.PDFSetAlignement(0);
    pdf.PDFCell("Centred cell text that is long enough to wrap (twice)", 20, 120, 150, 14);
    pdf.PDFSetBorder(23);
    pdf.PDFSetAlignement(3);
    pdf.PDFCell("Justified words in a wide cell", 200, 120, 250, 14);
    pdf.PDFSetDrawMode(2);
    pdf.PDFSetDrawColor(QVariantList{200, 220, 255});
    pdf.PDFSetLineColor(QString("#003366"));
    pdf.PDFSetLineWidth(0.5);
    pdf.PDFDrawRectangle(20, 200, 200, 40, "http://example.org/rect");
    pdf.PDFSetDrawMode(1);
    pdf.PDFDrawEllipse(300, 200, 80, 40);
    pdf.PDFSetDrawMode(0);
    pdf.PDFSetLineStyle(2);
    pdf.PDFDrawPolygon({400, 200, 450, 240, 350, 240});
    pdf.PDFSetLineStyle(0);
    pdf.PDFDrawLine(20, 260, 590, 260);
    pdf.PDFDrawLineHor(20, 270, 100);
    pdf.PDFDrawLineVer(20, 270, 30);
    pdf.PDFSetFont(0, 10, 0);
    pdf.PDFSetTextColor(0);
    pdf.PDFLink(20, 320, "Visit (site)", "http://example.org/a(b)");
    pdf.PDFEndPage();
    pdf.PDFNewPage();
    pdf.PDFSetBookmark("Strips", 0, 20);
    pdf.PDFSetBookmark("Strip 1", 1, 40);
    pdf.PDFImage(path("strip.jpg"), 20, 40, w = 500, h = 0, "http://example.org/strip");
    pdf.PDFSetFont(0, 10, 0);
    pdf.PDFSetTextColor(0);
    pdf.PDFSetRotation(90);
    pdf.PDFTextOut("Rotated", 580, 400);
    pdf.PDFTextOut("Second page ends here", 20, 300);
    pdf.PDFEndDoc();
    return file;
  }
};

TEST_F(PdfTools, RichDocumentIsSoundAndReadable) {
  const QString file = rich_document();
  expect_sound(file);

  const auto text = run_tool("pdftotext", {"-layout", file, "-"});
  EXPECT_EQ(text.exit_code, 0);
  for (const char* s : {"Patient report (A) \\ B)", "Lead impedance: 520 ohm (ventricle)", "Times italic underlined",
                        "Justified", "Visit (site)", "Second page ends here"})
    EXPECT_TRUE(text.out.contains(s)) << s << "\n" << text.out.constData();
  EXPECT_EQ(text.out.count('\f'), 2);  // two pages

  const auto fonts = run_tool("pdffonts", {file});
  EXPECT_EQ(fonts.exit_code, 0);
  // Every font used is a standard Type 1 font, not embedded.
  int rows = 0;
  for (const QByteArray& line : fonts.out.split('\n').mid(2)) {
    if (line.trimmed().isEmpty()) continue;
    ++rows;
    EXPECT_TRUE(QString::fromLatin1(line).contains(QRegularExpression(R"(\s+Type 1\s+WinAnsi\s+no\s+no\s+no\s)")))
        << line.constData();
  }
  EXPECT_EQ(rows, 14);  // one per metric file of the Fonts folder
  for (const char* name : {"Helvetica-Bold ", "Helvetica ", "Times-BoldItalic ", "Courier "})
    EXPECT_TRUE(fonts.out.contains(name)) << name;

  const auto images = run_tool("pdfimages", {"-list", file});
  EXPECT_EQ(images.exit_code, 0);
  EXPECT_TRUE(images.err.isEmpty()) << images.err.constData();
  EXPECT_TRUE(QString::fromLatin1(images.out).contains(QRegularExpression(R"(\n\s+1\s+0\s+image\s+120\s+60\s+rgb\s+3\s+8\s+jpeg)")))
      << images.out.constData();
  EXPECT_TRUE(QString::fromLatin1(images.out).contains(QRegularExpression(R"(\n\s+2\s+1\s+image\s+300\s+80\s+gray\s+1\s+8\s+jpeg)")))
      << images.out.constData();

  const auto info = run_tool("pdfinfo", {file});
  EXPECT_TRUE(info.out.contains("Author:          Clinic (north) \\ ward")) << info.out.constData();
  EXPECT_TRUE(info.out.contains("Pages:           2"));
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(PdfTools, MinimalAndWorkedExampleDocumentsAreSound) {
  const QString empty = path("empty.pdf");
  {
    kzqPDF pdf;
    pdf.PDFFileName(empty);
    pdf.PDFBeginDoc();
    pdf.PDFEndDoc();
  }
  expect_sound(empty);

  const QString hello = path("hello.pdf");
  {
    kzqPDF pdf;
    letter_points(pdf, hello);
    pdf.PDFLoadAfm(pdftest::metric_folder(tmp, {"Helvetica"}));
    pdf.PDFBeginDoc();
    pdf.PDFSetFont(0, 12, 0);
    pdf.PDFTextOut("Hello", 100, 100);
    pdf.PDFEndDoc();
  }
  expect_sound(hello);
  EXPECT_TRUE(run_tool("pdftotext", {hello, "-"}).out.contains("Hello"));
}

TEST_F(PdfTools, HostileTextsCannotBreakTheFile) {
  const QString file = path("hostile.pdf");
  const QString nasty = QString(") Tj ET BT (x") + "\\" + "((" + QChar(0) + QChar(7) + "\r\n)endstream";
  {
    kzqPDF pdf;
    letter_points(pdf, file);
    pdf.PDFTitle(nasty);
    pdf.PDFCreator(") >> endobj");
    pdf.PDFBeginDoc();
    pdf.PDFSetFont(0, 10, 0);
    pdf.PDFTextOut(nasty, 20, 20);
    pdf.PDFCell(nasty, 20, 60, 300, 12);
    pdf.PDFLink(20, 100, nasty, nasty);
    pdf.PDFSetBookmark(nasty, 0, 10);
    pdf.PDFSetBookmark("unbalanced ( title", 1, 10);
    pdf.PDFEndDoc();
  }
  expect_sound(file);
  const auto text = run_tool("pdftotext", {file, "-"});
  EXPECT_TRUE(text.out.contains(") Tj ET BT (x\\((")) << text.out.constData();
  const auto info = run_tool("pdfinfo", {file});
  EXPECT_TRUE(info.out.contains("Creator:         ) >> endobj")) << info.out.constData();
}

}  // namespace

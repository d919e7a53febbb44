// Documents of the PDF writer checked with the tools that readers' software uses:
// qpdf, pdftoppm, pdffonts, pdftotext and pdfimages.

#include <QRegularExpression>

#include "pdf_test_support.h"

using pdftest::make_jpeg;
using pdftest::read_file;
using pdftest::run_tool;
using pdftest::write_file;

namespace {

// Each test writes a finished file and hands it to outside programs, so what is checked here is
// how other readers understand the document, not which operators it holds. These programs must be
// installed where the tests run.
class PdfTools : public pdftest::PdfTest {
 protected:
  // Every document must pass qpdf's check and render without a word on standard error.
  void expect_sound(const QString& file) {
    // The exit code alone is not enough: the PDF tools can complain on standard error about damage
    // they repaired and still end with 0, so both streams are looked at as well.
    const auto check = run_tool("qpdf", {"--check", file});
    EXPECT_EQ(check.exit_code, 0) << check.out.constData() << check.err.constData();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors found")) << check.out.constData();
    EXPECT_TRUE(check.err.isEmpty()) << check.err.constData();
    // The low resolution keeps rendering quick; the images land in the test's temporary folder and
    // are not compared.
    const auto render = run_tool("pdftoppm", {"-r", "40", "-png", file, tmp.path() + "/page"});
    EXPECT_EQ(render.exit_code, 0);
    EXPECT_TRUE(render.err.isEmpty()) << render.err.constData();
  }

  // A two-page report-like document using every kind of content.
  QString rich_document() {
    // The two images differ in size and colour, one RGB and one gray, so that the pdfimages list
    // can tell them apart.
    write_file(path("logo.jpg"), make_jpeg(120, 60));
    write_file(path("strip.jpg"), make_jpeg(300, 80, true));
    const QString file = path("rich.pdf");
    PdfWriter pdf;
    letter_points(pdf, file);
    // Brackets and a backslash delimit or escape PDF strings, so this author comes back intact
    // from pdfinfo only if they were escaped.
    pdf.set_author("Clinic (north) \\ ward");
    pdf.set_subject(QString("Follow-up\r\n(2026)"));
    pdf.load_metrics(pdf.afm_folder());  // the program's own Fonts folder
    pdf.set_viewer_preferences(126);
    pdf.use_outlines(true);
    pdf.begin_document();
    pdf.set_watermark("COPY");
    double w = 0, h = 0;
    pdf.draw_image(path("logo.jpg"), 20, 20, w, h);
    pdf.add_bookmark("Patient (data)", 0, 20);
    pdf.set_font(0, 12, 2);
    pdf.set_text_colour(0);
    pdf.write_text("Patient report (A) \\ B)", 160, 50);
    pdf.set_font(0, 10, 0);
    pdf.write_text("Lead impedance: 520 ohm (ventricle)", 160, 70);
    pdf.set_font(2, 10, 13);
    pdf.write_text("Times italic underlined", 160, 90);
    pdf.set_font(1, 10, 0);
    pdf.set_border(1);
    pdf.set_alignment(0);
    pdf.write_cell("Centred cell text that is long enough to wrap (twice)", 20, 120, 150, 14);
    // The border is set again because the cell before used it up.
    pdf.set_border(23);
    pdf.set_alignment(3);
    pdf.write_cell("Justified words in a wide cell", 200, 120, 250, 14);
    pdf.set_draw_mode(2);
    // The colours are given in two forms on purpose of coverage: a list of three numbers here and
    // a "#" string for the line.
    pdf.set_draw_colour(QVariantList{200, 220, 255});
    pdf.set_line_colour(QString("#003366"));
    pdf.set_line_width(0.5);
    pdf.draw_rectangle(20, 200, 200, 40, "http://example.org/rect");
    pdf.set_draw_mode(1);
    pdf.draw_ellipse(300, 200, 80, 40);
    pdf.set_draw_mode(0);
    pdf.set_line_style(2);
    pdf.draw_polygon({400, 200, 450, 240, 350, 240});
    pdf.set_line_style(0);
    pdf.draw_line(20, 260, 590, 260);
    pdf.draw_horizontal_line(20, 270, 100);
    pdf.draw_vertical_line(20, 270, 30);
    pdf.set_font(0, 10, 0);
    pdf.set_text_colour(0);
    pdf.write_link(20, 320, "Visit (site)", "http://example.org/a(b)");
    pdf.end_page();
    pdf.new_page();
    pdf.add_bookmark("Strips", 0, 20);
    pdf.add_bookmark("Strip 1", 1, 40);
    // Each assignment yields the variable itself, so w and h are passed as in the first call, but
    // with fresh values whatever that call left in them.
    pdf.draw_image(path("strip.jpg"), 20, 40, w = 500, h = 0, "http://example.org/strip");
    pdf.set_font(0, 10, 0);
    pdf.set_text_colour(0);
    // The rotation holds for the next text only, so "Second page ends here" is level again.
    pdf.set_rotation(90);
    pdf.write_text("Rotated", 580, 400);
    pdf.write_text("Second page ends here", 20, 300);
    pdf.end_document();
    return file;
  }
};

TEST_F(PdfTools, RichDocumentIsSoundAndReadable) {
  const QString file = rich_document();
  expect_sound(file);

  const auto text = run_tool("pdftotext", {"-layout", file, "-"});
  EXPECT_EQ(text.exit_code, 0);
  // The justified cell is looked up by its first word, since stretched gaps may come out as
  // several blanks; the wrapped cell and the rotated text are left out.
  for (const char* s : {"Patient report (A) \\ B)", "Lead impedance: 520 ohm (ventricle)", "Times italic underlined",
                        "Justified", "Visit (site)", "Second page ends here"})
    EXPECT_TRUE(text.out.contains(s)) << s << "\n" << text.out.constData();
  EXPECT_EQ(text.out.count('\f'), 2);  // two pages

  const auto fonts = run_tool("pdffonts", {file});
  EXPECT_EQ(fonts.exit_code, 0);
  // Every font used is a standard Type 1 font, not embedded.
  int rows = 0;
  // The first two lines of the pdffonts output are its column heads and a rule.
  for (const QByteArray& line : fonts.out.split('\n').mid(2)) {
    if (line.trimmed().isEmpty()) continue;
    ++rows;
    // The three "no" columns say not embedded, not a subset and no Unicode map.
    EXPECT_TRUE(QString::fromLatin1(line).contains(QRegularExpression(R"(\s+Type 1\s+WinAnsi\s+no\s+no\s+no\s)")))
        << line.constData();
  }
  EXPECT_EQ(rows, 14);  // one per metric file of the Fonts folder
  // The blank after each name keeps "Helvetica" from being found inside "Helvetica-Bold".
  for (const char* name : {"Helvetica-Bold ", "Helvetica ", "Times-BoldItalic ", "Courier "})
    EXPECT_TRUE(fonts.out.contains(name)) << name;

  const auto images = run_tool("pdfimages", {"-list", file});
  EXPECT_EQ(images.exit_code, 0);
  EXPECT_TRUE(images.err.isEmpty()) << images.err.constData();
  // The list gives the stored pixels, not the drawn size: the strip below is still 300 by 80
  // although it was drawn 500 wide.
  EXPECT_TRUE(QString::fromLatin1(images.out).contains(QRegularExpression(R"(\n\s+1\s+0\s+image\s+120\s+60\s+rgb\s+3\s+8\s+jpeg)")))
      << images.out.constData();
  EXPECT_TRUE(QString::fromLatin1(images.out).contains(QRegularExpression(R"(\n\s+2\s+1\s+image\s+300\s+80\s+gray\s+1\s+8\s+jpeg)")))
      << images.out.constData();

  const auto info = run_tool("pdfinfo", {file});
  EXPECT_TRUE(info.out.contains("Author:          Clinic (north) \\ ward")) << info.out.constData();
  EXPECT_TRUE(info.out.contains("Pages:           2"));
  // No setting of the whole document was refused.
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(PdfTools, MinimalAndWorkedExampleDocumentsAreSound) {
  const QString empty = path("empty.pdf");
  {
    // No font, metrics, unit or page format is set, so the defaults alone must make a valid file,
    // even with nothing on the page.
    PdfWriter pdf;
    pdf.set_file_name(empty);
    pdf.begin_document();
    pdf.end_document();
  }
  expect_sound(empty);

  const QString hello = path("hello.pdf");
  {
    PdfWriter pdf;
    letter_points(pdf, hello);
    pdf.load_metrics(pdftest::metric_folder(tmp, {"Helvetica"}));
    pdf.begin_document();
    pdf.set_font(0, 12, 0);
    pdf.write_text("Hello", 100, 100);
    pdf.end_document();
  }
  expect_sound(hello);
  EXPECT_TRUE(run_tool("pdftotext", {hello, "-"}).out.contains("Hello"));
}

TEST_F(PdfTools, HostileTextsCannotBreakTheFile) {
  const QString file = path("hostile.pdf");
  // The text closes its string early, leaves brackets open and names PDF keywords. The zero
  // character is added as a QChar because inside a literal it would end the text.
  const QString nasty = QString(") Tj ET BT (x") + "\\" + "((" + QChar(0) + QChar(7) + "\r\n)endstream";
  {
    PdfWriter pdf;
    letter_points(pdf, file);
    pdf.set_title(nasty);
    pdf.set_creator(") >> endobj");
    pdf.begin_document();
    pdf.set_font(0, 10, 0);
    // The same text goes through page text, cell, link caption, link target and bookmark, as each
    // is written to the file as a string of its own.
    pdf.write_text(nasty, 20, 20);
    pdf.write_cell(nasty, 20, 60, 300, 12);
    pdf.write_link(20, 100, nasty, nasty);
    pdf.add_bookmark(nasty, 0, 10);
    // A single open bracket would swallow the rest of its object if it were written unescaped.
    pdf.add_bookmark("unbalanced ( title", 1, 10);
    pdf.end_document();
  }
  expect_sound(file);
  const auto text = run_tool("pdftotext", {file, "-"});
  // The search stops before the control characters, whose extracted form is not fixed here.
  // Finding the operators as readable words proves that they were shown and not carried out.
  EXPECT_TRUE(text.out.contains(") Tj ET BT (x\\((")) << text.out.constData();
  const auto info = run_tool("pdfinfo", {file});
  EXPECT_TRUE(info.out.contains("Creator:         ) >> endobj")) << info.out.constData();
}

}  // namespace

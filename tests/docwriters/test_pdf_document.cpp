// The file layout of the PDF writer: objects, markers, offsets, cross-reference table, catalog.

#include <QRegularExpression>

#include "pdf_test_support.h"

using pdftest::crlf_lines;
using pdftest::read_file;

namespace {

// Runs the writer from begin_document to end_document and checks the finished file, either byte
// for byte or by searching for fragments. One worked example fixes the complete output; the other
// layout tests rely on the same object order: information, a stream and a length object for each
// page, fonts, page tree, resources, pages and the catalog at the end. expect_consistent_xref
// walks a file back from startxref through the table, so a wrongly counted offset shows up
// whatever the page holds. The remaining tests cover what surrounds such a run: settings,
// counters, file names, metric folders and the moment at which errors appear.
class PdfDocument : public pdftest::PdfTest {};

// The one-page Letter document with "Hello" in Helvetica 12 and Helvetica as the only font.
const char* const kHello[] = {
    "%PDF-1.3",
    "1 0 obj",
    "<<",
    "/Producer ()",
    "/Author ()",
    "/CreationDate (D:@DATE@)",
    "/Creator ()",
    "/Keywords ()",
    "/Subject ()",
    "/Title (PDF Document)",
    "/ModDate ()",
    ">>",
    "endobj",
    "",
    "2 0 obj",
    "<< /Length 3 0 R",
    " >>",
    "stream",
    "q 0 g ",
    "%DEBUT_TEXT/%",
    "BT",
    "101.00 692.00 Td",
    "/F1 12.00 Tf",
    "(Hello) Tj",
    "ET",
    "Q",
    "%FIN_TEXT/%",
    "endstream",
    "endobj",
    "",
    "3 0 obj",
    "91",
    "endobj",
    "",
    "4 0 obj",
    "<< /Type /Font",
    "/Subtype /Type1",
    "/Name /F1",
    "/BaseFont /Helvetica",
    "/Encoding /WinAnsiEncoding",
    ">>",
    "endobj",
    "",
    "%DEBUT_OBJ/%",
    "5 0 obj",
    "<< /Type /Pages",
    "/Kids [",
    "7 0 R",
    "]",
    "/Count 1",
    ">>",
    "endobj",
    "",
    "6 0 obj",
    "<< /ProcSet [ /PDF /Text /ImageC]",
    "/XObject << ",
    ">>",
    "/Font << ",
    "/F1 4 0 R ",
    ">>",
    ">>",
    "endobj",
    "",
    "7 0 obj",
    "<< /Type /Page",
    "/Parent 5 0 R",
    "/MediaBox [ 0 0 612 792]",
    "/Resources 6 0 R",
    "/Contents 2 0 R",
    ">>",
    "endobj",
    "%FIN_OBJ/%",
    "",
    "8 0 obj",
    "<<",
    "/Type /Catalog",
    "/Pages 5 0 R",
    "/OpenAction [7 0 R /Fit]",
    "/PageLayout /OneColumn",
    ">>",
    "endobj",
    "",
    "xref",
    "0 9",
    "0000000000 65535 f",
    "0000000010 00000 n",
    "0000000173 00000 n",
    "0000000325 00000 n",
    "0000000348 00000 n",
    "0000000479 00000 n",
    "0000000548 00000 n",
    "0000000651 00000 n",
    "0000000778 00000 n",
    "trailer",
    "<< /Size 9",
    "/Root 8 0 R",
    "/Info 1 0 R",
    ">>",
    "startxref",
    "885",
    "",
    "%%EOF",
};

// Pins the output down to blank lines and CR LF ends. The numbers in it depend on each other: the
// nine stream lines from "q 0 g " to "%FIN_TEXT/%" take 91 bytes with their line ends, which is
// the value in object 3. Making one of them longer therefore also changes that length, the later
// offsets and startxref.
TEST_F(PdfDocument, WorkedExampleIsWrittenByteForByte) {
  const QString file = path("hello.pdf");
  {
    PdfWriter pdf;
    letter_points(pdf, file);
    pdf.load_metrics(pdftest::metric_folder(tmp, {"Helvetica"}));
    pdf.begin_document();
    pdf.set_font(0, 12, 0);
    // The position counts from the top left, PDF from the bottom left, so y 100 comes out as 792 -
    // 100 = 692. The x comes out one point further right, at 101.
    pdf.write_text("Hello", 100, 100);
    pdf.end_document();
  }
  const QByteArray got = read_file(file);
  const QRegularExpression date("/CreationDate \\(D:(\\d{14})\\)");
  const auto m = date.match(QString::fromLatin1(got));
  ASSERT_TRUE(m.hasMatch());
  QByteArray expected;
  // The creation date is the one part that differs between runs. It is taken from the file itself
  // and put in for @DATE@; because it always has 14 digits, the offsets in kHello hold for every
  // run.
  for (const char* line : kHello) expected += QByteArray(line).replace("@DATE@", m.captured(1).toLatin1()) + "\r\n";
  EXPECT_EQ(got, expected);
  // The sum can be checked by hand: from xref at 885 the table takes 6 + 5 + 9 * 20 = 191 bytes,
  // and the trailer through the last CR LF takes 76 more, which makes 1152.
  ASSERT_EQ(got.size(), 1152);  // "%%EOF" at 1145, then CR LF
  EXPECT_EQ(got.mid(885, 4), "xref");
  EXPECT_TRUE(box.asked.empty());
}

// Checks that every cross-reference entry points at its object's header line and that
// startxref names the xref line.
void expect_consistent_xref(const QByteArray& file) {
  // The last occurrence is used because the same word could also stand in a page's text. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  const qsizetype sx = file.lastIndexOf("startxref\r\n");
  ASSERT_GT(sx, 0);
  // Skips the 11 bytes of the keyword and its CR LF and reads up to the next CR. Text that is no
  // number converts to 0, which the next check catches, since a file starts with its %PDF line.
  const qsizetype xref = file.mid(sx + 11).split('\r').first().toLongLong();
  ASSERT_EQ(file.mid(xref, 6), "xref\r\n");
  const QList<QByteArray> lines = crlf_lines(file.mid(xref));
  // The line after "xref" holds the first number and the count, as in "0 9". The count includes
  // the free entry 0, so 9 means objects 1 to 8, and object i stands at lines[2 + i].
  const int n = lines[1].split(' ')[1].toInt();
  EXPECT_EQ(lines[2], "0000000000 65535 f");
  for (int i = 1; i < n; ++i) {
    const QByteArray entry = lines[2 + i];
    // Ten digits, a space, five digits, a space and a letter make 18 characters. With CR LF that
    // is the 20-byte entry the PDF format prescribes, which lets readers compute where an entry
    // stands.
    ASSERT_EQ(entry.size(), 18) << entry.constData();
    const qsizetype off = entry.left(10).toLongLong();
    EXPECT_TRUE(file.mid(off).startsWith(QByteArray::number(i) + " 0 obj\r\n")) << "object " << i;
  }
}

TEST_F(PdfDocument, TwoPagesGetTheirMarkersAndNumbers) {
  const QString file = path("two.pdf");
  {
    PdfWriter pdf;
    letter_points(pdf, file);
    // All three loaded fonts become objects although the text uses only Helvetica, so the number
    // of metric files shifts every object number after the page streams.
    pdf.load_metrics(pdftest::metric_folder(tmp, {"Courier", "Helvetica-Bold", "Helvetica"}));
    pdf.begin_document();
    EXPECT_EQ(pdf.page_total(), 1);
    pdf.set_font(0, 12, 0);
    pdf.write_text("one", 100, 100);
    pdf.end_page();
    pdf.new_page();
    EXPECT_EQ(pdf.current_page(), 2);
    // The total lags behind the current page: it stays at 1 while page 2 is being written and
    // reaches 2 only through end_document.
    EXPECT_EQ(pdf.page_total(), 1);
    pdf.write_text("two", 100, 100);
    pdf.end_document();
    EXPECT_EQ(pdf.page_total(), 2);
  }
  const QByteArray got = read_file(file);
  // Page 1's stream ends with the marker, its length object is framed, page 2 starts with one.
  EXPECT_TRUE(got.contains("%FIN_TEXT/%\r\nendstream\r\nendobj\r\n%FIN_OBJ/%\r\n\r\n"
                           "%DEBUT_OBJ/%\r\n3 0 obj\r\n"));
  // Page p has its stream in object 2p and its length in 2p + 1, hence 4 and 5 for page 2. The
  // start marker stands inside the stream, not in front of the object.
  EXPECT_TRUE(got.contains("4 0 obj\r\n<< /Length 5 0 R\r\n >>\r\nstream\r\n%DEBUT_OBJ/%\r\n"));
  // The last page's blocks carry no markers.
  EXPECT_TRUE(got.contains("endstream\r\nendobj\r\n\r\n5 0 obj\r\n"));
  // n = 2 pages, F = 3 fonts, I = 0 images: fonts 6..8, pages tree 9, resources 10, pages 11, 12.
  EXPECT_TRUE(got.contains("6 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F1\r\n/BaseFont /Courier\r\n"));
  EXPECT_TRUE(got.contains("8 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F3\r\n/BaseFont /Helvetica\r\n"));
  EXPECT_TRUE(got.contains("9 0 obj\r\n<< /Type /Pages\r\n/Kids [\r\n11 0 R\r\n12 0 R\r\n]\r\n/Count 2\r\n"));
  EXPECT_TRUE(got.contains("/F3 12.00 Tf"));  // Helvetica is the third metric file
  EXPECT_TRUE(got.contains("12 0 obj\r\n<< /Type /Page\r\n/Parent 9 0 R\r\n/MediaBox [ 0 0 612 792]\r\n"
                           "/Resources 10 0 R\r\n/Contents 4 0 R\r\n"));
  expect_consistent_xref(got);
}

TEST_F(PdfDocument, PageSizesFollowEndPage) {
  const QString file = path("sizes.pdf");
  {
    PdfWriter pdf;
    letter_points(pdf, file);
    pdf.begin_document();
    // end_page hands the size on to the page that follows, so it has to come before new_page.
    pdf.end_page();  // page 2 takes page 1's size ...
    pdf.new_page();
    pdf.end_page();
    // Called after end_page, this changes the size just handed on: page 3 becomes 792 by 612,
    // while pages 1 and 2 keep 612 by 792.
    pdf.set_orientation(0);  // ... page 3 turns its own
    pdf.new_page();
    pdf.end_document();
  }
  const QByteArray got = read_file(file);
  EXPECT_EQ(got.count("/MediaBox [ 0 0 612 792]"), 2);
  EXPECT_EQ(got.count("/MediaBox [ 0 0 792 612]"), 1);

  // A new page without end_page has no size: the end of the document fails.
  PdfWriter bad;
  letter_points(bad, path("bad.pdf"));
  bad.begin_document();
  bad.new_page();
  // new_page accepts the page without a size; the error appears only when the document is ended.
  EXPECT_THROW(bad.end_document(), PdfError);
}

TEST_F(PdfDocument, EmptyPageHasAnEmptyStream) {
  const QString file = path("empty.pdf");
  {
    PdfWriter pdf;
    letter_points(pdf, file);
    pdf.begin_document();
    pdf.end_document();
  }
  const QByteArray got = read_file(file);
  // A single page is first and last at once, so neither object marker gets into its stream:
  // endstream follows directly and the length object holds 0.
  EXPECT_TRUE(got.contains("stream\r\nendstream\r\nendobj\r\n\r\n3 0 obj\r\n0\r\nendobj\r\n"));
  expect_consistent_xref(got);
}

TEST_F(PdfDocument, CatalogFollowsZoomLayoutPageModesAndPreferences) {
  // The set function runs on a fresh writer before begin_document. Each text in present must occur
  // in the catalog, and no text in absent may.
  struct Case {
    std::function<void(PdfWriter&)> set;
    std::vector<QByteArray> present;
    std::vector<QByteArray> absent;
  };
  // Zoom modes 1 and 2 have fixed meanings, while 150, 3 and -20 are percentages and give 1.50,
  // 0.03 and -0.20. Viewer preferences are read digit by digit: 1, 2 and 6 in 126 switch on three
  // entries, and 789 matches none but still writes the empty dictionary. The entries keep the
  // writer's own order, not that of the digits: 6 comes out fourth in 123456.
  const std::vector<Case> cases = {
      {[](PdfWriter&) {}, {"/OpenAction [", " 0 R /Fit]\r\n/PageLayout /SinglePage\r\n>>"}, {"/PageMode"}},
      {[](PdfWriter& p) { p.set_zoom_mode(1); }, {" 0 R /FitH null]"}, {}},
      {[](PdfWriter& p) { p.set_zoom_mode(2); }, {" 0 R /XYZ null null 1]"}, {}},
      {[](PdfWriter& p) { p.set_zoom_mode(150); }, {" 0 R /XYZ null null 1.50]"}, {}},
      {[](PdfWriter& p) { p.set_zoom_mode(3); }, {" 0 R /XYZ null null 0.03]"}, {}},
      {[](PdfWriter& p) { p.set_zoom_mode(-20); }, {" 0 R /XYZ null null -0.20]"}, {}},
      {[](PdfWriter& p) { p.set_layout_mode(2); }, {"/PageLayout /TwoColumnLeft"}, {}},
      {[](PdfWriter& p) { p.set_layout_mode(3); }, {}, {"/PageLayout"}},
      {[](PdfWriter& p) { p.set_viewer_preferences(126); },
       {"/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n/DisplayDocTitle true\r\n>>"},
       {}},
      {[](PdfWriter& p) { p.set_viewer_preferences(789); }, {"/ViewerPreferences<<\r\n>>\r\n"}, {}},
      {[](PdfWriter& p) { p.set_viewer_preferences(123456); },
       {"/HideMenubar true\r\n/HideToolbar true\r\n/HideWindowUI true\r\n/DisplayDocTitle true\r\n"
        "/CenterWindow true\r\n/FitWindow true\r\n>>"},
       {}},
      {[](PdfWriter& p) {
         p.use_thumbnails(true);
         p.use_outlines(true);
       },
       {"/PageMode /UseThumbs\r\n/PageMode /UseOutlines\r\n"},
       {"/Outlines"}},  // no bookmarks: no outline object to name
  };
  int i = 0;
  for (const Case& c : cases) {
    // The counter moves on here, so a failure message shows one more than the file name: the case
    // in cat0.pdf reports as 1.
    const QString file = path(QString("cat%1.pdf").arg(i++));
    {
      PdfWriter pdf;
      pdf.set_file_name(file);
      pdf.set_unit(0);
      c.set(pdf);
      pdf.begin_document();
      pdf.end_document();
    }
    const QByteArray got = read_file(file);
    // The catalog is the last object, so the cut leaves it, the table and the trailer. Fragments
    // in earlier objects can then neither satisfy nor break a case.
    const QByteArray catalog = got.mid(got.indexOf("/Type /Catalog"));
    for (const QByteArray& s : c.present) EXPECT_TRUE(catalog.contains(s)) << i << ": " << s.constData();
    for (const QByteArray& s : c.absent) EXPECT_FALSE(catalog.contains(s)) << i << ": " << s.constData();
    expect_consistent_xref(got);
  }
}

TEST_F(PdfDocument, InformationTextsAreEscapedAndLateTitleIsLost) {
  const QString file = path("info.pdf");
  {
    PdfWriter pdf;
    pdf.set_file_name(file);
    pdf.set_author("Dr. A (cardio) \\ unit");
    pdf.set_subject("open ( only");
    // CR and LF come out as the octal escapes \015 and \012, which keeps the entry on one line of
    // the file.
    pdf.set_keywords(QString("line\r\nbreak"));
    pdf.begin_document();
    // The information object comes first in the file and takes its texts when the document begins,
    // so every such setter has to be called before begin_document.
    pdf.set_title("too late");
    pdf.end_document();
  }
  const QByteArray got = read_file(file);
  EXPECT_TRUE(got.contains("/Author (Dr. A \\(cardio\\) \\\\ unit)\r\n"));
  EXPECT_TRUE(got.contains("/Subject (open \\( only)\r\n"));
  EXPECT_TRUE(got.contains("/Keywords (line\\015\\012break)\r\n"));
  EXPECT_TRUE(got.contains("/Title ()\r\n"));
  EXPECT_TRUE(got.contains("/Producer ()\r\n"));
}

TEST_F(PdfDocument, NumberFormsAndPageCounters) {
  EXPECT_EQ(PdfWriter::FormatNumber(1234.5, 2), "1234.50");
  EXPECT_EQ(PdfWriter::FormatNumber(-3.14159, 2), "-3.14");
  // 0.125 is exact in binary, so this is a true tie. It goes away from zero to 0.13, as 2.5 goes
  // to 3 below; rounding half to even would give 0.12 and 2.
  EXPECT_EQ(PdfWriter::FormatNumber(0.125, 2), "0.13");
  EXPECT_EQ(PdfWriter::FormatNumber(2.5, 0), "3");
  EXPECT_EQ(PdfWriter::PadOffset("173"), "0000000173");
  // Padding fills up to ten digits but does not cut: eleven digits come back unchanged.
  EXPECT_EQ(PdfWriter::PadOffset("12345678901"), "12345678901");
  PdfWriter pdf;
  EXPECT_EQ(pdf.current_page(), 0);
  EXPECT_EQ(pdf.page_total(), -1);
}

TEST_F(PdfDocument, FileNameRules) {
  PdfWriter none;
  none.set_file_name("");
  EXPECT_EQ(none.file_name(), "");
  EXPECT_THROW(none.begin_document(), PdfError);  // nothing to write to

  PdfWriter bad;
  bad.set_file_name(path("no/such/folder/x.pdf"));  // silently no file
  EXPECT_FALSE(QFile::exists(path("no/such/folder/x.pdf")));
  EXPECT_THROW(bad.begin_document(), PdfError);

  PdfWriter pdf;
  pdf.set_file_name(path("made.pdf"));
  // Setting the name already creates the file, before anything is written to it. A name that
  // cannot be used raises its error later, in begin_document.
  EXPECT_TRUE(QFile::exists(path("made.pdf")));
  EXPECT_EQ(pdf.file_name(), path("made.pdf"));
}

TEST_F(PdfDocument, ConfirmationAndViewerComeAfterTheFileIsClosed) {
  const QString file = path("view.pdf");
  PdfWriter pdf;
  pdf.set_file_name(file);
  pdf.set_confirm(true);
  pdf.set_view(true);
  pdf.begin_document();
  EXPECT_TRUE(opened.isEmpty());
  pdf.end_document();
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "PDF file generated.");
  EXPECT_EQ(box.asked[0].title, "Generated PDF file - kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_EQ(box.asked[0].icon, "");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], file);
  // The writer still exists here, so end_document itself must have brought the whole file to disk;
  // the last bytes may not wait for the destructor.
  EXPECT_TRUE(read_file(file).endsWith("%%EOF\r\n"));
}

TEST_F(PdfDocument, MissingMetricFileOrFolderIsAnError) {
  PdfWriter pdf;
  EXPECT_THROW(pdf.load_metrics(path("nowhere")), PdfError);
  const QString before = pdf.afm_folder();
  QDir().mkpath(path("empty"));
  pdf.load_metrics(path("empty"));  // no metric files: list and folder kept
  EXPECT_EQ(pdf.afm_folder(), before);
  pdf.set_file_name(path("m.pdf"));
  pdf.begin_document();
  // Choosing a font without metrics is accepted. The lookup happens when text is written, so the
  // error comes from write_text.
  pdf.set_font(3, 10, 2);  // Symbol-Bold has no metric file
  EXPECT_THROW(pdf.write_text("x", 10, 10), PdfError);
}

}  // namespace

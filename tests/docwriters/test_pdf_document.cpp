// The file layout of the PDF writer: objects, markers, offsets, cross-reference table, catalog.

#include <QRegularExpression>

#include "pdf_test_support.h"

using pdftest::crlf_lines;
using pdftest::read_file;

namespace {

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

TEST_F(PdfDocument, WorkedExampleIsWrittenByteForByte) {
  const QString file = path("hello.pdf");
  {
    kzqPDF pdf;
    letter_points(pdf, file);
    pdf.PDFLoadAfm(pdftest::metric_folder(tmp, {"Helvetica"}));
    pdf.PDFBeginDoc();
    pdf.PDFSetFont(0, 12, 0);
    pdf.PDFTextOut("Hello", 100, 100);
    pdf.PDFEndDoc();
  }
  const QByteArray got = read_file(file);
  const QRegularExpression date("/CreationDate \\(D:(\\d{14})\\)");
  const auto m = date.match(QString::fromLatin1(got));
  ASSERT_TRUE(m.hasMatch());
  QByteArray expected;
  for (const char* line : kHello) expected += QByteArray(line).replace("@DATE@", m.captured(1).toLatin1()) + "\r\n";
  EXPECT_EQ(got, expected);
  ASSERT_EQ(got.size(), 1152);  // "%%EOF" at 1145, then CR LF
  EXPECT_EQ(got.mid(885, 4), "xref");
  EXPECT_TRUE(box.asked.empty());
}

// Checks that every cross-reference entry points at its object's header line and that
// startxref names the xref line.
void expect_consistent_xref(const QByteArray& file) {
  const qsizetype sx = file.lastIndexOf("startxref\r\n");
  ASSERT_GT(sx, 0);
  const qsizetype xref = file.mid(sx + 11).split('\r').first().toLongLong();
  ASSERT_EQ(file.mid(xref, 6), "xref\r\n");
  const QList<QByteArray> lines = crlf_lines(file.mid(xref));
  const int n = lines[1].split(' ')[1].toInt();
  EXPECT_EQ(lines[2], "0000000000 65535 f");
  for (int i = 1; i < n; ++i) {
    const QByteArray entry = lines[2 + i];
    ASSERT_EQ(entry.size(), 18) << entry.constData();
    const qsizetype off = entry.left(10).toLongLong();
    EXPECT_TRUE(file.mid(off).startsWith(QByteArray::number(i) + " 0 obj\r\n")) << "object " << i;
  }
}

TEST_F(PdfDocument, TwoPagesGetTheirMarkersAndNumbers) {
  const QString file = path("two.pdf");
  {
    kzqPDF pdf;
    letter_points(pdf, file);
    pdf.PDFLoadAfm(pdftest::metric_folder(tmp, {"Courier", "Helvetica-Bold", "Helvetica"}));
    pdf.PDFBeginDoc();
    EXPECT_EQ(pdf.PDFNbPage(), 1);
    pdf.PDFSetFont(0, 12, 0);
    pdf.PDFTextOut("one", 100, 100);
    pdf.PDFEndPage();
    pdf.PDFNewPage();
    EXPECT_EQ(pdf.PDFPageNumber(), 2);
    EXPECT_EQ(pdf.PDFNbPage(), 1);
    pdf.PDFTextOut("two", 100, 100);
    pdf.PDFEndDoc();
    EXPECT_EQ(pdf.PDFNbPage(), 2);
  }
  const QByteArray got = read_file(file);
  // Page 1's stream ends with the marker, its length object is framed, page 2 starts with one.
  EXPECT_TRUE(got.contains("%FIN_TEXT/%\r\nendstream\r\nendobj\r\n%FIN_OBJ/%\r\n\r\n"
                           "%DEBUT_OBJ/%\r\n3 0 obj\r\n"));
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
    kzqPDF pdf;
    letter_points(pdf, file);
    pdf.PDFBeginDoc();
    pdf.PDFEndPage();  // page 2 takes page 1's size ...
    pdf.PDFNewPage();
    pdf.PDFEndPage();
    pdf.PDFOrientation(0);  // ... page 3 turns its own
    pdf.PDFNewPage();
    pdf.PDFEndDoc();
  }
  const QByteArray got = read_file(file);
  EXPECT_EQ(got.count("/MediaBox [ 0 0 612 792]"), 2);
  EXPECT_EQ(got.count("/MediaBox [ 0 0 792 612]"), 1);

  // A new page without PDFEndPage has no size: the end of the document fails.
  kzqPDF bad;
  letter_points(bad, path("bad.pdf"));
  bad.PDFBeginDoc();
  bad.PDFNewPage();
  EXPECT_THROW(bad.PDFEndDoc(), PdfError);
}

TEST_F(PdfDocument, EmptyPageHasAnEmptyStream) {
  const QString file = path("empty.pdf");
  {
    kzqPDF pdf;
    letter_points(pdf, file);
    pdf.PDFBeginDoc();
    pdf.PDFEndDoc();
  }
  const QByteArray got = read_file(file);
  EXPECT_TRUE(got.contains("stream\r\nendstream\r\nendobj\r\n\r\n3 0 obj\r\n0\r\nendobj\r\n"));
  expect_consistent_xref(got);
}

TEST_F(PdfDocument, CatalogFollowsZoomLayoutPageModesAndPreferences) {
  struct Case {
    std::function<void(kzqPDF&)> set;
    std::vector<QByteArray> present;
    std::vector<QByteArray> absent;
  };
  const std::vector<Case> cases = {
      {[](kzqPDF&) {}, {"/OpenAction [", " 0 R /Fit]\r\n/PageLayout /SinglePage\r\n>>"}, {"/PageMode"}},
      {[](kzqPDF& p) { p.PDFSetZoomMode(1); }, {" 0 R /FitH null]"}, {}},
      {[](kzqPDF& p) { p.PDFSetZoomMode(2); }, {" 0 R /XYZ null null 1]"}, {}},
      {[](kzqPDF& p) { p.PDFSetZoomMode(150); }, {" 0 R /XYZ null null 1.50]"}, {}},
      {[](kzqPDF& p) { p.PDFSetZoomMode(3); }, {" 0 R /XYZ null null 0.03]"}, {}},
      {[](kzqPDF& p) { p.PDFSetZoomMode(-20); }, {" 0 R /XYZ null null -0.20]"}, {}},
      {[](kzqPDF& p) { p.PDFSetLayoutMode(2); }, {"/PageLayout /TwoColumnLeft"}, {}},
      {[](kzqPDF& p) { p.PDFSetLayoutMode(3); }, {}, {"/PageLayout"}},
      {[](kzqPDF& p) { p.PDFSetViewerPreferences(126); },
       {"/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n/DisplayDocTitle true\r\n>>"},
       {}},
      {[](kzqPDF& p) { p.PDFSetViewerPreferences(789); }, {"/ViewerPreferences<<\r\n>>\r\n"}, {}},
      {[](kzqPDF& p) { p.PDFSetViewerPreferences(123456); },
       {"/HideMenubar true\r\n/HideToolbar true\r\n/HideWindowUI true\r\n/DisplayDocTitle true\r\n"
        "/CenterWindow true\r\n/FitWindow true\r\n>>"},
       {}},
      {[](kzqPDF& p) {
         p.PDFUseThumbs(true);
         p.PDFUseOutlines(true);
       },
       {"/PageMode /UseThumbs\r\n/PageMode /UseOutlines\r\n"},
       {"/Outlines"}},  // no bookmarks: no outline object to name
  };
  int i = 0;
  for (const Case& c : cases) {
    const QString file = path(QString("cat%1.pdf").arg(i++));
    {
      kzqPDF pdf;
      pdf.PDFFileName(file);
      pdf.PDFSetUnit(0);
      c.set(pdf);
      pdf.PDFBeginDoc();
      pdf.PDFEndDoc();
    }
    const QByteArray got = read_file(file);
    const QByteArray catalog = got.mid(got.indexOf("/Type /Catalog"));
    for (const QByteArray& s : c.present) EXPECT_TRUE(catalog.contains(s)) << i << ": " << s.constData();
    for (const QByteArray& s : c.absent) EXPECT_FALSE(catalog.contains(s)) << i << ": " << s.constData();
    expect_consistent_xref(got);
  }
}

TEST_F(PdfDocument, InformationTextsAreEscapedAndLateTitleIsLost) {
  const QString file = path("info.pdf");
  {
    kzqPDF pdf;
    pdf.PDFFileName(file);
    pdf.PDFAuthor("Dr. A (cardio) \\ unit");
    pdf.PDFSubject("open ( only");
    pdf.PDFKeywords(QString("line\r\nbreak"));
    pdf.PDFBeginDoc();
    pdf.PDFTitle("too late");
    pdf.PDFEndDoc();
  }
  const QByteArray got = read_file(file);
  EXPECT_TRUE(got.contains("/Author (Dr. A \\(cardio\\) \\\\ unit)\r\n"));
  EXPECT_TRUE(got.contains("/Subject (open \\( only)\r\n"));
  EXPECT_TRUE(got.contains("/Keywords (line\\015\\012break)\r\n"));
  EXPECT_TRUE(got.contains("/Title ()\r\n"));
  EXPECT_TRUE(got.contains("/Producer ()\r\n"));
}

TEST_F(PdfDocument, NumberFormsAndPageCounters) {
  EXPECT_EQ(kzqPDF::FormatNumber(1234.5, 2), "1234.50");
  EXPECT_EQ(kzqPDF::FormatNumber(-3.14159, 2), "-3.14");
  EXPECT_EQ(kzqPDF::FormatNumber(0.125, 2), "0.13");
  EXPECT_EQ(kzqPDF::FormatNumber(2.5, 0), "3");
  EXPECT_EQ(kzqPDF::PadOffset("173"), "0000000173");
  EXPECT_EQ(kzqPDF::PadOffset("12345678901"), "12345678901");
  kzqPDF pdf;
  EXPECT_EQ(pdf.PDFPageNumber(), 0);
  EXPECT_EQ(pdf.PDFNbPage(), -1);
}

TEST_F(PdfDocument, FileNameRules) {
  kzqPDF none;
  none.PDFFileName("");
  EXPECT_EQ(none.PDFGetFileName(), "");
  EXPECT_THROW(none.PDFBeginDoc(), PdfError);  // nothing to write to

  kzqPDF bad;
  bad.PDFFileName(path("no/such/folder/x.pdf"));  // silently no file
  EXPECT_FALSE(QFile::exists(path("no/such/folder/x.pdf")));
  EXPECT_THROW(bad.PDFBeginDoc(), PdfError);

  kzqPDF pdf;
  pdf.PDFFileName(path("made.pdf"));
  EXPECT_TRUE(QFile::exists(path("made.pdf")));
  EXPECT_EQ(pdf.PDFGetFileName(), path("made.pdf"));
}

TEST_F(PdfDocument, ConfirmationAndViewerComeAfterTheFileIsClosed) {
  const QString file = path("view.pdf");
  kzqPDF pdf;
  pdf.PDFFileName(file);
  pdf.PDFConfirm(true);
  pdf.PDFView(true);
  pdf.PDFBeginDoc();
  EXPECT_TRUE(opened.isEmpty());
  pdf.PDFEndDoc();
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "PDF file generated.");
  EXPECT_EQ(box.asked[0].title, "Generated PDF file - kzqPDF 1.0");
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_EQ(box.asked[0].icon, "");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], file);
  EXPECT_TRUE(read_file(file).endsWith("%%EOF\r\n"));
}

TEST_F(PdfDocument, MissingMetricFileOrFolderIsAnError) {
  kzqPDF pdf;
  EXPECT_THROW(pdf.PDFLoadAfm(path("nowhere")), PdfError);
  const QString before = pdf.afm_folder();
  QDir().mkpath(path("empty"));
  pdf.PDFLoadAfm(path("empty"));  // no metric files: list and folder kept
  EXPECT_EQ(pdf.afm_folder(), before);
  pdf.PDFFileName(path("m.pdf"));
  pdf.PDFBeginDoc();
  pdf.PDFSetFont(3, 10, 2);  // Symbol-Bold has no metric file
  EXPECT_THROW(pdf.PDFTextOut("x", 10, 10), PdfError);
}

}  // namespace

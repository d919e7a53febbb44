// JPEG images placed and embedded by the PDF writer.

#include "pdf_test_support.h"

using pdftest::crlf_lines;
using pdftest::make_jpeg;
using pdftest::read_file;
using pdftest::write_file;

namespace {

// Draws JPEG files made on the spot and follows them from the size written back by draw_image to
// the image object in the finished file. Accepted images leave a cm matrix and a numbered name on
// the page, and their bytes are embedded at the end of the document. Refused ones raise one
// message and leave the page as it was. The messages are collected by the fixture, and expect_box
// empties that record so that the next refusal can be counted from zero.
class PdfImages : public pdftest::PdfTest {
 protected:
  QString jpeg(const QString& name, int w, int h, bool grey = false) {
    const QByteArray bytes = make_jpeg(w, h, grey);
    EXPECT_GT(bytes.size(), 250);
    write_file(path(name), bytes);
    return path(name);
  }
  void begin(PdfWriter& pdf, const QString& file) {
    letter_points(pdf, file);
    pdf.load_metrics(pdftest::metric_folder(tmp, {"Helvetica"}));
    pdf.begin_document();
  }
  // Requires exactly one message since the last check. A wrong count leaves the helper before the
  // clear, so the surplus messages are still there afterwards.
  void expect_box(const char* title, const char* text) {
    ASSERT_EQ(box.asked.size(), 1u) << text;
    EXPECT_EQ(box.asked[0].title, title);
    EXPECT_EQ(box.asked[0].text, text);
    EXPECT_EQ(box.asked[0].icon, "crit");
    box.asked.clear();
  }
};

TEST_F(PdfImages, PlacedByTheFrameHeaderAndEmbeddedUnchanged) {
  const QString logo = jpeg("logo.jpg", 120, 60);
  const QString strip = jpeg("strip.jpeg", 200, 100, true);
  const QByteArray logo_bytes = read_file(logo);
  const QString file = path("img.pdf");
  {
    PdfWriter pdf;
    begin(pdf, file);
    EXPECT_EQ(pdf.image_width(logo), 120);
    EXPECT_EQ(pdf.image_height(logo), 60);
    // Zero asks for the size to be worked out, and draw_image writes the result back through these
    // references. With both at zero a pixel becomes a point, so 120 by 60 pixels at y 15 has its
    // lower edge at 792 - 15 - 60 = 717.
    double w = 0, h = 0;
    pdf.draw_image(logo, 25, 15, w, h);
    EXPECT_DOUBLE_EQ(w, 120);
    EXPECT_DOUBLE_EQ(h, 60);
    EXPECT_EQ(crlf_lines(pdf.page_content()),
              (QList<QByteArray>{"q", "120.00 0 0 60.00 25.00 717.00 cm /ImgJPEG1 Do Q"}));
    // One size given and one zero keeps the proportions: 30 * 200 / 100 = 60.
    double w2 = 0, h2 = 30;
    pdf.draw_image(strip, 300, 15, w2, h2);
    EXPECT_DOUBLE_EQ(w2, 60);  // written back from the pixel ratio
    EXPECT_TRUE(pdf.page_content().endsWith("60.00 0 0 30.00 300.00 747.00 cm /ImgJPEG2 Do Q\r\n"));
    QFile::remove(logo);  // the bytes are held until the end
    pdf.end_document();
  }
  const QByteArray got = read_file(file);
  // One page, 1 font: pages tree 5, resources 6, images 7 and 8, page 9.
  EXPECT_TRUE(got.contains("/XObject << \r\n/ImgJPEG1 7 0 R\r\n/ImgJPEG2 8 0 R\r\n>>"));
  // The length equals the size of the JPEG file because its bytes go in as they are, with
  // DCTDecode as the filter; nothing is decoded or compressed again.
  const QByteArray object = "7 0 obj\r\n<</Type /XObject\r\n/Subtype /Image\r\n/Filter [/DCTDecode ]\r\n"
                            "/Width 120\r\n/Height 60\r\n/ColorSpace /DeviceRGB\r\n/BitsPerComponent 8\r\n"
                            "/Length " + QByteArray::number(logo_bytes.size()) +
                            "\r\n/Name /ImgJPEG1>>\r\nstream\r\n" + logo_bytes + "\r\nendstream\r\nendobj\r\n\r\n8 0 obj\r\n";
  EXPECT_TRUE(got.contains(object));
  EXPECT_TRUE(got.contains("/Width 200\r\n/Height 100\r\n/ColorSpace /DeviceGray\r\n"));
  EXPECT_TRUE(got.contains("9 0 obj\r\n<< /Type /Page\r\n"));
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(PdfImages, SizesInOtherUnitsAndThePositionAfterwards) {
  const QString big = jpeg("big.jpg", 720, 360);
  PdfWriter cm;
  cm.set_file_name(path("cm.pdf"));
  cm.begin_document();
  double w = 0, h = 0;
  cm.draw_image(big, 1, 1, w, h);
  // Pixels count as 1/72 inch in every unit: 720 / 72 = 10 inches, or 25.4 cm. image_width still
  // reports pixels.
  EXPECT_NEAR(w, 25.4, 1e-9);
  EXPECT_NEAR(h, 12.7, 1e-9);
  EXPECT_EQ(cm.image_width(big), 720);

  PdfWriter mm;
  mm.set_file_name(path("mm.pdf"));
  mm.set_unit(1);
  mm.begin_document();
  double w2 = 30, h2 = 40;
  mm.draw_image(big, 10, 20, w2, h2);
  // The position ends at the lower right corner of the image and holds whole points even when the
  // unit is millimetres: 10 + 30 mm are 113.4 points, 20 + 40 mm are 170.1.
  EXPECT_EQ(mm.current_x(), 113);  // kept in points
  EXPECT_EQ(mm.current_y(), 170);
}

TEST_F(PdfImages, ImageWithLinkTurnsTheTextBlue) {
  const QString logo = jpeg("logo.jpg", 120, 60);
  const QString file = path("link.pdf");
  {
    PdfWriter pdf;
    begin(pdf, file);
    pdf.set_font(0, 12, 0);
    double w = 0, h = 0;
    pdf.draw_image(logo, 25, 15, w, h, "http://example.org/");
    // The blue stays set after the call, so text written next is blue unless its colour is set
    // again.
    EXPECT_EQ(pdf.text_colour(), "0.000 0.000 1.000 rg");
    pdf.end_document();
  }
  // The link covers the image: from 792 - 15 = 777 down to 717, and from 25 to 25 + 120 = 145.
  EXPECT_TRUE(read_file(file).contains("/Rect [25 777 145 717] /Border [0 0 0] /A <</S /URI /URI (http://example.org/)>>"));
}

TEST_F(PdfImages, RefusedNamesAndFiles) {
  const QByteArray good = make_jpeg(64, 48);
  PdfWriter pdf;
  begin(pdf, path("r.pdf"));
  const QByteArray before = pdf.page_content();
  double w = 0, h = 0;

  EXPECT_EQ(pdf.image_width("noextension"), 0);
  expect_box("Image File - kzqPDF 1.0", "File noextension does not have an extension\r\nInvalid filename specified.");
  // The name is tested before the file is opened, for none of these three exists. The test is
  // case-sensitive, so capital letters in the extension are refused.
  for (const char* name : {"x.JPG", "x.Jpeg", "x.png"}) {
    pdf.draw_image(path(name), 1, 1, w, h);
    expect_box("Image File - kzqPDF 1.0",
               "Image format not supported.\r\nOnly JPEG images are supported.\r\nImpossible to include image in PDF file.");
  }
  write_file(path("a.bjpg"), good);  // passes the name test
  EXPECT_EQ(pdf.image_height(path("a.bjpg")), 48);
  EXPECT_TRUE(box.asked.empty());

  struct Case {
    QByteArray bytes;
    const char* text;
  };
  // Has the start and end markers of a JPEG but no segments between them, so the markers alone are
  // not enough.
  QByteArray tiny = "\xFF\xD8" + QByteArray(100, 'x') + "\xFF\xD9";
  // One byte after the end marker is enough for a refusal: the file has to end with FF D9.
  QByteArray trailing = good + '\0';
  QByteArray units3 = good;
  // Byte 13 follows the start marker (2), the APP0 marker and length (4), "JFIF" with its zero (5)
  // and the version (2).
  units3[13] = 3;  // APP0 density units
  // The comment segment's length 0x0126 is 294, the 2 length bytes plus 292 of text, so it reaches
  // exactly to the end marker and no frame header is ever met.
  QByteArray no_frame = QByteArray("\xFF\xD8\xFF\xFE\x01\x26", 6) + QByteArray(292, 'c') + "\xFF\xD9";
  QByteArray two_components = good;
  const qsizetype sof = good.indexOf("\xFF\xC0");
  ASSERT_GT(sof, 0);
  // The component count comes 9 bytes after the frame marker starts: marker 2, length 2, precision
  // 1, height 2, width 2. Two components fit neither grey nor RGB.
  two_components[sof + 9] = 2;
  const Case cases[] = {
      {tiny, "File Image is non JPEG\r\nCannot add image to PDF file."},
      {trailing, "Invalid JPEG marker\r\nCannot add iamge to PDF file."},
      {units3, "Invalid image resolution3Valid resolution is: 0, 1, 2.\r\nCannot add image to PDF file."},
      {no_frame, "File Image is non JPEG\r\nCannot add image to PDF file."},
      {two_components, "File Image is non JPEG\r\nCannot add image to PDF file."},
  };
  for (const Case& c : cases) {
    write_file(path("bad.jpg"), c.bytes);
    w = h = 0;
    pdf.draw_image(path("bad.jpg"), 1, 1, w, h);
    expect_box("File Image - kzqPDF 1.0", c.text);
    EXPECT_EQ(pdf.image_width(path("bad.jpg")), 0);
    // Drops whatever the image_width call has asked, since expect_box accepts only one message in
    // the next round.
    box.asked.clear();
  }
  pdf.draw_image(path("missing.jpg"), 1, 1, w, h);
  expect_box("File Image - kzqPDF 1.0", "File Image is non JPEG\r\nCannot add image to PDF file.");
  EXPECT_EQ(pdf.page_content(), before);  // nothing was placed

  for (char units : {char(1), char(2)}) {
    QByteArray ok = good;
    ok[13] = units;
    write_file(path("dpi.jpg"), ok);
    // Density units 1 and 2 are accepted but do not alter the width, which stays in pixels.
    EXPECT_EQ(pdf.image_width(path("dpi.jpg")), 64);
  }
  w = h = 0;
  pdf.draw_image(path("a.bjpg"), 1, 1, w, h);
  EXPECT_TRUE(pdf.page_content().contains("/ImgJPEG1 Do Q"));  // failures did not count
  EXPECT_TRUE(box.asked.empty());
}

}  // namespace

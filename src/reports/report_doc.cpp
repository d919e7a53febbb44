#include "reports/report_doc.h"

#include <QFile>
#include <QStringList>

#include "common/diagnostics.h"
#include "docwriters/pdf_jpeg_info.h"

ReportDoc::ReportDoc(const QString& path, const QString& afm_folder, const ReportDocStyle& style)
    : aside_(path), pdf_(std::make_unique<kzqPDF>()), style_(style) {
  if (!aside_.ok()) throw PdfError(aside_.error().toStdString());
  kzqPDF& p = *pdf_;
  p.PDFTitle(QStringLiteral("PDF Document"));
  p.PDFFileName(aside_.path());
  p.PDFSetLayoutMode(style.layout_mode);
  p.PDFSetUnit(0);
  p.PDFFormatPage(QVariant(qint32(0)));
  p.PDFOrientation(1);
  w_ = p.PDFGetPageWidth();
  h_ = p.PDFGetPageHeight();
  p.PDFLoadAfm(afm_folder);
  p.PDFView(false);
  p.PDFBeginDoc();
  if (style.align_left) p.PDFSetAlignement(1);
}

void ReportDoc::page_end() {
  kzqPDF& p = *pdf_;
  p.PDFSetUnit(0);  // number and frame are placed in points whatever the page used
  if (style_.page_number) {
    p.PDFSetFont(0, 8, 2);
    p.PDFSetTextColor(QVariant(qint64(0)));
    p.PDFTextOut(QString::number(p.PDFPageNumber()), w_ / 2, h_ - 10);
  }
  if (style_.page_frame) {
    p.PDFSetDrawColor(QVariant(qint64(0)));
    p.PDFSetDrawMode(0);
    p.PDFDrawRectangle(15, 15, w_ - 30, h_ - 35);
    p.PDFDrawRectangle(17, 17, w_ - 34, h_ - 39);
  }
  p.PDFEndPage();
}

void ReportDoc::finish() {
  pdf_->PDFEndDoc();
  if (!aside_.commit()) throw PdfError(aside_.error().toStdString());
}

double ReportDoc::room(double y, double needed) {
  // The frame's foot is 20 points above the page's, the page number 10 above it.
  if (y + needed <= h_ - 30) return y;
  page_end();
  pdf_->PDFNewPage();
  pdf_->PDFSetUnit(0);
  pdf_->PDFSetTextColor(QVariant(qint64(0)));  // the frame left it white
  return 40;
}

// Widths are measured in points: the callers lay out in points.
int fitting_size(kzqPDF& pdf, const QString& text, double width, int size) {
  const QString font = pdf.font_name();
  while (size > 5 && pdf.PDFGetStringWidth(text, font, size) > width) --size;
  return size;
}

void text_within(kzqPDF& pdf, const QString& text, double x, double y, double width) {
  const int size = pdf.font_size();
  const int fit = fitting_size(pdf, text, width, size);
  if (fit == size) {
    pdf.PDFTextOut(text, x, y);
    return;
  }
  const QString font = pdf.font_name();
  // Same family and style at the smaller size, then back to the size in use.
  const long style = font.contains(QLatin1String("Bold")) ? 2 : 0;
  pdf.PDFSetFont(0, fit, style);
  const QString small_font = pdf.font_name();
  // Still too wide at the smallest size: the rest goes on further lines below.
  QString rest = text;
  double line_y = y;
  while (rest.size() > 1 && pdf.PDFGetStringWidth(rest, small_font, fit) > width) {
    qsizetype n = rest.size() - 1;
    while (n > 1 && pdf.PDFGetStringWidth(rest.left(n), small_font, fit) > width) --n;
    pdf.PDFTextOut(rest.left(n), x, line_y);
    rest = rest.mid(n);
    line_y += fit + 1;
  }
  pdf.PDFTextOut(rest, x, line_y);
  pdf.PDFSetFont(0, size, style);
}

void draw_text_with_rectangle(kzqPDF& pdf, const QString& text, long fill_colour, int font_size,
                              long alignment, long draw_mode, double x, double y, double w,
                              double h, bool bold) {
  pdf.PDFSetDrawColor(QVariant(qint64(fill_colour)));
  pdf.PDFSetDrawMode(draw_mode);
  pdf.PDFSetAlignement(0);
  pdf.PDFDrawRectangle(x, y, w, h);
  pdf.PDFSetTextColor(QVariant(qint64(0)));
  pdf.PDFSetFont(0, font_size, bold ? 2 : 0);
  // A text wider than its box is set smaller rather than run over the box's edge; a cell goes
  // down to 4 points, where a full lead box of the widest letters still fits.
  const double room = w - 2 * pdf.PDFGetCellMargin() - 1;
  int fit = fitting_size(pdf, text, room, font_size);
  if (fit == 5 && pdf.PDFGetStringWidth(text, pdf.font_name(), fit) > room) fit = 4;
  if (fit != font_size) pdf.PDFSetFont(0, fit, bold ? 2 : 0);
  pdf.PDFSetBorder(0);
  pdf.PDFSetAlignement(alignment);
  pdf.PDFCell(text, x, y, w, h);
}

int xLineTxtPDF(kzqPDF& pdf, const QString& text, double x, double y, double max_width) {
  QStringList lines;
  QString cur;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\r')) {
      lines << cur;
      cur.clear();
      ++i;  // the character after a CR is its LF
    } else {
      cur += text[i];
    }
  }
  lines << cur;
  int counter = 0;
  const QString font = pdf.font_name();
  const int size = pdf.font_size();
  const auto out = [&](QString piece) {
    while (max_width > 0 && piece.size() > 1 &&
           pdf.PDFGetStringWidth(piece, font, size) > max_width) {
      qsizetype n = piece.size() - 1;
      while (n > 1 && pdf.PDFGetStringWidth(piece.left(n), font, size) > max_width) --n;
      pdf.PDFTextOut(piece.left(n), x, y + 11 * counter++);
      piece = piece.mid(n);
    }
    pdf.PDFTextOut(piece, x, y + 11 * counter++);
  };
  for (const QString& line : lines) {
    if (line.size() <= 23) {
      out(line);
      continue;
    }
    for (qsizetype at = 0; at < line.size(); at += 23) out(line.mid(at, 23));
  }
  return counter;
}

double place_logo(kzqPDF& pdf, const QString& logo_file, double x, double y) {
  QFile f(logo_file);
  if (logo_file.isEmpty() || !f.open(QIODevice::ReadOnly) ||
      read_jpeg_info(f.readAll()).status != JpegCheck::Ok) {
    qCWarning(lcReports) << "no usable logo at" << logo_file << "- the page has none";
    return 0;
  }
  double w = 0, h = 0;
  pdf.PDFImage(logo_file, x, y, w, h);
  return pdf.PDFImageWidth(logo_file);
}

#include "reports/report_doc.h"

#include <QStringList>

ReportDoc::ReportDoc(const QString& path, const QString& afm_folder, const ReportDocStyle& style)
    : pdf_(std::make_unique<kzqPDF>()), style_(style) {
  kzqPDF& p = *pdf_;
  p.PDFTitle(QStringLiteral("PDF Document"));
  p.PDFFileName(path);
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
  if (style_.page_number) {
    p.PDFSetFont(0, 8, 2);
    p.PDFSetTextColor(QVariant(qint64(0)));
    p.PDFSetUnit(0);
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

void ReportDoc::finish() { pdf_->PDFEndDoc(); }

void draw_text_with_rectangle(kzqPDF& pdf, const QString& text, long fill_colour, int font_size,
                              long alignment, long draw_mode, double x, double y, double w,
                              double h, bool bold) {
  pdf.PDFSetDrawColor(QVariant(qint64(fill_colour)));
  pdf.PDFSetDrawMode(draw_mode);
  pdf.PDFSetAlignement(0);
  pdf.PDFDrawRectangle(x, y, w, h);
  pdf.PDFSetTextColor(QVariant(qint64(0)));
  pdf.PDFSetFont(0, font_size, bold ? 2 : 0);
  pdf.PDFSetBorder(0);
  pdf.PDFSetAlignement(alignment);
  pdf.PDFCell(text, x, y, w, h);
}

int xLineTxtPDF(kzqPDF& pdf, const QString& text, double x, double y) {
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
  for (const QString& line : lines) {
    if (line.size() <= 23) {
      pdf.PDFTextOut(line, x, y + 11 * counter++);
      continue;
    }
    for (qsizetype at = 0; at < line.size(); at += 23)
      pdf.PDFTextOut(line.mid(at, 23), x, y + 11 * counter++);
  }
  return counter;
}

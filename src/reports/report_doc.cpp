#include "reports/report_doc.h"

#include <QFile>
#include <QStringList>

#include "common/diagnostics.h"
#include "docwriters/pdf_jpeg_info.h"

ReportDoc::ReportDoc(const QString& path, const QString& afm_folder, const ReportDocStyle& style)
    : aside_(path), pdf_(std::make_unique<PdfWriter>()), style_(style) {
  if (!aside_.ok()) throw PdfError(aside_.error().toStdString());
  PdfWriter& p = *pdf_;
  p.set_title(QStringLiteral("PDF Document"));
  p.set_file_name(aside_.path());
  p.set_layout_mode(style.layout_mode);
  p.set_unit(0);
  p.set_page_format(QVariant(qint32(0)));
  p.set_orientation(1);
  w_ = p.page_width_points();
  h_ = p.page_height_points();
  p.load_metrics(afm_folder);
  p.set_view(false);
  p.begin_document();
  if (style.align_left) p.set_alignment(1);
}

void ReportDoc::page_end() {
  PdfWriter& p = *pdf_;
  p.set_unit(0);  // number and frame are placed in points whatever the page used
  if (style_.page_number) {
    p.set_font(0, 8, 2);
    p.set_text_colour(QVariant(qint64(0)));
    p.write_text(QString::number(p.current_page()), w_ / 2, h_ - 10);
  }
  if (style_.page_frame) {
    p.set_draw_colour(QVariant(qint64(0)));
    p.set_draw_mode(0);
    p.draw_rectangle(15, 15, w_ - 30, h_ - 35);
    p.draw_rectangle(17, 17, w_ - 34, h_ - 39);
  }
  p.end_page();
}

void ReportDoc::finish() {
  pdf_->end_document();
  if (!aside_.commit()) throw PdfError(aside_.error().toStdString());
}

double ReportDoc::room(double y, double needed) {
  // The frame's foot is 20 points above the page's, the page number 10 above it.
  if (y + needed <= h_ - 30) return y;
  page_end();
  pdf_->new_page();
  pdf_->set_unit(0);
  pdf_->set_text_colour(QVariant(qint64(0)));  // the frame left it white
  return 40;
}

// Widths are measured in points: the callers lay out in points.
int fitting_size(PdfWriter& pdf, const QString& text, double width, int size) {
  const QString font = pdf.font_name();
  while (size > 5 && pdf.string_width(text, font, size) > width) --size;
  return size;
}

void text_within(PdfWriter& pdf, const QString& text, double x, double y, double width) {
  const int size = pdf.font_size();
  const int fit = fitting_size(pdf, text, width, size);
  if (fit == size) {
    pdf.write_text(text, x, y);
    return;
  }
  const QString font = pdf.font_name();
  // Same family and style at the smaller size, then back to the size in use.
  const long style = font.contains(QLatin1String("Bold")) ? 2 : 0;
  pdf.set_font(0, fit, style);
  const QString small_font = pdf.font_name();
  // Still too wide at the smallest size: the rest goes on further lines below.
  QString rest = text;
  double line_y = y;
  while (rest.size() > 1 && pdf.string_width(rest, small_font, fit) > width) {
    qsizetype n = rest.size() - 1;
    while (n > 1 && pdf.string_width(rest.left(n), small_font, fit) > width) --n;
    pdf.write_text(rest.left(n), x, line_y);
    rest = rest.mid(n);
    line_y += fit + 1;
  }
  pdf.write_text(rest, x, line_y);
  pdf.set_font(0, size, style);
}

void draw_text_with_rectangle(PdfWriter& pdf, const QString& text, long fill_colour, int font_size,
                              long alignment, long draw_mode, double x, double y, double w,
                              double h, bool bold) {
  pdf.set_draw_colour(QVariant(qint64(fill_colour)));
  pdf.set_draw_mode(draw_mode);
  pdf.set_alignment(0);
  pdf.draw_rectangle(x, y, w, h);
  pdf.set_text_colour(QVariant(qint64(0)));
  pdf.set_font(0, font_size, bold ? 2 : 0);
  // A text wider than its box is set smaller rather than run over the box's edge; a cell goes
  // down to 4 points, where a full lead box of the widest letters still fits.
  const double room = w - 2 * pdf.cell_margin() - 1;
  int fit = fitting_size(pdf, text, room, font_size);
  if (fit == 5 && pdf.string_width(text, pdf.font_name(), fit) > room) fit = 4;
  if (fit != font_size) pdf.set_font(0, fit, bold ? 2 : 0);
  pdf.set_border(0);
  pdf.set_alignment(alignment);
  pdf.write_cell(text, x, y, w, h);
}

int write_wrapped_text(PdfWriter& pdf, const QString& text, double x, double y, double max_width) {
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
           pdf.string_width(piece, font, size) > max_width) {
      qsizetype n = piece.size() - 1;
      while (n > 1 && pdf.string_width(piece.left(n), font, size) > max_width) --n;
      pdf.write_text(piece.left(n), x, y + 11 * counter++);
      piece = piece.mid(n);
    }
    pdf.write_text(piece, x, y + 11 * counter++);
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

double place_logo(PdfWriter& pdf, const QString& logo_file, double x, double y) {
  QFile f(logo_file);
  if (logo_file.isEmpty() || !f.open(QIODevice::ReadOnly) ||
      read_jpeg_info(f.readAll()).status != JpegCheck::Ok) {
    qCWarning(lcReports) << "no usable logo at" << logo_file << "- the page has none";
    return 0;
  }
  double w = 0, h = 0;
  pdf.draw_image(logo_file, x, y, w, h);
  return pdf.image_width(logo_file);
}

#pragma once
// The frame shared by the report documents: opening an A4 portrait document in points, the
// page end with its page number and double frame, and two cell routines: a filled box with one
// centred text, and a text of several lines at a fixed pitch.

#include <QString>
#include <memory>

#include "docwriters/kzq_pdf.h"

struct ReportDocStyle {
  long layout_mode = 1;      // 1 one column, 3 no page layout entry
  bool page_frame = true;    // the two frame rectangles on every page
  bool page_number = true;   // the page number at the foot of every page
  bool align_left = true;    // alignment left after opening
};

class ReportDoc {
 public:
  // Opens the writer on path with the metric files of afm_folder. Throws PdfError when the file
  // or the metric folder cannot be used.
  ReportDoc(const QString& path, const QString& afm_folder, const ReportDocStyle& style);

  kzqPDF& pdf() { return *pdf_; }
  double W() const { return w_; }
  double H() const { return h_; }

  // Page number and frame as the style says, then the page is closed.
  void page_end();
  // Writes the file.
  void finish();

 private:
  std::unique_ptr<kzqPDF> pdf_;
  ReportDocStyle style_;
  double w_ = 0;
  double h_ = 0;
};

// A box filled with fill_colour and outlined, then text in it: Helvetica font_size, bold when
// bold, aligned by alignment (0 centre, 1 left), black.
void draw_text_with_rectangle(kzqPDF& pdf, const QString& text, long fill_colour, int font_size,
                              long alignment, long draw_mode, double x, double y, double w,
                              double h, bool bold);

// The report window's box: 9 point, centred.
inline void drawTextWithRectangle(kzqPDF& pdf, const QString& text, long fill_colour,
                                  long draw_mode, double x, double y, double w, double h,
                                  bool bold) {
  draw_text_with_rectangle(pdf, text, fill_colour, 9, 0, draw_mode, x, y, w, h, bold);
}

// The text cut at every CR LF and into pieces of 23 characters, one output line each, at a
// pitch of 11 units from y; returns the number of lines drawn.
int xLineTxtPDF(kzqPDF& pdf, const QString& text, double x, double y);

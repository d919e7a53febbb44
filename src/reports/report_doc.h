#pragma once
// The frame shared by the report documents: opening an A4 portrait document in points, the
// page end with its page number and double frame, and two cell routines: a filled box with one
// centred text, and a text of several lines at a fixed pitch.

#include <QString>
#include <memory>

#include "docwriters/pdf_writer.h"
#include "reports/aside_file.h"

struct ReportDocStyle {
  long layout_mode = 1;      // 1 one column, 3 no page layout entry
  bool page_frame = true;    // the two frame rectangles on every page
  bool page_number = true;   // the page number at the foot of every page
  bool align_left = true;    // alignment left after opening
};

class ReportDoc {
 public:
  // Opens the writer on an aside file next to path with the metric files of afm_folder; path
  // itself is written by finish() only. Throws PdfError when the file or the metric folder
  // cannot be used.
  ReportDoc(const QString& path, const QString& afm_folder, const ReportDocStyle& style);

  PdfWriter& pdf() { return *pdf_; }
  double W() const { return w_; }
  double H() const { return h_; }

  // Page number and frame as the style says, then the page is closed.
  void page_end();
  // Ends the document and puts the whole file in place of path (owner-only access). Throws
  // PdfError when it cannot. A document never finished leaves path untouched.
  void finish();

  // Ends the page and opens the next one when less than room (points) is left above the frame's
  // foot from y; returns the y to go on at.
  double room(double y, double needed);

 private:
  AsideFile aside_;  // outlives the writer, which still holds it open while destroyed
  std::unique_ptr<PdfWriter> pdf_;
  ReportDocStyle style_;
  double w_ = 0;
  double h_ = 0;
};

// A box filled with fill_colour and outlined, then text in it: Helvetica font_size, bold when
// bold, aligned by alignment (0 centre, 1 left), black.
void draw_text_with_rectangle(PdfWriter& pdf, const QString& text, long fill_colour, int font_size,
                              long alignment, long draw_mode, double x, double y, double w,
                              double h, bool bold);

// The report window's box: 9 point, centred.
inline void drawTextWithRectangle(PdfWriter& pdf, const QString& text, long fill_colour,
                                  long draw_mode, double x, double y, double w, double h,
                                  bool bold) {
  draw_text_with_rectangle(pdf, text, fill_colour, 9, 0, draw_mode, x, y, w, h, bold);
}

// The text cut at every CR LF and into pieces of 23 characters, one output line each, at a
// pitch of 11 units from y; a piece wider than max_width (when given) is cut further so every
// line stays within it. Returns the number of lines drawn.
int write_wrapped_text(PdfWriter& pdf, const QString& text, double x, double y, double max_width = 0);

// The largest size from size down to 5 points at which text in the current font fits width.
int fitting_size(PdfWriter& pdf, const QString& text, double width, int size);

// One line of text at (x, y) in the current font, made smaller when needed to fit width.
void text_within(PdfWriter& pdf, const QString& text, double x, double y, double width);

// Places the logo at (x, y) at its own size and returns its width in points; 0 without placing
// anything (and without the writer's message boxes) when the file is missing or no JPEG the
// writer takes. The logo is installed with the program, so this is logged as a fault.
double place_logo(PdfWriter& pdf, const QString& logo_file, double x, double y);

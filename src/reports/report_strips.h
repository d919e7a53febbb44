#pragma once
// The recorded marker/ECG and threshold strips of a report: the implant's log drawn record by
// record onto a paper-like strip canvas, each full strip encoded as JPEG and placed on the PDF
// page, four strips a page.

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include "common/program_state.h"
#include "docwriters/pdf_writer.h"

class ImplantFile;

// The strip canvas and its drawing state.
class StripCanvas {
 public:
  static constexpr int W = 633, H = 153;    // outer size in pixels
  static constexpr int Wi = 629, Hi = 149;  // drawable area inside the border

  StripCanvas();
  // The font of the strip's labels.
  static QFont label_font();
  void init_ecg();
  void clear();
  // Draws one record (45 or 51 bytes) at the current strip column; thx: threshold log labels.
  void draw_record(const QByteArray& rec, bool thx);
  int x0 = 0;
  const QImage& image() const { return img_; }
  // The drawable area (Wi x Hi) as the strip put on the page.
  QImage drawable() const;

  int B = 0, M = 0, S = 1, O = 0;  // baseline, marker line, scale, offset
  int prev_y = 0;

 private:
  QImage img_;
  int c_ = 0;
};

// Draws the strips of the implant's marker log (or threshold log when thx) onto pdf, starting on
// the caller's open page (unit points) and adding pages as they fill; the last page stays open.
// Throws on a failure of the file or the encoder.
void marker_strip_pages(PdfWriter& pdf, ProgramState& st, ImplantFile& file, bool keep_path, bool thx);

// The strip section of a report: its title at (x, y) in the current font, black, unit points,
// then marker_strip_pages with is_thx_view set for the strip reader and cleared again, also after a
// failure.
void marker_strip_section(PdfWriter& pdf, ProgramState& st, ImplantFile& file, bool thx, double x,
                          double y);

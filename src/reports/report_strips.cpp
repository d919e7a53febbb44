/*
 * Draws the records of a marker or threshold log as ECG strips and sets the strips on PDF pages,
 * four to a page. StripCanvas keeps the drawing state between records: each record fills 11 pixel
 * columns from x0, and the caller moves x0 on. When a strip is full or the log ends, its image is
 * copied, encoded as JPEG, placed on the page and the canvas is wiped for the next one. Failures
 * leave as exceptions, so the caller has to be ready for them.
 */
#include "reports/report_strips.h"

#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

#include "common/cell_font.h"
#include "common/numbers.h"
#include "docwriters/bitmap_holder.h"
#include "docwriters/jpeg_encoder.h"
#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/report_params.h"

namespace {

int nearest(double v) { return int(num::to_whole(v)); }

const QColor kGrid(238, 238, 238);
const QColor kMarkerLine(153, 153, 153);
const QColor kTrace(255, 0, 0);
const QColor kVentricle(0, 0, 0);
const QColor kAtrium(240, 0, 240);
const QColor kAtrialText(255, 0, 255);

// x and y are the top left corner of the text; anything beyond the 200 by 12 box is clipped.
void text_at(QPainter& g, int x, int y, const QString& t, const QColor& colour) {
  g.setPen(colour);
  g.drawText(QRect(x, y, 200, 12), Qt::AlignLeft | Qt::AlignTop, t);
}

// The interval under a mark: the record's four characters as they stand, "STAR" and dashes
// included, then "ms".
QString interval_text(const QString& text) { return text + QStringLiteral("ms"); }

void tick(QPainter& g, const QColor& pen, int x, int y1, int y2) {
  g.setPen(pen);
  g.drawLine(x, y1, x, y2);
}

}  // namespace

// The labels: a cell 10 pixels high, characters 5 wide on average, weight 400.
QFont StripCanvas::label_font() { return arial_by_cell(10, 5, 400); }

StripCanvas::StripCanvas() : img_(W, H, QImage::Format_RGB32) { init_ecg(); }

// Works out the drawing heights from H; the order matters, as S needs B and O needs both. B, about
// three quarters down, is where the trace starts, and M is the line the marks stand on.
void StripCanvas::init_ecg() {
  const int half = nearest(H / 2.0);
  const int quarter = nearest(H / 4.0);
  B = quarter + half;
  M = quarter + 10;
  S = nearest(6 - (H - B - 5) / 22.0);
  // S is a divisor in the next line and again in draw_record, so it must not fall below 1.
  if (S <= 0) S = 1;
  O = nearest(B - 132.0 / S);
  prev_y = B;
  x0 = 0;
  c_ = 0;
  clear();
}

void StripCanvas::clear() { img_.fill(Qt::white); }

// A deep copy, so the canvas can be cleared while the returned strip is still in use.
QImage StripCanvas::drawable() const { return img_.copy(0, 0, Wi, Hi); }

// A record holds 11 samples of three bytes (0 to 32), the atrial code and position (33, 34), the
// ventricular ones (35, 36) and two four-character texts (37, 41). A threshold record adds a
// six-character step at 45, which is joined to the mark labels. A record shorter than 45 bytes
// draws nothing.
void StripCanvas::draw_record(const QByteArray& rec, bool thx) {
  if (rec.size() < 45) return;
  QPainter g(&img_);
  g.setRenderHint(QPainter::Antialiasing, false);
  g.setFont(StripCanvas::label_font());
  const auto u8 = [&](int i) { return int(std::uint8_t(rec[i])); };
  int a_code = u8(33), a_pos = u8(34), v_code = u8(35), v_pos = u8(36);
  QString a_text = QString::fromLatin1(rec.mid(37, 4));
  QString v_text = QString::fromLatin1(rec.mid(41, 4));
  const QString step = thx && rec.size() >= 51 ? QString::fromLatin1(rec.mid(45, 6)) : QString();
  const auto label = [&](const char* plain) {
    return thx ? QString::fromLatin1(plain) + QLatin1Char('-') + step : QString::fromLatin1(plain);
  };

  // The first record of a strip draws the vertical grid for the whole width, before any mark or
  // trace, so these stay on top. The lines fall at x 21, 43, 65 and so on.
  if (x0 == 0) {
    for (c_ = 0; c_ <= W; c_ += 11)
      if (c_ % 22 == 0) tick(g, kGrid, c_ - 1, 0, H - 1);
  }
  // A test's first event: START above the strip where the record begins.
  if (v_text == QLatin1String("STAR")) text_at(g, x0, 2, QStringLiteral("START"), Qt::black);
  if (a_text == QLatin1String("STAR")) text_at(g, x0, 2, QStringLiteral("START"), kAtrialText);

  for (c_ = 0; c_ <= 10; ++c_) {
    const int x = x0 + c_;
    g.setPen(kMarkerLine);
    g.drawPoint(x, M);
    // Only positions 0 to 10 can match a column; a mark with a higher position is not drawn.
    // Sensed ticks go down from M, paced ones up.
    if (a_code != 0 && a_pos == c_) {
      if (a_code == 1) {
        tick(g, kAtrium, x, M, M + 15);
        text_at(g, x, M + 35, label("AS"), kAtrialText);
      } else if (a_code == 3) {
        tick(g, kAtrium, x, M, M - 15);
        text_at(g, x, M + 35, label("AP"), kAtrialText);
      } else if (a_code == 6) {
        tick(g, kAtrium, x, M, M + 15);
        tick(g, kAtrium, x, M, M - 15);
        text_at(g, x, M + 35, label("AS"), kAtrialText);
        text_at(g, x, M - 35, label("AP"), kAtrialText);
      }
      text_at(g, x, M + 25, interval_text(a_text), kAtrialText);
      a_code = 0;
    }
    // The low four bits give the column, the high four the distance to the second tick: 0x53 means
    // column 3 and a second tick nearest(1.2 * 5) = 6 pixels further right.
    if (v_code != 0 && (v_pos & 0x0F) == c_) {
      const int n = v_pos >> 4;
      const int xl = x + nearest(1.2 * n);
      // With bits 4 and 128 set outside the threshold view, bit 64 decides which chamber stands at
      // x: code 196 puts LV at x and VP at xl, code 132 the other way round. Bit 32 leaves out the
      // VP tick and label.
      const bool lv_first = v_code & 64, lv_only = v_code & 32;
      const QColor k = kVentricle;
      // The exact codes 2 and 6 are tested first, because 6 also has bit 4 set and would otherwise
      // be drawn as a plain VP.
      if (v_code == 2) {
        tick(g, k, x, M, M + 15);
        text_at(g, x, M - 25, label("VS"), k);
      } else if (v_code == 6) {
        tick(g, k, x, M, M + 15);
        tick(g, k, x, M, M - 15);
        text_at(g, x, M + 25, label("VS"), k);
        text_at(g, x, M - 25, label("VP"), k);
      } else if ((v_code & 4) && !(v_code & 128)) {
        tick(g, k, x, M, M - 15);
        text_at(g, x, M - 25, label("VP"), k);
      } else if ((v_code & 4) && (v_code & 128) && thx) {
        text_at(g, x, M - 25, label("LV"), k);
      } else if ((v_code & 4) && (v_code & 128) && lv_first) {
        tick(g, k, x, M, M - 15);
        if (!lv_only) tick(g, k, xl, M, M - 15);
        text_at(g, x - 11, M - 20, QStringLiteral("LV"), k);
        if (!lv_only) text_at(g, x - 11 + 2 * n, M - 25, QStringLiteral("VP"), k);
      } else if ((v_code & 4) && (v_code & 128)) {
        if (!lv_only) tick(g, k, x, M, M - 15);
        tick(g, k, xl, M, M - 15);
        if (!lv_only) text_at(g, x - 11, M - 20, QStringLiteral("VP"), k);
        text_at(g, x - 11 + 2 * n, M - 25, QStringLiteral("LV"), k);
      }
      // Written for any code other than 0, even one that matched none of the branches above.
      text_at(g, x, M - 35, interval_text(v_text), k);
      v_code = 0;
    }
    g.setPen(kGrid);
    for (int y = nearest(H / 3.0); y <= nearest(H - 1.0); y += 22) g.drawPoint(x, y);
    // The three bytes are averaged and turned upside down, so larger samples stand higher. With S
    // at 2, bytes 200, 205 and 210 average 205 and give y = O + 25.
    const int s = u8(3 * c_) + u8(3 * c_ + 1) + u8(3 * c_ + 2);
    const int a = nearest(s / 3.0);
    const int y = O + nearest((255 - a) / double(S));
    // A vertical line from the previous height keeps the trace joined. prev_y outlives the record
    // and clear(), so records have to be drawn in log order.
    tick(g, kTrace, x, prev_y, y);
    prev_y = y;
  }
}

void marker_strip_pages(PdfWriter& pdf, ProgramState& st, ImplantFile& file, bool keep_path, bool thx) {
  StripCanvas canvas;
  int free_strips = 4;
  const int rec_len = thx ? 51 : 45;
  if (!file.open_log_file(st, thx ? kThresholdLogExt : kMarkerLogExt, rec_len, keep_path,
                          FileUse::read))
    throw PdfError(file.error().toStdString());
  // A private folder for the strip image the writer reads back.
  QTemporaryDir tmp;
  if (!tmp.isValid()) throw PdfError("No temporary folder for the strip images");
  const QString jpg = tmp.path() + QStringLiteral("/strip.jpg");
  double P = std::floor(StripCanvas::Hi / 10.0);
  const qint64 n = file.complete_records();
  for (qint64 r = 1; r <= n; ++r) {
    const QByteArray rec = file.read_record(r);
    // Covers a failed read as well as a short one; the log is closed before the exception leaves.
    if (rec.size() != rec_len) {
      file.close();
      throw PdfError(file.error().toStdString());
    }
    canvas.draw_record(rec, thx);
    canvas.x0 += 11;
    // Carries on until x0 comes within 22 pixels of Wi; the last record sends the strip out even
    // when it is only part filled.
    if (canvas.x0 < StripCanvas::Wi - 22 && r != n) continue;
    const double pw = pdf.page_width_points(), ph = pdf.page_height_points();
    // The page is finished only when a fifth strip needs room, so a log that fills exactly four
    // leaves no empty page behind. The last page stays open, without the number and frame drawn
    // here.
    if (free_strips == 0) {
      free_strips = 4;
      P = std::floor(StripCanvas::Hi / 10.0);
      pdf.set_text_colour(QVariant(qint64(0)));
      pdf.write_text(QString::number(pdf.current_page()), pw / 2, ph - 10);
      pdf.set_draw_colour(QVariant(qint64(0)));
      pdf.set_draw_mode(0);
      pdf.draw_rectangle(15, 15, pw - 30, ph - 35);
      pdf.draw_rectangle(17, 17, pw - 34, ph - 39);
      pdf.end_page();
      pdf.new_page();
    }
    // Back at 0, x0 makes the next record draw the grid again on the wiped canvas; the copy has to
    // be taken before clear().
    canvas.x0 = 0;
    const QImage strip = canvas.drawable();
    canvas.clear();
    BitmapHolder holder;
    int bits = 0;
    holder.CopyStdPicture(strip, bits);
    JpegEncoder enc;
    enc.SampleHDC(holder.hdc(), holder.Width(), holder.Height(), 0, 0);
    QFile::remove(jpg);
    if (enc.SaveFile(jpg) != 0) {
      file.close();
      throw PdfError("The strip image could not be written");
    }
    double w = pw - 35, h = StripCanvas::H - 15;
    pdf.draw_image(jpg, 20, P + 20, w, h);
    QFile::remove(jpg);
    --free_strips;
    P += StripCanvas::Hi / 4.0 + 160;
  }
  file.close();
}

void marker_strip_section(PdfWriter& pdf, ProgramState& st, ImplantFile& file, bool thx, double x,
                          double y) {
  pdf.set_text_colour(QVariant(qint64(0)));
  // marker_strip_pages places everything from page sizes in points, so the unit has to be set
  // before it runs.
  pdf.set_unit(0);
  pdf.write_text(thx ? QStringLiteral("Threshold Marker/ECG Record")
                     : QStringLiteral("Marker/ECG Record"),
                 x, y);
  st.is_thx_view = thx;
  try {
    marker_strip_pages(pdf, st, file, st.is_log_chosen, thx);
  } catch (...) {
    // The flag is put back on failure too, so that later work does not run with the threshold view
    // still set; the bare throw passes the same exception on.
    st.is_thx_view = false;
    throw;
  }
  st.is_thx_view = false;
}

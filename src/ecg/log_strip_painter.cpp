/*
 * Reads stored log records and paints them as strips, 11 pixel columns to a record.
 * read_view_record turns either kind of log record into one ViewRecord, and LogStripPainter
 * derives its geometry once from the strip size and then draws from it. draw_record puts down
 * markers and captions column by column, with the trace on top. The height where the trace ended
 * is carried from one call to the next, so adjoining records must be drawn left to right, with
 * restart_trace before a strip that does not continue the last one.
 */
#include "ecg/log_strip_painter.h"

#include <QFontMetrics>

#include "common/cell_font.h"
#include "common/numbers.h"
#include "ecg/ecg_records.h"
#include "ecg/record_file.h"
#include "ecg/recording_check.h"

namespace {

const QColor kMagenta(255, 0, 255);
const QColor kAtrialPen(240, 0, 240);
const QColor kTrace(255, 0, 0);
const QColor kGrid(238, 238, 238);
const QColor kBaseline(153, 153, 153);
constexpr int kTick = 15;

int round_i(double x) { return int(num::to_whole(x)); }

// The fields both record kinds carry.
template <class Record>
ViewRecord view_of(const Record& r) {
  // step_text stays empty here; read_view_record fills it for threshold records.
  ViewRecord v;
  v.samples = r.samples;
  v.a_code = r.a_code;
  v.a_pos = r.a_pos;
  v.v_code = r.v_code;
  v.v_pos = r.v_pos;
  v.a_text = r.a_text;
  v.v_text = r.v_text;
  return v;
}

}  // namespace

std::optional<ViewRecord> read_view_record(const QString& path, long long n, bool thx,
                                           bool* damaged) {
  // Cleared first, so a record past the end or an unreadable file is not reported as damaged.
  if (damaged) *damaged = false;
  const int len = thx ? kThresholdRecordLen : kMarkerRecordLen;
  const auto bytes = record_file::read_record(path, n, len);
  if (!bytes) return std::nullopt;
  if (!is_recording_record(QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                      qsizetype(bytes->size())),
                           thx)) {
    if (damaged) *damaged = true;
    return std::nullopt;
  }
  if (thx) {
    const auto r = ThresholdLogRecord::from_bytes(*bytes);
    if (!r) return std::nullopt;
    ViewRecord v = view_of(*r);
    v.step_text = r->step_text;
    return v;
  }
  const auto r = MarkerLogRecord::from_bytes(*bytes);
  if (!r) return std::nullopt;
  return view_of(*r);
}

long long view_record_count(const QString& path, bool thx) {
  const auto size = record_file::size(path);
  return size ? whole_records(*size, thx ? kThresholdRecordLen : kMarkerRecordLen) : 0;
}

LogStripPainter::LogStripPainter(int strip_w, int strip_h, bool threshold_log)
    : w_(strip_w), h_(strip_h), thx_(threshold_log) {
  // A strip 196 high gives marker_y_ 59, trace_base_y_ 147, trace_div_ 6 - 44 / 22 = 4 and
  // trace_ofs_ 147 - 33 = 114. Taller strips get a smaller divisor and so a larger trace.
  marker_y_ = round_i(h_ / 4.0) + 10;
  trace_base_y_ = round_i(h_ / 2.0) + round_i(h_ / 4.0);
  trace_div_ = round_i(6 - (h_ - trace_base_y_ - 5) / 22.0);
  // At a height of 548 the formula reaches 0, which the next line and draw_record would divide by.
  if (trace_div_ <= 0) trace_div_ = 1;
  trace_ofs_ = round_i(trace_base_y_ - 132.0 / trace_div_);
  trace_prev_y_ = trace_base_y_;
  // Every text on the strip: a cell 12 pixels high, characters 5 wide on average, weight 500.
  font_ = arial_by_cell(12, 5, 500);
}

void LogStripPainter::draw_grid(QPainter& p) const {
  p.setPen(kGrid);
  for (int x = 0; x <= w_; x += kGridStep) p.drawLine(x, 0, x, h_ - 1);
}

void LogStripPainter::text(QPainter& p, int x, int y, const QString& s) const {
  p.setFont(font_);
  // drawText places the baseline, so the ascent is added to make y the top of the text.
  p.drawText(QPoint(x, y + QFontMetrics(font_).ascent()), s);
}

void LogStripPainter::paced_tick(QPainter& p, int x, const QString& label) const {
  p.drawLine(x, marker_y_, x, marker_y_ - kTick + 1);
  text(p, x - 11, marker_y_ - 25, label);
}

void LogStripPainter::draw_record(QPainter& p, int x0, ViewRecord rec) {
  const int ym = marker_y_;
  // Text gets a white box behind it, so captions stay readable over grid and ticks, and a later
  // caption covers an earlier one.
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(Qt::white);
  p.setPen(kBaseline);
  for (int c = 0; c <= 10; ++c) p.drawPoint(x0 + c, ym);
  // Code 0 means no event to draw. A position above 10 matches no column, so that event is left
  // out too.
  bool a_open = rec.a_code > 0;
  bool v_open = rec.v_code > 0;
  for (int c = 0; c <= 10; ++c) {
    const int x = x0 + c;
    // Clearing the text keeps the word from being drawn again at each further column and out of
    // the interval caption below.
    if (rec.v_text == "STAR") {
      p.setPen(Qt::black);
      text(p, x - 11, 2, "START");
      rec.v_text.clear();
    }
    if (rec.a_text == "STAR") {
      p.setPen(kMagenta);
      text(p, x - 11, 2, "START");
      rec.a_text.clear();
    }
    if (a_open && rec.a_pos == c) {
      QString label;
      p.setPen(kAtrialPen);
      // Sensed events tick downwards, paced ones upwards, and 6 does both. Another code gets no
      // tick or label, but still its interval caption.
      switch (rec.a_code) {
        case 1:
          p.drawLine(x, ym, x, ym + kTick - 1);
          label = "AS";
          break;
        case 3:
          p.drawLine(x, ym, x, ym - kTick + 1);
          label = "AP";
          break;
        case 6:
          p.drawLine(x, ym, x, ym + kTick - 1);
          p.drawLine(x, ym, x, ym - kTick + 1);
          label = "AS";
          break;
        default: break;
      }
      p.setPen(kMagenta);
      const auto put_label = [&](const QString& l) {
        text(p, x - 11, ym + 30, thx_ ? l + "-" + rec.step_text : l);
      };
      if (!label.isEmpty()) put_label(label);
      if (rec.a_code == 6) put_label("AP");
      text(p, x - 11, ym + 10, rec.a_text + "ms");
      a_open = false;
    }
    // v_pos holds two values: the low four bits are the column, the rest the distance to a second
    // tick in steps of 2 pixels. 53 (0x35) means column 5 and a second tick 6 pixels to the right.
    if (v_open && (rec.v_pos & 15) == c) {
      p.setPen(Qt::black);
      const int k = rec.v_code & 31;
      const auto lab = [&](const QString& l) { return thx_ ? l + "-" + rec.step_text : l; };
      if (k == 2 || k == 6) {
        p.drawLine(x, ym, x, ym + kTick - 1);
        text(p, x - 11, ym - 25, lab("VS"));
      }
      if ((k & 4) == 4) {
        // With 128 set there can be two paced ticks: 64 puts LV first, otherwise VP comes first,
        // and 32 drops the VP tick. So 196 (128 + 64 + 4) draws LV at x and VP at x2, and 228
        // draws LV alone.
        const bool biv = (rec.v_code & 128) != 0;
        const int x2 = x + 2 * (rec.v_pos >> 4);
        if (!biv) {
          paced_tick(p, x, lab("VP"));
        } else if (thx_) {
          paced_tick(p, x, "LV-" + rec.step_text);
        } else if (rec.v_code & 64) {
          paced_tick(p, x, "LV");
          if (!(rec.v_code & 32)) {
            p.drawLine(x2, ym, x2, ym - kTick + 1);
            text(p, x2, ym - 25, "VP");
          }
        } else {
          if (!(rec.v_code & 32)) paced_tick(p, x, "VP");
          p.drawLine(x2, ym, x2, ym - kTick + 1);
          text(p, x2, ym - 25, "LV");
        }
      }
      text(p, x - 11, ym - 45, rec.v_text + "ms");
      v_open = false;
    }
    p.setPen(kGrid);
    // The horizontal grid is built from one dot per column, before the trace so that the trace
    // covers it.
    for (int y = round_i(h_ / 3.0); y <= h_ - 1; y += kGridStep) p.drawPoint(x, y);
    // Three samples make one column, so the 33 samples fill exactly columns 0 to 10.
    const int m = round_i((rec.samples[std::size_t(3 * c)] + rec.samples[std::size_t(3 * c + 1)] +
                           rec.samples[std::size_t(3 * c + 2)]) /
                          3.0);
    // Larger samples lie higher. On the 196 pixel strip a mean of 255 gives y 114, and 123 gives
    // 114 + 132 / 4 = 147, the base line.
    const int y = trace_ofs_ + round_i((255 - m) / double(trace_div_));
    p.setPen(kTrace);
    // A vertical stroke from the last height joins the columns without gaps, also across two
    // records.
    p.drawLine(x, trace_prev_y_, x, y);
    p.drawLine(x, y, x + 1, y);
    trace_prev_y_ = y;
  }
}

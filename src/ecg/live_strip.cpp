/*
 * Draws the live ECG trace, marker ticks and event texts packet by packet, and works out the heart
 * rate from the same samples. After init() has sized both surfaces, draw_packet() walks the
 * packet's columns on the drawing surface, wrapping at kStripCols, and copies columns that are 111
 * behind onto the view surface. An event's text is first painted whole in the staging area at
 * kTextX, then carried onto the strip one column per drawn column, so a text usually spans several
 * packets. After the columns, the resting level is updated and the packet's peak is tested against
 * it for a beat.
 */
#include "ecg/live_strip.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/cell_font.h"
#include "common/message_box.h"
#include "common/numbers.h"

namespace {

const QColor kMagenta(255, 0, 255);
const QColor kTraceRed(255, 0, 0);
const QColor kGrid(0xEE, 0xEE, 0xEE);
const QColor kMarkerLine(0x99, 0x99, 0x99);
constexpr int kTick = 15;
constexpr int kVTextY = 70;
// The drawing surface also holds the staging area of the event texts right of the strip.
constexpr int kMinDrawWidth = LiveStrip::kTextX + 160;

int cint(double x) { return int(num::to_whole(x)); }

// The event texts: a cell 12 pixels high, characters 5 wide on average, weight 500, Arial.
QFont strip_label_font() { return arial_by_cell(12, 5, 500); }

}  // namespace

// A QFontMetrics is a snapshot of its font, so both are taken only after the fonts are fully set;
// a later font change needs new metrics too.
LiveStrip::LiveStrip() {
  label_font_ = strip_label_font();
  window_font_ = QFont("Liberation Sans");
  window_font_.setPointSizeF(8.25);
  label_metrics_ = QFontMetrics(label_font_);
  window_metrics_ = QFontMetrics(window_font_);
}

// Width and height are raised to at least 1 so the surfaces always have a valid size. Drawing,
// copy and view columns all restart at 0 together, which sets up the lag between them again.
void LiveStrip::init(ProgramState& st, int width, int height, int inner_width, int inner_height) {
  strip_w_ = std::max(1, width);
  strip_h_ = std::max(1, height);
  inner_w_ = inner_width;
  inner_h_ = inner_height;
  baseline_y_ = cint(strip_h_ / 2.0);
  marker_line_y_ = cint(strip_h_ / 4.0);
  rest_y_ = cint(strip_h_ / 4.0) + cint(strip_h_ / 2.0);
  st.ecg_scale = 20;
  // The beat level is a level of the raw samples, never of the strip's height on the screen (a
  // taller strip would ask for a higher sample than a beat reaches). It starts at the level of
  // the strip's drawn height and then follows the trace's own resting level.
  const int ref_rest = cint(kBeatReferenceHeight / 4.0) + cint(kBeatReferenceHeight / 2.0);
  // With the reference height of 161 the divisor comes to 4, which puts the first beat level 33
  // below ref_rest. The check below keeps the division from ever meeting zero.
  hr_level_div_ = cint(6 - (kBeatReferenceHeight - ref_rest - 5) / 22.0);
  if (hr_level_div_ <= 0) hr_level_div_ = 1;
  hr_level_ = cint(ref_rest - 132.0 / hr_level_div_);
  // With the old medians gone, the first packet drawn after the set-up alone decides the resting
  // level.
  rest_medians_.clear();

  col_count_ = 0;
  prev_y_ = rest_y_;
  st.mk.a_event_col = 0;
  st.mk.v_event_col = 0;
  draw_col_ = 0;
  v_mark_x_ = 450;

  // A surface that cannot be made is reported; the set-up goes on without it.
  const auto report = [](const char* text) {
    MessageRequest m;
    m.text = text;
    message_box().ask(m);
  };
  // Every command's log entry sets the strip up again: surfaces of the same size are kept (and
  // cleared below) rather than made anew.
  const QSize draw_size(std::max(strip_w_, kMinDrawWidth), strip_h_ + 2);
  if (draw_.isNull() || draw_.size() != draw_size) draw_ = QImage(draw_size, QImage::Format_RGB32);
  if (draw_.isNull()) report("Bitmap Error");
  const QSize view_size(strip_w_, strip_h_ + 2);
  if (view_.isNull() || view_.size() != view_size) view_ = QImage(view_size, QImage::Format_RGB32);
  if (view_.isNull()) report("ECG Bitmap Error");
  clear();
  view_started_ = false;
  view_col_ = 0;
  copy_col_ = 0;
}

void LiveStrip::clear() {
  draw_.fill(Qt::white);
  view_.fill(Qt::white);
}

// The event texts are measured in the font they are drawn in, so that their copy onto the strip
// takes the whole text ("857ms", not "857m").
// The resting level is the median of the last packets' medians: a beat's few samples move
// neither, so the level stays where the trace rests between beats, whatever its offset and gain.
void LiveStrip::follow_resting_level(std::span<const std::uint8_t> samples) {
  // The array holds exactly one packet, so the caller must pass no more than kSamplesPerPacket
  // samples; draw_packet cuts the span to that.
  std::array<std::uint8_t, kSamplesPerPacket> sorted{};
  std::copy(samples.begin(), samples.end(), sorted.begin());
  std::nth_element(sorted.begin(), sorted.begin() + kSamplesPerPacket / 2, sorted.end());
  rest_medians_.push_back(sorted[kSamplesPerPacket / 2]);
  if (rest_medians_.size() > kRestPackets) rest_medians_.erase(rest_medians_.begin());
  std::vector<int> m(rest_medians_.begin(), rest_medians_.end());
  // An even count takes the upper of the two middle values: with 8 medians, the fifth smallest.
  // The copy in m is needed because nth_element reorders its input, and rest_medians_ must stay
  // oldest first for the erase above.
  std::nth_element(m.begin(), m.begin() + static_cast<long>(m.size() / 2), m.end());
  hr_level_ = m[m.size() / 2];
}

int LiveStrip::text_width(const QString& s) const {
  return std::max(label_metrics_.horizontalAdvance(s), window_metrics_.horizontalAdvance(s));
}

int LiveStrip::text_height() const {
  return std::max(label_metrics_.height(), window_metrics_.height());
}

// A vertical tick from from_y towards to_y, the end pixel left out as a line of the screen's
// drawing functions leaves it.
void LiveStrip::tick(QPainter& p, int x, int from_y, int to_y) {
  // QPainter's drawLine includes both end points, so the last pixel is taken off here: from 40 to
  // 25 paints rows 40 down to 26, 15 pixels. Equal ends would otherwise step past the start.
  if (from_y == to_y) return;
  const int last = to_y > from_y ? to_y - 1 : to_y + 1;
  p.drawLine(x, from_y, x, last);
}

// Wipes from y to the foot of the second line, out to the surface's right edge, so nothing of a
// longer earlier text remains beside a shorter new one. It opens its own painter on draw_, so the
// caller must have ended its own.
void LiveStrip::stage_text(int y, const QString& first, const QString& second, int second_y,
                           const QColor& colour) {
  QPainter p(&draw_);
  p.setFont(label_font_);
  p.setPen(colour);
  const int h = QFontMetrics(label_font_).height();
  p.fillRect(QRect(kTextX, y, draw_.width() - kTextX, second_y - y + h), Qt::white);
  p.drawText(QPoint(kTextX, y + QFontMetrics(label_font_).ascent()), first);
  p.drawText(QPoint(kTextX, second_y + QFontMetrics(label_font_).ascent()), second);
}

// Opens its own painter on draw_, so it must not run while draw_packet is painting. The next
// draw_packet calls carry the mark onto the strip like an event text.
void LiveStrip::stage_start_mark(bool ventricular) {
  if (draw_.isNull()) return;
  QPainter p(&draw_);
  p.setFont(label_font_);
  p.setPen(Qt::black);
  const int y = ventricular ? kVTextY : 0;
  p.drawText(QPoint(kTextX, y + QFontMetrics(label_font_).ascent()), "START");
  // The label is copied onto the strip as wide as its widest line: the mark counts as one.
  (ventricular ? v_label_text_ : a_label_text_) = QStringLiteral("START");
  if (ventricular) {
    v_label_pending_ = true;
    v_label_col_ = 0;
  } else {
    a_label_pending_ = true;
    a_label_col_ = 0;
    a_label_y_ = 0;
  }
}

// Called at the packet's first column, since events are drawn there. With draw_col_ at 44, an
// event of this packet counts from 44 and one of the previous packet from 33; below column 11 the
// place wraps to 318 near the strip's right end.
int LiveStrip::event_base(bool& prev_pkt, bool& state_prev_pkt) const {
  if (!prev_pkt) return draw_col_;
  prev_pkt = false;
  state_prev_pkt = false;
  return draw_col_ < kColumnsBack ? kStripCols - kColumnsBack : draw_col_ - kColumnsBack;
}

// Sensed events tick below the marker line, paced ones above, and code 6 both ways. Another code
// draws no tick but still stages the interval caption. The code is cleared in ev and in the
// program state, so the event is drawn once.
void LiveStrip::draw_atrial(QPainter& p, ProgramState& st, StripEvents& ev,
                            const QString& a_caption, DrawResult& r) {
  st.mk.event_offset_ticks = 0;
  const int base = event_base(ev.a_prev_pkt, st.mk.a_event_prev_pkt);
  a_mark_x_ = base + ev.a_col;
  const int y = marker_line_y_;
  p.setPen(kMagenta);
  const bool test = stream_under_test(st);
  const QString step = st.thr.step_text;
  bool drawn = true;
  switch (ev.a_code) {
    case 3:
      tick(p, a_mark_x_, y, y - kTick);
      a_label_text_ = test ? "AP-" + step : "AP";
      break;
    case 1:
      tick(p, a_mark_x_, y, y + kTick);
      a_label_text_ = test ? "AS-" + step : "AS";
      break;
    case 6:
      tick(p, a_mark_x_, y, y - kTick);
      tick(p, a_mark_x_, y - kTick, y + kTick);
      a_label_text_ = test ? "AS-AP-" + step : "AS-AP";
      break;
    default: drawn = false; break;
  }
  if (drawn) {
    a_label_y_ = y + 20;
    if (test) {
      r.step_text = step;
      r.step_text_set = true;
    }
  }
  ev.a_code = 0;
  st.mk.a_event_code = 0;
  // Qt allows one painter at a time on an image, and stage_text needs its own. begin() resets pen
  // and font, so draw_packet sets its pen again before each drawing step.
  p.end();
  stage_text(0, a_caption + "ms", a_label_text_, text_height() + 2, kMagenta);
  p.begin(&draw_);
  a_label_pending_ = true;
  a_label_col_ = 0;
}

// Bits are tested, so code 6 first passes through the pacing branch and is then given its own
// label and a tick through both sides of the line. Code 132 contains bit 4 and differs from a
// plain VP only in its label during a test.
void LiveStrip::draw_ventricular(QPainter& p, ProgramState& st, StripEvents& ev,
                                 const StripBiv& biv, const QString& v_caption, DrawResult& r) {
  st.mk.event_offset_ticks = 0;
  const int base = event_base(ev.v_prev_pkt, st.mk.v_event_prev_pkt);
  v_mark_x_ = base + ev.v_col;
  const int y = marker_line_y_;
  p.setPen(Qt::black);
  const bool test = stream_under_test(st);
  const QString step = st.thr.step_text;
  const int code = ev.v_code;
  if ((code & 4) == 4) {
    if (test) {
      v_label_text_ = ((code & 132) == 132 ? "LV-" : "VP-") + step;
      tick(p, v_mark_x_, y, y - kTick);
    } else if (!biv.on) {
      v_label_text_ = "VP";
      tick(p, v_mark_x_, y, y - kTick);
    } else {
      // The second tick lies two columns right per delay step: an event at column 49 with index 10
      // gives 69. It is only noted here, because a later packet wipes its columns before drawing
      // and would erase a tick placed ahead.
      lv_mark_x_ = v_mark_x_ + 2 * biv.alv_delay_idx;
      const bool first = biv.lv_first_on == 1;
      const bool only = biv.lv_only_on != 0;
      v_label_text_ = first ? (only ? "LV" : "LV VP") : (only ? " LV" : "VP LV");
      // When only the LV is paced and it does not come first, this tick is left out and the
      // delayed one stands alone. When it is first and only, this tick is drawn and draw_packet
      // skips the delayed one.
      if (first || !only) tick(p, v_mark_x_, y, y - kTick);
    }
  } else if (code == 2) {
    v_label_text_ = test ? "VS-" + step : "VS";
    tick(p, v_mark_x_, y, y + kTick);
  }
  if (code == 6) {
    v_label_text_ = test ? "VS-VP -" + step : "VS-VP";
    tick(p, v_mark_x_, y - kTick, y + kTick);
  }
  if (test && ((code & 4) == 4 || code == 2)) {
    r.step_text = step;
    r.step_text_set = true;
  }
  ev.v_code = 0;
  st.mk.v_event_code = 0;
  p.end();
  stage_text(kVTextY, v_caption + "ms", v_label_text_, text_height() + kVTextY + 2, Qt::black);
  p.begin(&draw_);
  v_label_pending_ = true;
  v_label_col_ = 0;
}

// With a missing surface or a short packet it returns before touching anything: the codes in ev
// stay set, no column advances and the beat interval does not grow.
LiveStrip::DrawResult LiveStrip::draw_packet(ProgramState& st,
                                             std::span<const std::uint8_t> samples, StripEvents& ev,
                                             const StripBiv& biv, const QString& a_caption,
                                             const QString& v_caption) {
  DrawResult r;
  if (draw_.isNull() || view_.isNull() || samples.size() < kSamplesPerPacket) return r;
  copied_this_packet_ = false;
  QPainter p(&draw_);
  // Wipes one column more than the packet fills, leaving a white gap ahead of the trace. At the
  // wrap this falls right of the strip, so the first 12 columns are wiped separately below.
  p.fillRect(QRect(draw_col_, 0, 12, strip_h_ + 1), Qt::white);
  const int th = text_height();
  for (int n = 0; n < kColumnsPerPacket; ++n) {
    if (draw_col_ > kStripCols) {
      draw_col_ = 0;
      prev_x_ = 0;
      p.fillRect(QRect(0, 0, 12, strip_h_), Qt::white);
    }
    if (view_col_ > inner_w_ - 3) view_col_ = 0;
    if (copy_col_ > kStripCols) copy_col_ = 0;

    // Columns 0 to 329 hold exactly 15 grid steps of 22, so the lines fall on the same columns
    // each time round.
    if (col_count_ % kGridStep == 0) {
      p.setPen(kGrid);
      tick(p, draw_col_, 0, strip_h_);
    }
    p.setPen(kMarkerLine);
    p.drawPoint(draw_col_, marker_line_y_);
    ++col_count_;

    if (ev.a_code > 0) draw_atrial(p, st, ev, a_caption, r);
    if (ev.v_code > 0) draw_ventricular(p, st, ev, biv, v_caption, r);

    // A mark of 0 means none is waiting. The test is >= because an event of the previous packet
    // can put the mark at a column already passed.
    if (biv.on && draw_col_ >= lv_mark_x_ && lv_mark_x_ > 0) {
      p.setPen(Qt::black);
      if (!(biv.lv_first_on == 1 && biv.lv_only_on != 0))
        tick(p, lv_mark_x_, marker_line_y_, marker_line_y_ - kTick);
      lv_mark_x_ = 0;
    }

    // The copied column is opaque and covers what is under it, so the texts go on before the lower
    // grid points and the trace. Once the wider of the two lines has been copied, the staging area
    // is wiped and the text dropped.
    if (a_label_pending_) {
      const int w = std::max(text_width(a_caption + "ms"), text_width(a_label_text_));
      const int h = cint(2.0 * th + 2);
      if (a_label_col_ < w) {
        const QImage col = draw_.copy(kTextX + a_label_col_, 0, 1, h);
        p.drawImage(draw_col_, a_label_y_, col);
        ++a_label_col_;
      } else {
        p.fillRect(QRect(kTextX, 0, cint(w + kTextX + 10) - kTextX, cint(2.0 * th + 5)), Qt::white);
        a_label_pending_ = false;
        a_label_text_.clear();
      }
    }
    if (v_label_pending_) {
      const int w = std::max(text_width(v_caption + "ms"), text_width(v_label_text_));
      const int h = cint(2.0 * th + 2);
      if (v_label_col_ < w) {
        const QImage col = draw_.copy(kTextX + v_label_col_, kVTextY, 1, h);
        p.drawImage(draw_col_, 0, col);
        ++v_label_col_;
      } else {
        p.fillRect(QRect(kTextX, kVTextY, cint(w + kTextX) - kTextX, cint(2.0 * th + 72) - kVTextY),
                   Qt::white);
        v_label_pending_ = false;
        v_label_text_.clear();
      }
    }

    p.setPen(kGrid);
    for (double y = strip_h_ / 2.0; y <= strip_h_ - 1; y += kGridStep)
      p.drawPoint(draw_col_, cint(y));

    p.setPen(kTraceRed);
    // Three samples share a column, joined by lines from the last point. Sample 255 lies on the
    // baseline row and lower ones further down: 200 gives 23 rows below. The highest sample and
    // its index are kept for the beat test.
    for (int k = 3 * n; k < 3 * n + 3; ++k) {
      const int s = samples[std::size_t(k)];
      if (s > hr_peak_) {
        hr_peak_ = s;
        hr_peak_idx_ = k;
      }
      const int y = baseline_y_ + int(num::Int((255 - s) / 2.3));
      p.drawLine(prev_x_, prev_y_, draw_col_, y);
      prev_x_ = draw_col_;
      prev_y_ = y;
    }

    ++draw_col_;
    // The lag lets texts and events set back into the previous packet land before their columns
    // are copied. view_started_ keeps the copy going once draw_col_ has wrapped to a small value.
    // While frozen, drawing goes on but the view and its cursor stand still.
    if (!st.ecg_freeze_on && (draw_col_ > kViewLag - 1 || view_started_)) {
      p.end();
      const QImage col = draw_.copy(copy_col_, 0, 1, std::min(inner_h_ + 1, draw_.height()));
      QPainter v(&view_);
      v.drawImage(view_col_, 0, col);
      v.end();
      p.begin(&draw_);
      view_started_ = true;
      copied_this_packet_ = true;
      ++view_col_;
      ++copy_col_;
    }
  }
  p.end();

  follow_resting_level(samples.first(kSamplesPerPacket));
  // With ecg_scale at 20, a beat needs a peak at least 35 above the resting level, which already
  // includes this packet.
  if (hr_peak_ - 15 - hr_level_ >= st.ecg_scale) {
    // Samples count as 3 ms, a packet as 99. A peak at index 10 leaves 69 ms for the next
    // interval; eight packets without a beat add 792, and a peak at index 13 adds 39, making 900
    // ms and a rate of 66. Intervals of 300 ms or less leave the shown rate as it was.
    hr_interval_ms_ += 3 * hr_peak_idx_;
    if (last_beat_known_ && hr_interval_ms_ > 300)
      hr_text_ = QString::number(60000 / hr_interval_ms_);
    last_beat_known_ = true;
    hr_peak_ = hr_level_;
    hr_interval_ms_ = 99 - 3 * hr_peak_idx_;
    heart_visible_ = true;
  } else {
    hr_interval_ms_ += 99;
    heart_visible_ = false;
  }
  return r;
}

#pragma once
// The live ECG and marker strip: a drawing surface that each packet's 11 columns are drawn into
// (trace, marker line, grid, event ticks, event texts staged right of the strip's columns) and a
// view surface that the finished columns are copied to, trailing by 111 columns. The window
// stretches the view onto the strip picture and puts its cursor at cursor_x().

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <span>
#include <vector>

#include "common/program_state.h"
#include "ecg/stream_pair.h"

// Whether the stream is decoded, drawn and recorded as the threshold test's: while a test runs on
// the implant in hand, and not while the stream may be another patient's (a refusal as another
// implant's, another one named under the wand, another one read while the test's window is still
// open), whose beats no step of this test made.
inline bool stream_of_test_implant(const ProgramState& st) {
  return !st.stream_of_another && (!st.thr.implant || st.thr.implant == st.session_implant);
}
inline bool stream_under_test(const ProgramState& st) {
  return st.thr.running && stream_of_test_implant(st);
}

// What one packet's events look like to the strip, taken from the decoder before drawing.
struct StripEvents {
  int a_code = 0;  // 0 none, 1 AS, 3 AP, 6 both (other codes draw no tick)
  int v_code = 0;  // 0 none, 2 VS, 4 VP, 6 both; 132 LV paced in a threshold test
  int a_col = 0;
  int v_col = 0;
  bool a_prev_pkt = false;
  bool v_prev_pkt = false;
};

struct StripBiv {
  bool on = false;      // biv_on
  int lv_first_on = 0;  // implant values
  int lv_only_on = 0;
  int alv_delay_idx = 0;
};

class LiveStrip {
 public:
  static constexpr int kGridStep = 22;
  static constexpr int kStripCols = 329;   // highest drawing column
  static constexpr int kTextX = 400;       // staging area of the event texts
  static constexpr int kViewLag = 111;     // columns drawn before the view copy starts
  static constexpr int kColumnsBack = 11;  // a previous packet's event is drawn this far back
  static constexpr int kBeatReferenceHeight = 161;  // strip height the first beat level is for
  static constexpr std::size_t kRestPackets = 8;    // packets the resting level is taken over

  LiveStrip();

  // init_ecg for a picture of this size (its inner size for the cursor and the view's wrap).
  // Sets st.ecg_scale to 20. The caller skips it while a threshold test runs.
  void init(ProgramState& st, int width, int height, int inner_width, int inner_height);
  // clear: both surfaces white, cursor at 0.
  void clear();

  // The main window's font, whose text metrics size the copied event texts.
  void set_window_font(const QFont& f) {
    window_font_ = f;
    window_metrics_ = QFontMetrics(f);
  }

  // Atrial event (step 7.4) and ventricular event (7.5) texts: in a threshold test the labels
  // carry the step text; returns what goes into the record's step text ("" when nothing).
  struct DrawResult {
    QString step_text;
    bool step_text_set = false;
  };

  // Draws one packet's 11 columns (samples 3n..3n+2 in column n) with the events, and the
  // heart rate; a_caption and v_caption are atrial_interval_text and ventricular_interval_text. Clears the codes in `ev` as it
  // draws them.
  DrawResult draw_packet(ProgramState& st, std::span<const std::uint8_t> samples, StripEvents& ev,
                         const StripBiv& biv, const QString& a_caption, const QString& v_caption);

  // Start mark of a threshold test for the ventricle (at y 70 of the staging area) or atrium.
  void stage_start_mark(bool ventricular);

  const QImage& view() const { return view_; }
  // The font the event texts and the start mark are drawn in.
  const QFont& label_font() const { return label_font_; }
  const QImage& drawing() const { return draw_; }
  int cursor_x() const { return view_col_; }
  int width() const { return strip_w_; }
  int height() const { return strip_h_; }

  // Geometry (for tests and the window).
  int baseline_y() const { return baseline_y_; }
  int marker_line_y() const { return marker_line_y_; }
  int rest_y() const { return rest_y_; }
  int hr_level_div() const { return hr_level_div_; }
  int hr_level() const { return hr_level_; }
  int draw_col() const { return draw_col_; }
  bool view_started() const { return view_started_; }

  // Heart rate: the last rate shown ("" before the first), and whether the heart shows.
  const QString& heart_rate_text() const { return hr_text_; }
  bool heart_visible() const { return heart_visible_; }
  int hr_interval_ms() const { return hr_interval_ms_; }
  int hr_peak() const { return hr_peak_; }
  void set_hr_state(int peak, int interval_ms) {
    hr_peak_ = peak;
    hr_interval_ms_ = interval_ms;
    last_beat_known_ = true;
  }
  // The stream had a gap: the packets counted since the last beat are not the time that passed,
  // so the next beat starts the count again and shows no rate.
  void forget_last_beat() { last_beat_known_ = false; }
  // No more packets come (the link is gone): no rate is shown, the heart is hidden, and the first
  // beat of a new stream starts the count again.
  void stream_ended() {
    hr_text_.clear();
    heart_visible_ = false;
    forget_last_beat();
  }

  // Set while the view copy has started; the window closes a splash still showing.
  bool take_view_copy_started() {
    const bool b = copied_this_packet_;
    copied_this_packet_ = false;
    return b;
  }

 private:
  void tick(QPainter& p, int x, int from_y, int to_y);
  void follow_resting_level(std::span<const std::uint8_t> samples);
  int text_width(const QString& s) const;
  int text_height() const;
  void stage_text(int y, const QString& first, const QString& second, int second_y,
                  const QColor& colour);
  // The column an event's packet position counts from: this column, or kColumnsBack before it for
  // an event of the previous packet (whose flags it clears).
  int event_base(bool& prev_pkt, bool& state_prev_pkt) const;
  void draw_atrial(QPainter& p, ProgramState& st, StripEvents& ev, const QString& a_caption,
                   DrawResult& r);
  void draw_ventricular(QPainter& p, ProgramState& st, StripEvents& ev, const StripBiv& biv,
                        const QString& v_caption, DrawResult& r);

  QImage draw_;
  QImage view_;
  QFont label_font_;
  QFont window_font_;
  // Measured once per font: the strip measures its texts for every column it copies.
  QFontMetrics label_metrics_{QFont()};
  QFontMetrics window_metrics_{QFont()};

  int strip_w_ = 0, strip_h_ = 0, inner_w_ = 0, inner_h_ = 0;
  int baseline_y_ = 0, marker_line_y_ = 0, rest_y_ = 0;
  int hr_level_div_ = 1, hr_level_ = 0;

  int draw_col_ = 0, copy_col_ = 0, view_col_ = 0;
  bool view_started_ = false;
  int prev_x_ = 0, prev_y_ = 0;
  int col_count_ = 0;
  int a_mark_x_ = 0, v_mark_x_ = 450, lv_mark_x_ = 0;
  QString a_label_text_, v_label_text_;
  int a_label_y_ = 0;
  bool a_label_pending_ = false, v_label_pending_ = false;
  int a_label_col_ = 0, v_label_col_ = 0;

  int hr_peak_ = 0, hr_peak_idx_ = 0, hr_interval_ms_ = 0;
  bool last_beat_known_ = true;
  std::vector<int> rest_medians_;
  QString hr_text_;
  bool heart_visible_ = false;
  bool copied_this_packet_ = false;
};

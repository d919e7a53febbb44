#pragma once
// Draws stored records (marker or threshold log) as strip columns: the recording viewer's
// window and its printed strips use the same drawing.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// One record as the viewer reads it, from either log.
struct ViewRecord {
  std::array<std::uint8_t, 33> samples{};
  int a_code = 0, a_pos = 0, v_code = 0, v_pos = 0;
  QString a_text, v_text, step_text;
};

// Record n (from 1) of the file in the viewer's format; nullopt past the end or unreadable, and
// for a whole record that is no recording's (then *damaged is set: its place is left blank).
std::optional<ViewRecord> read_view_record(const QString& path, long long n, bool threshold_log,
                                           bool* damaged = nullptr);
// Whole records in the file (0 when missing, short or unreadable).
long long view_record_count(const QString& path, bool threshold_log);

class LogStripPainter {
 public:
  static constexpr int kGridStep = 22;

  // Geometry for a strip of this size in pixels.
  LogStripPainter(int strip_w, int strip_h, bool threshold_log);

  int marker_y() const { return marker_y_; }
  int trace_base_y() const { return trace_base_y_; }
  int trace_div() const { return trace_div_; }
  int trace_ofs() const { return trace_ofs_; }
  int width() const { return w_; }
  int height() const { return h_; }

  // Vertical grid lines at x = 0, 22, 44 ... over the whole strip.
  void draw_grid(QPainter& p) const;
  // draw_record: one record at strip_x (11 columns).
  void draw_record(QPainter& p, int strip_x, ViewRecord rec);
  void restart_trace() { trace_prev_y_ = trace_base_y_; }
  // The font of every text on the strip.
  const QFont& font() const { return font_; }

 private:
  void text(QPainter& p, int x, int y, const QString& s) const;
  void paced_tick(QPainter& p, int x, const QString& label) const;

  int w_, h_;
  bool thx_;
  int marker_y_, trace_base_y_, trace_div_, trace_ofs_;
  int trace_prev_y_;
  QFont font_;
};

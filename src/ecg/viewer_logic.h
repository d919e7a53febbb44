#pragma once
// The recording viewer's arithmetic: window span and scroll range over a recording, the
// calipers' interval and rate, the print range typed by the user, and the window caption.

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

struct ViewerWindow {
  int span = 0;         // records per window: Int(strip width / 11)
  long long count = 0;  // whole records in the file

  int pages() const;                // 1 + Int(count / (3 x span))
  bool scroll_bar_visible() const;  // count - 1 > span
  int scroll_max() const;
  // First record drawn for a scroll value (the previous first one for the value 32767).
  long long first_record(int scroll_value, long long previous_first) const;
  long long last_record(long long first) const;  // first + span, cut to the count
};

// Caliper interval in ms for calipers this many pixels apart (1.1 pixels are 10 ms).
int caliper_ms(int dx);
// " <ms> ms" and " <bpm> bpm" as the labels show them (a 0 ms interval counts as 1 ms).
QString caliper_ms_text(int ms);
QString caliper_bpm_text(int ms);

// Recording length in whole seconds: 10 records a second.
long long recording_seconds(long long count);

// The prompt of the print range question.
QString print_prompt(int pages, long long seconds);

struct PrintRange {
  enum Kind { Cancel, Print, Message } kind = Cancel;
  long long from = 0;
  long long to = 0;
  int text_no = 0;  // string number of the message
  const char* icon = "info";
};

// The answer to the print question. first_rec and the strip's inner width give the current
// window for "c"/"C".
PrintRange parse_print_range(const QString& answer, long long count, long long first_rec,
                             int strip_inner_width);

// Where one printed page puts its three strips, its caption line and its footer, in the
// printer's pixels: everything inside the page and clear of the others, the strips as wide as the
// page leaves between equal side margins and as high as a quarter page where that still leaves
// room for the footer below the third.
struct PrintPageLayout {
  QRect strips[3];
  QPoint caption;  // top left of the caption line
  QRect footer;    // the "Page n of N" line
};
PrintPageLayout print_page_layout(int page_w, int page_h, int text_h);

// "Marker-ECG Window: Sr.No.-" and the chosen file's name without its extension (the kind of
// log changes nothing).
QString viewer_caption(const QString& path, bool threshold_log);

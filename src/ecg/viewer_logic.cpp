/*
 * Turns a recording's length and the user's input into the numbers the viewer draws and prints by.
 * ViewerWindow, once span and count are set, maps a scroll value to a first record, counted from
 * 1, and that to a last one. Caliper pixels become an interval, then a rate. For printing, the
 * answer to the question becomes a record range, and the page size three strip rectangles. No
 * state is kept between calls.
 */
#include "ecg/viewer_logic.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "common/numbers.h"

namespace {

constexpr int kScrollLimit = 32767;

double read_number(const QString& text) { return num::val(text.trimmed().toStdString()); }

}  // namespace

int ViewerWindow::pages() const {
  // Guards the division below, which a span of 0 would break.
  if (span <= 0) return 1;
  return 1 + int(count / (3LL * span));
}

bool ViewerWindow::scroll_bar_visible() const { return count - 1 > span; }

int ViewerWindow::scroll_max() const {
  if (count <= kScrollLimit) return int(count - span);
  // Longer recordings share a bar that ends at 32767: 100000 records at span 50 give 32767 -
  // Int(16.38) = 32751.
  return kScrollLimit - int(num::Int(double(kScrollLimit) * span / double(count)));
}

long long ViewerWindow::first_record(int value, long long previous_first) const {
  // Scaled like the other values, 32767 would land past the count (32768 / 32766 of it), so the
  // window stays where it was.
  if (value == kScrollLimit) return previous_first;
  // Value 0 is left out so that the bar's start shows record 1; with 100000 records, value 1 gives
  // Int(6.1) = 6.
  if (count > kScrollLimit && value != 0) return num::Int(double(count) / 32766.0 * (value + 1));
  return value + 1;
}

long long ViewerWindow::last_record(long long first) const { return std::min(first + span, count); }

// Cut to whole 10 ms steps before multiplying: 100 pixels are 90.9 steps, so 900 ms, which
// caliper_bpm_text shows as 66 bpm.
int caliper_ms(int dx) { return int(num::Int(std::abs(dx) / 1.1)) * 10; }

QString caliper_ms_text(int ms) { return " " + QString::number(ms) + " ms"; }

QString caliper_bpm_text(int ms) {
  if (ms == 0) ms = 1;
  return " " + QString::number(60000 / ms) + " bpm";
}

long long recording_seconds(long long count) { return num::Int(count * 100.0 / 1000.0); }

QString print_prompt(int pages, long long seconds) {
  return "Total Pages = " + QString(" ") + QString::number(pages) + " (" + " " +
         QString::number(seconds) + " Sec). " +
         "Press OK to print ALL or enter time in Seconds or Press 'C' for current page";
}

PrintRange parse_print_range(const QString& answer, long long count, long long first_rec,
                             int strip_inner_width) {
  PrintRange r;
  if (answer.isEmpty()) return r;
  r.kind = PrintRange::Print;
  if (answer == "ALL") {
    r.from = 1;
    r.to = count;
    return r;
  }
  if (answer == "c" || answer == "C") {
    r.from = first_rec;
    r.to = first_rec + num::Int((strip_inner_width - 60) / 11.0);
    return r;
  }
  const int dash = answer.indexOf('-');
  if (dash >= 0) {
    // Seconds on both sides, at most four characters after the dash; "5-12" becomes records 50 to
    // 120. The first check that fails picks the message.
    const double a = read_number(answer.left(dash));
    const double b = read_number(answer.mid(dash + 1, 4));
    const long long s = recording_seconds(count);
    r.kind = PrintRange::Message;
    if (a == 0) {
      r.text_no = 169;
      r.icon = "info";
    } else if (b > s) {
      r.text_no = 204;
      r.icon = "crit";
    } else if (a > b) {
      r.text_no = 205;
      r.icon = "crit";
    } else {
      r.kind = PrintRange::Print;
      r.from = num::to_whole(10 * a);
      r.to = num::to_whole(10 * b);
    }
    return r;
  }
  r.from = 1;
  r.to = num::to_whole(10 * read_number(answer));
  return r;
}

QString viewer_caption(const QString& path, bool threshold_log) {
  // The file's name without its extension: a dot inside the name ("Dr.mueller 1234.mex") is
  // part of it.
  Q_UNUSED(threshold_log);
  return "Marker-ECG Window: Sr.No.-" + QFileInfo(path).completeBaseName();
}

PrintPageLayout print_page_layout(int page_w, int page_h, int text_h) {
  PrintPageLayout l;
  const int side = page_w / 25;                // margin left and right of the strips
  const int caption_top = page_h / 30;
  // Leaves a line's height free under the caption when the text is tall.
  const int first = std::max(page_h / 10, caption_top + 2 * text_h);
  const int footer_top = page_h - page_h / 30 - text_h;
  const int gap = std::max(text_h / 2, page_h / 80);
  // A quarter page each, or less where three strips and their gaps would reach the footer.
  const int height = std::min(page_h / 4, (footer_top - gap - first - 2 * gap) / 3);
  // With a height of 2400 and text of 120, strips of 566 start at 320, 946 and 1572 and end at
  // 2138, above the footer at 2200.
  for (int i = 0; i < 3; ++i)
    l.strips[i] = QRect(side, first + i * (height + gap), page_w - 2 * side, height);
  l.caption = QPoint(side, caption_top);
  l.footer = QRect(side, footer_top, page_w - 2 * side, text_h);
  return l;
}

/*
 * Checks the viewer's arithmetic and texts without opening a window: scrolling over the records,
 * caliper readings, answers to the print prompt, captions and the layout of a printed page. The
 * tests pass plain numbers or strings and compare what comes back. Only the scrolling test keeps
 * an object between checks, changing its record count as it goes, so its expectations depend on
 * the last count set.
 */
#include <gtest/gtest.h>

#include "ecg/viewer_logic.h"

namespace {

TEST(ViewerWindow, ScrollBarAndRange) {
  ViewerWindow w{74, 75};
  EXPECT_FALSE(w.scroll_bar_visible());
  w.count = 76;
  EXPECT_TRUE(w.scroll_bar_visible());
  EXPECT_EQ(w.scroll_max(), 2);
  w.count = 40000;
  EXPECT_EQ(w.scroll_max(), 32707);
  // With more records than bar positions, one position covers more than one record: 40000 records
  // over 32707 positions put position 100 at record 123. With 100 records, position 10 is simply
  // record 11.
  EXPECT_EQ(w.first_record(100, 1), 123);
  EXPECT_EQ(w.first_record(0, 50), 1);
  // 32767 lies beyond the maximum of 32707, and the record passed as second argument, 50, comes
  // back.
  EXPECT_EQ(w.first_record(32767, 50), 50);
  w.count = 100;
  EXPECT_EQ(w.first_record(10, 1), 11);
  EXPECT_EQ(w.last_record(11), 85);
  // A window reaches 74 records past its first (11 + 74 = 85) but stops at the count: 90 + 74
  // would be 164, so 100 is returned.
  EXPECT_EQ(w.last_record(90), 100);
  EXPECT_EQ(w.pages(), 1);
  w.count = 222;
  EXPECT_EQ(w.pages(), 2);
}

// The readings fit 9 ms per unit of distance, cut down to a multiple of ten: 66 gives 594, shown
// as 590. The sign is dropped. The rate is 60000 / ms without its fraction (60000 / 590 gives
// 101), and 0 ms reads as 60000 bpm instead of dividing by zero.
TEST(Calipers, IntervalAndRate) {
  const struct {
    int dx;
    const char* ms;
    const char* bpm;
  } cases[] = {{100, " 900 ms", " 66 bpm"}, {10, " 90 ms", " 666 bpm"},
               {1, " 0 ms", " 60000 bpm"},  {66, " 590 ms", " 101 bpm"},
               {30, " 270 ms", " 222 bpm"}, {-100, " 900 ms", " 66 bpm"}};
  for (const auto& c : cases) {
    const int ms = caliper_ms(c.dx);
    EXPECT_EQ(caliper_ms_text(ms).toStdString(), c.ms) << c.dx;
    EXPECT_EQ(caliper_bpm_text(ms).toStdString(), c.bpm) << c.dx;
  }
}

TEST(PrintRange, Answers) {
  // Ten records make a second, so "2-5" means records 20 to 50 and a bare "12" the first 120. An
  // end past 60 s gives message 204, an end before the start 205, a start of 0 gives 169.
  const long long count = 600;  // 60 seconds
  const struct {
    const char* answer;
    PrintRange::Kind kind;
    long long from, to;
    int text_no;
  } cases[] = {
      {"", PrintRange::Cancel, 0, 0, 0},        {"ALL", PrintRange::Print, 1, 600, 0},
      {"all", PrintRange::Print, 1, 0, 0},  // small letters read as no number
      {"C", PrintRange::Print, 40, 40 + 68, 0}, {"c", PrintRange::Print, 40, 40 + 68, 0},
      {"2-5", PrintRange::Print, 20, 50, 0},    {"0-5", PrintRange::Message, 0, 0, 169},
      {"5-2", PrintRange::Message, 0, 0, 205},  {"10-70", PrintRange::Message, 0, 0, 204},
      {"12", PrintRange::Print, 1, 120, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const PrintRange r = parse_print_range(c.answer, count, 40, 818);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == PrintRange::Print) {
      EXPECT_EQ(r.from, c.from);
      EXPECT_EQ(r.to, c.to);
    }
    if (c.kind == PrintRange::Message) { EXPECT_EQ(r.text_no, c.text_no); }
  }
  // "10-" with a five-digit end reads its first four digits: 10-12345 -> 1234 > 60 s.
  EXPECT_EQ(parse_print_range("10-12345", count, 1, 818).text_no, 204);
  EXPECT_EQ(parse_print_range("10-00020", count, 1, 818).text_no, 205);  // end "0002"
}

TEST(PrintRange, Prompt) {
  EXPECT_EQ(print_prompt(3, 12).toStdString(),
            "Total Pages =  3 ( 12 Sec). Press OK to print ALL or enter time in Seconds or Press "
            "'C' for current page");
  EXPECT_EQ(recording_seconds(605), 60);
}

TEST(ViewerCaption, NameUpToTheExtension) {
  EXPECT_EQ(viewer_caption("/data/LogFiles/Marvik/K77.mex", false).toStdString(),
            "Marker-ECG Window: Sr.No.-K77");
  EXPECT_EQ(viewer_caption("/data/LogFiles/Qorvane/1234AM.THX", true).toStdString(),
            "Marker-ECG Window: Sr.No.-1234AM");
  // The dot belongs to the folder, not to the file name, which has no extension and is kept whole.
  EXPECT_EQ(viewer_caption("/data/x.mdir/55", false).toStdString(), "Marker-ECG Window: Sr.No.-55");
  // A dot in the name is part of it.
  EXPECT_EQ(viewer_caption("/data/Dr.mueller 1234.mex", false).toStdString(),
            "Marker-ECG Window: Sr.No.-Dr.mueller 1234");
  EXPECT_EQ(viewer_caption("/data/a.thx.b/Q.t7.thx", true).toStdString(),
            "Marker-ECG Window: Sr.No.-Q.t7");
}

}  // namespace

// A printed page: A4 and Letter at the resolutions printers and PDF files use. The strips, the
// caption and the footer lie inside the page, the footer below the third strip, the strips as
// wide as the page leaves and never overlapping.
TEST(PrintPageLayout, EverythingInsideThePageAndClearOfTheFooter) {
  const struct {
    int w, h, text_h;
  } pages[] = {{595, 842, 12}, {562, 795, 12}, {2480, 3508, 50}, {9917, 14033, 200},
               {612, 792, 12}, {5100, 6600, 100}};
  for (const auto& pg : pages) {
    const PrintPageLayout l = print_page_layout(pg.w, pg.h, pg.text_h);
    const QRect page(0, 0, pg.w, pg.h);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << pg.w << "x" << pg.h << " strip " << i);
      EXPECT_TRUE(page.contains(l.strips[i]));
      EXPECT_GE(l.strips[i].width(), pg.w * 9 / 10);
      EXPECT_GE(l.strips[i].height(), pg.h / 5);
      EXPECT_LT(l.strips[i].bottom(), l.footer.top());
      EXPECT_GT(l.strips[i].top(), l.caption.y() + pg.text_h);
      if (i > 0) {
        EXPECT_FALSE(l.strips[i].intersects(l.strips[i - 1]));
      }
    }
    EXPECT_TRUE(page.contains(l.footer));
    // QRect::right() is left + width - 1, so the page's last column is w - 1 and both margins are
    // measured alike.
    EXPECT_EQ(l.strips[0].left(), pg.w - 1 - l.strips[0].right());  // equal side margins
  }
}

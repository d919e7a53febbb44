// The statistics charts of the report PDFs, checked in the page content the writer builds.

#include <QRegularExpression>
#include <QTemporaryDir>

#include "docwriters/pdf_afm.h"
#include "reports/charts_n.h"
#include "reports/report_doc.h"
#include "reports/stat_chart.h"
#include "report_test_support.h"

namespace {

// Draws the statistics charts into a fresh document and reads them back from the page content in
// memory, so no finished PDF is needed. A test fills the counters in s, passes doc->pdf() and s to
// a chart routine and compares the strings from texts(), which come in drawing order.
class Charts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    doc = std::make_unique<ReportDoc>(tmp.path() + "/c.pdf", pdf_afm::default_folder(),
                                      ReportDocStyle{});
    doc->pdf().set_font(0, 10, 0);
  }
  QString content() const { return QString::fromLatin1(doc->pdf().page_content()); }
  // Texts drawn, in order.
  QStringList texts() const {
    QStringList out;
    // The dot stops at a line break, so this relies on one text operator a line. Captures keep
    // their PDF escapes: "(ppm)" comes back as "\(ppm\)".
    static const QRegularExpression tj(R"(\((.*)\) Tj)");
    auto it = tj.globalMatch(content());
    while (it.hasNext()) out << it.next().captured(1);
    return out;
  }
  QTemporaryDir tmp;
  std::unique_ptr<ReportDoc> doc;
  ReportStats s;
};

}  // namespace

TEST_F(Charts, OlderDualChamberPercentages) {
  s.cnt[ReportStats::R80_100] = 1;   // atrial paced
  s.cnt[ReportStats::R100_120] = 2;  // atrial sensed
  statGraph(doc->pdf(), 100, 400, 12, s);
  const QStringList t = texts();
  // 1 of 3 atrial events is 33.33 %, 2 of 3 is 66.67 %. The list compares whole strings, so the
  // leading blank counts.
  EXPECT_TRUE(t.contains(" 33.33 %"));
  EXPECT_TRUE(t.contains(" 66.67 %"));
  EXPECT_EQ(t.count(" 0 %"), 2);  // the ventricle: no events
  EXPECT_TRUE(t.contains("A Pace"));
  EXPECT_EQ(t.last(), "Rate Histogram");
}

TEST_F(Charts, OlderSingleChamberTwoDecimals) {
  s.cnt[ReportStats::Pace] = 25;
  s.cnt[ReportStats::Lt80] = 25;
  s.cnt[ReportStats::R80_100] = 25;
  s.cnt[ReportStats::R100_120] = 25;
  statGraph(doc->pdf(), 100, 400, 9, s);
  const QStringList t = texts();
  EXPECT_EQ(t.count("25.00 %"), 4);
  // The three rate bands together: 75 of 100 events.
  EXPECT_TRUE(t.contains("75.00 %"));
  EXPECT_EQ(t.count("0.00 %"), 2);
  EXPECT_TRUE(t.contains("Sensing"));
}

TEST_F(Charts, AvChartAndEmptyRateChart) {
  s.av_cnts = {2, 1, 1, 0};
  AV_Histogram_N(doc->pdf(), 115, 37, 28, s);
  QStringList t = texts();
  // Shares of 4 events, drawn before their labels; index 0 holds another text.
  EXPECT_EQ(t.mid(1, 4), QStringList({" 50", " 25", " 25", " 0"}));
  EXPECT_EQ(t.mid(5, 4), QStringList({"ASVP", "ASVS", "APVS", "APVP"}));
  const qsizetype before = content().size();
  V_Rate_Histogram_N(doc->pdf(), 100, 100, 28, s);  // no events: nothing at all
  EXPECT_EQ(content().size(), before);
  AV_Histogram_N(doc->pdf(), 115, 37, 5, s);  // not a plus family
  EXPECT_EQ(content().size(), before);
}

TEST_F(Charts, RateChartTitlesAndTies) {
  s.hist_vp = {1, 0, 0, 0, 0};
  s.hist_vs = {0, 0, 0, 0, 799};
  V_Rate_Histogram_N(doc->pdf(), 100, 100, 16, s);
  const QStringList t = texts();
  // 1 of 800 is 0.125 % and 799 of 800 is 99.875 %, both exact ties at two decimals. They go to
  // the even digit, .12 and 99.88; rounding half up would give .13.
  EXPECT_TRUE(t.contains(" .12"));
  EXPECT_TRUE(t.contains(" 99.88"));
  EXPECT_TRUE(t.contains("Pace \\(ppm\\)"));
  EXPECT_TRUE(t.contains("Sense \\(ppm\\)"));
  EXPECT_EQ(t.last(), "Rate Histogram");
}

TEST_F(Charts, ImpedanceTrendSkipsEmptyMonths) {
  s.imp_trend_month = {6, 5, 4, 0, 3, 0};
  // 250 and 1500 are the limits still printed as numbers; 249 becomes LO and 1501 HI. Entries with
  // month 0 are skipped, which leaves four rows.
  s.imp_v_trend = {249, 250, 1500, 0, 1501, 0};
  s.imp_lv_trend = {300, 300, 300, 0, 300, 0};
  Impd_Histogram_N(doc->pdf(), 105, 100, 21, 0, s);  // VVI: V and LV columns
  const QStringList t = texts();
  EXPECT_EQ(t.count("March"), 1);
  EXPECT_TRUE(t.contains("HI"));
  EXPECT_TRUE(t.contains(" 1500"));
  EXPECT_TRUE(t.contains(" 250"));
  EXPECT_TRUE(t.contains("LO"));
  EXPECT_EQ(t.count("LV"), 4);
  EXPECT_EQ(t.count("V"), 4);
  // Compares whole strings, so "April" does not match.
  EXPECT_FALSE(t.contains("A"));
  // Month order: entry 4 (March) first, then 2, 1, 0.
  EXPECT_LT(t.indexOf("March"), t.indexOf("April"));
  EXPECT_LT(t.indexOf("May"), t.indexOf("June"));
}

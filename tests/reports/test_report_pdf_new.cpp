// The plus families' report PDF: the window copy at its places, the counts block and the
// statistics page, checked in the page content and with the PDF tools.

#include <QProcess>
#include <QRegularExpression>

#include "common/message_box.h"
#include "docwriters/pdf_afm.h"
#include "logs/implant_file.h"
#include "reports/report_pdf_new.h"
#include "reports/report_stats_n.h"
#include "report_test_support.h"

namespace {

class ReportPdfNew : public ReportTreeTest {
 protected:
  QString build(int family, int mode_idx, std::vector<WindowControl> controls) {
    st.model_code = family;
    st.serial_no = 512;
    st.par.mode_idx = mode_idx;
    const QString path = tmp_.path() + "/new.PDF";
    QString err;
    EXPECT_TRUE(make_report_pdf_N(path, controls, "ABC", "1234", st, file, stats,
                                  QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)),
                                  ReportFiles{pdf_afm::default_folder(), ""}, &err))
        << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    return path;
  }
  static QString uncompressed(const QString& path) {
    return QString::fromLatin1(run("qpdf", {"--qdf", "--object-streams=disable", path, "-"}));
  }
  ProgramState st;
  ImplantFile file;
  ReportStats stats;
};

}  // namespace

TEST_F(ReportPdfNew, WindowCopyAtItsPlacesAndTwoPages) {
  std::vector<WindowControl> controls = {
      {"Label3", 2, true, true, 10200, 3240, "Rate"},
      {"Label2", 22, true, true, 15720, 1320, "Serial Number"},  // never written
      {"Label1", -1, true, true, 1950, 7560, "Company"},         // never written
      {"pacerno", -1, false, true, 17280, 1320, "1234"},         // never written
      {"txtAge", -1, false, false, 1920, 3240, "hidden age"},    // hidden: nothing
      {"txtAddress", -1, false, true, 1920, 3840, "Line one\r\nLine two"},
      {"txtRemark", -1, false, true, 11400, 9480, QString(30, 'r')},
  };
  const QString path = build(28, 0, controls);
  int rc = -1;
  run("qpdf", {"--check", path}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(QString::fromUtf8(run("pdfinfo", {path})).contains(QRegularExpression("Pages:\\s+2\\b")));
  const QString c = uncompressed(path);
  EXPECT_TRUE(c.contains("(ABC,  #1234)"));
  EXPECT_TRUE(c.contains("(Rate)"));
  EXPECT_FALSE(c.contains("(Serial Number)"));
  EXPECT_FALSE(c.contains("(Company)"));
  EXPECT_FALSE(c.contains("hidden age"));
  EXPECT_TRUE(c.contains("(Line one\\r\\nLine two)") || c.contains("(Line one\\015\\012Line two)") ||
              c.contains("Line one")) ;
  // The label at 10200, 3240 twips: 179.92 mm + 3 from the left, 57.15 mm from the top, as
  // the writer places a text there.
  const QString before_rate = c.mid(c.indexOf("(Rate)") - 60, 60);
  EXPECT_TRUE(before_rate.contains(QRegularExpression("5(18|21)\\.\\d+ 6(79|80)\\.\\d+ Td")))
      << before_rate.toStdString();
  // Remark of 30 characters: two lines.
  EXPECT_TRUE(c.contains("(" + QString(23, 'r') + ")"));
  EXPECT_TRUE(c.contains("(" + QString(7, 'r') + ")"));
  const QString txt = QString::fromUtf8(run("pdftotext", {"-raw", path, "-"}));
  for (const char* want : {"STATISTICS COUNTS", "V Pace", "V Sens", "Lead Impedance Values (Ohms)",
                           "AT Events", "AF Events", "Other Counts", "AV Conduction Counts"})
    EXPECT_TRUE(txt.contains(want)) << want;
  EXPECT_FALSE(txt.contains("A Pace"));  // VVI: no atrial rows
}

TEST_F(ReportPdfNew, EpisodesPrintedThenEmptied) {
  stats.at.start_day = {5, 0, 7};
  stats.at.start_month[0] = 3;
  stats.at.start_year[0] = 21;
  stats.at.start_hour[0] = 14;
  stats.at.start_min[0] = 30;
  stats.at.end_day[0] = 5;
  stats.at.end_month[0] = 3;
  stats.at.end_year[0] = 21;
  stats.at.end_hour[0] = 16;
  stats.at.end_min[0] = 35;
  stats.imp_trend_month = {3, 0, 13, 1, 1, 1};
  stats.imp_trend_year[0] = 21;
  stats.imp_v_trend = {249, 0, 0, 250, 1500, 1501};
  stats.imp_trend_year = {21, 0, 0, 22, 22, 22};
  const QString path = build(21, 8, {});
  const QString c = uncompressed(path);
  EXPECT_TRUE(c.contains("( 5/ 3/ 21- 14: 30)"));
  EXPECT_TRUE(c.contains("( 2: 5)"));
  EXPECT_FALSE(c.contains("( 7/"));
  EXPECT_TRUE(c.contains("(Mar- 21)"));
  EXPECT_EQ(c.count("(No Rec)"), 2);
  EXPECT_TRUE(c.contains("(<250)"));
  EXPECT_TRUE(c.contains("( 250)"));
  EXPECT_TRUE(c.contains("( 1500)"));
  EXPECT_TRUE(c.contains("(>1500)"));
  EXPECT_TRUE(c.contains("(LV IMP)"));
  EXPECT_TRUE(c.contains("(A Pace)"));  // DDD: both row pairs
  EXPECT_EQ(stats.at.start_day[0], 0);
  EXPECT_EQ(stats.at.end_min[0], 0);
}

TEST_F(ReportPdfNew, RatePercentages) {
  stats.hist_vp = {10, 20, 30, 40, 0};
  stats.hist_vs = {0, 0, 0, 0, 100};
  const QString path = build(16, 0, {});
  const QString c = uncompressed(path);
  EXPECT_EQ(c.count("( 50)"), 3);  // both shares, and the chart bar of the 100 sensed
  EXPECT_TRUE(c.contains("( 100)"));
  EXPECT_FALSE(c.contains("(AT Events)"));
}

// Default names of an implant's report files and the free name of a report snapshot.

#include <QDir>

#include "reports/report_file_names.h"
#include "report_test_support.h"

class ReportNames : public ReportTreeTest {};

TEST_F(ReportNames, FolderPrefixSerialAndSuffixByFamily) {
  struct Case { int code, serial; const char* ending; const char* rel; };
  const Case cases[] = {
      {28, 512, ".PDF", "/Marvik/K512.PDF"},     {13, 512, ".jpg", "/NimbrelR/512AM.jpg"},
      {16, 70, ".imd", "/Qorvane/Q70.imd"},      {1, 70, ".imd", "/Qorvane/70.imd"},
      {25, 3389, ".PDF", "/QorvaneR/3389.PDF"},  {25, 3390, ".PDF", "/QorvaneR/3390AM.PDF"},
      {27, 1, ".PDF", "/Qorvane/1AM.PDF"},       {29, 2, ".PDF", "/Belvoro/2AM.PDF"},
      {30, 3, ".PDF", "/DOVRA/3AM.PDF"},         {5, 1234, "_followup.PDF", "/Marvik/1234_followup.PDF"},
      {6, 9, ".imd", "/BiVent/9.imd"},           {21, 9, ".imd", "/BiVent/W9.imd"},
      {19, 8, ".imd", "/QorvaneR/R8.imd"},       {11, 7, ".imd", "/DOVRA/7.imd"},
      {8, 6, ".imd", "/Ruvel/6.imd"},            {4, 5, ".imd", "/Belvoro/5.imd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(default_report_file_name(c.code, c.serial, c.ending), log_root() + c.rel)
        << c.code;
  for (int code : {0, 14, 99})
    EXPECT_EQ(default_report_file_name(code, 512, ".PDF"), log_root() + "/") << code;
}

TEST_F(ReportNames, SnapshotTakesTheFirstFreeNumberedName) {
  const QString dir = tmp_.path();
  const QString wanted = dir + "/K512.jpg";
  EXPECT_EQ(free_jpeg_name(wanted), wanted);
  put_bytes(wanted, "x");
  EXPECT_EQ(free_jpeg_name(wanted), dir + "/K512_ 1.jpg");
  put_bytes(dir + "/K512_ 1.jpg", "x");
  put_bytes(dir + "/K512_ 2.jpg", "x");
  EXPECT_EQ(free_jpeg_name(wanted), dir + "/K512_ 3.jpg");
  // A folder of that name does not count as taken.
  QDir().mkpath(dir + "/folder.jpg");
  EXPECT_EQ(free_jpeg_name(dir + "/folder.jpg"), dir + "/folder.jpg");
  // A name without a name-free stem: nothing.
  put_bytes(dir + "/UP.JPG", "x");
  EXPECT_FALSE(free_jpeg_name(dir + "/UP.JPG"));
  EXPECT_EQ(free_jpeg_name(dir + "/noext"), dir + "/noext");
}

TEST_F(ReportNames, SnapshotGivesUpAfter255Names) {
  const QString dir = tmp_.path();
  put_bytes(dir + "/a.jpg", "x");
  for (int n = 1; n <= 255; ++n) put_bytes(dir + QString("/a_ %1.jpg").arg(n), "x");
  EXPECT_FALSE(free_jpeg_name(dir + "/a.jpg"));
}

#include "reports/report_window_logic.h"

TEST(ReportWindowRules, LifeFromTheInformationPanel) {
  struct Case { const char* caption; const char* life; };
  const Case cases[] = {
      {"* Life (Approx) 7 Yrs 3 Mon\r\n* Impedance 500", " 7 Yrs 3 Mon"},
      {"* Life (Approx) 12 Yrs 11 Mon\r\n", " 12 Yrs 11 Mon"},   // 14 characters
      {"* Life (Approx) 123 Yrs 11 Mon\r\n", "----"},            // 15 characters
      {"* Life (Approx) --- yrs\r\n* Impedance: 500 ohm", "----"},
      {"* Life (Approx) --- yrs", "----"},                        // no "n" at all
  };
  for (const Case& c : cases) EXPECT_EQ(life_from_pacer_info(c.caption), c.life) << c.caption;
}

TEST(ReportWindowRules, RemarkKeyCounter) {
  RemarkKeyCounter k;
  EXPECT_FALSE(k.key(kBackspaceKeyCode));
  EXPECT_EQ(k.remark_key_count, 0);
  for (int i = 1; i < 70; ++i) EXPECT_FALSE(k.key('A')) << i;
  EXPECT_TRUE(k.key(16));  // Shift counts like a letter: the 70th key
  EXPECT_TRUE(k.key('B'));
  EXPECT_TRUE(k.key('C'));
  EXPECT_EQ(k.remark_key_count, 71);
  EXPECT_FALSE(k.key(kDeleteKeyCode));
  EXPECT_FALSE(k.key(kDeleteKeyCode));
  EXPECT_EQ(k.remark_key_count, 69);
}

TEST(ReportWindowRules, DatesAndFollowupNumber) {
  EXPECT_EQ(picked_date_text(QDate(1962, 3, 5)), "5-3-62");
  EXPECT_EQ(picked_date_text(QDate(2005, 1, 1)), "1-1-05");
  EXPECT_EQ(dd_mm_yy(QDate(2026, 3, 4)), "04-03-26");
  EXPECT_EQ(followup_title("Medvolta  Pacemaker Patient Follow Up", 0),
            "Medvolta  Pacemaker Patient Follow Up- 1");
  EXPECT_EQ(followup_title("T", 2), "T- 3");
  EXPECT_EQ(followup_title("T", 32767), "T- 32768");
}

#include <QImage>
#include <QProcess>

#include "reports/report_snapshot.h"

TEST_F(ReportNames, SnapshotJpegDecodesAndKeepsAnExistingFile) {
  QImage img(1225, 732, QImage::Format_ARGB32);
  img.fill(QColor(200, 220, 255));
  const QString wanted = tmp_.path() + "/K512.jpg";
  put_bytes(wanted, "keep");
  QString err;
  const auto name = SaveFormImageToFile(img, wanted, &err);
  ASSERT_TRUE(name) << err.toStdString();
  EXPECT_EQ(*name, tmp_.path() + "/K512_ 1.jpg");
  EXPECT_EQ(file_bytes(wanted), "keep");
  QProcess djpeg;
  djpeg.start("djpeg", {"-pnm", *name});
  ASSERT_TRUE(djpeg.waitForFinished(30000));
  EXPECT_EQ(djpeg.exitCode(), 0);
  EXPECT_TRUE(djpeg.readAllStandardOutput().startsWith("P6\n1225 732\n"));
  put_bytes(tmp_.path() + "/UP.JPG", "x");
  EXPECT_FALSE(SaveFormImageToFile(img, tmp_.path() + "/UP.JPG", &err));
}

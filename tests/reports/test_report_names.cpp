// Default names of an implant's report files and the free name of a report snapshot.

#include <QDir>
#include <QFileInfo>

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

// Two implants of one folder with one serial number: the one whose files went beside the usual
// ones is offered its documents beside its own files, never the other implant's names; a base
// path of another implant (left from before) is not taken.
TEST_F(ReportNames, DocumentsOfAnImplantWhoseFilesStandBesideTheUsualOnes) {
  const QString usual = log_root() + "/Marvik/1234";
  EXPECT_EQ(default_report_file_name(7, 1234, ".PDF", usual + "-7"), usual + "-7.PDF");
  EXPECT_EQ(default_report_file_name(7, 1234, "_followup.PDF", usual + "-7-2"),
            usual + "-7-2_followup.PDF");
  EXPECT_EQ(default_report_file_name(7, 1234, ".PDF", usual), usual + ".PDF");
  EXPECT_EQ(default_report_file_name(7, 1234, ".PDF", log_root() + "/Marvik/12345"), usual + ".PDF");
  EXPECT_EQ(default_report_file_name(7, 1234, ".PDF", log_root() + "/Ruvel/1234-8"), usual + ".PDF");
}

TEST_F(ReportNames, DocumentTargetsNeverReplaceTheProgramsOwnFiles) {
  const QString dir = log_root() + "/Marvik";
  const QString program = tmp_.path() + "/bin";
  ASSERT_TRUE(QDir().mkpath(program));
  put_bytes(dir + "/1234.iex", "log");
  struct Case { QString chosen; const char* ext; QString path; bool refused; };
  const Case cases[] = {
      {dir + "/K512.PDF", ".pdf", dir + "/K512.PDF", false},
      {dir + "/report", ".pdf", dir + "/report.pdf", false},
      {dir + "/1234.iex", ".pdf", "", true},   // the implant's command log
      {dir + "/1234.imd", ".jpg", "", true},   // its patient record
      {dir + "/1234.flp", ".pdf", "", true},   // its follow-up record
      {dir + "/1234.mex", ".jpg", "", true},
      {dir + "/shot.jpeg", ".jpg", dir + "/shot.jpeg", false},
      {dir + "/shot.JPG", ".jpg", dir + "/shot.JPG", false},
      {dir + "/shot.pdf", ".jpg", "", true},
      {dir, ".pdf", "", true},                 // a folder
      {dir + "/.pdf", ".pdf", "", true},
      {program + "/ZEL_ICON_JPG.jpg", ".jpg", "", true},  // the program's own picture
      {"", ".pdf", "", true},
  };
  for (const Case& c : cases) {
    const DocumentTarget t = document_target(c.chosen, c.ext, program);
    EXPECT_EQ(t.path, c.path) << c.chosen.toStdString();
    EXPECT_EQ(t.refusal.isEmpty(), !c.refused) << c.chosen.toStdString();
  }
  EXPECT_EQ(file_bytes(dir + "/1234.iex"), "log");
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
      // The lines below the first one are never read, whatever letters they hold.
      {"* Life (Approx) --- yrs\r\r* Impedance(Ohms) = ---\r\r* Threshold = ---", "----"},
      {"* Life (Approx) -- \r\n* Pacing Threshold Value is  1v", "----"},
      {"* Life (Approx) 9 Yrs 1 Mon\r\r* Impedance(Ohms) = 500", " 9 Yrs 1 Mon"},
  };
  for (const Case& c : cases) EXPECT_EQ(life_from_pacer_info(c.caption), c.life) << c.caption;
}

// Families that share a log folder and a model label get reports headed apart (their files lie
// apart): each by its own model name; a label no other family shows stays as the main window
// shows it.
TEST(ReportWindowRules, ReportsOfFamiliesSharingALabelAreHeadedApart) {
  const struct {
    int family;
    const char* label;
    const char* heading;
  } cases[] = {
      {5, "Marvik", "Marvik N561+"},          {7, "Marvik", "Marvik N561+(with 3.5V)"},
      {8, "Ruvel", "Ruvel VDD(with 3.5V)"},    {10, "Ruvel", "Ruvel VDD"},
      {12, "Marvik-DR", "Marvik DR"},          {24, "Marvik-DR", "Marvik DR AM/AF"},
      {11, "Dovra", "DOVRA"},                  {30, "Dovra", "Dovra (AM)"},
      {28, "Marvik-DR+", "Marvik-DR+"},        {6, "Tesvora", "Tesvora"},
      {21, "Tesvora+", "Tesvora+"},            {25, "Qorvane-R", "Qorvane-R"},
      {11, "Qorvane +", "Qorvane +"},  // a serial series' own title
      {0, "-----", "-----"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(report_model_name(c.family, QString::fromLatin1(c.label)), QString::fromLatin1(c.heading));
  }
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

// The free-name rule: a table of the files present and the name the snapshot takes. The numbered
// name is made from the file's own name and suffix (any case, .jpg or .jpeg) in the folder chosen.
TEST_F(ReportNames, SnapshotTakesTheFirstFreeNumberedName) {
  struct Case { std::vector<QString> present; QString wanted; std::optional<QString> taken; };
  const QString d = tmp_.path() + "/";
  const Case cases[] = {
      {{}, "K512.jpg", "K512.jpg"},
      {{}, "noext", "noext"},  // a free name is used as it stands
      {{"K512.jpg"}, "K512.jpg", "K512_ 1.jpg"},
      {{"K512.jpg", "K512_ 1.jpg"}, "K512.jpg", "K512_ 2.jpg"},
      {{"K512.jpg", "K512_ 2.jpg"}, "K512.jpg", "K512_ 1.jpg"},
      {{"my_report.jpg", "my_report_ 1.jpg"}, "my_report.jpg", "my_report_ 2.jpg"},
      {{"a b .jpg"}, "a b .jpg", "a b_ 1.jpg"},  // blanks before the suffix are trimmed
      {{"UP.JPG"}, "UP.JPG", "UP_ 1.JPG"},
      {{"UP.JPG", "UP_ 1.JPG"}, "UP.JPG", "UP_ 2.JPG"},
      {{"x.jpeg"}, "x.jpeg", "x_ 1.jpeg"},
      {{"x.JPeg", "x_ 1.JPeg"}, "x.JPeg", "x_ 2.JPeg"},
      {{"a.jpg.jpg"}, "a.jpg.jpg", "a.jpg_ 1.jpg"},  // the suffix is the last one
      {{"pics.jpg.d/K512.jpg"}, "pics.jpg.d/K512.jpg", "pics.jpg.d/K512_ 1.jpg"},
      {{"pics.jpg.d/K512.jpg", "pics.jpg.d/K512_ 1.jpg", "pics_ 1.jpg"},
       "pics.jpg.d/K512.jpg", "pics.jpg.d/K512_ 2.jpg"},
      {{"a_b.jpg.d/c.JPEG"}, "a_b.jpg.d/c.JPEG", "a_b.jpg.d/c_ 1.JPEG"},
      {{"noext"}, "noext", "noext_ 1.jpg"},
  };
  for (const Case& c : cases) {
    QDir(tmp_.path()).removeRecursively();
    QDir().mkpath(tmp_.path());
    for (const QString& f : c.present) {
      QDir().mkpath(QFileInfo(d + f).path());
      put_bytes(d + f, "old");
    }
    const auto got = free_snapshot_name(d + c.wanted);
    ASSERT_EQ(got.has_value(), c.taken.has_value()) << c.wanted.toStdString();
    if (got) {
      EXPECT_EQ(*got, d + *c.taken) << c.wanted.toStdString();
    }
    for (const QString& f : c.present) EXPECT_EQ(QFileInfo(d + f).size(), 3);
  }
  // A folder of the name does not count as taken.
  QDir().mkpath(d + "dir.jpg");
  EXPECT_EQ(free_snapshot_name(d + "dir.jpg"), d + "dir.jpg");
  // Every number up to 255 taken: no name.
  put_bytes(d + "F.jpg", "old");
  for (int n = 1; n <= 255; ++n) put_bytes(d + "F_ " + QString::number(n) + ".jpg", "old");
  EXPECT_FALSE(free_snapshot_name(d + "F.jpg").has_value());
  QFile::remove(d + "F_ 255.jpg");
  EXPECT_EQ(free_snapshot_name(d + "F.jpg"), d + "F_ 255.jpg");
  // A long folder name does not limit the numbering.
  const QString long_folder = d + QString(250, 'f') + "/";
  QDir().mkpath(long_folder);
  put_bytes(long_folder + "K.jpg", "old");
  EXPECT_EQ(free_snapshot_name(long_folder + "K.jpg"), long_folder + "K_ 1.jpg");
}

TEST_F(ReportNames, SnapshotReplacesTheConfirmedFileWholeAndPrivately) {
  QImage img(1225, 732, QImage::Format_ARGB32);
  img.fill(QColor(200, 220, 255));
  const QString wanted = tmp_.path() + "/K512.jpg";
  put_bytes(wanted, "old");
  QString err;
  ASSERT_TRUE(SaveFormImageToFile(img, wanted, &err)) << err.toStdString();
  // The writer writes the name it is given (the command chose it free), never a numbered one.
  EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/K512_ 1.jpg"));
  EXPECT_EQ(QFileInfo(wanted).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser);
  QProcess djpeg;
  djpeg.start("djpeg", {"-pnm", wanted});
  ASSERT_TRUE(djpeg.waitForFinished(30000));
  EXPECT_EQ(djpeg.exitCode(), 0);
  EXPECT_TRUE(djpeg.readAllStandardOutput().startsWith("P6\n1225 732\n"));
  // Nothing is left beside it.
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  // A folder that cannot be written: reported, nothing written.
  EXPECT_FALSE(SaveFormImageToFile(img, tmp_.path() + "/no/such/K1.jpg", &err));
  EXPECT_FALSE(err.isEmpty());
}

#include <csignal>
#include <sys/resource.h>

#include "docwriters/pdf_afm.h"
#include "reports/report_doc.h"

// A write the system cuts short (here a file size limit, as a full disk would) is reported with
// the system's own reason, for the picture and for the PDF, and leaves nothing behind.
TEST_F(ReportNames, AFailedWriteNamesTheSystemsReason) {
  QImage img(1225, 732, QImage::Format_ARGB32);
  img.fill(Qt::white);
  for (int x = 0; x < img.width(); x += 7) img.setPixelColor(x, x % img.height(), Qt::red);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString jpg_error;
  const bool jpg = SaveFormImageToFile(img, tmp_.path() + "/limited.jpg", &jpg_error);
  QString pdf_error;
  bool pdf = true;
  try {
    ReportDoc doc(tmp_.path() + "/limited.pdf", pdf_afm::default_folder(), ReportDocStyle{});
    doc.pdf().set_font(0, 10, 0);
    for (int i = 0; i < 400; ++i) doc.pdf().write_text(QString(60, QLatin1Char('x')), 20, 20 + i % 700);
    doc.page_end();
    doc.finish();
  } catch (const std::exception& e) {
    pdf = false;
    pdf_error = QString::fromLocal8Bit(e.what());
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(jpg);
  EXPECT_TRUE(jpg_error.contains("File too large")) << jpg_error.toStdString();
  EXPECT_FALSE(pdf);
  EXPECT_TRUE(pdf_error.contains("File too large")) << "[" << pdf_error.toStdString() << "]";
  EXPECT_FALSE(jpg_error.contains("Unknown error"));
  EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/limited.jpg"));
  EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/limited.pdf"));
}

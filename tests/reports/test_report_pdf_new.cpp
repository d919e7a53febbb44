// The plus families' report PDF: the first page with every programmed value in its chamber's
// column, the counts page and the statistics page from the stored statistics entries of the
// implant's command log, all checked as pdftotext and the page content show them.

#include <QProcess>
#include <QRegularExpression>

#include "common/message_box.h"
#include "docwriters/pdf_afm.h"
#include "logs/implant_file.h"
#include "pdf_layout.h"
#include "reports/report_pdf_new.h"
#include "reports/report_stats_n.h"
#include "report_test_support.h"

namespace {

// Page 1's pacemaker table columns (points): the value column split in RA and RV halves.
constexpr double kW = 595.28;
constexpr double kX = kW / 15, kC = kW / 4.8, kHalf = kW / 9.6;

// The parameter texts of a dual-chamber plus implant in DDD, as the main window shows them.
ReportParaTable ddd_texts(int family) {
  ReportParaTable t;
  t[0] = "Bipolar";  t[1] = "Unipolar"; t[2] = "Bipolar";
  t[3] = " 60 bpm";  t[4] = "3.5 V";    t[5] = "0.4 ms";   t[6] = "0.6 mV";  t[7] = "250 ms";
  t[8] = "130 bpm";  t[9] = "2.5 V";    t[10] = "0.5 ms";  t[11] = "1.5 mV"; t[12] = "300 ms";
  t[13] = "275 ms";  t[14] = "Wenckebach"; t[15] = "170 ms"; t[16] = "28 ms"; t[17] = "OFF";
  t[18] = "150 ms";  t[46] = QString::number(family); t[49] = "OFF";
  for (int k : {19, 25, 26, 31, 39, 44, 50, 51, 52, 53, 54}) t[std::size_t(k)] = "OFF";
  return t;
}

class ReportPdfNew : public ReportTreeTest {
 protected:
  void SetUp() override {
    ReportTreeTest::SetUp();
    set_message_box(&box);
  }
  void TearDown() override { set_message_box(nullptr); }

  QString build(int family, int mode_idx, const QString& mode, const ReportParaTable& texts) {
    st.model_code = family;
    st.serial_no = 512;
    st.par.mode_idx = mode_idx;
    st.pm.mode_idx = mode_idx;
    ReportWindowData w;
    w.model_line = "ABC";
    w.serial_number_text = "1234";
    w.patient[PatientRecord::PatientName] = "Plus Patient";
    w.leads.ventricular_impedance = "540";
    PreviewInputs in;
    in.model_code = family;
    in.mode_button = mode;
    in.hysteresis_frame_caption = "Hysteresis";
    w.preview.v(25).caption = mode;
    w.preview.v(26).caption = "OK";
    fill_plus_report(w.preview, w.leads, texts, in);
    MainWindowState mw{family, "1234", false, false};
    const QString path = tmp_.path() + "/new.PDF";
    QString err;
    EXPECT_TRUE(make_report_pdf_N(path, w, mw, st, file, stats,
                                  QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)),
                                  ReportFiles{pdf_afm::default_folder(), ""}, &err))
        << err.toStdString();
    return path;
  }
  static QString uncompressed(const QString& path) {
    return QString::fromLatin1(run("qpdf", {"--qdf", "--object-streams=disable", path, "-"}));
  }
  ProgramState st;
  ImplantFile file;
  ReportStats stats;
  ScriptedMessageBox box;
};

}  // namespace

TEST_F(ReportPdfNew, EveryProgrammedValueInItsChambersColumnInsideThePage) {
  const QString path = build(28, 8, "DDD", ddd_texts(28));
  int rc = -1;
  run("qpdf", {"--check", path}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(QString::fromUtf8(run("pdfinfo", {path})).contains(QRegularExpression("Pages:\\s+3\\b")));
  const PdfLayout l = pdf_layout(path);
  EXPECT_EQ(l.outside(), QStringList());
  const QString page1 = l.page_text(0);
  for (const char* caption :
       {"Patient Name:", "Doctor Name:", "LEADS DATA", "Impedance:", "PACEMAKER DATA #1234",
        "Battery:", "Estimated Life:", "Mode:", "Amplitude:", "Pulse Width:", "Sensitivity:",
        "Refractory:", "Pace Polarity:", "Upper Rate:", "Pace AVI:", "Sense AVI:", "PVARP:",
        "ABC, #1234", "Plus Patient"})
    EXPECT_TRUE(page1.contains(caption)) << caption;
  struct Row { const char* label; const char* ra; const char* rv; };
  const Row rows[] = {{"Amplitude:", "3.5 V", "2.5 V"},     {"Pulse Width:", "0.4 ms", "0.5 ms"},
                      {"Sensitivity:", "0.6 mV", "1.5 mV"}, {"Refractory:", "250 ms", "300 ms"},
                      {"Pace Polarity:", "Bipolar", "Unipolar"}};
  for (const Row& r : rows) {
    const QString label = QString::fromLatin1(r.label);
    const PdfWord* first = nullptr;
    for (const PdfWord& w : l.words)
      if (w.page == 0 && label.startsWith(w.text) && w.x0 >= kX && w.x1 <= kX + kC) {
        first = &w;
        break;
      }
    ASSERT_TRUE(first) << r.label;
    EXPECT_EQ(l.at(0, kX + kC, kX + kC + kHalf, first->y0 - 3, first->y1 + 3), r.ra) << r.label;
    EXPECT_EQ(l.at(0, kX + kC + kHalf, kX + 2 * kC, first->y0 - 3, first->y1 + 3), r.rv)
        << r.label;
  }
  // The pairs of the right-hand columns carry the values beside their captions.
  for (const char* v : {"60 bpm", "130 bpm", "170 ms", "150 ms", "275 ms", "28 ms"})
    EXPECT_TRUE(page1.contains(v)) << v;
  // Counts and statistics pages.
  EXPECT_TRUE(l.page_text(1).contains("STATISTICS COUNTS"));
  for (const char* want : {"Lead Impedance Values (Ohms)", "AT Events", "AF Events",
                           "Other Counts", "AV Conduction Counts"})
    EXPECT_TRUE(l.page_text(2).contains(want)) << want;
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(ReportPdfNew, StoredEpisodesEachRowItsOwnDurationThenEmptied) {
  // AT episodes: row 0 a real one of 2:05, row 1 a stop date that is no date, row 2 real again.
  QByteArray at(128, '\0');
  const auto ep = [&](int i, int d, int mo, int y, int h, int mi, int ed, int emo, int ey, int eh,
                      int emi) {
    const int v[10] = {d, mo, y, h, mi, ed, emo, ey, eh, emi};
    for (int k = 0; k < 10; ++k) at[12 * k + i] = char(v[k]);
  };
  ep(0, 5, 3, 21, 14, 30, 5, 3, 21, 16, 35);
  ep(1, 6, 3, 21, 10, 0, 31, 2, 21, 11, 0);  // 31 February: no duration of its own
  ep(2, 7, 3, 21, 9, 0, 7, 3, 21, 9, 45);
  QByteArray imp(30, '\0');
  imp[0] = 3;
  imp[1] = 21;
  imp[3] = char(100);
  write_log("/Marvik/K512.iex", {plus_entry(64, "Statistics:\r05/03/21", at),
                                 plus_entry(63, "Imp:\r", imp)});
  const QString path = build(28, 8, "DDD", ddd_texts(28));
  const QString c = uncompressed(path);
  EXPECT_TRUE(c.contains("( 5/ 3/ 21- 14: 30)"));
  EXPECT_TRUE(c.contains("( 2: 5)"));
  EXPECT_TRUE(c.contains("( 0: 45)"));
  EXPECT_EQ(c.count("( 2: 5)"), 1);  // row 1 does not repeat row 0's duration
  EXPECT_TRUE(c.contains("(--)"));
  EXPECT_TRUE(c.contains("(Mar- 21)"));
  EXPECT_EQ(c.count("(No Rec)"), 5);
  EXPECT_EQ(stats.at.start_day[0], 0);  // printed, then emptied
  EXPECT_EQ(pdf_layout(path).outside(), QStringList());
}

TEST_F(ReportPdfNew, AfCountFromTheStoredEntry) {
  QByteArray other(15, '\0');
  other[11] = 4;  // AT 4
  other[14] = 2;  // AF 2
  write_log("/Marvik/K512.iex", {plus_entry(66, "Statistics:\r01/02/26-9:8:7", other)});
  const QString path = build(28, 8, "DDD", ddd_texts(28));
  const PdfLayout l = pdf_layout(path);
  const PdfWord* af = nullptr;
  for (const PdfWord& w : l.words)
    if (w.text == "AF" && l.page_text(w.page).contains("Other Counts")) af = &w;
  ASSERT_TRUE(af);
  // The count stands under its heading, on the next row.
  EXPECT_EQ(l.at(af->page, af->x0 - 1, af->x0 + 20, af->y1 + 2, af->y1 + 20), "2");
}

TEST_F(ReportPdfNew, TwelveEpisodesOfEachKindStayInsideThePages) {
  QByteArray full(128, '\0');
  for (int i = 0; i < 12; ++i) {
    const int v[10] = {i + 1, 3, 21, 10, 0, i + 1, 3, 21, 11, 30};
    for (int k = 0; k < 10; ++k) full[12 * k + i] = char(v[k]);
  }
  write_log("/BiVent/W512.iex", {plus_entry(64, "AT", full), plus_entry(65, "AF", full)});
  const QString path = build(21, 8, "DDD", ddd_texts(21));
  const PdfLayout l = pdf_layout(path);
  EXPECT_EQ(l.outside(), QStringList());
  // Text drawn below the page's foot is cut off the page, so the reader sees none of it: every
  // table's heading must be there to read.
  for (const char* heading : {"AT Events", "AF Events", "Other Counts"})
    EXPECT_TRUE(l.text().contains(QString::fromLatin1(heading))) << heading;
  // Every row's duration (1:30), beside the stop times that end in 11:30.
  EXPECT_EQ(l.text().count(QRegularExpression("(?<![0-9])1: 30")), 24);
  int rc = -1;
  run("qpdf", {"--check", path}, &rc);
  EXPECT_EQ(rc, 0);
}

// A page of counts the implant's log holds no read of says so, with neither zeros nor chart
// bars as if counted; a page read (zeros included) prints its counts. The impedance trend never
// read has no date of today and no empty month rows.
TEST_F(ReportPdfNew, CountsNeverReadAreSaidNotRead) {
  const struct {
    const char* name;
    int family, mode_idx;
    const char* log;
    bool other_read, trend_read;
    int not_read;  // sections that say so
  } cases[] = {
      {"dual, nothing read", 28, 8, "/Marvik/K512.iex", false, false, 4},
      {"dual, other counts read", 28, 8, "/Marvik/K512.iex", true, false, 3},
      {"dual, impedance trend read", 28, 8, "/Marvik/K512.iex", false, true, 3},
      {"single, nothing read", 16, 0, "/Qorvane/Q512.iex", false, false, 3},
      {"single, other counts read", 16, 0, "/Qorvane/Q512.iex", true, false, 2},
  };
  const QString built_on = QStringLiteral("04/03/2026");  // the day the report is built
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<QByteArray> entries;
    if (c.other_read)
      entries.push_back(plus_entry(66, "Statistics:\r01/02/26-9:8:7", QByteArray(15, '\0')));
    if (c.trend_read) entries.push_back(plus_entry(63, "Imp:\r", QByteArray(30, '\0')));
    write_log(c.log, entries);
    ReportParaTable t = c.family == 28 ? ddd_texts(28) : ReportParaTable{};
    if (c.family == 16) t[46] = "16";
    const QString path = build(c.family, c.mode_idx, c.family == 28 ? "DDD" : "VVI", t);
    const PdfLayout l = pdf_layout(path);
    const QString text = l.text();
    EXPECT_EQ(text.count("Statistics not read"), c.not_read) << text.toStdString();
    // The counts page's row names ("A Pace", "V Sens", "Pace") stand only beside counts read.
    const QRegularExpression rows(QStringLiteral("(^|\\s)([AV] )?(Pace|Sens)(\\s|$)"),
                                  QRegularExpression::MultilineOption);
    EXPECT_FALSE(l.page_text(1).contains(rows)) << l.page_text(1).toStdString();
    // The trend's rows and its date stand only beside a read (six months none of which holds
    // a record, here).
    EXPECT_EQ(text.count("No Rec"), c.trend_read ? 6 : 0);
    const qsizetype trend = text.indexOf("Lead Impedance Values");
    ASSERT_GE(trend, 0);
    const QString section = text.mid(trend, text.indexOf("Other Counts", trend) - trend);
    EXPECT_EQ(section.contains(built_on), c.trend_read) << section.toStdString();
    EXPECT_EQ(l.outside(), QStringList());
  }
}

TEST_F(ReportPdfNew, RatePercentagesFromTheStoredEntry) {
  QByteArray rate(80, '\0');
  const int vp[5] = {10, 20, 30, 40, 0}, vs[5] = {0, 0, 0, 0, 100};
  for (int i = 0; i < 5; ++i) {
    rate[40 + 4 * i + 3] = char(vp[i]);
    rate[60 + 4 * i + 3] = char(vs[i]);
  }
  write_log("/Qorvane/Q512.iex", {plus_entry(61, "Statistics:\r01/02/26", rate)});
  ReportParaTable t;
  t[3] = "70 bpm";
  t[4] = "2.5 V";
  t[9] = "2.5 V";
  t[46] = "16";
  const QString path = build(16, 0, "VVI", t);
  const QString c = uncompressed(path);
  EXPECT_EQ(c.count("( 50)"), 3);  // both shares, and the chart bar of the 100 sensed
  EXPECT_TRUE(c.contains("( 100)"));
  EXPECT_FALSE(c.contains("(AT Events)"));
  // A single-chamber implant in VVI: its values stand in the ventricle's column.
  const PdfLayout l = pdf_layout(path);
  const PdfWord* head = nullptr;
  for (const PdfWord& w : l.words)
    if (w.page == 0 && w.text == "RV" && w.x0 > kX + kC) head = &w;
  ASSERT_TRUE(head);
  EXPECT_EQ(l.outside(), QStringList());
}

// The counts are the implant's: a mode picked but not yet programmed hides none of its rows.
TEST_F(ReportPdfNew, CountsFollowTheImplantsModeNotAPendingEdit) {
  // A rate read of zeros: the rows print for a page that was read.
  write_log("/Marvik/K512.iex", {plus_entry(61, "Statistics:\r01/02/26", QByteArray(80, '\0'))});
  const QString path = build(28, 8, "DDD", ddd_texts(28));
  st.par.mode_idx = 0;  // a ventricle-only mode, not programmed
  const QString pending = tmp_.path() + "/pending.PDF";
  MainWindowState mw{28, "1234", false, false};
  ReportWindowData w;
  w.model_line = "ABC";
  QString err;
  ASSERT_TRUE(make_report_pdf_N(pending, w, mw, st, file, stats,
                                QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)),
                                ReportFiles{pdf_afm::default_folder(), ""}, &err))
      << err.toStdString();
  for (const QString& pdf : {path, pending}) {
    const QString counts = pdf_layout(pdf).page_text(1);
    EXPECT_TRUE(counts.contains("A Pace")) << pdf.toStdString();
    EXPECT_TRUE(counts.contains("V Pace")) << pdf.toStdString();
  }
}

// The plus families' report PDF: the first page with the window's copy and the counts, the
// statistics page from the stored statistics entries of the
// implant's command log, all checked as pdftotext and the page content show them.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "common/message_box.h"
#include "docwriters/pdf_afm.h"
#include "logs/implant_file.h"
#include "pdf_layout.h"
#include "reports/report_pdf_new.h"
#include "reports/report_stats_n.h"
#include "reports/report_window_copy.h"
#include "report_test_support.h"

namespace {

constexpr double kW = 595.28;  // the page's width in points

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
    ReportWindowData& w = window;
    w = ReportWindowData{};
    w.op_replacement = replacement;
    w.model_line = "ABC";
    w.serial_number_text = "1234";
    w.patient[PatientRecord::PatientName] = "Plus Patient";
    w.patient[PatientRecord::Address] = "12 Long Street\r\nFlat 3\r\nSpringfield";
    w.patient[PatientRecord::Hospital] = "Saint Bartholomew General Hospital of the County";
    w.remark = "Paced well, no events. Next visit in 6 months Leads stable.";
    PreviewInputs in;
    in.model_code = family;
    in.mode_button = mode;
    in.hysteresis_frame_caption = "Hysteresis";
    w.preview.v(25).caption = mode;
    w.preview.v(26).caption = "OK";
    fill_plus_report(w.preview, w.leads, texts, in);
    w.leads.ventricular_impedance = "540";
    w.leads.lv_impedance = lv_impedance;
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
  ReportWindowData window;  // the window as the last build printed it
  QString lv_impedance;
  bool replacement = false;  // the implant kind chosen in the window
  ImplantFile file;
  ReportStats stats;
  ScriptedMessageBox box;
};

}  // namespace

// Page 1: the summary framed across the page, the model line, then the report window copied as
// it shows the implant (made to fit the page), then the counts; page 2 the statistics page. The
// window's own texts are the oracle: every cell the preview shows is on the page, each value on
// its caption's row in its chamber's column, and no two texts overlap.
TEST_F(ReportPdfNew, FirstPageCopiesTheWindowThenTheCounts) {
  const struct {
    int family;
    bool lv;
  } cases[] = {{21, true}, {28, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    lv_impedance = "610 Ohm";
    const QString path = build(c.family, 8, "DDD", ddd_texts(c.family));
    int rc = -1;
    run("qpdf", {"--check", path}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(QString::fromUtf8(run("pdfinfo", {path})).contains(QRegularExpression("Pages:\\s+2\\b")));
    const PdfLayout l = pdf_layout(path);
    EXPECT_EQ(l.outside(), QStringList());
    EXPECT_EQ(l.overlapping(), QStringList());

    // The head: the summary centred in its frame across the page, the model line below it.
    const QString summary = l.at(0, 0, kW, 0, 25);
    EXPECT_EQ(summary, "Patient Information Summary 04/03/2026 - 10:11:12");
    const PdfWord* first = l.find("Patient");
    const PdfWord* time = l.find("10:11:12");
    ASSERT_TRUE(first && time);
    EXPECT_NEAR((first->x0 + time->x1) / 2, kW / 2, 5);
    EXPECT_EQ(l.at(0, 0, kW, 29, 50), "ABC, #1234");
    // The summary's frame as the page shows it (rendered at one pixel a point): its four sides
    // across the page a few points inside its edges, 20 points high, the summary within; and no
    // page frame.
    const QString png = tmp_.path() + "/page1";
    run("pdftoppm", {"-r", "72", "-gray", "-f", "1", "-l", "1", "-singlefile", "-png", path, png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    const auto dark_share = [&](int x0, int y0, int x1, int y1) {
      // The share of the run (x0,y0)-(x1,y1) that has a dark pixel within a pixel of it.
      int n = 0, dark = 0;
      for (int x = x0, y = y0; x <= x1 && y <= y1; x0 == x1 ? ++y : ++x, ++n) {
        bool d = false;
        for (int e = -1; e <= 1; ++e)
          d |= qGray(page.pixel(x0 == x1 ? x + e : x, x0 == x1 ? y : y + e)) < 160;
        dark += d;
      }
      return n ? double(dark) / n : 0.0;
    };
    EXPECT_GT(dark_share(8, 5, 586, 5), 0.95);    // top
    EXPECT_GT(dark_share(8, 25, 586, 25), 0.95);  // bottom
    const auto side = [&](int from, int to) {
      for (int x = from; x <= to; ++x)
        if (dark_share(x, 7, x, 23) > 0.95) return x;
      return -1;
    };
    const int left = side(1, 8), right = side(582, 593);
    EXPECT_GE(left, 1);
    EXPECT_GE(right, 582);
    EXPECT_GT(first->x0, left);
    EXPECT_LT(time->x1, right);
    EXPECT_LT(dark_share(8, 15, 586, 15), 0.5);   // the summary's own row is no line
    EXPECT_LT(dark_share(15, 100, 15, 800), 0.2); // where a page frame's side would run
    // No page layout entry.
    EXPECT_FALSE(uncompressed(path).contains("/PageLayout"));

    // Every cell the preview shows, whole, below the head and above the counts.
    const PdfWord* counts = l.find("STATISTICS");
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->page, 0);
    const QString page1 = l.page_text(0);
    for (const QString& name : window.preview.order()) {
      const PreviewCell& cell = *window.preview.find(name);
      if (!cell.visible || cell.caption.trimmed().isEmpty() || name == "life_value_label")
        continue;
      EXPECT_TRUE(l.caption_end(0, cell.caption)) << name.toStdString() << " "
                                                   << cell.caption.toStdString();
    }
    for (const PdfWord& w : l.words) {
      if (w.page != 0 || w.y0 < 50 || w.y0 >= counts->y0) continue;
      EXPECT_LT(w.y1, counts->y0) << w.text.toStdString();
    }
    // Each chamber row as the window captions it: the atrium's value, then the ventricle's.
    struct Row { const char* cell; const char* caption; const char* ra; const char* rv; };
    const Row rows[] = {{"caption_cell(3)", "A Amplitude", "3.5 V", "2.5 V"},
                        {"caption_cell(4)", "A Pulse Width", "0.4 ms", "0.5 ms"},
                        {"caption_cell(5)", "A Sensitivity", "0.6 mV", "1.5 mV"},
                        {"caption_cell(6)", "A Refractory", "250 ms", "300 ms"},
                        {"caption_cell(17)", "Pace Polarity", "Bipolar", "Unipolar"},
                        // One sensing polarity for both chambers: both its cells.
                        {"caption_cell(18)", "Sens Polarity", "Bipolar", "Bipolar"}};
    for (const Row& r : rows) {
      EXPECT_EQ(window.preview.text(r.cell), r.caption);
      const QStringList after = l.beside(0, r.caption);
      ASSERT_GE(after.size(), 2) << r.caption;
      EXPECT_EQ(after[0], r.ra) << r.caption;
      EXPECT_EQ(after[1], r.rv) << r.caption;
    }
    for (const char* v : {"60 bpm", "130 bpm", "170 ms", "150 ms", "275 ms", "28 ms"})
      EXPECT_TRUE(page1.contains(v)) << v;
    // The patient's name and the leads as typed and measured; a box with nothing says so.
    EXPECT_TRUE(page1.contains("Plus Patient"));
    // A box of several lines keeps its lines, a long text is wrapped within its box, and the
    // remark runs in lines of 23 characters: every text whole.
    for (const char* line : {"12 Long Street", "Flat 3", "Springfield"})
      EXPECT_TRUE(l.caption_end(0, line)) << line;
    EXPECT_TRUE(page1.simplified().contains("Saint Bartholomew General Hospital of the County"));
    for (const char* line : {"Paced well, no events.", "Next visit in 6 months", "Leads stable."})
      EXPECT_TRUE(l.caption_end(0, line)) << line;
    const PdfWord* paced = l.find("Paced");
    const PdfWord* next = l.find("Next");
    const PdfWord* leads = l.find("Leads");
    ASSERT_TRUE(paced && next && leads);
    EXPECT_NEAR(paced->x0, next->x0, 0.5);
    EXPECT_LT(paced->y1, next->y1);
    EXPECT_LT(next->y1, leads->y1);
    EXPECT_TRUE(page1.contains("540"));
    EXPECT_TRUE(page1.contains("--"));
    // The left ventricle's column on the CRT family only; the company cell is not copied.
    EXPECT_EQ(page1.contains("610 Ohm"), c.lv);
    EXPECT_FALSE(page1.contains("Korvani"));

    // Counts on page 1, the statistics on page 2.
    for (const char* want : {"Lead Impedance Values (Ohms)", "AT Events", "AF Events",
                             "Other Counts", "AV Conduction Counts"})
      EXPECT_TRUE(l.page_text(1).contains(want)) << want;
    EXPECT_TRUE(box.asked.empty());
    if (qEnvironmentVariableIsSet("PM_REPORT_OUT"))
      QFile::copy(path, qEnvironmentVariable("PM_REPORT_OUT") +
                            QStringLiteral("/plus_report_%1.pdf").arg(c.family));
  }
}

// The implant kind the window offers, on the copy beside the model line: both options, the one
// chosen underlined, none when none is chosen.
TEST_F(ReportPdfNew, FirstPageKeepsTheImplantKind) {
  for (bool chosen : {false, true}) {
    SCOPED_TRACE(chosen);
    replacement = chosen;
    const QString path = build(28, 8, "DDD", ddd_texts(28));
    const PdfLayout l = pdf_layout(path);
    const PdfWord* implantation = l.caption_end(0, "Implantation");
    const PdfWord* repl = l.caption_end(0, "Replacement");
    ASSERT_TRUE(implantation && repl);
    EXPECT_LT(implantation->x1, repl->x0);
    EXPECT_NEAR(implantation->y1, repl->y1, 0.5);
    const QString c = uncompressed(path);
    const auto underlined = [&](const char* word) {
      const qsizetype at = c.indexOf(QStringLiteral("(%1) Tj").arg(QLatin1String(word)));
      EXPECT_GE(at, 0) << word;
      const QString after = c.mid(at, 160);
      // Up to the next text written.
      const qsizetype next_text = after.indexOf(QStringLiteral(" Tj"), after.indexOf(" Tj") + 3);
      return after.left(next_text < 0 ? after.size() : next_text).contains(QStringLiteral(" re f"));
    };
    EXPECT_FALSE(underlined("Implantation"));
    EXPECT_EQ(underlined("Replacement"), chosen);
    EXPECT_EQ(l.overlapping(), QStringList());
  }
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
    bool episodes_read = false;  // AT and AF events read, none of them an episode
    int not_read = 0;            // sections that say so
  } cases[] = {
      {"dual, nothing read", 28, 8, "/Marvik/K512.iex", false, false, false, 6},
      {"dual, other counts read", 28, 8, "/Marvik/K512.iex", true, false, false, 5},
      {"dual, impedance trend read", 28, 8, "/Marvik/K512.iex", false, true, false, 5},
      {"dual, AT and AF events read", 28, 8, "/Marvik/K512.iex", false, false, true, 4},
      {"single, nothing read", 16, 0, "/Qorvane/Q512.iex", false, false, false, 3},
      {"single, other counts read", 16, 0, "/Qorvane/Q512.iex", true, false, false, 2},
  };
  const QString built_on = QStringLiteral("04/03/2026");  // the day the report is built
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<QByteArray> entries;
    if (c.other_read)
      entries.push_back(plus_entry(66, "Statistics:\r01/02/26-9:8:7", QByteArray(15, '\0')));
    if (c.trend_read) entries.push_back(plus_entry(63, "Imp:\r", QByteArray(30, '\0')));
    if (c.episodes_read) {
      entries.push_back(plus_entry(64, "AT", QByteArray(128, '\0')));
      entries.push_back(plus_entry(65, "AF", QByteArray(128, '\0')));
    }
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
    const PdfWord* heading = l.find("STATISTICS");
    ASSERT_TRUE(heading);
    QStringList counts;
    for (const PdfWord& w : l.words)
      if (w.page == 0 && w.y0 > heading->y0) counts << w.text;
    EXPECT_FALSE(counts.join(' ').contains(rows)) << counts.join(' ').toStdString();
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
  EXPECT_EQ(l.beside(0, "Amplitude").value(0), "2.5 V");
  EXPECT_EQ(l.outside(), QStringList());
}

// The parameter grid's chamber headings as the page shows them: a single-chamber implant's one
// column is headed by the chamber its mode paces, in every mode its family offers; the
// two-chamber families head both columns.
TEST_F(ReportPdfNew, ChamberHeadingOfTheParameterGridByMode) {
  ReportParaTable t;
  t[3] = "70 bpm";
  t[4] = "3.5 V";  t[5] = "0.5 ms";  t[6] = "0.6 mV";  t[7] = "250 ms";
  t[9] = "5 V";    t[10] = "0.4 ms"; t[11] = "1.5 mV"; t[12] = "325 ms";
  const struct {
    int family;
    int mode_idx;
    const char* mode;
    int ra, rv;             // the grid's "Right Atrium (RA)" and "Right Ventricle (RV)" headings
    const char* amplitude;  // beside the amplitude caption, the first column's
  } cases[] = {
      {16, 0, "VVI", 0, 1, "5 V"},       {16, 1, "VOO", 0, 1, "5 V"},
      {16, 2, "VVT", 0, 1, "5 V"},       {16, 3, "OVO", 0, 1, "-----"},
      {16, 4, "AAI", 1, 0, "3.5 V"},     {16, 5, "AOO", 1, 0, "3.5 V"},
      {16, 6, "AAT", 1, 0, "3.5 V"},     {16, 7, "OAO", 1, 0, "-----"},
      {16, 25, "OFF", 0, 1, "-----"},
      {19, 0, "VVI", 0, 1, "5 V"},       {19, 1, "VOO", 0, 1, "5 V"},
      {19, 2, "VVT", 0, 1, "5 V"},       {19, 3, "OVO", 0, 1, "-----"},
      {19, 4, "AAI", 1, 0, "3.5 V"},     {19, 5, "AOO", 1, 0, "3.5 V"},
      {19, 6, "AAT", 1, 0, "3.5 V"},     {19, 7, "OAO", 1, 0, "-----"},
      {19, 19, "VVIR", 0, 1, "5 V"},     {19, 20, "VOOR", 0, 1, "5 V"},
      {19, 21, "VVTR", 0, 1, "5 V"},     {19, 22, "AAIR", 1, 0, "3.5 V"},
      {19, 23, "AOOR", 1, 0, "3.5 V"},   {19, 24, "AATR", 1, 0, "3.5 V"},
      {19, 25, "OFF", 0, 1, "-----"},
      {28, 0, "VVI", 1, 1, "-----"},     {28, 4, "AAI", 1, 1, "3.5 V"},
  };
  // The parameter grid starts right of the leads grid, whose own headings stand left of it.
  const double grid_left = copy_x(kW * 25.4 / 72, 10200) * 72 / 25.4 - 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.family) + " " + c.mode);
    t[46] = QString::number(c.family);
    const PdfLayout l = pdf_layout(build(c.family, c.mode_idx, c.mode, t));
    QStringList grid;
    for (const PdfWord& w : l.words)
      if (w.page == 0 && w.x0 >= grid_left) grid << w.text;
    const QString text = grid.join(' ');
    EXPECT_EQ(text.count("Right Atrium (RA)"), c.ra) << text.toStdString();
    EXPECT_EQ(text.count("Right Ventricle (RV)"), c.rv) << text.toStdString();
    EXPECT_EQ(text.count("Right"), c.ra + c.rv);
    const char* amplitude = c.family == 28 ? "A Amplitude" : "Amplitude";
    EXPECT_EQ(l.beside(0, amplitude).value(0), c.amplitude);
  }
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
    const QString counts = pdf_layout(pdf).page_text(0);
    EXPECT_TRUE(counts.contains("A Pace")) << pdf.toStdString();
    EXPECT_TRUE(counts.contains("V Pace")) << pdf.toStdString();
  }
}

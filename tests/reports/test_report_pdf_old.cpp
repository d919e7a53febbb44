// The older families' report PDF and its strips: the written file checked with the PDF tools,
// the strip canvas checked pixel by pixel.

#include <QFontMetrics>
#include <QFontInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include "common/message_box.h"
#include "docwriters/pdf_afm.h"
#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/report_doc.h"
#include "reports/report_pdf_old.h"
#include "reports/report_strips.h"
#include "pdf_layout.h"
#include "report_test_support.h"
#include "../common/average_width.h"

namespace {

QByteArray marker_record(int sample, int a_code = 0, int a_pos = 0, int v_code = 0,
                         int v_pos = 0) {
  QByteArray r(45, char(sample));
  r[33] = char(a_code);
  r[34] = char(a_pos);
  r[35] = char(v_code);
  r[36] = char(v_pos);
  r.replace(37, 8, "0812 800");
  return r;
}

class ReportPdfOld : public ReportTreeTest {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) app_ = new QGuiApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static QGuiApplication* app_;

  // The implant in hand of a family (no log chosen).
  static ProgramState implant(int family, int serial) {
    ProgramState st;
    st.model_code = family;
    st.model_id = family;
    st.serial_no = serial;
    st.sn_hi = serial / 256;
    st.sn_lo = serial % 256;
    return st;
  }
  // The implant's command log by hand: an interrogation, then (when `read`) a statistics read of
  // nine zero counters, under the header of the implant in hand.
  static void put_counter_log(const ProgramState& st, bool read) {
    QByteArray header(149, '\0');
    header[0] = char(st.model_id);
    header[1] = char(st.sn_hi);
    header[2] = char(st.sn_lo);
    QByteArray entry(149, ' ');
    for (int i = 0; i < 9; ++i) entry[76 + 8 * i] = char('0' ^ 0xAD);
    entry[148] = 9;
    QByteArray other = entry;
    other[148] = 1;
    const auto name = implant_log_name(st.model_code, st.serial_no);
    ASSERT_TRUE(name.has_value());
    put_bytes(name->base_path + ".iex", header + other + (read ? entry : QByteArray()));
  }
  // Its report as written from an empty window; the path, or empty with the failure recorded.
  QString report_of(ProgramState& st, const QString& name) {
    ImplantFile file;
    ReportWindowData w;
    MainWindowState mw;
    mw.model_code = st.model_code;
    mw.serial_text = QString::number(st.serial_no);
    ReportStats stats;
    const QString path = tmp_.path() + QStringLiteral("/") + name;
    QString err;
    set_message_box(nullptr);
    const bool made = make_report_pdf(path, w, mw, st, file, stats, QDateTime::currentDateTime(),
                                      ReportFiles{pdf_afm::default_folder(), tmp_.path() + "/nologo.jpg"},
                                      &err);
    EXPECT_TRUE(made) << err.toStdString();
    return made ? path : QString();
  }
};
QGuiApplication* ReportPdfOld::app_ = nullptr;

int trace_y(const QImage& img, int x) {
  for (int y = 0; y < img.height(); ++y)
    if (img.pixelColor(x, y) == QColor(255, 0, 0)) return y;
  return -1;
}

// The dual chamber rate responsive families print the two-chamber list; the counter the
// single-chamber list calls extra systoles holds their AT count, and on family 24 the >140 bin
// the AF count: each printed once, under the name the statistics window gives it.
TEST_F(ReportPdfOld, DualRateResponsiveCountsNameTheAtAndAfCounts) {
  for (int family : {12, 24}) {
    SCOPED_TRACE(family);
    ProgramState st = implant(family, 300 + family);
    QByteArray header(149, '\0');
    header[0] = char(family);
    header[1] = char(st.sn_hi);
    header[2] = char(st.sn_lo);
    QByteArray entry(149, ' ');
    for (int i = 0; i < 9; ++i) {  // pace, noise, noise pacing, extra systoles, five bins
      QByteArray t = QByteArray::number(2000 + i);
      for (char& ch : t) ch = char(quint8(ch) ^ 0xAD);
      entry.replace(76 + 8 * i, 8, t.leftJustified(8, ' '));
    }
    entry[148] = 9;
    put_bytes(log_root() + "/Marvik/" + QString::number(st.serial_no) + ".iex", header + entry);
    const QString path = report_of(st, QStringLiteral("counters%1.PDF").arg(family));
    ASSERT_FALSE(path.isEmpty());
    const QString txt = QString::fromUtf8(run("pdftotext", {"-raw", path, "-"}));
    std::vector<std::pair<const char*, int>> rows = {
        {"V Pace - ", 2000},     {"V Sens - ", 2004},           {"A Pace - ", 2005},
        {"A Sens - ", 2006},     {"Noise Count - ", 2001},      {"Noise Pace Count - ", 2002},
        {"AT Count - ", 2003}};
    if (family == 24) rows.push_back({"AF Count - ", 2008});
    for (const auto& [label, value] : rows)
      EXPECT_EQ(txt.count(QRegularExpression(
                    QRegularExpression::escape(QString(label).trimmed()) + " +" + QString::number(value) + "\\b")),
                1)
          << label << txt.toStdString();
    EXPECT_FALSE(txt.contains("Extra Systole"));
    EXPECT_EQ(txt.contains("AF Count"), family == 24);
    // The bins a two-chamber implant does not fill print nowhere.
    EXPECT_FALSE(txt.contains("2007"));
    if (family == 12) {
      EXPECT_FALSE(txt.contains("2008"));
    }
  }
}

// Counts print only when the implant's log holds a counter read, zeros included; a log without
// one says the statistics were not read, with neither rows nor chart, in every older group.
TEST_F(ReportPdfOld, StatisticsNeverReadAreSaidNotRead) {
  const struct {
    int family, id;
    const char* first_row;
  } cases[] = {{2, 14, "Pace Counts - "}, {11, 9, "Pace Counts - "}, {25, 25, "Pace Counts - "},
               {5, 5, "V Pace - "},       {12, 12, "V Pace - "},     {24, 24, "V Pace - "}};
  for (const auto& c : cases) {
    for (const bool read : {false, true}) {
      SCOPED_TRACE(c.family * 10 + read);
      ProgramState st = implant(c.family, 500 + c.family);
      st.model_id = c.id;
      put_counter_log(st, read);
      const QString path = report_of(st, QStringLiteral("read%1%2.PDF").arg(c.family).arg(read));
      ASSERT_FALSE(path.isEmpty());
      const QString txt = QString::fromUtf8(run("pdftotext", {"-raw", path, "-"}));
      EXPECT_TRUE(txt.contains("STATISTICS COUNTS"));
      EXPECT_EQ(txt.contains("Statistics not read"), !read) << txt.toStdString();
      EXPECT_EQ(txt.contains(QRegularExpression(QString::fromLatin1(c.first_row) + " *0")), read)
          << txt.toStdString();
    }
  }
}

}  // namespace

TEST_F(ReportPdfOld, StripGeometryAndTrace) {
  StripCanvas c;
  EXPECT_EQ(c.B, 114);
  EXPECT_EQ(c.M, 48);
  EXPECT_EQ(c.S, 4);
  EXPECT_EQ(c.O, 81);
  c.prev_y = 81;
  c.draw_record(marker_record(255), false);
  EXPECT_EQ(trace_y(c.image(), 5), 81);
  c.x0 = 11;
  QByteArray r = marker_record(0);
  r[0] = 10;
  r[1] = 11;
  r[2] = 12;
  c.prev_y = 142;
  c.draw_record(r, false);
  EXPECT_EQ(trace_y(c.image(), 11), 142);
  EXPECT_EQ(c.image().pixelColor(12, 145), QColor(255, 0, 0));  // all samples 0
  EXPECT_EQ(c.prev_y, 145);
  // Grid lines of the strip's first record span the canvas.
  EXPECT_EQ(c.image().pixelColor(21, 2), QColor(238, 238, 238));
}

// The strip's labels: a cell 10 pixels high, characters 5 pixels wide on average, weight 400,
// worked out from Liberation Sans's own glyphs.
TEST_F(ReportPdfOld, StripLabelsAreATenPixelCellFivePixelsWide) {
  const QFont drawn = StripCanvas::label_font();
  const QFont want = font_from_glyphs(10, 5, 400);
  EXPECT_EQ(QFontInfo(drawn).family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(drawn.pixelSize(), want.pixelSize());
  EXPECT_EQ(drawn.stretch(), want.stretch());
  EXPECT_EQ(drawn.weight(), QFont::Weight(400));
  const QFontMetricsF m(drawn);
  EXPECT_NEAR(m.ascent() + m.descent(), 10.0, 0.5);
  EXPECT_NEAR(weighted_average_width(m), 5.0, 0.15);
}

TEST_F(ReportPdfOld, AtrialAndVentricularMarks) {
  StripCanvas c;
  c.x0 = 22;
  c.draw_record(marker_record(128, 6, 4, 2, 0), false);
  const QImage& img = c.image();
  EXPECT_EQ(img.pixelColor(26, 48 + 10), QColor(240, 0, 240));  // atrial tick down
  EXPECT_EQ(img.pixelColor(26, 48 - 10), QColor(240, 0, 240));  // and up
  EXPECT_EQ(img.pixelColor(22, 48 + 10), QColor(0, 0, 0));       // ventricular tick down
  EXPECT_EQ(img.pixelColor(23, 48), QColor(153, 153, 153));      // marker line
}

TEST_F(ReportPdfOld, FourStripsAPageThenANewPage) {
  ProgramState st;
  st.model_code = 1;
  st.serial_no = 72;
  ImplantFile file;
  QByteArray thx;
  for (int i = 0; i < 4 * 56 + 1; ++i) {
    QByteArray r = marker_record(120, i == 0 ? 3 : 0, 2);
    r.replace(37, 4, "STAR");
    thx += r + QByteArray("-1.0V ");
  }
  put_bytes(log_root() + "/Qorvane/72.thx", thx);
  const QString path = tmp_.path() + "/strips.pdf";
  {
    ReportDoc doc(path, pdf_afm::default_folder(), ReportDocStyle{});
    doc.pdf().set_font(0, 10, 32);
    doc.pdf().write_text("Threshold Marker/ECG Record", 20, 25);
    marker_strip_pages(doc.pdf(), st, file, false, true);
    doc.page_end();
    doc.finish();
  }
  EXPECT_FALSE(file.is_open());
  int rc = -1;
  run("qpdf", {"--check", path}, &rc);
  EXPECT_EQ(rc, 0);
  const QString info = QString::fromUtf8(run("pdfinfo", {path}));
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
  EXPECT_EQ(run("pdfimages", {"-list", path}).count("jpeg"), 5);
  const QString txt = QString::fromUtf8(run("pdftotext", {"-raw", path, "-"}));
  EXPECT_TRUE(txt.contains("Threshold Marker/ECG Record"));
  EXPECT_TRUE(txt.contains(QRegularExpression("\\b1\\b")));  // the full page's number
}

TEST_F(ReportPdfOld, WholeReportWithStripPages) {
  ProgramState st;
  st.model_code = 1;
  st.serial_no = 70;
  ImplantFile file;
  // 57 marker records: one full strip and one of one record. No threshold log.
  QByteArray mex;
  for (int i = 0; i < 57; ++i) mex += marker_record(100 + i % 50, i % 7 == 0 ? 1 : 0, 3);
  put_bytes(log_root() + "/Qorvane/70.mex", mex);
  // A command log of implant 70 (family 1) with one statistics entry.
  QByteArray iex = QByteArray("\x01\x00\x46", 3).leftJustified(149, '\0');
  QByteArray entry(149, ' ');
  for (int i = 0; i < 9; ++i) {
    QByteArray t = QByteArray::number(1234 + i);
    for (char& ch : t) ch = char(quint8(ch) ^ 0xAD);
    entry.replace(76 + 8 * i, 8, t.leftJustified(8, ' '));
  }
  entry[148] = 9;
  put_bytes(log_root() + "/Qorvane/70.iex", iex + entry);

  ReportWindowData w;
  w.patient[PatientRecord::PatientName] = "Anna (Berg)";
  w.patient[PatientRecord::Address] = "Line one\r\nLine two";
  w.patient[PatientRecord::Hospital] = "City Hospital";
  w.model_line = "Model X #70 Pacemaker";
  w.op_replacement = true;
  w.life = " 7 Yrs 3 Mon";
  w.leads.ventricular_impedance = "540";
  w.remark = "Stable";
  w.preview.v(26).caption = "OK";
  w.preview.v(25).caption = "VVI";
  w.preview.v(4).caption = "70 bpm";
  MainWindowState mw;
  mw.model_code = 1;
  mw.serial_text = "70";
  ReportStats stats;
  const QString path = tmp_.path() + "/report.PDF";
  QString err;
  set_message_box(nullptr);
  ASSERT_TRUE(make_report_pdf(path, w, mw, st, file, stats,
                              QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)),
                              ReportFiles{pdf_afm::default_folder(), tmp_.path() + "/nologo.jpg"},
                              &err))
      << err.toStdString();
  EXPECT_EQ(stats.cnt[0], 1234);
  EXPECT_EQ(pdf_layout(path).outside(), QStringList());
  int rc = -1;
  run("qpdf", {"--check", path}, &rc);
  EXPECT_EQ(rc, 0);
  const QString info = QString::fromUtf8(run("pdfinfo", {path}));
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
  const QString txt = QString::fromUtf8(run("pdftotext", {"-raw", path, "-"}));
  for (const char* want :
       {"Anna (Berg)", "Line one", "Line two", "Model X #70 Pacemaker", "LEADS DATA",
        "PACEMAKER DATA #70", "70 bpm", "VVI", "Remark: .Stable", "Rate Histogram", "Marker/ECG Record", "04/03/2026 - 10:11:12"})
    EXPECT_TRUE(txt.contains(want)) << want;
  // The remark is shown with a full stop in front of it.
  EXPECT_TRUE(txt.contains(".Stable"));
  EXPECT_FALSE(txt.contains("Threshold Marker/ECG Record"));
  // One-chamber family: nine counter rows, the sign place a blank.
  EXPECT_TRUE(txt.contains(QRegularExpression("Pace Counts - +1234")));
  EXPECT_TRUE(txt.contains(QRegularExpression("Extra Systole - +1237")));
  const QString content = QString::fromLatin1(run("qpdf", {"--qdf", "--object-streams=disable", path, "-"}));
  EXPECT_TRUE(content.contains("(Pace Counts -  1234)"));
  // Rows of page 1 (no logo: L = 0), y from the top of the page.
  const auto y_of = [&](const QString& text) {
    const qsizetype at = content.indexOf("(" + text + ") Tj");
    if (at < 0) return -1.0;
    static const QRegularExpression td(R"(([-\d.]+) ([-\d.]+) Td)");
    QRegularExpressionMatch last;
    auto it = td.globalMatch(content.left(at));
    while (it.hasNext()) last = it.next();
    return 842 - last.captured(2).toDouble();
  };
  EXPECT_NEAR(y_of("Model X #70 Pacemaker"), 35, 0.01);
  EXPECT_NEAR(y_of("Implantation"), 65, 0.01);
  EXPECT_NEAR(y_of("Patient Name:"), 127, 0.01);
  EXPECT_NEAR(y_of("Age:"), 143, 0.01);
  EXPECT_NEAR(y_of("Address:"), 159, 0.01);
  EXPECT_NEAR(y_of("Line two"), 170, 0.01);
  EXPECT_NEAR(y_of("Dx:"), 186, 0.01);
  // Replacement is underlined, Implantation not: one underline rectangle after the words.
  const qsizetype repl = content.indexOf("(Replacement) Tj");
  EXPECT_TRUE(content.mid(repl, 120).contains(" re f"));
  // The strip images are JPEGs the writer embedded.
  const QByteArray images = run("pdfimages", {"-list", path});
  EXPECT_EQ(images.count("jpeg"), 2) << images.toStdString();
}

// Older dual-chamber families: the ventricle's values in the RV half of the value column, the
// atrium's in the RA half, every caption and value inside the page.
TEST_F(ReportPdfOld, DualChamberValuesInTheirChambersColumns) {
  const double W = 595.28, x = W / 15, c = W / 4.8, half = W / 9.6;
  for (int family : {5, 12, 24, 7}) {
    ProgramState st;
    st.model_code = family;
    st.serial_no = 70;
    ImplantFile file;
    ReportParaTable t;
    t[0] = "Bipolar";  t[1] = "Unipolar"; t[2] = "Bipolar";  t[3] = "60 bpm";
    t[4] = "3.5 V";    t[5] = "0.4 ms";   t[6] = "0.6 mV";   t[7] = "250 ms";  t[8] = "130 bpm";
    t[9] = "2.5 V";    t[10] = "0.5 ms";  t[11] = "1.5 mV";  t[12] = "300 ms";
    t[13] = "275 ms";  t[14] = "ON";      t[15] = "170 ms";  t[16] = "28 ms";  t[17] = "OFF";
    t[18] = "150 ms";  t[46] = QString::number(family);
    ReportWindowData w;
    w.model_line = "Dual #70 Pacemaker";
    PreviewInputs in;
    in.model_code = family;
    in.mode_button = "DDD";
    in.hysteresis_frame_caption = "Hysteresis";
    w.preview.v(25).caption = "DDD";
    fill_report(w.preview, w.leads, t, in);
    MainWindowState mw{family, "70", false, false};
    ReportStats stats;
    const QString path = tmp_.path() + QString("/dual%1.PDF").arg(family);
    QString err;
    ASSERT_TRUE(make_report_pdf(path, w, mw, st, file, stats, QDateTime::currentDateTime(),
                                ReportFiles{pdf_afm::default_folder(), ""}, &err))
        << err.toStdString();
    const PdfLayout l = pdf_layout(path);
    EXPECT_EQ(l.outside(), QStringList()) << family;
    struct Row { const char* label; const char* ra; const char* rv; };
    const Row rows[] = {{"Amplitude:", "3.5 V", "2.5 V"},
                        {"Pulse", "0.4 ms", "0.5 ms"},
                        {"Sensitivity:", "0.6 mV", "1.5 mV"},
                        {"Refractory:", "250 ms", "300 ms"}};
    for (const Row& r : rows) {
      const PdfWord* label = nullptr;
      for (const PdfWord& wd : l.words)
        if (wd.page == 0 && wd.text == QLatin1String(r.label) && wd.x0 >= x && wd.x1 <= x + c)
          label = &wd;
      ASSERT_TRUE(label) << family << r.label;
      EXPECT_EQ(l.at(0, x + c, x + c + half, label->y0 - 3, label->y1 + 3), r.ra)
          << family << r.label;
      EXPECT_EQ(l.at(0, x + c + half, x + 2 * c, label->y0 - 3, label->y1 + 3), r.rv)
          << family << r.label;
    }
    // No remark typed: its cell holds the stop alone.
    const PdfWord* remark = nullptr;
    for (const PdfWord& wd : l.words)
      if (wd.page == 0 && wd.text == QLatin1String("Remark:")) remark = &wd;
    ASSERT_TRUE(remark) << family;
    EXPECT_EQ(l.at(0, x + c, x + 4 * c, remark->y0 - 3, remark->y1 + 3), QString(".")) << family;
  }
}

// The interval text under a mark is the record's four characters followed by "ms", whatever they
// hold: a number, blanks, dashes or the "STAR" of a test's first event.
TEST_F(ReportPdfOld, IntervalTextAlwaysEndsInMs) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(10);
  const QFontMetrics metrics(font);
  const struct {
    const char* text;
    bool unit;
  } cases[] = {{" 800", true}, {"    ", true}, {"----", true}, {"STAR", true}};
  for (const auto& c : cases) {
    StripCanvas canvas;
    canvas.x0 = 22;
    QByteArray r = marker_record(128, 1, 0);
    r.replace(37, 4, c.text);
    canvas.draw_record(r, false);
    // The atrial text's rows above the mark's own label.
    int right = -1;
    for (int y = canvas.M + 25; y < canvas.M + 35; ++y)
      for (int x = 22; x < StripCanvas::W; ++x)
        if (const QColor k = canvas.image().pixelColor(x, y);
            k.red() > 160 && k.blue() > 160 && k.green() < 160)
          right = std::max(right, x);
    const int text_end = 22 + metrics.horizontalAdvance(QString::fromLatin1(c.text));
    if (c.unit)
      EXPECT_GT(right, text_end) << c.text;
    else
      EXPECT_LE(right, text_end) << c.text;
  }
}

// A stored count field that holds no count prints as damaged, never as the number its text
// began with (-5, 0, -9223372036854775808); a chart of shares that need it is not drawn.
TEST_F(ReportPdfOld, DamagedCountsPrintAsDamaged) {
  const struct {
    int family;
    int field;          // pace, noise, noise pacing, extra systoles, five bins
    const char* text;   // what the field holds
    const char* label;  // the report's row of it
    bool chart;
  } cases[] = {{2, 0, "-5", "Pace Counts -", false},
               {2, 1, "12abc", "Noise Count -", true},
               {2, 4, "1E+300", "Sens <80 bpm -", false},
               {12, 0, "9E99", "V Pace -", false},
               {12, 3, "abc", "AT Count -", true}};
  int serial = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.text);
    ProgramState st = implant(c.family, ++serial);
    QByteArray header(149, '\0');
    header[0] = char(c.family);
    header[1] = char(st.sn_hi);
    header[2] = char(st.sn_lo);
    QByteArray entry(149, ' ');
    for (int i = 0; i < 9; ++i) {
      QByteArray t = i == c.field ? QByteArray(c.text) : QByteArray::number(3000 + i);
      for (char& ch : t) ch = char(quint8(ch) ^ 0xAD);
      entry.replace(76 + 8 * i, 8, t.leftJustified(8, ' '));
    }
    entry[148] = 9;
    const auto name = implant_log_name(st.model_code, st.serial_no);
    ASSERT_TRUE(name.has_value());
    put_bytes(name->base_path + ".iex", header + entry);
    const QString path = report_of(st, QStringLiteral("damaged%1.PDF").arg(serial));
    ASSERT_FALSE(path.isEmpty());
    const QString txt = QString::fromUtf8(run("pdftotext", {"-raw", path, "-"}));
    EXPECT_EQ(txt.count(QRegularExpression(QRegularExpression::escape(QString::fromLatin1(c.label)) +
                                           " +damaged\\b")),
              1)
        << txt.toStdString();
    EXPECT_EQ(txt.count(QStringLiteral("damaged")), 1) << txt.toStdString();
    EXPECT_FALSE(txt.contains(QStringLiteral("-9223372036854775808")));
    EXPECT_FALSE(txt.contains(QRegularExpression(QStringLiteral("- +-5\\b"))));
    EXPECT_EQ(pdf_layout(path).find(QStringLiteral("Histogram")) != nullptr, c.chart);
  }
}

// The statistics chart stands inside its section: its title never rises above the section's
// heading into the parameter table's last row, whatever the number of counter rows.
TEST_F(ReportPdfOld, ChartTitleBelowTheStatisticsHeading) {
  for (int family : {2, 5, 12, 24}) {
    SCOPED_TRACE(family);
    ProgramState st = implant(family, 400 + family);
    put_counter_log(st, true);  // the chart stands for a read
    const QString path = report_of(st, QStringLiteral("chart%1.PDF").arg(family));
    ASSERT_FALSE(path.isEmpty());
    const PdfLayout l = pdf_layout(path);
    const PdfWord* heading = l.find(QStringLiteral("STATISTICS"));
    const PdfWord* title = l.find(QStringLiteral("Histogram"));
    ASSERT_TRUE(heading && title);
    EXPECT_GE(title->y0, heading->y0 - 0.5) << title->y0 << " " << heading->y0;
  }
}

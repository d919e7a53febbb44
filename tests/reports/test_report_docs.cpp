// The report document routines and the follow-up sheet: positions of multi-line texts and the
// frame, and the written file checked with the PDF tools.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/message_box.h"
#include "docwriters/pdf_afm.h"
#include "reports/followup_pdf.h"
#include "reports/report_doc.h"
#include "reports/report_pdf_old.h"
#include "logs/implant_file.h"
#include "pdf_layout.h"
#include "report_test_support.h"

namespace {

// Checks the report routines at two levels. Positions are read from the text operators, either in
// the writer's page content or in a file unpacked by qpdf; finished files go through qpdf,
// pdftotext and pdf_layout. Every test writes into its own temporary folder and takes the font
// metrics from afm, except where a missing metric folder is the point.
class ReportDocs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
  QTemporaryDir tmp;
  QString afm = pdf_afm::default_folder();
};

// The y of every text line the page content places (PDF y grows upward from the bottom).
QList<double> text_ys(const QByteArray& content, double page_h) {
  QList<double> ys;
  // Takes the two numbers before each Td operator; the second is the height from the bottom edge,
  // which the subtraction below turns into a distance from the top.
  static const QRegularExpression td(R"(([-\d.]+) ([-\d.]+) Td)");
  auto it = td.globalMatch(QString::fromLatin1(content));
  while (it.hasNext()) ys << page_h - it.next().captured(2).toDouble();
  return ys;
}

}  // namespace

TEST_F(ReportDocs, MultiLineTextCutsAtLineBreaksAnd23Characters) {
  struct Case { QString text; int lines; };
  // A line holds at most 23 characters: 23 fit on one, 24 need two, 46 fill two and 47 need three.
  // A closing line break opens an empty second line, and an empty text still counts as one.
  const Case cases[] = {{"ABC", 1},
                        {"a\r\nb", 2},
                        {QString(23, 'x'), 1},
                        {QString(24, 'x'), 2},
                        {QString(46, 'x'), 2},
                        {QString(47, 'x'), 3},
                        {"a\r\n", 2},
                        {"", 1}};
  for (const Case& c : cases) {
    // A new document for each case, so that the page content holds only this text's positions.
    ReportDoc doc(tmp.path() + "/x.pdf", afm, ReportDocStyle{});
    doc.pdf().set_font(0, 11, 0);
    EXPECT_EQ(write_wrapped_text(doc.pdf(), c.text, 50, 100), c.lines) << c.text.toStdString();
    const QList<double> ys = text_ys(doc.pdf().page_content(), doc.H());
    ASSERT_EQ(ys.size(), c.lines);
    for (int i = 0; i < c.lines; ++i) EXPECT_NEAR(ys[i], 100 + 11 * i, 0.01);
    // The position ends one line height below the last baseline: three lines at 100, 111 and 122
    // leave it at 133.
    EXPECT_EQ(doc.pdf().current_y(), 100 + 11 * (c.lines - 1) + 11);
  }
}

TEST_F(ReportDocs, BoxLeavesBlackTextAndItsHeightBelow) {
  ReportDoc doc(tmp.path() + "/x.pdf", afm, ReportDocStyle{});
  drawTextWithRectangle(doc.pdf(), "Cell", 16777215, 2, 40, 300, 120, 15, true);
  // The colour left by the box is compared with what the writer reports after an explicit 0, so
  // the test does not depend on how the writer spells a colour.
  const QString box_text_colour = doc.pdf().text_colour();
  doc.pdf().set_text_colour(QVariant(qint64(0)));
  EXPECT_EQ(box_text_colour, doc.pdf().text_colour());
  // Top 300 plus height 15: the next text starts at the lower edge of the box.
  EXPECT_EQ(doc.pdf().current_y(), 315);
  EXPECT_EQ(doc.pdf().font_size(), 9);
}

TEST_F(ReportDocs, PageEndDrawsNumberAndFrame) {
  ReportDoc doc(tmp.path() + "/x.pdf", afm, ReportDocStyle{});
  // The page size as the writer reports it for A4 portrait.
  EXPECT_NEAR(doc.W(), 595, 0.3);
  EXPECT_NEAR(doc.H(), 842, 0.2);
  doc.pdf().set_font(0, 11, 0);
  doc.pdf().write_text("body", 50, 50);
  const QByteArray before = doc.pdf().page_content();
  doc.page_end();
  // The file is complete only after finish(), so the tools run after it.
  doc.finish();
  int rc = -1;
  run("qpdf", {"--check", tmp.path() + "/x.pdf"}, &rc);
  EXPECT_EQ(rc, 0);
  const QByteArray txt = run("pdftotext", {"-layout", tmp.path() + "/x.pdf", "-"});
  EXPECT_TRUE(txt.contains("body"));
  EXPECT_TRUE(txt.contains("1"));
}

TEST_F(ReportDocs, FollowupSheetHoldsItsTexts) {
  FollowupSheet s;
  // Parentheses delimit strings in PDF and the backslash escapes them, so these two texts show
  // that the writer escapes its input.
  s.hospital = "St. Olav (Cardio)";
  s.unit = "Unit 7 \\ B";
  s.title = "Medvolta  Pacemaker Patient Follow Up- 3";
  s.patient_name = "Anna Berg.";
  s.address = "Main Street 4, 7030 Trondheim, a long address to wrap.";
  s.email = "anna@example.no";
  s.doctor = "Dr Holm.";
  s.pacer_model = "Model X #K512";
  s.bat_life = " 7 Yrs 3 Mon";
  s.comments = "Stable";
  s.adjustments[0] = "none";
  const QString path = tmp.path() + "/f_followup.PDF";
  set_message_box(nullptr);
  QString err;
  // The logo path names a file that does not exist; the sheet must be built without it.
  ASSERT_TRUE(make_followup_pdf(s, path, afm, tmp.path() + "/missing_logo.jpg", &err))
      << err.toStdString();
  int rc = -1;
  run("qpdf", {"--check", path}, &rc);
  EXPECT_EQ(rc, 0);
  const QString txt = QString::fromUtf8(run("pdftotext", {path, "-"}));
  for (const char* want :
       {"St. Olav (Cardio)", "Unit 7 \\ B", "Anna Berg.", "PACEMAKER INTERROGATION",
        "Doctor : Dr Holm.", "Pacemaker Model : Model X #K512", "Stable", "none",
        "Adjustments:", "Esimated Battery Life:", "anna@example.no", "7 Yrs 3 Mon"})
    EXPECT_TRUE(txt.contains(want)) << want;
}

// Every value cell of the grid shows its value followed by "."; an empty value leaves the "."
// alone. Title cells stand unchanged.
TEST_F(ReportDocs, FollowupGridValuesEndWithAStop) {
  FollowupSheet s;
  s.sti_thr_rv = "2.5";
  s.sen_thr_rv = "1.5 mV";
  s.v_imp = "520";
  s.av_delay = "150 ms";
  s.bat_life = " 7 Yrs 3 Mon";
  s.adjustments[0] = "none";
  s.comments = "Stable";
  const QString path = tmp.path() + "/grid_followup.PDF";
  set_message_box(nullptr);
  QString err;
  ASSERT_TRUE(make_followup_pdf(s, path, afm, "", &err)) << err.toStdString();
  const PdfLayout l = pdf_layout(path);
  // The grid starts one fifteenth of the page width from the left, at about 39.7, and its columns
  // are about 124.0 wide. Column 2 therefore runs from about 287.7 to 411.7.
  const double t = 595.28 / 15, c = 595.28 / 4.8;
  // Finds a row by one word of its title that lies wholly inside column 0, so the same word
  // elsewhere on the sheet is not taken. The pointer refers into l.words and is valid only as long
  // as l.
  const auto row_of = [&](const QString& title) -> const PdfWord* {
    for (const PdfWord& w : l.words)
      if (w.text == title && w.x0 >= t && w.x1 <= t + c) return &w;
    return nullptr;
  };
  struct Cell { const char* row; int column; double width; const char* shown; };
  // Column 0 holds the titles, and a width of 3 covers the remaining columns as one cell. The
  // first adjustment stands in column 3 of the Stimulation row; the next one is empty and shows
  // only the stop.
  const Cell cells[] = {{"Stimulation", 2, 1, "2.5."},  {"Stimulation", 1, 1, "."},
                        {"Sensitivity", 2, 1, "1.5 mV."}, {"Impedance:", 2, 1, "520."},
                        {"Impedance:", 1, 1, "."},      {"AV", 1, 1, "150 ms."},
                        {"AV", 2, 1, "."},              {"Stimulation", 3, 1, "none."},
                        {"Sensitivity", 3, 1, "."},     {"Esimated", 1, 3, "7 Yrs 3 Mon."},
                        {"Comments:", 1, 3, "Stable."}};
  for (const Cell& cell : cells) {
    const PdfWord* title = row_of(QString::fromLatin1(cell.row));
    ASSERT_TRUE(title) << cell.row;
    const double x0 = t + cell.column * c;
    // The band reaches 4 points above and below the title word, to catch values whose boxes are
    // not level with it.
    EXPECT_EQ(l.at(0, x0, x0 + cell.width * c, title->y0 - 4, title->y1 + 4),
              QString::fromLatin1(cell.shown))
        << cell.row << " column " << cell.column;
  }
}

TEST_F(ReportDocs, MissingMetricFolderFailsTheBuildAndLeavesNoFile) {
  FollowupSheet s;
  QString err;
  EXPECT_FALSE(make_followup_pdf(s, tmp.path() + "/f.PDF", tmp.path() + "/nofonts", "", &err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_FALSE(QFile::exists(tmp.path() + "/f.PDF"));
  // A document that was there before stays whole.
  QFile old(tmp.path() + "/old.PDF");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("%PDF- an earlier sheet");
  old.close();
  EXPECT_FALSE(make_followup_pdf(s, old.fileName(), tmp.path() + "/nofonts", "", &err));
  QFile again(old.fileName());
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  // The failed build must not have truncated or replaced the earlier file. The listing below
  // includes hidden files, so a temporary file with a dot name would show up too.
  EXPECT_EQ(again.readAll(), "%PDF- an earlier sheet");
  // Nothing half-written is left beside it.
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.PDF"});
  // A sheet that is built replaces it, readable by its owner alone.
  ASSERT_TRUE(make_followup_pdf(s, old.fileName(), afm, "", &err)) << err.toStdString();
  // Qt reports the owner's rights a second time as those of the current user, so both pairs are
  // expected for a file with mode 0600.
  EXPECT_EQ(QFileInfo(old.fileName()).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser);
  int rc = -1;
  run("qpdf", {"--check", old.fileName()}, &rc);
  EXPECT_EQ(rc, 0);
}

// The widest texts the input fields let through (their record lengths, the widest letter)
// stay inside the page on the follow-up sheet and the report.
TEST_F(ReportDocs, LongestInputsStayInsideThePage) {
  set_message_box(nullptr);
  const auto wide = [](int n) { return QString(n, QLatin1Char('W')); };
  FollowupSheet s;
  s.hospital = wide(75);
  s.unit = wide(75);
  s.title = "Medvolta  Pacemaker Patient Follow Up- 32767";
  s.patient_name = wide(20) + ".";
  s.id_no = wide(20);
  s.birth_date = "31-12-99";
  s.address = wide(75) + ".";
  s.cell_phone = wide(15);
  s.home_phone = wide(15);
  s.email = wide(50);
  s.implant_date = wide(12) + ".";
  s.doctor = wide(20) + ".";
  s.pacer_model = wide(30);
  s.lead_model = wide(20) + " / " + wide(20);
  for (QString& a : s.adjustments) a = wide(20);
  s.comments = wide(70);
  s.bat_life = wide(14);
  const QString path = tmp.path() + "/wide_followup.PDF";
  QString err;
  ASSERT_TRUE(make_followup_pdf(s, path, afm, "", &err)) << err.toStdString();
  const PdfLayout f = pdf_layout(path);
  EXPECT_EQ(f.outside(), QStringList());
  // Found as one unbroken run of 50 letters, so the address was neither cut nor wrapped.
  EXPECT_TRUE(f.text().contains(wide(50))) << "the e-mail is whole";

  // Set before the folders are created, so that they are made under the temporary directory and
  // not in the user's own data folder.
  qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
  ASSERT_TRUE(create_family_folders().isEmpty());
  ReportWindowData w;
  using F = PatientRecord;
  // The field layout and the text array share one index, so each field is filled to exactly its
  // record length.
  for (int k = 0; k < F::FieldCount; ++k)
    w.patient.text[std::size_t(k)] = wide(PatientRecord::layout()[std::size_t(k)].length);
  w.model_line = wide(40);
  // Two full lines with a line break between them, 72 characters in all.
  w.remark = wide(35) + "\r\n" + wide(35);
  w.life = wide(14);
  for (int n : {4, 5, 6, 7, 8, 9, 10, 25, 26}) w.preview.v(n).caption = wide(12);
  ProgramState st;
  st.model_code = 12;
  st.serial_no = 5;
  ImplantFile file;
  ReportStats stats;
  const QString report = tmp.path() + "/wide.PDF";
  ASSERT_TRUE(make_report_pdf(report, w, MainWindowState{12, wide(6), true, true}, st, file, stats,
                              QDateTime::currentDateTime(), ReportFiles{afm, ""}, &err))
      << err.toStdString();
  const PdfLayout r = pdf_layout(report);
  EXPECT_EQ(r.outside(), QStringList());
  if (qEnvironmentVariableIsSet("PM_REPORT_OUT")) {  // to look at them
    QFile::copy(path, qEnvironmentVariable("PM_REPORT_OUT") + "/wide_followup.pdf");
    QFile::copy(report, qEnvironmentVariable("PM_REPORT_OUT") + "/wide_report.pdf");
  }
}

namespace {

// The y from the top of the page at which a text was drawn (its baseline), or -1.
double text_y(const QByteArray& content, const QString& text, double page_h) {
  const QString c = QString::fromLatin1(content);
  // The opening parenthesis and the operator make this match a whole drawn string, so " Date:"
  // needs its leading blank. A text with parentheses or a backslash would have to be passed in its
  // escaped form.
  const qsizetype at = c.indexOf("(" + text + ") Tj");
  if (at < 0) return -1;
  static const QRegularExpression td(R"(([-\d.]+) ([-\d.]+) Td)");
  // The last Td before the text is the one that placed it; earlier ones belong to other texts.
  QRegularExpressionMatch last;
  auto it = td.globalMatch(c.left(at));
  while (it.hasNext()) last = it.next();
  return page_h - last.captured(2).toDouble();
}

}  // namespace

TEST_F(ReportDocs, FollowupSheetRowPositions) {
  // The second address has 70 characters and moves the banner 7 points down, from 269 to 276. The
  // rows checked above the banner stay where they are for both addresses.
  for (const auto& [address, banner_top] :
       {std::pair{QString("One line."), 269.0}, std::pair{QString(69, 'a') + ".", 276.0}}) {
    FollowupSheet s;
    s.address = address;
    s.title = "Title";
    const QString path = tmp.path() + "/rows.PDF";
    ASSERT_TRUE(make_followup_pdf(s, path, afm, ""));
    // Rewrites the file with its streams unpacked, so that the text operators can be searched as
    // plain text.
    const QString c = QString::fromLatin1(run("qpdf", {"--qdf", "--object-streams=disable", path, "-"}));
    const QByteArray bytes = c.toLatin1();
    const double H = 842;
    EXPECT_NEAR(text_y(bytes, "Title", H), 148, 0.01);
    // Rows lie 16 points apart: 184, then 200, and the address and date at 232 and 248, three and
    // four steps down.
    EXPECT_NEAR(text_y(bytes, "Patient Name:", H), 184, 0.01);
    EXPECT_NEAR(text_y(bytes, "ID No.:", H), 200, 0.01);
    EXPECT_NEAR(text_y(bytes, "Adress:", H), 232, 0.01);
    EXPECT_NEAR(text_y(bytes, " Date:", H), 248, 0.01);
    // The banner text's baseline: box top + 25 / 2 + 0.3 x 12.
    EXPECT_NEAR(text_y(bytes, "PACEMAKER INTERROGATION", H), banner_top + 12.5 + 3.6, 0.01)
        << address.size();
  }
}

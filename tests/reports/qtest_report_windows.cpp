// The report and follow-up windows offscreen: loading, the save commands with a scripted save
// dialog, the snapshot, printing to a file and the follow-up count.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <deque>

#include "common/message_box.h"
#include "docwriters/pdf_afm.h"
#include "logs/log_paths.h"
#include "reports/followup_record.h"
#include "reports/patient_record.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "reports/ui/report_window.h"

namespace {

class ScriptedDialog : public ReportSaveDialog {
 public:
  std::deque<std::optional<QString>> answers;
  QStringList proposed;
  std::optional<QString> save_file(QWidget*, const QString& p, const QString&) override {
    proposed << p;
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

QByteArray run(const QString& prog, const QStringList& args) {
  QProcess p;
  p.start(prog, args);
  p.waitForFinished(30000);
  return p.readAllStandardOutput();
}

}  // namespace

class ReportWindows : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir tmp;
  ProgramState st;
  ImplantFile file;
  ReportStats stats;
  ScriptedDialog dialog;
  ScriptedMessageBox box;
  QHash<QString, QString> caps;
  int viewer_closes = 0;
  QStringList billboard;

  ReportContext context() {
    ReportContext c;
    c.st = &st;
    c.file = &file;
    c.stats = &stats;
    c.main.caption = [this](const QString& k) { return caps.value(k); };
    c.main.value = [](const QString&) { return 0; };
    c.main.model = "Model X";
    c.main.sno = "70";
    c.main.bats = "OK";
    c.live.lmo = caps.value("lmo");
    c.live.imp_v_txt = "540";
    c.pacer_info = "* Life (Approx) --- yrs\r\n* Impedance: 540 ohm";
    c.files = ReportFiles{pdf_afm::default_folder(), tmp.path() + "/no_logo.jpg"};
    c.close_recording_viewer = [this] { ++viewer_closes; };
    c.show_billboard = [this](const QString& t) { billboard << t; };
    c.unload_billboard = [this] { billboard << "(unloaded)"; };
    return c;
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp.isValid());
    qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
    QVERIFY(create_family_folders().isEmpty());
    set_report_save_dialog(&dialog);
    set_message_box(&box);
  }
  void cleanupTestCase() {
    set_report_save_dialog(nullptr);
    set_message_box(nullptr);
  }
  void init() {
    st = ProgramState{};
    st.model_code = 1;
    st.serial_no = 70;
    caps = {{"lmo", "VVI"}, {"lrbpm", " 70 bpm"}, {"lam", "2.5 V"}};
    dialog.answers.clear();
    box.asked.clear();
  }

  void loadsRecordLifeAndPreview() {
    PatientRecord r;
    r[PatientRecord::PatientName] = "Anna Berg";
    r[PatientRecord::Address] = "Line one\r\nLine two";
    QVERIFY(save_patient_record(st, file, r, false));
    viewer_closes = 0;
    ReportWindow w(context());
    QCOMPARE(w.windowTitle(), QString("Patient Information"));
    QVERIFY(!w.findChild<QLabel*>("wait_notice")->isVisibleTo(&w));
    QCOMPARE(w.findChild<QLineEdit*>("txtPname")->text(), QString("Anna Berg"));
    QCOMPARE(w.text_of("txtAddress"), QString("Line one\r\nLine two"));
    QCOMPARE(w.text_of("lblLifeVal"), QString("----"));
    QCOMPARE(w.text_of("Label2(4)"), QString("70 bpm"));
    QCOMPARE(w.text_of("Label2(25)"), QString("VVI"));
    QCOMPARE(w.text_of("vimp"), QString("540"));
    QCOMPARE(w.findChild<QLabel*>("lblModel(28)")->text(), QString("Model X #70 Pacemaker"));
    QVERIFY(w.findChild<QLabel*>("lblPinfo")->text().startsWith("Patient Information Summary:  "));
    QVERIFY(!w.findChild<QLineEdit*>("lvImp")->isVisibleTo(&w));
    QCOMPARE(viewer_closes, 1);
  }

  void saveAsPdfWritesReportAndRecord() {
    ReportWindow w(context());
    w.findChild<QLineEdit*>("txtPname")->setText("Saved Name");
    const QString path = tmp.path() + "/report.pdf";
    dialog.answers = {path};
    QVERIFY(w.cmdPDF_Click());
    QCOMPARE(dialog.proposed.last(), log_root() + "/Qorvane/70.PDF");
    QVERIFY(st.is_report_saved);
    QVERIFY(QFileInfo::exists(path));
    QProcess q;
    q.start("qpdf", {"--check", path});
    q.waitForFinished(30000);
    QCOMPARE(q.exitCode(), 0);
    QVERIFY(run("pdftotext", {path, "-"}).contains("Saved Name"));
    const auto rec = read_patient_record_file(log_root() + "/Qorvane/70.imd");
    QVERIFY(rec);
    QCOMPARE((*rec)[PatientRecord::PatientName], QString("Saved Name"));
    // Empty lead boxes show "--" after the build.
    QCOMPARE(w.text_of("aimp"), QString("--"));
  }

  void cancelWritesNothing() {
    QFile::remove(log_root() + "/Qorvane/70.imd");
    ReportWindow w(context());
    dialog.answers = {std::nullopt};
    QVERIFY(!w.cmdPDF_Click());
    QVERIFY(!w.cmdJpg_Click());
    QVERIFY(!st.is_report_saved);
    QVERIFY(w.findChild<QToolBar*>("tbPrint")->isVisibleTo(&w));
  }

  void failedBuildIsReported() {
    QFile::remove(log_root() + "/Qorvane/70.imd");
    ReportWindow w(context());
    w.findChild<QLineEdit*>("txtPname")->setText("Kept Name");
    dialog.answers = {tmp.path() + "/no/such/folder/report.pdf"};
    QVERIFY(!w.cmdPDF_Click());
    QCOMPARE(int(box.asked.size()), 1);
    QVERIFY(QString::fromStdString(box.asked[0].text).startsWith("The report could not be written"));
    QVERIFY(!st.is_report_saved);
    const auto rec = read_patient_record_file(log_root() + "/Qorvane/70.imd");
    QVERIFY(rec);
    QCOMPARE((*rec)[PatientRecord::PatientName], QString("Kept Name"));
    // A snapshot with no free name is reported too.
    QFile up(tmp.path() + "/UP.JPG");
    QVERIFY(up.open(QIODevice::WriteOnly));
    up.close();
    dialog.answers = {tmp.path() + "/UP.JPG"};
    QVERIFY(!w.cmdJpg_Click());
    QCOMPARE(int(box.asked.size()), 2);
    QVERIFY(!st.is_report_saved);
  }

  void saveAsJpgTakesAFreeName() {
    ReportWindow w(context());
    w.show();
    const QString path = tmp.path() + "/K512.jpg";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    dialog.answers = {path};
    QVERIFY(w.cmdJpg_Click());
    const QString numbered = tmp.path() + "/K512_ 1.jpg";
    QVERIFY(QFileInfo::exists(numbered));
    QCOMPARE(QFileInfo(path).size(), 4);
    const QByteArray pnm = run("djpeg", {"-pnm", numbered});
    QVERIFY(pnm.startsWith("P6\n" + QByteArray::number(w.width()) + " " +
                           QByteArray::number(w.height()) + "\n"));
    QVERIFY(st.is_report_saved);
    QVERIFY(w.findChild<QToolBar*>("tbPrint")->isVisibleTo(&w));
  }

  void printsOneLandscapePage() {
    ReportWindow w(context());
    w.show();
    QtReportPrinter printer;
    printer.output_file = tmp.path() + "/printed.pdf";
    set_report_printer(&printer);
    QVERIFY(w.prin_Click());
    set_report_printer(nullptr);
    const QString info = QString::fromUtf8(run("pdfinfo", {printer.output_file}));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\b")), qPrintable(info));
    const QRegularExpressionMatch m =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
    QVERIFY(!st.is_report_saved);
  }

  void remarkLimitMessage() {
    ReportWindow w(context());
    for (int i = 0; i < 69; ++i) w.remark_key('A');
    QVERIFY(box.asked.empty());
    w.remark_key('A');
    QCOMPARE(int(box.asked.size()), 1);
    QCOMPARE(box.asked[0].text, std::string("CHARACTER LIMIT HAS REACHED"));
    QCOMPARE(box.asked[0].title, std::string("Information"));
  }

  void calendarDates() {
    ReportWindow w(context());
    w.pick_day(true, QDate(2026, 1, 5));
    QCOMPARE(w.text_of("impldt"), QString("5-1-26"));
    QCOMPARE(w.text_of("repldt"), QDate::currentDate().toString("dd-MM-yy"));
  }

  void followupCountsItsSaves() {
    PatientRecord r;
    r[PatientRecord::PatientName] = "Anna Berg";
    r[PatientRecord::Hospital] = "City Hospital";
    r[PatientRecord::Unit] = "Cardiology";
    QVERIFY(save_patient_record(st, file, r, false));
    QFile::remove(log_root() + "/Qorvane/70.flp");
    ReportWindow report(context());
    {
      FollowupWindow f(st, file, report, context().main, context().files);
      QVERIFY(f.text_of("lblFollowup").endsWith("Follow Up- 1"));
      QCOMPARE(f.text_of("lblPName"), QString("Anna Berg."));
      QCOMPARE(f.text_of("lblHospital"), QString("City Hospital - Cardiology"));
      QCOMPARE(f.text_of("lblVimp"), QString("540"));
      QCOMPARE(f.text_of("lblAAmp"), QString());
      f.findChild<QLineEdit*>("txtCell")->setText("+47 123 456 789 012");
      const QString path = tmp.path() + "/f_followup.PDF";
      dialog.answers = {path};
      QVERIFY(f.save_followup_pdf());
      QCOMPARE(dialog.proposed.last(), log_root() + "/Qorvane/70_followup.PDF");
      QVERIFY(run("pdftotext", {path, "-"}).contains("PACEMAKER INTERROGATION"));
    }
    QCOMPARE(QFileInfo(log_root() + "/Qorvane/70.flp").size(), 142);
    FollowupWindow again(st, file, report, context().main, context().files);
    QVERIFY(again.text_of("lblFollowup").endsWith("Follow Up- 2"));
    QCOMPARE(again.text_of("txtCell"), QString("+47 123 456 789"));
  }

  void plusFamilyWindowAndReport() {
    st.model_code = 21;
    st.serial_no = 9;
    st.par.mode_idx = 8;  // DDD
    caps = {{"lmo", "DDD"}, {"lrbpm", "60 bpm"}, {"fpol(2)", "Bipolar"}};
    billboard.clear();
    ReportWindow w(context());
    QVERIFY(w.findChild<QLineEdit*>("lvImp")->isVisibleTo(&w));
    QVERIFY(w.findChild<QLineEdit*>("LVldsrno")->isVisibleTo(&w));
    QVERIFY(!w.findChild<QLineEdit*>("LVthr3mnth")->isVisibleTo(&w));
    QCOMPARE(w.text_of("pacerno"), QString("70"));
    QCOMPARE(w.text_of("Label3(3)"), QString("A Amplitude"));
    QCOMPARE(w.text_of("Label2(19)"), QString("Bipolar"));
    w.findChild<QLineEdit*>("txtPname")->setText("Plus Patient");
    const QString path = tmp.path() + "/plus.pdf";
    dialog.answers = {path};
    QVERIFY(w.cmdPDF_Click());
    QCOMPARE(dialog.proposed.last(), log_root() + "/BiVent/W9.PDF");
    const QString txt = QString::fromUtf8(run("pdftotext", {"-raw", path, "-"}));
    QVERIFY(txt.contains("Plus Patient"));
    QCOMPARE(billboard, QStringList({"Please wait, Order in Progress >>>>", "(unloaded)"}));
    QVERIFY(txt.contains(QRegularExpression("Model X, +#70")));
    QVERIFY(txt.contains("STATISTICS COUNTS"));
    QVERIFY(!txt.contains("Korvani"));  // the company cell is never copied
    const auto rec = read_patient_record_file(log_root() + "/BiVent/W9.imd");
    QVERIFY(rec);
    QCOMPARE((*rec)[PatientRecord::PatientName], QString("Plus Patient"));
  }

  void followupWithoutPatientDataKeepsDesignTexts() {
    QFile::remove(log_root() + "/Qorvane/70.imd");
    QFile::remove(log_root() + "/Qorvane/70.flp");
    ReportWindow report(context());
    FollowupWindow f(st, file, report, context().main, context().files);
    QCOMPARE(f.text_of("lblFollowup"), QString("Medvolta  Pacemaker Patient Follow Up"));
    QCOMPARE(f.text_of("lblPName"), QString("---"));
    QVERIFY(!QFileInfo::exists(log_root() + "/Qorvane/70.flp"));
  }
};

QTEST_MAIN(ReportWindows)
#include "qtest_report_windows.moc"

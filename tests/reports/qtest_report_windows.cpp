// The report and follow-up windows offscreen: loading, the save commands with a scripted save
// dialog, the snapshot, printing to a file and the follow-up count.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTest>

#include "../wait_bound.h"
#include "../common/type_text.h"
#include <deque>
#include <memory>

#include "common/message_box.h"
#include "common/ui/text_limit.h"
#include "docwriters/pdf_afm.h"
#include "logs/log_paths.h"
#include "reports/followup_record.h"
#include "reports/patient_record.h"
#include "reports/report_window_logic.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "reports/report_window_copy.h"
#include "reports/ui/report_window.h"
#include "pdf_layout.h"

namespace {

class ScriptedDialog : public ReportSaveDialog {
 public:
  std::deque<std::optional<QString>> answers;
  QStringList proposed;
  std::optional<QString> save_file(QWidget*, const QString& p, const QString&) override {
    proposed << p;
    if (answers.empty()) return std::nullopt;
    const bool chosen = answers.front().has_value();
    const QString path = chosen ? *answers.front() : QString();
    answers.pop_front();
    if (!chosen) return std::nullopt;
    return path;
  }
};

QByteArray run(const QString& prog, const QStringList& args) { return pdf_tool(prog, args); }


// The patient boxes in the order of the record's fields.
const QString kBoxes[] = {"patient_name_line", "age_box", "address_box", "diagnosis_box", "doctor_name_line", "hospital_box",
                          "unit_box", "city_box", "technician_box", "sponsor_box", "ra_placement_box",
                          "rv_placement_box", "ra_lead_serial", "rv_lead_serial", "lv_lead_serial", "implant_date_box"};

}  // namespace

class ReportWindows : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir tmp;
  ProgramState st;
  ImplantFile file;
  ScriptedDialog dialog;
  ScriptedMessageBox box;
  QHash<QString, QString> caps;
  int viewer_closes = 0;
  QStringList billboard;

  ReportContext context() {
    ReportContext c;
    c.st = &st;
    c.main.caption = [this](const QString& k) { return caps.value(k); };
    c.main.value = [](const QString&) { return 0; };
    c.main.model = "Model X";
    c.main.serial_text = "70";
    c.main.battery_text = "OK";
    c.live.mode_button = caps.value("mode_button");
    c.live.imp_v_txt = "540";
    c.pacer_info = "* Life (Approx) --- yrs\r\n* Impedance: 540 ohm";
    // The logo installed beside the programs.
    c.files = ReportFiles{pdf_afm::default_folder(),
                          QCoreApplication::applicationDirPath() + "/ZEL_ICON_JPG.jpg"};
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
    caps = {{"mode_button", "VVI"}, {"rate_bpm_button", " 70 bpm"}, {"amplitude_button", "2.5 V"}};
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
    QCOMPARE(w.findChild<QLineEdit*>("patient_name_line")->text(), QString("Anna Berg"));
    QCOMPARE(w.text_of("address_box"), QString("Line one\r\nLine two"));
    QCOMPARE(w.text_of("life_value_label"), QString("----"));
    QCOMPARE(w.text_of("value_cell(4)"), QString("70 bpm"));
    QCOMPARE(w.text_of("value_cell(25)"), QString("VVI"));
    QCOMPARE(w.text_of("ventricular_impedance"), QString("540"));
    QCOMPARE(w.findChild<QLabel*>("model_heading(28)")->text(), QString("Model X #70 Pacemaker"));
    QVERIFY(w.findChild<QLabel*>("patient_summary_label")->text().startsWith("Patient Information Summary:  "));
    QVERIFY(!w.findChild<QLineEdit*>("lv_impedance")->isVisibleTo(&w));
    QCOMPARE(viewer_closes, 1);
  }

  static QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A patient record 12 bytes short: the window shows what it holds and says it is damaged; the
  // next Save As PDF writes the record shown and keeps the damaged file aside byte for byte.
  void aDamagedRecordIsShownAndKeptAsideBySaving() {
    PatientRecord r;
    r[PatientRecord::PatientName] = "Anna Berg";
    r[PatientRecord::Address] = "Storgata 1";
    r[PatientRecord::Diagnosis] = "AV block III";
    r[PatientRecord::DoctorName] = "Dr Lie";
    r[PatientRecord::RaLeadSerial] = "RA-1234";
    r[PatientRecord::LvLeadSerial] = "LV-77";
    const QString path = file.name_file(st, ".imd", false);  // implant 70's own record
    QCOMPARE(path, log_root() + "/Qorvane/70.imd");
    const QByteArray cut = r.to_bytes().left(560);
    QFile::remove(path + ".damaged");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(cut);
    }
    ReportWindow w(context());
    for (const auto& [box_name, text] : {std::pair{"patient_name_line", "Anna Berg"},
                                         {"address_box", "Storgata 1"}, {"diagnosis_box", "AV block III"},
                                         {"doctor_name_line", "Dr Lie"}, {"ra_lead_serial", "RA-1234"},
                                         {"lv_lead_serial", "LV-77"}})
      QCOMPARE(w.text_of(box_name), QString(text));
    QCOMPARE(int(box.asked.size()), 1);
    QVERIFY(QString::fromStdString(box.asked[0].text).contains("is damaged"));
    QVERIFY(QString::fromStdString(box.asked[0].text).contains(path));
    QCOMPARE(file_bytes(path), cut);

    dialog.answers = {tmp.path() + "/damaged.pdf"};
    QVERIFY(w.on_save_pdf_clicked());
    QCOMPARE(file_bytes(path + ".damaged"), cut);
    const auto rec = read_patient_record_file(path);
    QVERIFY(rec);
    QCOMPARE(QFileInfo(path).size(), 572);
    QCOMPARE((*rec)[PatientRecord::PatientName], QString("Anna Berg"));
    QCOMPARE((*rec)[PatientRecord::Diagnosis], QString("AV block III"));
    QCOMPARE((*rec)[PatientRecord::LvLeadSerial], QString("LV-77"));
    QFile::remove(path + ".damaged");
  }

  void saveAsPdfWritesReportAndRecord() {
    // No record yet: the one the tests before left would fill the lead boxes.
    QFile::remove(log_root() + "/Qorvane/70.imd");
    ReportWindow w(context());
    w.findChild<QLineEdit*>("patient_name_line")->setText("Saved Name");
    const QString path = tmp.path() + "/report.pdf";
    dialog.answers = {path};
    QVERIFY(w.on_save_pdf_clicked());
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
    // Empty lead boxes print as "--" but stay empty: nothing typed is stored in their place.
    QCOMPARE(w.text_of("atrial_impedance"), QString());
    QCOMPARE((*rec)[PatientRecord::RaLeadSerial], QString());
    QCOMPARE((*rec)[PatientRecord::RvLeadSerial], QString());
    // The logo is shipped: one picture on the page, no message box about it.
    QCOMPARE(pdf_layout(path).images.size(), std::size_t(1));
    QVERIFY(QString::fromUtf8(run("pdfimages", {"-list", path})).contains("jpeg"));
    QVERIFY(pdf_layout(path).outside().isEmpty());
    QVERIFY(box.asked.empty());
    QCOMPARE(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);
  }

  void cancelWritesNothing() {
    QFile::remove(log_root() + "/Qorvane/70.imd");
    ReportWindow w(context());
    dialog.answers = {std::nullopt};
    QVERIFY(!w.on_save_pdf_clicked());
    QVERIFY(!w.on_save_jpeg_clicked());
    QVERIFY(!st.is_report_saved);
    QVERIFY(w.findChild<QToolBar*>("print_toolbar")->isVisibleTo(&w));
  }

  void failedBuildIsReported() {
    QFile::remove(log_root() + "/Qorvane/70.imd");
    ReportWindow w(context());
    w.findChild<QLineEdit*>("patient_name_line")->setText("Kept Name");
    dialog.answers = {tmp.path() + "/no/such/folder/report.pdf"};
    QVERIFY(!w.on_save_pdf_clicked());
    QCOMPARE(int(box.asked.size()), 1);
    QVERIFY(QString::fromStdString(box.asked[0].text).startsWith("The report could not be written"));
    QVERIFY(!st.is_report_saved);
    const auto rec = read_patient_record_file(log_root() + "/Qorvane/70.imd");
    QVERIFY(rec);
    QCOMPARE((*rec)[PatientRecord::PatientName], QString("Kept Name"));
    QVERIFY(!QFileInfo::exists(tmp.path() + "/no/such/folder/report.pdf"));
    // A snapshot that cannot be written is reported too.
    dialog.answers = {tmp.path() + "/no/such/folder/UP.JPG"};
    QVERIFY(!w.on_save_jpeg_clicked());
    QCOMPARE(int(box.asked.size()), 2);
    QVERIFY(!st.is_report_saved);
  }

  // An existing picture is never written over: the box says so and names the free numbered
  // file the snapshot goes to; Cancel there writes nothing.
  void saveAsJpgKeepsTheExistingFileAndTakesTheFirstFreeName() {
    ReportWindow w(context());
    w.show();
    const QString existing = tmp.path() + "/K512.jpg";
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    const auto old_kept = [&] {
      QFile g(existing);
      return g.open(QIODevice::ReadOnly) && g.readAll() == "old";
    };
    struct Step { int answer; const char* written; };
    // OK, OK again (the first number is taken now), then Cancel.
    const Step steps[] = {{1, "K512_ 1.jpg"}, {1, "K512_ 2.jpg"}, {2, nullptr}};
    for (const Step& step : steps) {
      box.asked.clear();
      box.answers = {step.answer};
      st.is_report_saved = false;
      const QStringList before = QDir(tmp.path()).entryList(QDir::Files);
      dialog.answers = {existing};
      QCOMPARE(w.on_save_jpeg_clicked(), step.written != nullptr);
      QVERIFY(!box.asked.empty());
      const QString next = step.written ? QString::fromLatin1(step.written) : QString("K512_ 3.jpg");
      QCOMPARE(QString::fromStdString(box.asked[0].text),
               "K512.jpg already exists and is kept.\r\nThe picture will be saved as " + next + ".");
      QCOMPARE(box.asked[0].button2, std::string("Cancel"));
      QVERIFY(old_kept());
      QCOMPARE(st.is_report_saved, step.written != nullptr);
      QVERIFY(w.findChild<QToolBar*>("print_toolbar")->isVisibleTo(&w));
      if (!step.written) QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), before);
    }
    // The numbered name is made from the picked file's own name and suffix, in its own folder:
    // an upper-case suffix, a .jpeg, a folder whose name holds ".jpg".
    struct Named { const char* existing; const char* written; };
    const Named named[] = {{"UP.JPG", "UP_ 1.JPG"},
                           {"x.jpeg", "x_ 1.jpeg"},
                           {"pics.jpg.d/K512.jpg", "pics.jpg.d/K512_ 1.jpg"}};
    QVERIFY(QDir(tmp.path()).mkpath("pics.jpg.d"));
    for (const Named& n : named) {
      const QString picked = tmp.path() + "/" + QString::fromLatin1(n.existing);
      QFile e(picked);
      QVERIFY(e.open(QIODevice::WriteOnly));
      e.write("old");
      e.close();
      const QStringList parent_before = QDir(tmp.path()).entryList(QDir::Files);
      box.asked.clear();
      box.answers = {1};
      dialog.answers = {picked};
      QVERIFY2(w.on_save_jpeg_clicked(), n.existing);
      QCOMPARE(int(box.asked.size()), 1);
      QCOMPARE(QString::fromStdString(box.asked[0].text),
               QFileInfo(picked).fileName() + " already exists and is kept.\r\nThe picture will be saved as " +
                   QFileInfo(QString::fromLatin1(n.written)).fileName() + ".");
      QCOMPARE(QFileInfo(picked).size(), qint64(3));
      const QString written = tmp.path() + "/" + QString::fromLatin1(n.written);
      QVERIFY2(run("djpeg", {"-pnm", written}).startsWith("P6\n"), n.written);
      if (QString::fromLatin1(n.existing).contains('/'))  // nothing lands in the parent folder
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), parent_before);
    }
    const QString path = tmp.path() + "/K512_ 1.jpg";
    const QByteArray pnm = run("djpeg", {"-pnm", path});
    // The whole client area at its design size, whatever room the screen gives the window:
    // the band where the hidden toolbar stands shows the window's background.
    QVERIFY(pnm.startsWith("P6\n" + QByteArray::number(18375 / 15) + " " +
                           QByteArray::number(12000 / 15) + "\n"));
    QImage picture;
    QVERIFY(picture.loadFromData(pnm, "PPM"));
    const QColor ground = w.palette().color(QPalette::Window);
    for (const QPoint at : {QPoint(5, 5), QPoint(600, 36), QPoint(1200, 66)}) {
      const QColor c = picture.pixelColor(at);
      QVERIFY2(std::abs(c.red() - ground.red()) < 8 && std::abs(c.green() - ground.green()) < 8 &&
                   std::abs(c.blue() - ground.blue()) < 8,
               qPrintable(QString("%1,%2: %3").arg(at.x()).arg(at.y()).arg(c.name())));
    }
    QCOMPARE(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);
  }

  void saveAsNeverReplacesTheImplantsOwnFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("jpg");
    QTest::newRow("command log as PDF") << "70.iex" << false;
    QTest::newRow("patient record as JPG") << "70.imd" << true;
    QTest::newRow("marker log as PDF") << "70.mex" << false;
  }
  void saveAsNeverReplacesTheImplantsOwnFiles() {
    QFETCH(QString, name);
    QFETCH(bool, jpg);
    const QString path = log_root() + "/Qorvane/" + name;
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("implant file");
    f.close();
    ReportWindow w(context());
    dialog.answers = {path};
    QVERIFY(!(jpg ? w.on_save_jpeg_clicked() : w.on_save_pdf_clicked()));
    QCOMPARE(int(box.asked.size()), 1);
    QVERIFY(QString::fromStdString(box.asked[0].text).startsWith("Nothing was saved."));
    QVERIFY(!st.is_report_saved);
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("implant file"));
    // The follow-up sheet is refused the same way.
    FollowupWindow fw(w.implant(), w.implant_file(), w, context().main, context().files);
    const std::size_t asked = box.asked.size();  // with or without a patient data file
    dialog.answers = {path};
    QVERIFY(!fw.save_followup_pdf());
    QCOMPARE(box.asked.size(), asked + 1);
    QVERIFY(QString::fromStdString(box.asked.back().text).startsWith("Nothing was saved."));
    // What was put at the implant's path names no implant: the next tests start without it.
    QFile::remove(path);
  }

  void printsOneLandscapePage() {
    ReportWindow w(context());
    w.show();
    QtReportPrinter printer;
    printer.output_file = tmp.path() + "/printed.pdf";
    set_report_printer(&printer);
    QVERIFY(w.on_print_clicked());
    set_report_printer(nullptr);
    const QString info = QString::fromUtf8(run("pdfinfo", {printer.output_file}));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\b")), qPrintable(info));
    const QRegularExpressionMatch m =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
    QVERIFY(!st.is_report_saved);
    // The picture on the page is the whole client area; the toolbar's band is white on paper.
    QTemporaryDir images;
    run("pdfimages", {"-png", printer.output_file, images.path() + "/img"});
    QImage picture;
    for (const QFileInfo& f : QDir(images.path()).entryInfoList({"img*.png"})) {
      QImage i(f.filePath());
      if (i.width() * i.height() > picture.width() * picture.height()) picture = i;
    }
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.height() * 18375, picture.width() * 12000);
    for (const double x : {0.01, 0.5, 0.99}) {
      const QColor c = picture.pixelColor(int(x * picture.width()), picture.height() * 36 / 800);
      QVERIFY2(c.red() > 245 && c.green() > 245 && c.blue() > 245, qPrintable(c.name()));
    }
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
    QCOMPARE(w.text_of("implant_date_box"), QString("5-1-26"));
    QCOMPARE(w.text_of("replacement_date_box"), QDate::currentDate().toString("dd-MM-yy"));
  }

  // Escape with the date picker open closes the picker only: no date is written and the
  // window, with what was typed in it, stays; the next Escape closes the window, once the
  // question about the typed data is answered.
  void escapeClosesTheOpenCalendarOnly_data() {
    QTest::addColumn<bool>("followup");
    QTest::newRow("report, implant date") << false;
    QTest::newRow("follow-up sheet, birth date") << true;
  }
  void escapeClosesTheOpenCalendarOnly() {
    QFETCH(bool, followup);
    ReportWindow report(context());
    std::unique_ptr<FollowupWindow> sheet;
    QDialog* w = &report;
    if (followup) {
      sheet = std::make_unique<FollowupWindow>(report.implant(), report.implant_file(), report,
                                               context().main, context().files);
      w = sheet.get();
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    const char* typed_box = followup ? "cell_phone_box" : "patient_name_line";
    const char* date_box = followup ? "birth_date_value" : "implant_date_box";
    const auto text = [&](const char* name) {
      return followup ? sheet->text_of(name) : report.text_of(name);
    };
    auto* typed = w->findChild<QLineEdit*>(typed_box);
    typed->setFocus();
    type_text(typed, "12345");
    const QString date_before = text(date_box);
    auto* button = w->findChild<QToolBar*>(followup ? "birth_date_button" : "implant_date_button");
    QVERIFY(button && !button->actions().isEmpty());
    button->actions().first()->trigger();
    auto* calendar =
        w->findChild<QWidget*>(followup ? "birth_date_calendar" : "calendar");
    QVERIFY(calendar && calendar->isVisible());
    calendar->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                    Qt::Key_Escape);
    QVERIFY(!calendar->isVisible());
    QVERIFY(w->isVisible());
    QCOMPARE(text(date_box), date_before);
    QCOMPARE(text(typed_box), QString("12345"));
    // The typed data is not saved: the second Escape asks about it once, and NO closes.
    box.asked.clear();
    box.answers = {2};
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                    Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(int(box.asked.size()), 1);
    QCOMPARE(QString::fromStdString(box.asked[0].text),
             followup ? QString("The follow-up sheet is closing. The contact data typed in the "
                                "follow-up sheet of Model X #70 has not been saved.\r\nSave it to "
                                "the follow-up record of Model X #70? No visit is counted.")
                      : QString("The report is closing. The patient data typed in the report of "
                                "Model X #70 has not been saved.\r\nSave it to the record of "
                                "Model X #70?"));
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
      FollowupWindow f(report.implant(), report.implant_file(), report, context().main,
                       context().files);
      QVERIFY(f.text_of("followup_title_label").endsWith("Follow Up- 1"));
      QCOMPARE(f.text_of("patient_name_value"), QString("Anna Berg."));
      QCOMPARE(f.text_of("hospital_value"), QString("City Hospital - Cardiology"));
      QCOMPARE(f.text_of("rv_impedance_value"), QString("540"));
      // A single-chamber implant in VVI: its amplitude is the ventricle's.
      QCOMPARE(f.text_of("ra_amplitude_value"), QString());
      QCOMPARE(f.text_of("rv_amplitude_value"), QString("2.5 V"));
      QCOMPARE(f.text_of("birth_date_value"), QString("---"));
      // The phone box holds 15 characters, as the record does, and says so.
      QLineEdit* cell = f.findChild<QLineEdit*>("cell_phone_box");
      cell->setFocus();
      type_text(cell, "+47 123 456 789 012");
      QCOMPARE(cell->text(), QString("+47 123 456 789"));
      QVERIFY(TextLimiter::of(cell)->last_refusal().contains("at most 15 characters"));
      const QString path = tmp.path() + "/f_followup.PDF";
      dialog.answers = {path};
      QVERIFY(f.save_followup_pdf());
      QCOMPARE(dialog.proposed.last(), log_root() + "/Qorvane/70_followup.PDF");
      QVERIFY(run("pdftotext", {path, "-"}).contains("PACEMAKER INTERROGATION"));
      // Saved again in the same opening (a second copy, a corrected comment): still this
      // visit, numbered as the first sheet was, and counted once.
      const QString second = tmp.path() + "/f2_followup.PDF";
      dialog.answers = {second};
      QVERIFY(f.save_followup_pdf());
      for (const QString& sheet : {path, second})
        QVERIFY2(run("pdftotext", {sheet, "-"}).simplified().contains("Follow Up- 1"),
                 qPrintable(sheet));
      ProgramState counted = st;
      bool in_record = false;
      QCOMPARE(int(load_followup_record(counted, file, &in_record).followup_count), 1);
    }
    QCOMPARE(QFileInfo(log_root() + "/Qorvane/70.flp").size(), 142);
    // No birth date was picked: none is stored (not the "---" the box shows meanwhile).
    ProgramState probe = st;
    bool has = false;
    QCOMPARE(load_followup_record(probe, file, &has).birth_date, QString());
    QVERIFY(has);
    FollowupWindow again(report.implant(), report.implant_file(), report, context().main,
                         context().files);
    QVERIFY(again.text_of("followup_title_label").endsWith("Follow Up- 2"));
    QCOMPARE(again.text_of("cell_phone_box"), QString("+47 123 456 789"));
    QCOMPARE(again.text_of("birth_date_value"), QString("---"));
    again.pick_birth_date(QDate(2005, 1, 1));
    dialog.answers = {tmp.path() + "/g_followup.PDF"};
    QVERIFY(again.save_followup_pdf());
    QCOMPARE(load_followup_record(probe, file, &has).birth_date, QString("1-1-05"));
  }

  // The sheet's patient and implant part is the implant's patient data file as saved: its
  // texts as the sheet writes them; an empty file fills none of them; no file at all is told,
  // and the sheet then keeps its design texts. The contact record is the sheet's own: read in
  // every case (its visit number in the title), and never changed by an opening.
  void followupSheetFromThePatientDataFile_data() {
    QTest::addColumn<int>("kind");  // 0 none, 1 empty, 2 a record
    QTest::newRow("no patient data file") << 0;
    QTest::newRow("empty patient data file") << 1;
    QTest::newRow("patient data record") << 2;
  }
  void followupSheetFromThePatientDataFile() {
    QFETCH(int, kind);
    const QString imd = log_root() + "/Qorvane/70.imd", flp = log_root() + "/Qorvane/70.flp";
    QFile::remove(imd);
    QFile::remove(flp);
    st.log_base_path = log_root() + "/Qorvane/70";  // as the implant's interrogation leaves it
    if (kind == 1) {
      QFile f(imd);
      QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == 2) {
      PatientRecord r;
      r[PatientRecord::PatientName] = "Anna Berg";
      r[PatientRecord::Address] = "Storgata 1";
      r[PatientRecord::DoctorName] = "Dr. Lund";
      r[PatientRecord::Hospital] = "City Hospital";
      r[PatientRecord::Unit] = "Cardiology";
      r[PatientRecord::RaLeadSerial] = "RA123";
      r[PatientRecord::RvLeadSerial] = "RV456";
      r[PatientRecord::ImplantDate] = "5-3-21";
      QVERIFY(save_patient_record(st, file, r, false));
    }
    // The contact record of two earlier visits: the sheet's own, read whatever the patient
    // data file.
    FollowupRecord earlier;
    earlier.patient_id = "P-1";
    earlier.cell_phone = "0171 555";
    earlier.followup_count = 2;
    QVERIFY(write_record_file(flp, earlier.to_bytes(), FollowupRecord::kLength, nullptr));
    const QByteArray stored = [&] {
      QFile g(flp);
      return g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray();
    }();
    ReportWindow report(context());
    box.asked.clear();
    FollowupWindow f(report.implant(), report.implant_file(), report, context().main,
                     context().files);
    const QString title = "Medvolta  Pacemaker Patient Follow Up";
    struct Expect {
      const char* label;
      QString none, empty, record;
    };
    const Expect expected[] = {
        {"hospital_value", "---", "---", "City Hospital - Cardiology"},
        {"patient_name_value", "---", "---", "Anna Berg."},
        {"address_value", "---", "---", "Storgata 1."},
        {"doctor_name_value", "---", "---", "Dr. Lund."},
        {"lead_model_value", "---", "---", "RA123 / RV456"},
        {"implant_date_value", "---", "---", "5-3-21."},
        {"pacer_model_value", "---", "---", "Model X #70"},
        {"birth_date_value", "---", "---", "---"},
        {"interrogation_date_value", "---", dd_mm_yy(QDate::currentDate()), dd_mm_yy(QDate::currentDate())},
        {"followup_title_label", title + "- 3", title + "- 3", title + "- 3"},
        {"rv_impedance_value", "", "540", "540"},
        {"rv_amplitude_value", "", "2.5 V", "2.5 V"},
        {"ra_amplitude_value", "", "", ""},
    };
    for (const Expect& e : expected)
      QCOMPARE(f.text_of(e.label), kind == 0 ? e.none : kind == 1 ? e.empty : e.record);
    QCOMPARE(f.text_of("patient_id_box"), QString("P-1"));
    QCOMPARE(f.text_of("cell_phone_box"), QString("0171 555"));
    QCOMPARE(f.text_of("email_box"), QString());
    if (kind == 0) {
      QCOMPARE(int(box.asked.size()), 1);
      QCOMPARE(QString::fromStdString(box.asked[0].text),
               "No patient data file " + QDir::toNativeSeparators(imd) +
                   ": the follow-up sheet shows no patient, implant or lead values. Save the "
                   "patient data in the report window, then open the sheet again.");
      const QByteArray after = [&] {
        QFile g(flp);
        return g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray();
      }();
      QCOMPARE(after, stored);
    } else {
      QVERIFY(box.asked.empty());
    }
    QFile::remove(imd);
    QFile::remove(flp);
  }

  void plusFamilyWindowAndReport() {
    st.model_code = 21;
    st.serial_no = 9;
    st.par.mode_idx = 8;  // DDD
    caps = {{"mode_button", "DDD"}, {"rate_bpm_button", "60 bpm"}, {"polarity_button(2)", "Bipolar"}};
    billboard.clear();
    ReportWindow w(context());
    QVERIFY(w.findChild<QLineEdit*>("lv_impedance")->isVisibleTo(&w));
    QVERIFY(w.findChild<QLineEdit*>("lv_lead_serial")->isVisibleTo(&w));
    QVERIFY(!w.findChild<QLineEdit*>("lv_sensing_threshold")->isVisibleTo(&w));
    // Each LV box is captioned: it stands in the row of the caption that names it, beside the
    // grid, under a heading "LV" of its own column.
    const auto* lv_head = w.findChild<QLabel*>("lv_label");
    QVERIFY(lv_head && lv_head->isVisibleTo(&w));
    QCOMPARE(lv_head->text(), QString("LV"));
    const std::pair<const char*, const char*> lv_rows[] = {
        {"lv_impedance", "value_cell(24)"},
        {"lv_stimulation_threshold", "value_cell(27)"},
        {"lv_lead_serial", "value_cell(3)"}};
    for (const auto& [box_name, caption_name] : lv_rows) {
      const auto* b = w.findChild<QLineEdit*>(box_name);
      const auto* c = w.findChild<QLabel*>(caption_name);
      QVERIFY2(b && c && b->isVisibleTo(&w), box_name);
      const int mid = b->geometry().center().y();
      QVERIFY2(mid > c->geometry().top() && mid < c->geometry().bottom(), box_name);
      QVERIFY2(b->geometry().right() < c->geometry().left(), box_name);
      QVERIFY2(b->x() >= lv_head->x() && b->geometry().right() <= lv_head->geometry().right(),
               box_name);
      QVERIFY2(b->y() > lv_head->geometry().bottom(), box_name);
    }
    QCOMPARE(w.text_of("serial_number_text"), QString("70"));
    QCOMPARE(w.text_of("caption_cell(3)"), QString("A Amplitude"));
    QCOMPARE(w.text_of("value_cell(19)"), QString("Bipolar"));
    w.findChild<QLineEdit*>("patient_name_line")->setText("Plus Patient");
    const QString path = tmp.path() + "/plus.pdf";
    dialog.answers = {path};
    QVERIFY(w.on_save_pdf_clicked());
    QCOMPARE(dialog.proposed.last(), log_root() + "/BiVent/W9.PDF");
    const QString txt = QString::fromUtf8(run("pdftotext", {"-raw", path, "-"}));
    QVERIFY(txt.contains("Plus Patient"));
    QCOMPARE(billboard, QStringList({"Please wait, Order in Progress >>>>", "(unloaded)"}));
    QVERIFY(txt.contains(QRegularExpression("Model X, +#70")));
    QVERIFY(txt.contains("STATISTICS COUNTS"));
    QVERIFY(!txt.contains("Korvani"));  // the company cell is never printed
    // The window's captions are printed, the left ventricle's column with them, and everything
    // lies on the page, no text over another.
    for (const char* caption : {"LEADS DATA", "PACEMAKER DATA", "LV", "Pace Polarity", "Bipolar",
                                "60 bpm"})
      QVERIFY2(txt.contains(caption), caption);
    const PdfLayout layout = pdf_layout(path);
    QCOMPARE(layout.outside(), QStringList());
    QCOMPARE(layout.overlapping(), QStringList());
    QCOMPARE(layout.beside(0, w.text_of("caption_cell(17)")).value(0), w.text_of("value_cell(19)"));
    QVERIFY(box.asked.empty());
    const auto rec = read_patient_record_file(log_root() + "/BiVent/W9.imd");
    QVERIFY(rec);
    QCOMPARE((*rec)[PatientRecord::PatientName], QString("Plus Patient"));
  }

  // What the plus report copies of the window is what the window shows: every label and text
  // box at its place, shown or hidden as in the window, with the window's own text; every text
  // the window shows in a label or box is among them.
  void plusReportCopiesWhatTheWindowShows_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("CRT 21") << 21;
    QTest::newRow("dual 28") << 28;
  }
  void plusReportCopiesWhatTheWindowShows() {
    QFETCH(int, family);
    st.model_code = family;
    st.serial_no = 9;
    st.par.mode_idx = 8;  // DDD
    caps = {{"mode_button", "DDD"}, {"rate_bpm_button", "60 bpm"}, {"polarity_button(2)", "Bipolar"}};
    ReportWindow w(context());
    w.findChild<QLineEdit*>("patient_name_line")->setText("Plus Patient");
    w.findChild<QPlainTextEdit*>("address_box")->setPlainText("Line one\nLine two");
    const auto controls = report_window_controls(w.window_data(), family, st);
    auto* page = w.findChild<QWidget*>("page");
    QVERIFY(page);
    const auto* scroll = w.findChild<QScrollArea*>("pageScroll");
    QVERIFY(scroll);
    const bool narrower_than_page = scroll->width() < page->width();
    QStringList listed;
    for (const WindowControl& c : controls) {
      listed << c.name;
      if (c.name == "pacerno") continue;  // the hidden serial box: its text is read, not shown
      QWidget* widget = w.findChild<QWidget*>(c.name);
      QVERIFY2(widget, qPrintable(c.name));
      QCOMPARE(widget->isVisibleTo(&w), c.visible);
      // Places on the design page below the toolbar, counted from the client area's top.
      const QPoint at =
          widget->mapTo(page, QPoint(0, 0)) + QPoint(0, kReportToolbarHeight / 15);
      // On a screen narrower than the page the notice and the estimated life move into view
      // (report_window_screens); the page copied keeps them at their design places.
      const bool moves_into_view = c.name == "implant_values_notice" || c.name == "lblLife" ||
                                   c.name == "life_value_label";
      if (!moves_into_view || !narrower_than_page) {
        QVERIFY2(at == QPoint(c.left / 15, c.top / 15),
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(c.name).arg(at.x()).arg(at.y())));
        if (c.width > 0) QVERIFY2(widget->width() == c.width / 15, qPrintable(c.name));
      }
      if (auto* l = qobject_cast<QLabel*>(widget)) {
        QVERIFY2(c.is_label, qPrintable(c.name));
        QCOMPARE(c.text, l->text());
      } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        QVERIFY2(!c.is_label, qPrintable(c.name));
        QCOMPARE(c.text, e->text());
      } else if (auto* b = qobject_cast<QPlainTextEdit*>(widget)) {
        QVERIFY2(!c.is_label, qPrintable(c.name));
        QCOMPARE(QString(c.text).replace("\r\n", "\n"), b->toPlainText());
      }
    }
    for (QWidget* widget : w.findChildren<QWidget*>()) {
      const bool text_control = qobject_cast<QLabel*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                qobject_cast<QPlainTextEdit*>(widget);
      if (!text_control || !widget->isVisibleTo(&w) || widget->objectName().isEmpty()) continue;
      const QString name = widget->objectName();
      if (name == "report_logo" || name == "wait_notice" || name.startsWith("qt_")) continue;
      if (widget->parentWidget() && widget->parentWidget()->inherits("QCalendarWidget")) continue;
      QVERIFY2(listed.contains(name), qPrintable(name));
    }
  }

  void plusFamilyFollowupWritesItsSheetAndCountsTheVisit() {
    st.model_code = 28;
    st.serial_no = 512;
    st.par.mode_idx = 8;
    caps = {{"mode_button", "DDD"}, {"amplitude_button", "3.5 V"}, {"ventricular_amplitude_button", "2.5 V"}, {"sensitivity_button", "0.6 mV"},
            {"ventricular_sensitivity_button", "1.5 mV"}, {"paced_av_delay_button", "170 ms"}, {"sensed_av_delay_button", "150 ms"}};
    QFile::remove(log_root() + "/Marvik/K512.flp");
    PatientRecord r;
    r[PatientRecord::PatientName] = "Plus Visit";
    QVERIFY(save_patient_record(st, file, r, false));
    ReportWindow report(context());
    FollowupWindow f(report.implant(), report.implant_file(), report, context().main,
                     context().files);
    // Every value in its own chamber's row.
    QCOMPARE(f.text_of("ra_amplitude_value"), QString("3.5 V"));
    QCOMPARE(f.text_of("rv_amplitude_value"), QString("2.5 V"));
    QCOMPARE(f.text_of("ra_sensitivity_value"), QString("0.6 mV"));
    QCOMPARE(f.text_of("rv_sensitivity_value"), QString("1.5 mV"));
    const QString path = tmp.path() + "/K512_followup.PDF";
    dialog.answers = {path};
    QVERIFY(f.save_followup_pdf());
    const PdfLayout l = pdf_layout(path);
    QCOMPARE(l.outside(), QStringList());
    for (const char* want : {"Plus Visit.", "3.5 V", "2.5 V", "0.6 mV", "1.5 mV", "170 ms",
                             "150 ms"})
      QVERIFY2(l.text().contains(want), want);
    // Each grid value is followed by its cell's stop.
    for (const char* value : {"3.5 V.", "2.5 V.", "0.6 mV.", "1.5 mV.", "170 ms.", "150 ms."})
      QVERIFY2(l.text().contains(value), value);
    QCOMPARE(l.images.size(), std::size_t(1));  // the logo
    QVERIFY(box.asked.empty());
    QVERIFY(st.is_report_saved);
    bool has = false;
    ProgramState probe = st;
    QCOMPARE(int(load_followup_record(probe, file, &has).followup_count), 1);
  }

  void followupThatCannotBeWrittenCountsNoVisit() {
    PatientRecord r;
    r[PatientRecord::PatientName] = "Anna Berg";
    QVERIFY(save_patient_record(st, file, r, false));
    QFile::remove(log_root() + "/Qorvane/70.flp");
    ReportWindow report(context());
    FollowupWindow f(report.implant(), report.implant_file(), report, context().main,
                     context().files);
    dialog.answers = {tmp.path() + "/no/such/folder/x_followup.PDF"};
    QVERIFY(!f.save_followup_pdf());
    QCOMPARE(int(box.asked.size()), 1);
    QVERIFY(QString::fromStdString(box.asked[0].text).startsWith("The follow-up report could not"));
    QVERIFY(!st.is_report_saved);
    QCOMPARE(QFileInfo(log_root() + "/Qorvane/70.flp").size(), 0);  // no visit counted
  }

  void patientBoxesHoldWhatTheRecordHolds_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("reason");
    QTest::newRow("name of 25") << "patient_name_line" << QString(25, 'n') << QString(20, 'n')
                                << "at most 20 characters";
    QTest::newRow("cyrillic name") << "patient_name_line" << QString::fromUtf8("Иван Petrov")
                                   << " Petrov" << "cannot store these characters";
    QTest::newRow("western name") << "patient_name_line" << QString::fromUtf8("Åse Ødegård")
                                  << QString::fromUtf8("Åse Ødegård") << "";
    QTest::newRow("age of 6") << "age_box" << "123456" << "12345" << "at most 5 characters";
    QTest::newRow("address of 80") << "address_box" << QString(80, 'a') << QString(75, 'a')
                                   << "at most 75 characters";
    QTest::newRow("greek hospital") << "hospital_box" << QString::fromUtf8("Ωmega") << "mega"
                                    << "cannot store these characters: " + QString::fromUtf8("Ω");
  }
  void patientBoxesHoldWhatTheRecordHolds() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, reason);
    QFile::remove(log_root() + "/Qorvane/70.imd");
    ReportWindow w(context());
    w.show();
    QWidget* edit = w.findChild<QWidget*>(box);
    QVERIFY(edit);
    edit->setFocus();
    type_text(edit, typed);
    QCOMPARE(w.text_of(box), kept);
    const TextLimiter* limit = TextLimiter::of(edit);
    QVERIFY(limit);
    if (reason.isEmpty()) QVERIFY(limit->last_refusal().isEmpty());
    else QVERIFY2(limit->last_refusal().contains(reason), qPrintable(limit->last_refusal()));
    // What the box holds is what the record stores (without outer blanks, as every field).
    QVERIFY(w.on_save_record_clicked());
    const auto rec = read_patient_record_file(log_root() + "/Qorvane/70.imd");
    QVERIFY(rec);
    QCOMPARE(rec->text[std::size_t(std::find(std::begin(kBoxes), std::end(kBoxes), box) -
                                   std::begin(kBoxes))],
             kept.trimmed());
    QVERIFY(this->box.asked.empty());  // said beside the box, not in a message box
  }

  // The lead values and the follow-up date are printed, not stored: each box holds what its
  // cell of the printed lead table holds, and only characters the report can print.
  void printedBoxesHoldWhatTheirCellsHold_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("reason");
    const QString w25(25, 'W');
    for (const char* b : {"atrial_impedance", "ventricular_impedance", "p_wave_box", "r_wave_box", "ra_stimulation_threshold", "rv_stimulation_threshold",
                          "ra_sensing_threshold", "rv_sensing_threshold", "lv_stimulation_threshold", "lv_impedance"})
      QTest::newRow(b) << b << w25 << QString(20, 'W') << "at most 20 characters";
    QTest::newRow("cyrillic threshold") << "rv_stimulation_threshold" << QString::fromUtf8("2,5 В") << "2,5 "
                                        << "cannot store these characters";
    QTest::newRow("follow-up date") << "replacement_date_box" << "01-02-2026-extra" << "01-02-2026-e"
                                    << "at most 12 characters";
  }
  void printedBoxesHoldWhatTheirCellsHold() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, reason);
    ReportWindow w(context());
    w.show();
    auto* edit = w.findChild<QLineEdit*>(box);
    QVERIFY(edit);
    edit->setVisible(true);
    edit->clear();
    edit->setFocus();
    type_text(edit, typed);
    QCOMPARE(w.text_of(box), kept);
    const TextLimiter* limit = TextLimiter::of(edit);
    QVERIFY(limit);
    QVERIFY2(limit->last_refusal().contains(reason), qPrintable(limit->last_refusal()));
  }

  // Tab leaves every box of several lines, as it leaves a line box; no tab reaches a record.
  void tabMovesOnFromEveryBoxOfSeveralLines() {
    QFile::remove(log_root() + "/Qorvane/70.imd");
    ReportWindow w(context());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (const char* name : {"address_box", "diagnosis_box", "hospital_box", "unit_box", "remark_box"}) {
      auto* edit = w.findChild<QPlainTextEdit*>(name);
      QVERIFY(edit);
      edit->setFocus();
      QVERIFY(QTest::qWaitFor([&] { return edit->hasFocus(); }, kLoadedWaitMs));
      type_text(edit, "ab");
      QTest::keyClick(edit, Qt::Key_Tab);
      QVERIFY2(!edit->hasFocus(), name);
      QCOMPARE(edit->toPlainText(), QString("ab"));
    }
    // A tab that still arrives as text (pasted) is refused and named.
    auto* address = w.findChild<QPlainTextEdit*>("address_box");
    address->insertPlainText("\tc");
    QCOMPARE(address->toPlainText(), QString("ab"));
    QVERIFY(TextLimiter::of(address)->last_refusal().contains("control characters"));
    QVERIFY(w.on_save_record_clicked());
    const auto rec = read_patient_record_file(log_root() + "/Qorvane/70.imd");
    QVERIFY(rec);
    QCOMPARE((*rec)[PatientRecord::Address], QString("ab"));
  }

  // Stored texts with a tab (written before boxes refused them) are shown and printed with a
  // blank in its place; an implant date never picked prints as missing, not as its format.
  void storedControlCharactersAndPlaceholdersAreNotPrinted() {
    PatientRecord r;
    r[PatientRecord::PatientName] = "Tab\tName";
    QFile::remove(log_root() + "/Qorvane/70.imd");
    QVERIFY(save_patient_record(st, file, r, false));
    ReportWindow w(context());
    QCOMPARE(w.text_of("patient_name_line"), QString("Tab Name"));
    QCOMPARE(w.text_of("implant_date_box"), QString());
    const QString path = tmp.path() + "/controls.pdf";
    dialog.answers = {path};
    QVERIFY(w.on_save_pdf_clicked());
    const PdfLayout l = pdf_layout(path);
    QVERIFY(!l.text().contains("DD-MM-YY"));
    QVERIFY(!l.text().contains(QChar('\t')));
    QVERIFY(l.text().contains("Tab Name"));
  }

  void aReportBelongsToTheImplantItWasOpenedFor() {
    // Implant A (serial 1234) has stored counts; implant B (77) has none.
    std::array<QString, 9> counts;
    counts.fill("42");
    QByteArray entry(149, ' ');
    for (int i = 0; i < 9; ++i) {
      QByteArray t = counts[std::size_t(i)].toLatin1();
      for (char& ch : t) ch = char(quint8(ch) ^ 0xAD);
      entry.replace(76 + 8 * i, 8, t.leftJustified(8, ' '));
    }
    entry[148] = 9;
    QFile a(log_root() + "/Qorvane/1234.iex");
    QVERIFY(a.open(QIODevice::WriteOnly | QIODevice::Truncate));
    a.write(QByteArray("\x01\x04\xd2", 3).leftJustified(149, '\0') + entry);  // 1234's log
    a.close();
    QFile::remove(log_root() + "/Qorvane/77.iex");
    QFile::remove(log_root() + "/Qorvane/1234.imd");
    QFile::remove(log_root() + "/Qorvane/77.imd");

    st.serial_no = 1234;
    ReportWindow for_a(context());
    for_a.findChild<QLineEdit*>("patient_name_line")->setText("Patient A");
    dialog.answers = {tmp.path() + "/a.pdf"};
    QVERIFY(for_a.on_save_pdf_clicked());
    QVERIFY(QString::fromUtf8(run("pdftotext", {"-raw", tmp.path() + "/a.pdf", "-"}))
                .contains(QRegularExpression("Pace Counts - +42\\b")));

    // The program now has implant B in hand; A's window is still open.
    st.serial_no = 77;
    st.is_report_saved = false;
    ReportWindow for_b(context());
    dialog.answers = {tmp.path() + "/b.pdf"};
    QVERIFY(for_b.on_save_pdf_clicked());
    const QString b_txt = QString::fromUtf8(run("pdftotext", {"-raw", tmp.path() + "/b.pdf", "-"}));
    // B's statistics were never read: said so, with no count printed as if read.
    QVERIFY(b_txt.contains("Statistics not read"));
    QVERIFY(!b_txt.contains("Pace Counts -"));
    // (not a bare "42": the printed time of day may hold one)
    QVERIFY(!b_txt.contains(QRegularExpression("Counts - +42\\b")));
    QVERIFY(st.is_report_saved);

    // A's window saves under A, and does not mark B's report saved.
    st.is_report_saved = false;
    for_a.findChild<QLineEdit*>("patient_name_line")->setText("Patient A again");
    dialog.answers = {tmp.path() + "/a2.pdf"};
    QVERIFY(for_a.on_save_pdf_clicked());
    QVERIFY(!st.is_report_saved);
    const auto rec_a = read_patient_record_file(log_root() + "/Qorvane/1234.imd");
    QVERIFY(rec_a);
    QCOMPARE((*rec_a)[PatientRecord::PatientName], QString("Patient A again"));
    const auto rec_b = read_patient_record_file(log_root() + "/Qorvane/77.imd");
    QVERIFY(rec_b);
    QCOMPARE((*rec_b)[PatientRecord::PatientName], QString());
    QCOMPARE(for_a.report_file_name(), tmp.path() + "/a2.pdf");
    QCOMPARE(dialog.proposed.last(), log_root() + "/Qorvane/1234.PDF");
  }

  // Nothing saved yet: what is typed in the report window is not on the sheet, which says that
  // the implant has no patient data file (its visit number is that of a new record) and writes
  // nothing; once the report is saved, the sheet shows what was saved.
  void followupShowsThePatientDataAsSaved() {
    const QString imd = log_root() + "/Qorvane/70.imd", flp = log_root() + "/Qorvane/70.flp";
    QFile::remove(imd);
    QFile::remove(flp);
    ReportWindow report(context());
    report.findChild<QLineEdit*>("patient_name_line")->setText("Typed Only");
    report.findChild<QLineEdit*>("doctor_name_line")->setText("Dr Who");
    box.asked.clear();
    {
      FollowupWindow f(report.implant(), report.implant_file(), report, context().main,
                       context().files);
      QCOMPARE(f.text_of("followup_title_label"), QString("Medvolta  Pacemaker Patient Follow Up- 1"));
      QCOMPARE(f.text_of("patient_name_value"), QString("---"));
      QCOMPARE(f.text_of("doctor_name_value"), QString("---"));
      QCOMPARE(f.text_of("pacer_model_value"), QString("---"));
      QCOMPARE(int(box.asked.size()), 1);
      QVERIFY(QString::fromStdString(box.asked[0].text).startsWith("No patient data file "));
    }
    QVERIFY(!QFileInfo::exists(flp));
    QVERIFY(!QFileInfo::exists(imd));
    dialog.answers = {tmp.path() + "/typed.pdf"};
    QVERIFY(report.on_save_pdf_clicked());
    FollowupWindow f(report.implant(), report.implant_file(), report, context().main,
                     context().files);
    QCOMPARE(f.text_of("followup_title_label"), QString("Medvolta  Pacemaker Patient Follow Up- 1"));
    QCOMPARE(f.text_of("patient_name_value"), QString("Typed Only."));
    QCOMPARE(f.text_of("doctor_name_value"), QString("Dr Who."));
    QCOMPARE(f.text_of("pacer_model_value"),
             context().main.model.trimmed() + " #" + context().main.serial_text.trimmed());
    QFile::remove(imd);
    QFile::remove(flp);
  }
};

QTEST_MAIN(ReportWindows)
#include "qtest_report_windows.moc"

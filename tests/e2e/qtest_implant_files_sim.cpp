// Whose files are whose, through the real application on the simulated interface: two implants of
// one family folder with one serial number, a log at an implant's path that names another
// implant, a link in the tree, a picked read-only log, and writes that fail under a file-size
// limit. The files are read back byte for byte by the reader below, written from the record
// layouts (3-byte header; 149-byte entries: 60 text bytes XOR 0xAD, the kind in the last byte;
// 572-byte patient record: the name in its first 20 bytes, XOR 0xAD, blank-padded).

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QDesktopServices>
#include <QDirIterator>
#include <QUrl>
#include <QLineEdit>
#include <QRegularExpression>
#include <deque>

#include "../logs/file_size_limit.h"
#include "app_on_sim.h"
#include "document_bench.h"
#include "ecg/ui/ecg_viewer.h"
#include "reports/ui/report_services.h"
#include "reports/ui/report_window.h"
#include "stats/ui/fstat_window.h"

using namespace e2e;

namespace {

// The independent reader of a command log of 149-byte entries.
struct ReadLog {
  int id = -1, serial = -1;
  QStringList texts;
  std::vector<int> kinds;
  qint64 size = 0;
};
ReadLog read_log(const QString& path) {
  const QByteArray b = file_bytes(path);
  ReadLog r;
  r.size = b.size();
  if (b.size() < 3) return r;
  r.id = quint8(b[0]);
  r.serial = 256 * quint8(b[1]) + quint8(b[2]);
  for (qint64 at = 149; at + 149 <= b.size(); at += 149) {
    QByteArray t = b.mid(at, 60);
    for (char& c : t)
      if (c != ' ') c = char(quint8(c) ^ 0xAD);
    r.texts << QString::fromLatin1(t).trimmed();
    r.kinds.push_back(quint8(b[at + 148]));
  }
  return r;
}

QString patient_name_in(const QString& imd) {
  QByteArray t = file_bytes(imd).left(20);
  for (char& c : t)
    if (c != ' ') c = char(quint8(c) ^ 0xAD);
  return QString::fromLatin1(t).trimmed();
}

QString pdf_raw_text(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Stands in for the desktop's viewer: every document the program hands to it, in turn.
class ViewerStandIn : public QObject {
  Q_OBJECT

 public:
  ViewerStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~ViewerStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QStringList opened;

 public slots:
  void open(const QUrl& url) { opened << url.toLocalFile(); }
};

unsigned mode_of(const QString& path) {
  struct stat sb {};
  return ::lstat(QFile::encodeName(path).constData(), &sb) == 0 ? sb.st_mode & 07777 : 0;
}

}  // namespace

class ImplantFilesSim : public QObject {
  Q_OBJECT

 private:
  e2e::DocumentBench bench_;

  // The statistics read of an older family through its window.
  static bool read_statistics(AppOnSim& a) {
    a.toolbar(6);
    if (!QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs)) return false;
    auto* older = a.w().findChild<FstatWindow*>();
    if (!older) return false;
    if (!QTest::qWaitFor([&] { return !older->busy(); }, kLoadedWaitMs)) return false;
    older->read();
    const bool done = QTest::qWaitFor([&] { return !older->busy(); }, kLoadedWaitMs);
    older->close();
    return done;
  }
  // The report through its window, saved as PDF with `name` typed (or left as it is when
  // empty); the text of the PDF, or empty when nothing was written.
  QString report(AppOnSim& a, const QString& file, const QString& name, QString* shown_name,
                 QString* threshold = nullptr) {
    a.app().open_report();
    ReportWindow* r = a.app().report_window();
    if (!r) return {};
    auto* box = r->findChild<QLineEdit*>(QStringLiteral("patient_name_line"));
    if (shown_name) *shown_name = box->text();
    if (threshold) *threshold = r->text_of(QStringLiteral("rv_stimulation_threshold"));
    if (!name.isEmpty()) box->setText(name);
    const QString pdf = bench_.out.filePath(file);
    bench_.dialog.answers = {pdf};
    const bool ok = r->on_save_pdf_clicked();
    r->close();
    return ok ? pdf_raw_text(pdf) : QString();
  }

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { e2e::fresh_log_tree(); }

  // Implant A (family 12) and implant B (family 7) share the folder Marvik and the serial 1234.
  // Each has its own log, patient record, statistics and report; A's files are never touched
  // while B is in hand, and the user is told once where B's files are.
  void twoImplantsOfOneFolderWithOneSerialKeepTheirOwnFiles() {
    AppOnSim a(12, 1234);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(12, 1234));
    const QString folder = log_root() + QStringLiteral("/Marvik/");
    // An accepted threshold step of A, as the threshold test stores it: its text and the image
    // A's interrogation stored.
    {
      const QByteArray log = file_bytes(folder + "1234.iex");
      QByteArray step = "V Pace(Amplitude) Threshold  OK:\r03/03/21-2:5:9 PM";
      for (char& c : step) c = char(quint8(c) ^ 0xAD);
      step = step.leftJustified(60, ' ') + log.mid(149 + 60, 16) + QByteArray(72, ' ') +
             QByteArray(1, '\x08');
      QFile f(folder + "1234.iex");
      QVERIFY(f.open(QIODevice::Append));
      f.write(step);
    }
    QVERIFY(read_statistics(a));
    QString a_threshold;
    const QString a_text = report(a, "a.pdf", "Patient A", nullptr, &a_threshold);
    QCOMPARE(bench_.dialog.proposed.last(), folder + "1234.PDF");
    QVERIFY2(a_threshold.endsWith(QStringLiteral(" v")), qPrintable(a_threshold));
    const QRegularExpression pace(QStringLiteral("V Pace - +(\\d+)"));
    const QRegularExpressionMatch a_pace = pace.match(a_text);
    QVERIFY2(a_pace.hasMatch(), qPrintable(a_text));
    QVERIFY(a_pace.captured(1) != QStringLiteral("0"));

    const ReadLog a_log = read_log(folder + "1234.iex");
    QCOMPARE(a_log.id, 12);
    QCOMPARE(a_log.serial, 1234);
    QCOMPARE(a_log.kinds, (std::vector<int>{1, 8, 9}));
    QCOMPARE(patient_name_in(folder + "1234.imd"), QStringLiteral("Patient A"));
    const QByteArray a_iex = file_bytes(folder + "1234.iex");
    const QByteArray a_imd = file_bytes(folder + "1234.imd");
    QCOMPARE(a.asked("kept beside it"), 0);

    QVERIFY(put_implant(a.sim(), 7, 1234));
    QVERIFY(a.interrogate(7, 1234));
    QTRY_COMPARE_WITH_TIMEOUT(a.asked("kept beside it"), 1, kLoadedWaitMs);
    QCOMPARE(file_bytes(folder + "1234.iex"), a_iex);
    const ReadLog b_log = read_log(folder + "1234-7.iex");
    QCOMPARE(b_log.id, 7);
    QCOMPARE(b_log.serial, 1234);
    QCOMPARE(b_log.kinds, (std::vector<int>{1}));
    QVERIFY(b_log.texts[0].startsWith(QStringLiteral("Interrogation OK:")));
    // The list is B's log, and the window names no patient of A.
    QCOMPARE(a.app().logs().list.rows(), 1);
    QVERIFY(!a.w().windowTitle().contains(QStringLiteral("Patient A")));

    QString b_shown, b_threshold;
    const QString b_text = report(a, "b.pdf", QString(), &b_shown, &b_threshold);
    // B's report is proposed beside B's own files, never under A's name.
    QCOMPARE(bench_.dialog.proposed.last(), folder + "1234-7.PDF");
    QVERIFY(!b_text.isEmpty());
    QCOMPARE(b_shown, QString());
    // B never had a threshold test: none of A's.
    QVERIFY2(!b_threshold.contains(QStringLiteral(" v")), qPrintable(b_threshold));
    QVERIFY(a.st().thr_amp_v_text.isEmpty());
    QVERIFY(!b_text.contains(QStringLiteral("Patient A")));
    // B's log holds no statistics: none of A's counts in B's report, and no zeros as if read.
    QVERIFY2(!pace.match(b_text).hasMatch(), qPrintable(b_text));
    QVERIFY2(b_text.contains(QStringLiteral("Statistics not read")), qPrintable(b_text));
    QVERIFY(!a_text.contains(QStringLiteral("Statistics not read")));
    QCOMPARE(file_bytes(folder + "1234.imd"), a_imd);
    QVERIFY(QFileInfo::exists(folder + "1234-7.imd"));
    QCOMPARE(patient_name_in(folder + "1234-7.imd"), QString());

    // A again: its own log, appended; nothing more to tell.
    QVERIFY(put_implant(a.sim(), 12, 1234));
    QVERIFY(a.interrogate(12, 1234));
    QCOMPARE(read_log(folder + "1234.iex").kinds, (std::vector<int>{1, 8, 9, 1}));
    QCOMPARE(file_bytes(folder + "1234.iex").left(a_iex.size()), a_iex);
    QCOMPARE(a.app().logs().list.rows(), 4);
    QCOMPARE(a.st().thr_amp_v_text, a_threshold);
    QCOMPARE(read_log(folder + "1234-7.iex").kinds, (std::vector<int>{1}));
    QCOMPARE(a.asked("kept beside it"), 1);
  }

  // Implant B (byte 14, which names family 9 between serials 8000 and 9999) has its log at the
  // usual path of family 9's serial 9020, as a session with it left it; implant A (byte 46,
  // family 9's own) with the same serial is read, programmed, has its statistics read and its
  // report saved: everything of A's goes beside B's log, the user told once, and B's log and
  // patient record stay as they were.
  void twoModelsOfOneFamilyWithOneSerialKeepTheirOwnHistories() {
    const QString folder = log_root() + QStringLiteral("/Qorvane/");
    QByteArray b_iex("\x0e\x23\x3c", 3);
    b_iex = b_iex.leftJustified(149, '\0');
    QByteArray entry(149, ' ');
    const QByteArray text = "Urgent Programming OK";
    for (int i = 0; i < text.size(); ++i) entry[i] = char(quint8(text[i]) ^ 0xAD);
    entry[148] = 3;
    b_iex += entry;
    QByteArray b_imd(572, ' ');
    const QByteArray name = "Patient B";
    for (int i = 0; i < name.size(); ++i) b_imd[i] = char(quint8(name[i]) ^ 0xAD);
    for (const auto& [path, bytes] : {std::pair{folder + "9020.iex", b_iex}, std::pair{folder + "9020.imd", b_imd}}) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QCOMPARE(f.write(bytes), bytes.size());
    }

    AppOnSim a(9, 9020);
    QVERIFY(a.started());
    QVERIFY(read_by(a, 9, 9020, false));
    QCOMPARE(a.st().model_id, 46);
    QTRY_COMPARE_WITH_TIMEOUT(a.asked("kept beside it"), 1, kLoadedWaitMs);
    QCOMPARE(a.asked(folder.toStdString() + "9020.iex belongs to another pacemaker"), 1);
    QVERIFY(program_by(a, false));
    QVERIFY(read_statistics(a));
    QString shown;
    const QString a_text = report(a, "a.pdf", "Patient A", &shown);
    QVERIFY(!a_text.isEmpty());
    QCOMPARE(bench_.dialog.proposed.last(), folder + "9020-9.PDF");
    QCOMPARE(shown, QString());  // nothing of B's patient
    QVERIFY(!a_text.contains(QStringLiteral("Patient B")));

    const ReadLog a_log = read_log(folder + "9020-9.iex");
    QCOMPARE(a_log.id, 46);
    QCOMPARE(a_log.serial, 9020);
    QCOMPARE(a_log.kinds, (std::vector<int>{1, 2, 9}));
    QCOMPARE(a.app().logs().list.rows(), 3);
    QCOMPARE(patient_name_in(folder + "9020-9.imd"), QStringLiteral("Patient A"));
    QCOMPARE(file_bytes(folder + "9020.iex"), b_iex);
    QCOMPARE(file_bytes(folder + "9020.imd"), b_imd);
    const ReadLog b_log = read_log(folder + "9020.iex");
    QCOMPARE(b_log.id, 14);
    QCOMPARE(b_log.texts, QStringList{"Urgent Programming OK"});

    // A read again: its own log, appended; nothing more to tell.
    QVERIFY(read_by(a, 9, 9020, false));
    QCOMPARE(read_log(folder + "9020-9.iex").kinds, (std::vector<int>{1, 2, 9, 1}));
    QCOMPARE(file_bytes(folder + "9020.iex"), b_iex);
    QCOMPARE(a.asked("kept beside it"), 1);
  }

  // At start, before any implant is interrogated, no file is made for an implant that is not
  // there; the first interrogation makes that implant's log.
  void noFileForAnImplantThatIsNotThere() {
    AppOnSim a(12, 4660);
    QVERIFY(a.started());
    const auto files = [] {
      QStringList all;
      QDirIterator it(log_root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) all << it.next().mid(log_root().size());
      return all;
    };
    QCOMPARE(files(), QStringList());
    QVERIFY(a.interrogate(12, 4660));
    QCOMPARE(files(), QStringList{"/Marvik/4660.iex"});
  }

  // A recording exported from implant 8600, viewed while implant 8500 is connected: nothing of
  // 8500's goes to it or beside it, and 8500's own log gets its marker entries.
  void aViewedRecordingChangesNoPathOfTheImplantInHand() {
    AppOnSim a(9, 8500);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(9, 8500));
    const QString exported = bench_.out.filePath("export/8600.mex");
    QVERIFY(QDir().mkpath(bench_.out.filePath("export")));
    QByteArray rec(33, char(0x80));
    rec += QByteArray("\x00\x00\x02\x04", 4) + QByteArray(" 812   0", 8);
    QByteArray recording;
    for (int i = 0; i < 20; ++i) recording += rec;
    {
      QFile f(exported);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(recording);
    }
    pick_in_next_file_dialog(exported);
    a.menu(QStringLiteral("eclog"));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().findChild<EcgViewer*>() != nullptr, kLoadedWaitMs);
    QVERIFY(!a.st().is_log_chosen);
    QCOMPARE(a.st().serial_no, 8500);

    const QString log = log_root() + QStringLiteral("/Qorvane/8500.iex");
    const int entries = int(read_log(log).kinds.size());
    QVERIFY(a.marker(true));
    // The stream is recorded in 8500's own recording.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(log_root() + QStringLiteral("/Qorvane/8500.mex")).size() > 3 * 45, kLoadedWaitMs);
    QVERIFY(a.marker(false));
    QCOMPARE(file_bytes(exported), recording);
    QCOMPARE(QDir(bench_.out.filePath("export")).entryList(QDir::Files), QStringList{"8600.mex"});
    QCOMPARE(int(read_log(log).kinds.size()), entries + 2);
  }

  // The program's own family-9 log, whose stored rate-drop codes name no list entry, opens as
  // the interrogation showed it (not readable, shown as ---), never as damaged; a log of random
  // entry bodies is told as damaged at its first entry, lists nothing and raises no rule box.
  void ownLogsAreNotDamagedAndDamagedOnesAreSaidToBe() {
    AppOnSim a(9, 8500);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(9, 8500));
    const QString log = log_root() + QStringLiteral("/Qorvane/8500.iex");
    a.box.asked.clear();
    a.open_command_log(log);
    QTRY_COMPARE_WITH_TIMEOUT(a.app().logs().list.rows(), 1, kLoadedWaitMs);
    QCOMPARE(a.asked("damaged"), 0);
    QCOMPARE(a.asked("Not readable in the command log"), 1);
    QCOMPARE(a.asked("Rate Drop"), 1);

    QByteArray noise = file_bytes(log).left(149);
    for (int i = 0; i < 3 * 149; ++i) noise += char((i * 7919 + 11) % 251);
    const QString damaged = log_root() + QStringLiteral("/Qorvane/8501.iex");
    noise[2] = char(0x35);  // serial 8501
    {
      QFile f(damaged);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(noise);
    }
    a.box.asked.clear();
    a.open_command_log(damaged);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("is damaged") == 1, kLoadedWaitMs);
    QVERIFY(a.asked("entry 1 (bytes 149 to 297)") == 1);
    QCOMPARE(a.app().logs().list.rows(), 0);
    QCOMPARE(a.app().log_view().serial, 8501);
    QCOMPARE(a.st().serial_no, 8500);  // viewed, never the implant in hand
    QCOMPARE(int(a.box.asked.size()), 1);  // nothing else: no rule box, no decoder notice
    QCOMPARE(file_bytes(damaged), noise);
  }

  // A log at the implant's path that names another implant, and a link there: neither is
  // written, adopted or has its mode changed; the implant in hand logs beside them.
  void aLogOrALinkAtThePathIsNeverTakenOver() {
    const QString folder = log_root() + QStringLiteral("/Marvik/");
    // Implant 24 / 1234's log, one entry, made by hand.
    QByteArray other("\x18\x04\xd2", 3);
    other = other.leftJustified(149, '\0');
    QByteArray entry(149, ' ');
    const QByteArray text = "Interrogation OK";
    for (int i = 0; i < text.size(); ++i) entry[i] = char(quint8(text[i]) ^ 0xAD);
    entry[148] = 1;
    other += entry;
    {
      QFile f(folder + "1234.iex");
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(other);
    }
    // Serial 4660's log is a link to a file outside the data folder.
    const QString outside = bench_.out.filePath("outside.iex");
    {
      QFile f(outside);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("not a log");
    }
    QFile::setPermissions(outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(QFile::link(outside, folder + "4660.iex"));

    AppOnSim a(12, 1234);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(12, 1234));
    QTRY_COMPARE_WITH_TIMEOUT(a.asked("kept beside it"), 1, kLoadedWaitMs);
    QCOMPARE(file_bytes(folder + "1234.iex"), other);
    QCOMPARE(read_log(folder + "1234-12.iex").id, 12);
    QCOMPARE(read_log(folder + "1234-12.iex").kinds, (std::vector<int>{1}));
    QCOMPARE(a.app().logs().list.rows(), 1);

    QVERIFY(put_implant(a.sim(), 12, 4660));
    QVERIFY(a.interrogate(12, 4660));
    QTRY_COMPARE_WITH_TIMEOUT(a.asked("kept beside it"), 2, kLoadedWaitMs);
    QCOMPARE(file_bytes(outside), QByteArray("not a log"));
    QCOMPARE(mode_of(outside), 0644u);
    QVERIFY(QFileInfo(folder + "4660.iex").isSymLink());
    QCOMPARE(read_log(folder + "4660-12.iex").serial, 4660);
    QCOMPARE(read_log(folder + "4660-12.iex").kinds, (std::vector<int>{1}));
  }

  // A log picked outside the data folder, read-only: it is listed as a view, and neither it nor
  // anything beside it is created or changed; what the session logs afterwards (the implant read,
  // its marker on and off) goes to the implant's own log in the data folder, with nothing refused.
  void aPickedReadOnlyLogIsOnlyViewed() {
    QString picked;
    {
      AppOnSim a(12, 4321);
      QVERIFY(a.started());
      QVERIFY(a.interrogate(12, 4321));
      picked = bench_.out.filePath("copy/4321.iex");
      QVERIFY(QDir().mkpath(bench_.out.filePath("copy")));
      QVERIFY(QFile::copy(log_root() + "/Marvik/4321.iex", picked));
    }
    QVERIFY(QFile::setPermissions(picked, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther));
    const QByteArray before = file_bytes(picked);

    AppOnSim a(12, 4321);
    QVERIFY(a.started());
    a.open_command_log(picked);
    QTRY_COMPARE_WITH_TIMEOUT(a.app().logs().list.rows(), 1, kLoadedWaitMs);
    QCOMPARE(a.app().log_view().serial, 4321);
    QCOMPARE(a.app().log_view().values.model_code, 12);
    QCOMPARE(a.st().serial_no, 65535);  // nothing read yet: a view is no implant in hand
    // The window's caption asks for the patient's name: nothing is made beside the log.
    QCOMPARE(QDir(bench_.out.filePath("copy")).entryList(QDir::Files), QStringList{"4321.iex"});
    QCOMPARE(mode_of(picked), 0444u);

    QVERIFY(a.interrogate(12, 4321));
    QVERIFY(a.marker(true));
    QVERIFY(a.marker(false));
    QCOMPARE(file_bytes(picked), before);
    QCOMPARE(QDir(bench_.out.filePath("copy")).entryList(QDir::Files), QStringList{"4321.iex"});
    QCOMPARE(a.asked("lies outside the log folder"), 0);
    const ReadLog own = read_log(log_root() + "/Marvik/4321.iex");
    QCOMPARE(own.serial, 4321);
    // The two sessions' interrogations, marker on and off.
    QCOMPARE(own.kinds, (std::vector<int>{1, 1, 0, 0}));
  }

  // Under a file-size limit: a log entry that does not fit is reported (file and reason), the
  // log stays as it was byte for byte and the list shows nothing that is not stored; a marker
  // recording that does not fit grows by no byte, and its failure is told once. The program
  // lives on, and once there is room the next writes land whole.
  void writesThatDoNotFitAreToldAndCostNothing() {
    AppOnSim a(12, 4660);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(12, 4660));
    const QString log = log_root() + QStringLiteral("/Marvik/4660.iex");
    const QString mex = log_root() + QStringLiteral("/Marvik/4660.mex");
    const QByteArray log_before = file_bytes(log);
    QCOMPARE(log_before.size(), 2 * 149);
    {
      FileSizeLimit limit(2 * 149 + 10);
      a.box.asked.clear();
      QVERIFY(a.interrogate(12, 4660));
      QTRY_VERIFY_WITH_TIMEOUT(a.asked("was not stored") >= 1, kLoadedWaitMs);
      QVERIFY(a.asked("4660.iex") >= 1);
      QVERIFY(a.asked("file size limit") >= 1);
      QCOMPARE(file_bytes(log), log_before);
      QCOMPARE(a.app().logs().list.rows(), 1);

      a.box.asked.clear();
      QVERIFY(a.marker(true));
      QTRY_VERIFY_WITH_TIMEOUT(a.asked("4660.mex") >= 1, kLoadedWaitMs);
      // Packets go on arriving: the failure is told once, the file never grows past the limit
      // and holds whole records only.
      const int told = a.asked("4660.mex");
      QVERIFY(a.frames_taken(20));  // ten more stream pairs
      QCOMPARE(a.asked("4660.mex"), told);
      QVERIFY(QFileInfo(mex).size() <= 2 * 149 + 10);
      QCOMPARE(QFileInfo(mex).size() % 45, 0);
      QVERIFY(a.marker(false));
    }
    QVERIFY(a.interrogate(12, 4660));
    const ReadLog after = read_log(log);
    QCOMPARE(file_bytes(log).left(log_before.size()), log_before);
    QCOMPARE(after.size % 149, 0);
    QVERIFY(after.kinds.size() >= 2);
    QCOMPARE(after.kinds.back(), 1);
    QCOMPARE(a.app().logs().list.rows(), int(after.kinds.size()));
  }

  // A report saved as PDF under a name that also holds ".jpg", then Open Patient Info on it from
  // the File menu and from its toolbar button: the viewer gets the document once each time. The
  // implant's statistics were never read: the report says so and prints no counts.
  void aReportWhoseNameHoldsBothExtensionsOpensOnce() {
    fresh_log_tree();
    AppOnSim a(2, 4100);
    QVERIFY(a.started_and_interrogated(2));
    a.app().open_report();
    ReportWindow* r = a.app().report_window();
    QVERIFY(r);
    const QString saved = bench_.out.filePath(QStringLiteral("x.jpg.pdf"));
    bench_.dialog.answers = {saved};
    QVERIFY(r->on_save_pdf_clicked());
    r->close();
    const QString text = pdf_raw_text(saved);
    QVERIFY2(text.contains(QStringLiteral("STATISTICS COUNTS")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Statistics not read")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Pace Counts -")));

    ViewerStandIn viewer;
    pick_in_next_file_dialog(saved);
    QVERIFY(a.menu(QStringLiteral("Opn")));
    QCOMPARE(viewer.opened, QStringList{saved});
    pick_in_next_file_dialog(saved);
    QVERIFY(a.toolbar(18));
    QCOMPARE(viewer.opened, (QStringList{saved, saved}));
    QVERIFY(a.box.asked.empty());
  }

  // Open Patient Info on a report no program on the computer can show (no viewer for the file:
  // the offscreen platform opens no document): the clinician is told so in a box, from the menu
  // and from the toolbar button; a dialog closed without a file says nothing.
  void aReportNoProgramCanShowIsToldInABox() {
    fresh_log_tree();
    AppOnSim a(2, 4100);
    QVERIFY(a.started());
    const QString saved = bench_.out.filePath(QStringLiteral("unseen.pdf"));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    const QString told = QStringLiteral("The report ") + saved +
                         QStringLiteral(" could not be opened: no program that shows this kind of file was found "
                                        "on this computer.");
    pick_in_next_file_dialog(saved);
    QVERIFY(a.menu(QStringLiteral("Opn")));
    QCOMPARE(box_texts(a), QStringList{told});
    pick_in_next_file_dialog(saved);
    QVERIFY(a.toolbar(18));
    QCOMPARE(box_texts(a), (QStringList{told, told}));
    answer_next_dialog<QFileDialog>([](QFileDialog* d) { static_cast<QDialog*>(d)->reject(); });
    QVERIFY(a.toolbar(18));
    QVERIFY(loop_turns());
    QCOMPARE(box_texts(a), (QStringList{told, told}));
  }
};

QTEST_MAIN(ImplantFilesSim)
#include "qtest_implant_files_sim.moc"

// A family chosen from the Models menu after implant A was read, through the real main window on
// the simulated interface: the nominal set of a family with no implant in hand. Nothing of A stays
// in hand: no recording or entry goes into A's files, no life or patient of A is shown, and no
// file is made under the made-up serial number 65535; Urgent and Interrogate afterwards are
// filed under the implant that answered. The oracles are the simulator's image, every file of
// the log tree byte for byte and each log as the test's own reader decodes it, the window's texts
// whole and the PDF as pdftotext reads it.

#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <algorithm>
#include <map>
#include <memory>

#include "app_on_sim.h"
#include "log_tree.h"
#include "command_log_entries.h"
#include "command_log_file.h"
#include "document_bench.h"
#include "logs/log_paths.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"
#include "tools/ui/longevity_window.h"

using namespace e2e;

namespace {

// Implant A (family 24, whose nominal set the Models menu also offers) and implant B (family 21,
// a plus family), each with its own log.
constexpr int kA = 2424, kB = 4661;
const QString kALog = QStringLiteral("/Marvik/2424");
const QString kBLog = QStringLiteral("/BiVent/W4661");

const QString kRecordingNothingRead = QStringLiteral(
    "ECG Recording is not possible: no pacemaker under the wand has been read, so nothing tells "
    "whose files would take it. Interrogate it first. Nothing is recorded.");
const QString kPanelBlank =
    QStringLiteral("* Life (Approx) --- yrs\r\r* Impedance(Ohms) = ---\r\r* Threshold = ---");
const QString kRecordNotSaved = QStringLiteral(
    "The patient data could not be saved.\r\nNo pacemaker has been read: the patient data has no "
    "pacemaker to be kept with.");

// The entries a command log gained over `before`.
QStringList gained(const QString& path, const QByteArray& before, int entry_len) {
  const QStringList all = read_command_log(path, entry_len).texts;
  const qsizetype had = before.size() < entry_len ? 0 : before.size() / entry_len - 1;
  return all.mid(had);
}

}  // namespace

class OfflineModelSim : public QObject {
  Q_OBJECT
  DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }

  // {A's own family, another family} from the Models menu x what the clinician does next.
  void theOfflineModelHoldsNothingOfTheImplantBefore_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("next");
    for (int entry : {20, 11})
      for (const char* next : {"record ECG", "recording running", "life calculation", "side panel",
                               "patient info", "urgent A", "urgent B", "interrogate A",
                               "interrogate B"})
        QTest::addRow("entry %d, %s", entry, next) << entry << QString::fromLatin1(next);
  }
  void theOfflineModelHoldsNothingOfTheImplantBefore() {
    QFETCH(int, entry);
    QFETCH(QString, next);
    fresh_log_tree();
    AppOnSim a(24, kA);
    a.box.answer("Pacemaker is not Interrogated", {1});  // Yes: interrogate
    QVERIFY(a.started());
    QVERIFY(a.interrogate(24, kA));
    const std::vector<int> a_image = sim_image(a.sim());
    const QString a_iex = log_root() + kALog + ".iex", a_mex = log_root() + kALog + ".mex";

    if (next == u"recording running") {
      accept_next_input_box();
      QVERIFY(a.toolbar(15));
      QTRY_VERIFY_WITH_TIMEOUT(a.st().ecg_rec_on, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(file_bytes(a_mex).size() >= 3 * 45, kLoadedWaitMs);
    }
    if (next == u"patient info") {
      // A's patient, kept with A.
      a.app().open_report();
      ReportWindow* r = a.app().report_window();
      QVERIFY(r);
      r->findChild<QLineEdit*>("patient_name_line")->setText(QStringLiteral("Anna Berg"));
      QVERIFY(r->on_save_record_clicked());
      r->close();
      QTRY_VERIFY_WITH_TIMEOUT(!a.app().report_window() || !a.app().report_window()->isVisible(), kLoadedWaitMs);
      a.w().update_screen();
      QVERIFY2(a.w().windowTitle().contains(QStringLiteral("Anna Berg")), qPrintable(a.w().windowTitle()));
    }
    const std::map<QString, QByteArray> before = e2e::log_tree();
    QVERIFY(!a.panel()[Ctl::implant_info_label].caption.isEmpty());

    QVERIFY(a.models_menu(entry));
    QTRY_VERIFY_WITH_TIMEOUT(a.st().serial_no == 65535 && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(a.st().model_code, entry == 20 ? 24 : 25);
    // No implant in hand: the serial label says so as drawn, and nothing needs an implant.
    QCOMPARE(a.panel()[Ctl::serial_label].caption, QStringLiteral("-----"));
    QCOMPARE(qobject_cast<QLabel*>(a.w().panel()->widget(Ctl::serial_label))->text(), QStringLiteral("-----"));
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
    a.box.asked.clear();

    QStringList expect_changed;
    if (next == u"record ECG") {
      // Nothing read since the choice: no file is this recording's patient's.
      auto offered = std::make_shared<QString>();
      answer_next_dialog<QInputDialog>([offered](QInputDialog* d) {
        *offered = d->textValue();
        d->accept();
      });
      QVERIFY(a.toolbar(15));
      QTRY_VERIFY_WITH_TIMEOUT(a.st().ecg_rec_on || !a.box.asked.empty(), kLoadedWaitMs);
      QCOMPARE(a.box.asked.size(), std::size_t(1));
      QCOMPARE(QString::fromStdString(a.box.asked[0].text), kRecordingNothingRead);
      QVERIFY(a.frames_taken());  // stream pairs: a recording would write them
      QVERIFY(!a.st().ecg_rec_on);
      QCOMPARE(*offered, QString());
    } else if (next == u"recording running") {
      // A's recording ended with the choice, and said so in A's own log.
      QVERIFY(!a.st().ecg_rec_on);
      const QByteArray mex = file_bytes(a_mex);
      QVERIFY(a.frames_taken());  // stream pairs: a recording would write them
      QCOMPARE(file_bytes(a_mex), mex);
      QCOMPARE(gained(a_iex, before.at(kALog + ".iex"), 149), QStringList{"ECG Recording OFF"});
      expect_changed << kALog + ".iex";
      if (file_bytes(a_mex) != before.at(kALog + ".mex")) expect_changed << kALog + ".mex";
    } else if (next == u"life calculation") {
      // No battery was read: no remaining life and no voltage beside it.
      QVERIFY(a.toolbar(14));
      QPointer<LongevityWindow> life;
      QTRY_VERIFY_WITH_TIMEOUT((life = a.w().findChild<LongevityWindow*>()) && life->isVisible(), kLoadedWaitMs);
      QCOMPARE(life->remaining->text(), QStringLiteral("--"));
      QCOMPARE(life->battery_caption_label->text(), QStringLiteral("---"));
      life->close();
    } else if (next == u"side panel") {
      QCOMPARE(a.panel()[Ctl::implant_info_label].caption, kPanelBlank);
      QCOMPARE(a.app().logs().list.rows(), 0);
      QVERIFY(a.frames_taken(30));  // the stream comes and goes: the panel stays blank
      QCOMPARE(a.panel()[Ctl::implant_info_label].caption, kPanelBlank);
      QCOMPARE(a.app().logs().list.rows(), 0);
    } else if (next == u"patient info") {
      QVERIFY2(!a.w().windowTitle().contains(QStringLiteral("Anna Berg")), qPrintable(a.w().windowTitle()));
      QVERIFY(a.menu(QStringLiteral("pinfo")));
      ReportWindow* r = a.app().report_window();
      QVERIFY(r);
      QVERIFY(QTest::qWaitForWindowExposed(r));
      auto* name = r->findChild<QLineEdit*>("patient_name_line");
      QCOMPARE(name->text(), QString());
      // No pacemaker was read: the page says so and what the values are, names no serial
      // number and no change waiting for an implant.
      const QString model_line = entry == 20 ? QStringLiteral("Marvik DR AM/AF (no pacemaker read)")
                                             : QStringLiteral("Qorvane-R (no pacemaker read)");
      const QString notice =
          QStringLiteral("No pacemaker read: these are the model's nominal values, for planning");
      const QString heading = QStringLiteral("NOMINAL VALUES");
      QCOMPARE(r->findChild<QLabel*>("model_heading(28)")->text(), model_line);
      QCOMPARE(r->findChild<QLabel*>("implant_values_notice")->text(), notice);
      QVERIFY(r->findChild<QLabel*>("implant_values_notice")->isVisible());
      QCOMPARE(r->findChild<QLabel*>("pacemaker_heading")->text(), heading);
      // The record has no implant to be kept with: it is not saved, and the clinician is told.
      name->setText(QStringLiteral("Bert Olsen"));
      QVERIFY(!r->on_save_record_clicked());
      QCOMPARE(a.box.asked.size(), std::size_t(1));
      QCOMPARE(QString::fromStdString(a.box.asked[0].text), kRecordNotSaved);
      // The report of the nominal set may be saved, under a name the clinician gives: none is
      // proposed.
      const QString pdf = bench_.out.path() + QStringLiteral("/offline-%1.pdf").arg(entry);
      bench_.dialog.answers = {pdf};
      QVERIFY(r->on_save_pdf_clicked());
      QCOMPARE(bench_.dialog.proposed.back(), log_root() + QStringLiteral("/"));
      const QString text = e2e::pdf_text(pdf);
      QStringList lines;
      for (const QString& l : text.split(u'\n')) lines << l.simplified();
      QVERIFY2(lines.contains(model_line), qPrintable(text));
      QVERIFY2(lines.contains(heading), qPrintable(text));
      QVERIFY2(text.simplified().contains(notice), qPrintable(text));
      for (const char* not_there : {"2424", "Anna Berg", "65535", "PACEMAKER DATA", "Not yet programmed"})
        QVERIFY2(!text.contains(QLatin1String(not_there)), qPrintable(text));
      // The follow-up sheet over it: no patient data file to name, and nothing kept.
      {
        a.box.asked.clear();
        FollowupWindow f(r->implant(), r->implant_file(), *r, r->context().main,
                         r->context().files);
        QCOMPARE(a.box.asked.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(a.box.asked[0].text),
                 QStringLiteral("No pacemaker has been read: the follow-up sheet shows no "
                                "patient, implant or lead values."));
        bench_.dialog.answers = {bench_.out.path() + QStringLiteral("/offline-%1-followup.pdf").arg(entry)};
        QVERIFY(f.save_followup_pdf());
        QCOMPARE(bench_.dialog.proposed.back(), log_root() + QStringLiteral("/"));
        QCOMPARE(a.box.asked.size(), std::size_t(1));
      }
      name->setText(QString());
      r->close();
    } else if (next.startsWith(u"urgent")) {
      const bool to_b = next == u"urgent B";
      if (to_b) QVERIFY(put_implant(a.sim(), 21, kB));
      const int family = to_b ? 21 : 24, serial = to_b ? kB : kA;
      QVERIFY(a.toolbar(12));
      QTRY_VERIFY_WITH_TIMEOUT(
          a.st().model_code == family && a.st().serial_no == serial && !a.st().command_running, kLoadedWaitMs);
      // Urgent asks which implant is under the wand and sends it its own set: taken by A and B,
      // named before and after it, its entry filed at once, before the read after it.
      const bool taken = true;
      QStringList meant;
      if (taken) meant << "Urgent Programming OK";
      meant << "Interrogation OK";
      const QString log = to_b ? kBLog : kALog;
      const int len = to_b ? 189 : 149;
      QCOMPARE(gained(log_root() + log + ".iex",
                      before.count(log + ".iex") ? before.at(log + ".iex") : QByteArray(), len),
               meant);
      if (!taken) {
        // Nothing is in hand: the refusal names no pacemaker shown.
        QCOMPARE(a.box.asked.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(a.box.asked[0].text),
                 QStringLiteral("Pacemaker is not Interrogated, Interrogate?"));
      }
      const StoredLog stored = read_stored_log(log_root() + log + ".iex");
      QCOMPARE(stored.serial, serial);
      const std::vector<int> image = sim_image(a.sim());
      QVERIFY(stored.entries.size() >= std::size_t(meant.size()));
      // The read's entry carries the image as read; the urgent entry, filed before any read of the
      // implant that took the set (none is in hand), carries none.
      for (std::size_t k = stored.entries.size() - std::size_t(meant.size()); k < stored.entries.size(); ++k) {
        const bool before_read = next.startsWith(u"urgent") && stored.entries[k].text.startsWith(QStringLiteral("Urgent"));
        for (std::size_t i = 0; i < std::min(image.size(), stored.entries[k].data.size()); ++i)
          QVERIFY2(stored.entries[k].data[i] == (before_read ? 0 : image[i]),
                   qPrintable(stored.entries[k].text + " byte " + QString::number(i)));
      }
      expect_changed << log + ".iex";
    } else {
      const bool b = next == u"interrogate B";
      if (b) QVERIFY(put_implant(a.sim(), 21, kB));
      QVERIFY(a.interrogate(b ? 21 : 24, b ? kB : kA));
      QVERIFY(a.st().answered_implant);
      QCOMPARE(a.st().answered_implant->serial_no, b ? kB : kA);
      QCOMPARE(a.panel()[Ctl::serial_label].caption,
               (b ? QStringLiteral("W ") : QStringLiteral(" ")) + QString::number(b ? kB : kA));
      const QString log = b ? kBLog : kALog;
      QCOMPARE(gained(log_root() + log + ".iex",
                      before.count(log + ".iex") ? before.at(log + ".iex") : QByteArray(), b ? 189 : 149),
               QStringList{"Interrogation OK"});
      if (!b) QCOMPARE(sim_image(a.sim()), a_image);
      expect_changed << log + ".iex";
    }
    // Nothing of A's life or entries came on the side panel.
    if (!next.startsWith(u"urgent") && !next.startsWith(u"interrogate")) {
      QCOMPARE(a.panel()[Ctl::implant_info_label].caption, kPanelBlank);
      QCOMPARE(a.app().logs().list.rows(), 0);
    }
    // Nothing else in the log tree moved, and nothing carries the made-up serial number.
    QCOMPARE(e2e::changed_files(before, e2e::log_tree()), expect_changed);
    for (const auto& [name, bytes] : e2e::log_tree())
      QVERIFY2(!name.contains(QStringLiteral("65535")), qPrintable(name));
    // A, still under the wand, holds what it held unless it took the urgent set.
    if (!next.endsWith(u" B") && next != u"urgent A") QCOMPARE(sim_image(a.sim()), a_image);
  }
};

QTEST_MAIN(OfflineModelSim)
#include "qtest_offline_model_sim.moc"

// The wand's interrogate key on the box of a command that changes the implant, through the real
// application and its own message box on the simulated interface: the key never presses Retry,
// so the change is not sent again; it closes the box as Cancel does and, the command over,
// interrogates, as the box tells. Checked: the requests the simulator received, the command log
// as a reader of this test's own reads it, and what the window shows.

#include <QTest>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "scripted_save_dialog.h"
#include "reports/ui/report_window.h"
#include "link/ui/message_box_window.h"

using namespace e2e;

namespace {

// The panel button `opener` clicked, then the picker's value button that shows `caption`.
bool pick(AppOnSim& a, Ctl opener, const QString& caption) {
  QTest::mouseClick(a.w().panel()->button(opener), Qt::LeftButton, {}, QPoint(4, 4));
  QWidget* picker = nullptr;
  if (!QTest::qWaitFor(
          [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
              if (top->isVisible() && top->inherits("pickers::PickerWindow")) picker = top;
            return picker != nullptr;
          },
          kLoadedWaitMs))
    return false;
  QStringList all;
  for (FlatButton* b : picker->findChildren<FlatButton*>()) {
    all << b->caption();
    if (b->isVisible() && b->caption().trimmed() == caption) {
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
      return QTest::qWaitFor([&] { return !picker->isVisible(); }, kLoadedWaitMs);
    }
  }
  qWarning("no %s in the picker: %s", qPrintable(caption), qPrintable(all.join(u'|')));
  picker->close();
  return false;
}

}  // namespace

class WandKeyBoxes : public QObject {
  Q_OBJECT

  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void theInterrogateKeyNeverSendsAChangeAgain_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");    // simulator control line, given before the command
    QTest::addColumn<QString>("box");      // the box begins so
    QTest::addColumn<QString>("request");  // the changing request in the simulator's log
    QTest::addColumn<QString>("entry");    // the command's entry in the log
    const QString unknown = QStringLiteral("\nNo whole answer came back");
    QTest::newRow("programming, reply lost")
        << "program" << "drop-reply" << QStringLiteral("Programming Error") + unknown << "rx 04 "
        << "Programming outcome unknown";
    QTest::newRow("programming, reply damaged")
        << "program" << "bad-crc" << QStringLiteral("Programming Error") + unknown << "rx 04 "
        << "Programming outcome unknown";
    QTest::newRow("programming, refused")
        << "program" << "refuse-next 4 77" << "Programming Error" << "rx 04 " << "Programming Error";
    QTest::newRow("urgent programming, reply damaged")
        << "urgent" << "bad-crc-after 1" << QStringLiteral("Urgent Programming Error") + unknown << "rx 0B "
        << "Urgent Programming outcome unknown";
  }

  void theInterrogateKeyNeverSendsAChangeAgain() {
    QFETCH(QString, command);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    QFETCH(QString, request);
    QFETCH(QString, entry);
    AppOnSim a(25, 1234, true);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(25, 1234));
    RunningSim& sim = a.sim();
    MessageBoxWindow& shown = a.app().message_box_window();
    const std::string req = request.toStdString();
    const int sent = count_of(sim.log_text(), req);
    const int interrogations = count_of(sim.log_text(), "rx 01 ");
    const QString log_path = a.st().log_base_path + QStringLiteral(".iex");
    const int entries = int(read_stored_log(log_path).entries.size());

    // The key, pressed while the box is open; any other box is answered with its first button.
    bool seen = false;
    QTimer keys;
    keys.setInterval(20);
    QObject::connect(&keys, &QTimer::timeout, [&] {
      if (!shown.visible()) return;
      if (!seen && shown.current()->text_label()->text().startsWith(box)) {
        seen = true;
        sim.command("key interrogate");
      }
    });
    keys.start();
    if (command == "program") {
      a.st().par.rate_idx += a.st().par.rate_idx > 5 ? -1 : 1;
      a.w().update_screen();
    }
    QVERIFY(control(sim, fault.toStdString()));
    if (command == "program")
      a.w().handlers().program();
    else
      a.w().handlers().urgent();
    QVERIFY(QTest::qWaitFor(
        [&] {
          return seen && !shown.visible() && !a.st().command_running &&
                 count_of(sim.log_text(), "rx 01 ") > interrogations;
        },
        kLoadedWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    keys.stop();

    // Sent once, never again; the implant read after.
    QCOMPARE(count_of(sim.log_text(), req), sent + 1);
    const StoredLog stored = read_stored_log(log_path);
    QVERIFY(int(stored.entries.size()) >= entries + 2);
    // The command's entry comes first (urgent programming asked which implant is under the wand
    // before its set: the entry is that implant's at once).
    const std::size_t at = std::size_t(entries);
    QVERIFY2(stored.entries[at].text.startsWith(entry), qPrintable(stored.entries[at].text));
    QVERIFY(stored.entries.back().text.startsWith(QStringLiteral("Interrogation OK")));
    for (std::size_t i = std::size_t(entries); i < stored.entries.size(); ++i)
      QVERIFY(!stored.entries[i].text.startsWith(QStringLiteral("Programming OK")));
    QVERIFY(!a.st().implant_unconfirmed);
    QVERIFY(!a.w().windowTitle().contains(QStringLiteral("values not confirmed")));
    QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());
  }

  // The report's picture saved to a name that exists: the box says the file is kept and names
  // the new one (OK/Cancel). Neither wand key answers it: it stays until the clinician's Cancel,
  // and nothing is saved.
  void theWandKeysLeaveTheKeptPictureQuestion() {
    QTemporaryDir out;
    QVERIFY(out.isValid());
    ScriptedSaveDialog dialog;
    set_report_save_dialog(&dialog);
    AppOnSim a(28, 4660, true);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    QVERIFY(a.menu(QStringLiteral("pinfo")));
    QPointer<ReportWindow> r = a.app().report_window();
    QVERIFY(r);
    const QString jpg = out.path() + QStringLiteral("/kept.jpg");
    dialog.answers = {jpg};
    QVERIFY(r->on_save_jpeg_clicked());
    QVERIFY(QFileInfo::exists(jpg));
    const QStringList saved = QDir(out.path()).entryList(QDir::Files);

    MessageBoxWindow& shown = a.app().message_box_window();
    const QString question = QStringLiteral("kept.jpg already exists and is kept.");
    bool asked = false, stood = false;
    QTimer keys;
    keys.setInterval(20);
    QObject::connect(&keys, &QTimer::timeout, [&] {
      if (asked || !shown.visible() || !shown.current()->text_label()->text().startsWith(question)) return;
      asked = true;
      MessageBoxDialog* box = shown.current();
      QVERIFY(a.key_handled("interrogate") && a.key_handled("program"));
      stood = shown.visible() && shown.current() == box;
      if (stood) QTest::mouseClick(box->second_button(), Qt::LeftButton);  // Cancel
    });
    keys.start();
    dialog.answers = {jpg};
    QVERIFY(!r->on_save_jpeg_clicked());
    keys.stop();
    QVERIFY(asked);
    QVERIFY(stood);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), saved);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    if (r) r->close();
    set_report_save_dialog(nullptr);
  }

  // A rule box up (basic rate 120 with upper rate 120 on family 12), closed by the wand's program
  // key, its interrogate key, Escape, Enter or OK: nothing is programmed while the rules refuse
  // the set, not by the key that closed the box, nor by Program after it. Once the clinician has
  // changed the set so that it passes, Program sends it.
  void nothingIsProgrammedWhileARuleRefusesTheSet_data() {
    QTest::addColumn<QString>("closer");
    QTest::newRow("the wand's program key") << "key program";
    QTest::newRow("the wand's interrogate key") << "key interrogate";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("OK by mouse") << "ok";
  }
  void nothingIsProgrammedWhileARuleRefusesTheSet() {
    QFETCH(QString, closer);
    AppOnSim a(12, 300, true);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(12, 300));
    const int pending_as_read = a.st().params_changed;  // ARC of the power-on image, off in DDD
    RunningSim& sim = a.sim();
    MessageBoxWindow& shown = a.app().message_box_window();
    const std::vector<int> before = sim_image(sim);
    const int programs = count_of(sim.log_text(), "rx 04 ");
    const int interrogations = count_of(sim.log_text(), "rx 01 ");
    const QString rule = QStringLiteral("Basic Rate should be less than Upper rate");
    const QString shown_as_read = a.caption(Ctl::rate_bpm_button);

    // The first box of the rule is closed as the row says; any later one with OK.
    bool closed = false;
    QTimer boxes;
    boxes.setInterval(20);
    QObject::connect(&boxes, &QTimer::timeout, [&] {
      if (!shown.visible()) return;
      MessageBoxDialog* box = shown.current();
      if (closed || !box->text_label()->text().contains(rule)) {
        box->press_first();
        return;
      }
      closed = true;
      if (closer.startsWith(u"key "))
        sim.command(closer.toStdString());
      else if (closer == u"escape")
        QTest::keyClick(box, Qt::Key_Escape);
      else if (closer == u"enter")
        QTest::keyClick(box->first_button(), Qt::Key_Return);
      else
        QTest::mouseClick(box->first_button(), Qt::LeftButton);
    });
    boxes.start();
    QVERIFY(pick(a, Ctl::upper_rate_button, QStringLiteral("120")));
    QVERIFY(pick(a, Ctl::rate_bpm_button, QStringLiteral("120")) || closed);
    QVERIFY(QTest::qWaitFor([&] { return closed && !shown.visible() && !a.st().command_running; }, kLoadedWaitMs));
    if (closer == u"key interrogate")
      QVERIFY(QTest::qWaitFor(
          [&] { return count_of(sim.log_text(), "rx 01 ") > interrogations && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.settled());  // a key's program request would be on the wire by now

    QCOMPARE(count_of(sim.log_text(), "rx 04 "), programs);
    QCOMPARE(sim_image(sim), before);
    if (closer == u"key interrogate") {
      // The implant read again: its own set, which passes, and nothing was sent.
      QCOMPARE(a.st().params_changed, pending_as_read);
      QCOMPARE(a.caption(Ctl::rate_bpm_button), shown_as_read);
      QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());
      boxes.stop();
      return;
    }
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Red);
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(!a.w().action(QStringLiteral("tbprog"))->isEnabled());
    // Neither the key again nor Program's own handler sends the refused set.
    QVERIFY(a.key_handled("program"));
    a.w().handlers().program();
    QVERIFY(a.settled());
    QCOMPARE(count_of(sim.log_text(), "rx 04 "), programs);

    // The set changed so that it passes: Program sends it.
    QVERIFY(pick(a, Ctl::rate_bpm_button, QStringLiteral("100")));
    boxes.stop();
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    a.program();
    QTRY_VERIFY_WITH_TIMEOUT(count_of(sim.log_text(), "rx 04 ") == programs + 1 && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(sim_image(sim) != before);
    QCOMPARE(a.st().params_changed, 0);
  }
};

QTEST_MAIN(WandKeyBoxes)
#include "qtest_wand_key_boxes_sim.moc"

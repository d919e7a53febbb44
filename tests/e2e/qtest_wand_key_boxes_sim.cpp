// The wand's interrogate key on the box of a command that changes the implant, through the real
// application and its own message box on the simulated interface: the key never presses Retry,
// so the change is not sent again; it closes the box as Cancel does and, the command over,
// interrogates, as the box tells. Checked: the requests the simulator received, the command log
// as a reader of this test's own reads it, and what the window shows.

#include <QtTest>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "link/ui/message_box_window.h"

using namespace e2e;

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
        << "urgent" << "bad-crc" << QStringLiteral("Urgent Programming Error") + unknown << "rx 0B "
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
        20000));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, 10000));
    keys.stop();

    // Sent once, never again; the implant read after.
    QCOMPARE(count_of(sim.log_text(), req), sent + 1);
    const StoredLog stored = read_stored_log(log_path);
    QVERIFY(int(stored.entries.size()) >= entries + 2);
    QVERIFY2(stored.entries[std::size_t(entries)].text.startsWith(entry),
             qPrintable(stored.entries[std::size_t(entries)].text));
    QVERIFY(stored.entries.back().text.startsWith(QStringLiteral("Interrogation OK")));
    for (std::size_t i = std::size_t(entries); i < stored.entries.size(); ++i)
      QVERIFY(!stored.entries[i].text.startsWith(QStringLiteral("Programming OK")));
    QVERIFY(!a.st().implant_unconfirmed);
    QVERIFY(!a.w().windowTitle().contains(QStringLiteral("values not confirmed")));
    QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());
  }
};

QTEST_MAIN(WandKeyBoxes)
#include "qtest_wand_key_boxes_sim.moc"

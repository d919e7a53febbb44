// Interrogating again while an implant no family takes is in hand, through the real main window
// on the simulated interface. The request goes out as the day's first does (the start-up
// family's address and read count), the identification sequence names the implant under the
// wand, and nothing of the exchange lands in the command log of the implant read before. The
// simulator's log of the frames it received is the oracle of what went out.

#include <QSet>

#include "app_on_sim.h"
#include "command_log_entries.h"
#include "command_log_file.h"
#include "logs/log_paths.h"

using namespace e2e;

namespace {

// The interrogation request as the day's first goes out: request 1, L 13, addressed to the
// start-up family's identification byte 25 (0x19), operation 28 (0x1C), read count 14 (0x0E).
const std::string kFirstOfTheDay = "rx 01 0D 27 02 03 05 01 19 01 01 01 F4 1C 02 0E ";
// Any interrogation request addressed to byte 99 (0x63), the implant of no family.
const std::string kAddressedTo99 = "rx 01 0D 27 02 03 05 01 63 ";

}  // namespace

class NoFamilyInterrogationSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void theNextInterrogationStartsAsTheFirstOfTheDay_data() {
    QTest::addColumn<QString>("next");  // what lies under the wand at the next Interrogate
    // The boxes it asks, answered Cancel: each about what the request found. None comes before
    // the request goes out (no "Unknown Pacemaker" about an implant not read yet).
    QTest::addColumn<QStringList>("boxes");
    // The entries of the no-family implant's own log (the log root's 4660.iex) afterwards.
    QTest::addColumn<QStringList>("entries");
    const QString unknown = QStringLiteral("Unknown Pacemaker");
    QTest::newRow("the same implant") << "same" << QStringList{unknown} << QStringList{};
    // A failure no reply identified blames no implant: it goes into no log.
    QTest::newRow("no implant answers")
        << "implant off" << QStringList{"Telemetry Error"} << QStringList{};
    QTest::newRow("the wand refuses") << "wand off" << QStringList{"Please Reposition Wand"}
                                      << QStringList{};
    QTest::newRow("a family-12 implant") << "swap 12 300" << QStringList{} << QStringList{};
  }
  void theNextInterrogationStartsAsTheFirstOfTheDay() {
    QFETCH(QString, next);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, entries);
    // A log tree of the row's own: the no-family implant's log holds this row's entries only.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, 4660);
    a.box.answer("save parameters", {2});
    for (const char* t : {"Unknown Pacemaker", "Telemetry Error", "Interrogation Error", "Please Reposition Wand"})
      a.box.answer(t, {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    const QString k4660 = log_root() + QStringLiteral("/Marvik/K4660.iex");
    QVERIFY(QFile::exists(k4660));

    // The implant under the wand now names itself with a byte no family takes.
    QVERIFY(control(a.sim(), "id-byte 99"));
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Unknown Pacemaker") == 1 && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(a.st().model_code, 0);
    // Nothing of the implant read before stays shown as this one's: no log listed, no summary.
    QCOMPARE(a.app().logs().list.all_rows().size(), 0);
    QVERIFY2(a.panel()[Ctl::implant_info_label].caption.contains(QStringLiteral("Life (Approx) --- yrs")),
             qPrintable(a.panel()[Ctl::implant_info_label].caption));
    const QByteArray log_before = file_bytes(k4660);
    a.box.asked.clear();

    if (next != u"same") QVERIFY(control(a.sim(), next.toStdString()));
    const std::string sim_log = a.sim().log_text();
    const int first_requests = count_of(sim_log, kFirstOfTheDay);
    const int to_99 = count_of(sim_log, kAddressedTo99);
    // Each box as it is asked: whether the request had gone out by then.
    QStringList before_request;
    a.box.on_ask = [&](const MessageRequest& r) {
      if (count_of(a.sim().log_text(), kFirstOfTheDay) == first_requests)
        before_request << QString::fromStdString(r.text);
    };
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text(), kFirstOfTheDay) > first_requests, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    a.box.on_ask = nullptr;
    QVERIFY2(before_request.isEmpty(), qPrintable(before_request.join(u'|')));

    QStringList asked;
    for (const MessageRequest& r : a.box.asked) asked << QString::fromStdString(r.text);
    QVERIFY2(asked == boxes, qPrintable(asked.join(u'|')));
    // Never a request for no bytes addressed to the implant of no family.
    QCOMPARE(count_of(a.sim().log_text(), kAddressedTo99), to_99);
    // The implant read before keeps its log as it was, and so does the no-family implant: a
    // failed read blames neither.
    QCOMPARE(file_bytes(k4660), log_before);
    const QString own = log_root() + QStringLiteral("/4660.iex");
    const StoredLog stored = read_stored_log(own);
    QStringList texts;
    if (stored.exists) texts = read_command_log(own, stored.entry_len).texts;
    QCOMPARE(texts, entries);
    if (!entries.isEmpty()) {
      QCOMPARE(stored.id_byte, 99);
      QCOMPARE(stored.serial, 4660);
      QCOMPARE(stored.stray, 0);
    }
    if (next.startsWith(u"swap")) {
      QCOMPARE(a.st().model_code, 12);
      QCOMPARE(a.st().serial_no, 300);
      QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    } else {
      QCOMPARE(a.st().model_code, 0);
      QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
      QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
    }
  }

  // An implant no family takes can be programmed with nothing: no change of the implant read
  // before stays pending on it, whether the clinician's edit or one its family screen made.
  void nothingOfTheImplantBeforeStaysPending_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::newRow("a screen's own change (24 in DDD)") << 24 << 1234;
    QTest::newRow("no change (28)") << 28 << 4660;
  }
  void nothingOfTheImplantBeforeStaysPending() {
    QFETCH(int, family);
    QFETCH(int, serial);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    a.box.answer("Unknown Pacemaker", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, serial));

    QVERIFY(control(a.sim(), "id-byte 99"));
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Unknown Pacemaker") == 1 && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(a.st().model_code, 0);
    QVERIFY2(!a.w().windowTitle().contains(QLatin1Char('*')), qPrintable(a.w().windowTitle()));
    QVERIFY(!a.panel()[Ctl::program_button].implant_mark);
    QCOMPARE(a.st().params_changed, 0);
  }
};

QTEST_MAIN(NoFamilyInterrogationSim)
#include "qtest_no_family_interrogation_sim.moc"

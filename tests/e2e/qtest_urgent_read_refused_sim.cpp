// The read after the interface's own urgent key, on an implant that refuses it, through the real
// main window against the simulated interface: the program reads once and tells the clinician,
// the set stays owed (as not confirmed when no reply named its taker), a further read is the
// clinician's own (Retry, Interrogate), and Urgent is never held back by the failed read.
// Oracles: the simulator's log (the requests it received after the key, a later Urgent's set on
// the wire, a refused swap) and the whole text of the boxes asked.

#include <QTemporaryDir>

#include "app_on_sim.h"

using namespace e2e;

namespace {

constexpr int kFamily = 9;
constexpr int kSerial = 9020;

// A set the implant under the wand may hold whose taker no read confirmed: owed as not confirmed.
const QString kWaits = QStringLiteral(
    "No read has confirmed which pacemaker took the set sent under the wand: it is kept as not "
    "confirmed, and stored once a read of the pacemaker that took it is confirmed.");

// How the implant under the wand refuses the read after the key.
enum class Refusal {
  // It names itself with another family's byte, whose read the interface refuses for its length.
  ForeignIdentity,
  // An ordinary implant whose every request is refused (the wand off).
  EveryRequest,
};
// What the clinician does with the failure box: Cancel; Retry (a few times, then Cancel); Urgent.
enum class Answer { Cancel, Retry, Urgent };

// How often the clinician presses Retry before Cancel.
constexpr int kRetries = 4;

}  // namespace

Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(Answer)

class UrgentReadRefused : public QObject {
  Q_OBJECT

 private slots:
  // {byte 14 read refused for its length, every request refused} x {Cancel, Retry, Urgent over
  // the failure box}.
  void theReadAfterTheKeyIsTheClinicians_data() {
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("failure");    // the failure box's title
    QTest::addColumn<int>("per_attempt");    // the requests of one read
    QTest::addColumn<QString>("owed");       // what the failure box says of the set
    const QString stored = QStringLiteral("Urgent Programming OK\nThe entry was stored for the pacemaker with serial number %1.").arg(kSerial);
    for (Answer a : {Answer::Cancel, Answer::Retry, Answer::Urgent}) {
      const char* n = a == Answer::Cancel ? "Cancel" : a == Answer::Retry ? "Retry" : "Urgent over the box";
      // Its read refused, the interface asked which implant is there, the read of what it named
      // refused: the identification tells who took the set.
      QTest::addRow("family 9 named by byte 14, %s", n)
          << Refusal::ForeignIdentity << a << QStringLiteral("Interrogation Error") << 3 << stored;
      QTest::addRow("every request refused, %s", n)
          << Refusal::EveryRequest << a << QStringLiteral("Please Reposition Wand") << 1 << kWaits;
    }
  }
  void theReadAfterTheKeyIsTheClinicians() {
    QFETCH(Refusal, refusal);
    QFETCH(Answer, answer);
    QFETCH(QString, failure);
    QFETCH(int, per_attempt);
    QFETCH(QString, owed);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(kFamily, kSerial));
    const std::size_t boxes_from = a.box.asked.size();
    int failures = 0;
    bool urgent_clicked = false;
    int failures_before_urgent = 0;
    a.box.when_empty = 2;
    a.box.on_ask = [&](const MessageRequest& r) {
      if (QString::fromStdString(r.text).startsWith(failure)) ++failures;
      a.box.when_empty = answer == Answer::Retry && failures <= kRetries ? 1 : 2;
      if (answer == Answer::Urgent && !urgent_clicked) {
        urgent_clicked = true;
        failures_before_urgent = failures;
        a.w().handlers().urgent();
      }
    };
    if (refusal == Refusal::ForeignIdentity) QVERIFY(control(a.sim(), "id-byte 14"));
    const std::size_t log_from = a.sim().log_text().size();
    QVERIFY(control(a.sim(), "urgent-key"));
    if (refusal == Refusal::EveryRequest) QVERIFY(control(a.sim(), "wand off"));
    QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text().substr(log_from), "rx 01 ") > 0, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(failures > 0 && !a.st().command_running && !a.st().urgent_waits, kLoadedWaitMs);
    QVERIFY(a.settled());
    QVERIFY(sim_caught_up(a.sim()));
    a.box.on_ask = nullptr;
    const std::string after_key = a.sim().log_text().substr(log_from);

    // One read, one box; each Retry one more read and box, nothing read unasked. Urgent over the
    // box: its set follows that one read (its own read after the set is the clinician's call's).
    const std::string before_set = after_key.substr(0, after_key.find("rx 0B "));
    const int reads = count_of(before_set, "rx 01 ") + count_of(before_set, "rx 02 ");
    if (answer == Answer::Urgent) {
      QCOMPARE(failures_before_urgent, 1);
      // The clinician's Urgent asks which implant is under the wand before its set.
      QCOMPARE(reads, per_attempt + 1);
    } else {
      QCOMPARE(failures, answer == Answer::Retry ? kRetries + 1 : 1);
      QCOMPARE(reads, failures * per_attempt);
    }
    QStringList texts;
    for (std::size_t i = boxes_from; i < a.box.asked.size(); ++i) texts << QString::fromStdString(a.box.asked[i].text);
    QVERIFY2(texts.first().startsWith(failure) && texts.first().endsWith(owed), qPrintable(texts.join(" | ")));
    // Urgent over the box: its set went on the wire once the box had gone, not held by the read.
    QCOMPARE(count_of(after_key, "rx 0B "), answer == Answer::Urgent ? 1 : 0);

    // Afterwards the clinician's Urgent puts its set on the wire.
    if (refusal == Refusal::EveryRequest) QVERIFY(control(a.sim(), "wand on"));
    const std::size_t urgent_from = a.sim().log_text().size();
    QVERIFY(a.toolbar(12));
    QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text().substr(urgent_from), "rx 0B ") == 1, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().urgent_waits, kLoadedWaitMs);
    qunsetenv("XDG_DATA_HOME");
  }

  // A swap the simulator refuses (a serial number that does not identify the family) is a
  // failure to the test that asked for it, and the implant under the wand stays.
  void aRefusedSwapIsAFailure() {
    RunningSim sim(options_for(kFamily, kSerial), false);
    QVERIFY(sim.opened());
    QVERIFY(!put_implant(sim, 2, kSerial));
    QCOMPARE(sim_serial(sim), kSerial);
    QVERIFY(put_implant(sim, 12, 1234));
    QCOMPARE(sim_serial(sim), 1234);
  }
};

QTEST_MAIN(UrgentReadRefused)
#include "qtest_urgent_read_refused_sim.moc"

// Closing the program while the implant in hand owes a threshold test's end: through the real
// window against the simulated interface, the end is tried once before the closing frame. Taken,
// the program closes; refused, unanswered or another implant under the wand, one box says so and
// the program stays open, and a second close goes on.
// Oracles: the frames the simulator received and their order, its threshold state and image,
// each implant's command log by this test's own reader, the boxes as whole texts, whether the
// main window closed.

#include "app_on_sim.h"
#include "common/owed_store.h"
#include "command_log_file.h"
#include "threshold/ui/threshold_window.h"

namespace {

using e2e::AppOnSim;

const std::string kError = "Threshold Error";
const QString kUnknown = QStringLiteral("Threshold Test outcome unknown");
// A refused End is known not taken: logged as such, not as an unknown outcome.
const QString kEndRefused = QStringLiteral("Threshold End refused");
const QString kNotEnded = QStringLiteral("Threshold Test not ended");
const QString kEndOk = QStringLiteral("Threshold End OK");
const std::string kIdentify = "02 03 27";
const std::string kClosing = "06 03 0C";

// What happens to the end tried at close.
enum class AtClose { Accepted, ReplyLost, AnotherImplant };

QString not_taken_text(const QString& implant, int serial, const QString& what) {
  const QString which = QStringLiteral("the pacemaker %1 (serial number %2)").arg(implant).arg(serial);
  return what.arg(which) +
         QStringLiteral(
             " It may still run at its test value. The program stays open: put the wand over %1 "
             "and press Close again, or open the threshold test and press End.")
             .arg(which);
}

// The boxes asked since `from`, the save question left out.
QStringList boxes_since(const AppOnSim& a, qsizetype from) {
  QStringList out;
  for (qsizetype i = from; i < qsizetype(a.box.asked.size()); ++i)
    if (!a.box.asked[std::size_t(i)].about_closing)
      out << QString::fromStdString(a.box.asked[std::size_t(i)].text);
  return out;
}

// Where in the simulator's log since `mark` a received frame starting `start` first stands.
std::size_t received_at(RunningSim& sim, std::size_t mark, const std::string& start) {
  const std::string log = sim.log_text();
  if (mark >= log.size()) return std::string::npos;
  return log.find("rx " + start, mark);
}

// The interface's report of a test (it reports a programmed test until its marker channel is
// switched on again, which a close does not do).
bool test_runs(RunningSim& sim, bool dual) {
  return dual ? e2e::sim_says(sim, "programmed-test").rfind("programmed-test running", 0) == 0
              : e2e::in_threshold_test(sim);
}

}  // namespace

class OwedEndAtClose : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

 private slots:
  void init() {
    QDir(log_root()).removeRecursively();
    create_family_folders();
    // What an earlier row left owed is that row's.
    QDir(data_owed_folder()).removeRecursively();
  }

  void theOwedEndIsTriedBeforeTheClosingFrame_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("implant");
    QTest::addColumn<int>("at_close");
    const struct {
      const char* name;
      AtClose c;
    } rows[] = {{"accepted", AtClose::Accepted},
                {"reply lost", AtClose::ReplyLost},
                {"another implant under the wand", AtClose::AnotherImplant}};
    const struct {
      int family;
      const char* implant;
    } families[] = {{28, "Marvik-DR+"}, {5, "Marvik"}};
    for (const auto& f : families)
      for (const auto& r : rows)
        QTest::addRow("family %d, %s", f.family, r.name)
            << f.family << QString::fromLatin1(f.implant) << int(r.c);
  }

  void theOwedEndIsTriedBeforeTheClosingFrame() {
    QFETCH(int, family);
    QFETCH(QString, implant);
    QFETCH(int, at_close);
    const AtClose c = AtClose(at_close);
    const bool dual = family == 5;
    const int serial_a = 4660, serial_b = 4661;
    const std::string end_frame = dual ? "04" : "06 03 0D";
    const QString step_entry =
        dual ? QStringLiteral("Threshold  OK") : QStringLiteral("V Pace(Amplitude) Threshold  OK");

    AppOnSim a(family, serial_a);
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    const QStringList log_before = e2e::entry_texts_of_serial(serial_a);

    // A step taken, the End refused and given up: the implant owes its end.
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(test_runs(a.sim(), dual));
    QVERIFY(e2e::control(a.sim(), "refuse-next " + std::string(dual ? "4" : "6")));
    a.box.answer(kError, {2});
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(test_runs(a.sim(), dual));
    QStringList log_a = {step_entry, kEndRefused};
    QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), log_a);

    std::vector<int> b_image;
    if (c == AtClose::ReplyLost) QVERIFY(e2e::control(a.sim(), "drop-reply-after 1"));
    if (c == AtClose::AnotherImplant) {
      QVERIFY(e2e::put_implant(a.sim(), family, serial_b));
      b_image = e2e::sim_image(a.sim());
    }
    const qsizetype boxes = qsizetype(a.box.asked.size());
    std::size_t mark = a.sim().log_text().size();
    a.box.when_empty = 2;  // No to the save question
    const bool closed = a.w().close();
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);

    if (c == AtClose::Accepted) {
      QVERIFY(closed);
      QCOMPARE(e2e::received_since(a.sim(), mark, kIdentify), 1);
      QCOMPARE(e2e::received_since(a.sim(), mark, end_frame), 1);
      // The closing frame has no reply: the simulator may log it after the close returns.
      QTRY_COMPARE_WITH_TIMEOUT(e2e::received_since(a.sim(), mark, kClosing), 1, kLoadedWaitMs);
      QVERIFY(received_at(a.sim(), mark, kIdentify) < received_at(a.sim(), mark, end_frame));
      QVERIFY(received_at(a.sim(), mark, end_frame) < received_at(a.sim(), mark, kClosing));
      if (!dual) QVERIFY(!e2e::in_threshold_test(a.sim()));
      QCOMPARE(e2e::sim_image(a.sim()), programmed);
      QCOMPARE(boxes_since(a, boxes), QStringList());
      log_a << kEndOk;
      QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), log_a);
      return;
    }

    QVERIFY(!closed);
    QVERIFY(a.w().isVisible());
    QCOMPARE(e2e::received_since(a.sim(), mark, kClosing), 0);
    QCOMPARE(e2e::received_since(a.sim(), mark, kIdentify), 1);
    if (c == AtClose::ReplyLost) {
      QCOMPARE(e2e::received_since(a.sim(), mark, end_frame), 1);
      QCOMPARE(boxes_since(a, boxes),
               QStringList({not_taken_text(implant, serial_a,
                                           QStringLiteral("The threshold test of %1 could not be "
                                                          "ended: the end was refused or not "
                                                          "answered."))}));
      log_a << kUnknown;
    } else {
      for (const std::string& code : {std::string("04"), std::string("06 03 0D")})
        QCOMPARE(e2e::received_since(a.sim(), mark, code), 0);
      QCOMPARE(e2e::sim_image(a.sim()), b_image);
      // The interface's own test of 28 runs on: nothing ended it.
      if (!dual) QVERIFY(e2e::in_threshold_test(a.sim()));
      // B is of A's family: its identification byte is the one A was read with.
      const int id_byte = a.st().model_id;
      QCOMPARE(boxes_since(a, boxes),
               QStringList({not_taken_text(
                   implant, serial_a,
                   QStringLiteral("Another pacemaker is under the wand (identification byte %1, "
                                  "serial number %2): the threshold test of %3 was not ended.")
                       .arg(id_byte)
                       .arg(serial_b)
                       .arg(QStringLiteral("%1")))}));
      // As the window's End logs it when another implant is under the wand: not sent, so not
      // ended, and nothing of an unknown outcome.
      log_a << kNotEnded;
      QCOMPARE(e2e::entry_texts_of_serial(serial_b), QStringList());
    }
    QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), log_a);

    // A second close goes on: its one box names the implant still owed its end, if any (kept for
    // its next read); the closing frame goes out after any end.
    const qsizetype boxes_after = qsizetype(a.box.asked.size());
    const int id_a = a.st().model_id;
    mark = a.sim().log_text().size();
    QVERIFY(a.w().close());
    QStringList second;
    // The second close tries the end again: with another implant under the wand it stays owed.
    if (c == AtClose::AnotherImplant)
      second << QStringLiteral("Still owed, kept on disk until settled:\n- serial number %1 "
                               "(identification byte %2): the end of its threshold test, settled when "
                               "it takes its End%3")
                    .arg(serial_a)
                    .arg(id_a)
                    .arg(dual ? QStringLiteral(" or a read or programming of it finds no test value")
                              : QString());
    QCOMPARE(boxes_since(a, boxes_after), second);
    QTRY_COMPARE_WITH_TIMEOUT(e2e::received_since(a.sim(), mark, kClosing), 1, kLoadedWaitMs);
    if (c == AtClose::AnotherImplant) {
      for (const std::string& code : {std::string("04"), std::string("06 03 0D")})
        QCOMPARE(e2e::received_since(a.sim(), mark, code), 0);
      QCOMPARE(e2e::sim_image(a.sim()), b_image);
      QCOMPARE(e2e::entry_texts_of_serial(serial_b), QStringList());
      // The second try met B again, and A's log says so once more.
      QCOMPARE(e2e::received_since(a.sim(), mark, kIdentify), 1);
      log_a << kNotEnded;
    } else {
      // Under the wand again, the end is taken at the second close.
      QCOMPARE(e2e::received_since(a.sim(), mark, end_frame), 1);
      QVERIFY(received_at(a.sim(), mark, end_frame) < received_at(a.sim(), mark, kClosing));
      if (!dual) QVERIFY(!e2e::in_threshold_test(a.sim()));
      QCOMPARE(e2e::sim_image(a.sim()), programmed);
      log_a << kEndOk;
    }
    QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), log_a);
  }
};

QTEST_MAIN(OwedEndAtClose)
#include "qtest_owed_end_at_close_sim.moc"

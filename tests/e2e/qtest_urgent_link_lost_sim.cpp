// An urgent press that meets a lost link is either on the wire or told as not made, through the
// real main window against the simulated interface: the interface is unplugged right after it
// has acted on the question which implant is under the wand (nothing of the set went out) or on
// the urgent set itself (its answer never came), and the link-lost box is answered with Retry
// once the interface is plugged back in, or with Cancel. Retry sends the press again, aimed
// afresh: it asks again which implant is under the wand, which may be another one now.
// Oracles: the simulator's frames in order and its image of the implant under the wand, each
// command log by the test's own reader, and the whole text of every box.

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "app_on_sim.h"
#include "link/implant_requests.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

constexpr int kK = 4660;
const QString kLinkLost = QStringLiteral("Interface connection lost, please check connection");
const QString kNotSent = QStringLiteral(
    "Urgent Programming was not sent: the connection to the interface was lost. Connect the "
    "interface and press Urgent again.");
const QString kSentUnanswered = QStringLiteral(
    "Urgent Programming was sent, but the connection to the interface was lost before its "
    "answer: the pacemaker may not hold the urgent programming values. Connect the interface and "
    "press Urgent again.");

enum class LostOn { Identification, Set };
enum class Answer { RetrySame, RetryAnother, Cancel };

}  // namespace

Q_DECLARE_METATYPE(LostOn)
Q_DECLARE_METATYPE(Answer)

class UrgentLinkLost : public QObject {
  Q_OBJECT

 private slots:
  // {family in hand: 12 (an addressed set), 28 (the unaddressed one)} x {the link lost on the
  // identification, on the set} x {Retry with the same implant under the wand, Retry with an
  // implant of the other family put there while unplugged, Cancel}.
  void aPressIsSentOrToldNotMade_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<LostOn>("lost_on");
    QTest::addColumn<Answer>("answer");
    for (int family : {12, 28})
      for (LostOn on : {LostOn::Identification, LostOn::Set})
        for (Answer a : {Answer::RetrySame, Answer::RetryAnother, Answer::Cancel})
          QTest::addRow("%d, lost on the %s, %s", family, on == LostOn::Set ? "set" : "identification",
                        a == Answer::Cancel ? "Cancel" : a == Answer::RetrySame ? "Retry" : "Retry over another implant")
              << family << on << a;
  }
  void aPressIsSentOrToldNotMade() {
    QFETCH(int, family);
    QFETCH(LostOn, lost_on);
    QFETCH(Answer, answer);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    // The interface keeps one name while it is unplugged and plugged back in.
    sim::Options o = options_for(family, kK);
    o.link_path = data.path().toStdString() + "/interface";
    RunningSim sim(o, false);
    QVERIFY(sim.opened());
    AppOnSim a(sim);
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(o.link_path));
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kK));
    // The implant holds a value of its own, not its safe set.
    QVERIFY(control(sim, "element 21 " + std::to_string(element(sim_image(sim), 21) ^ 1)));
    const std::vector<int> before = sim_image(sim);
    QVERIFY(before != power_on_of(family, kK));

    const int other_family = family == 12 ? 28 : 12;
    const bool retry = answer != Answer::Cancel;
    a.box.answer(kLinkLost.toStdString(), {retry ? 1 : 2});
    a.box.on_ask = [&](const MessageRequest& r) {
      if (QString::fromStdString(r.text) != kLinkLost || !retry) return;
      if (answer == Answer::RetryAnother) QVERIFY(control(sim, "swap-kept " + std::to_string(other_family) + " 4661"));
      QVERIFY(control(sim, "reappear"));
    };
    const std::size_t frames_from = received(sim.log_text()).frames.size();
    const std::size_t boxes_from = a.box.asked.size();
    QVERIFY(control(sim, lost_on == LostOn::Set ? "vanish-after 11" : "vanish-after 2"));
    QVERIFY(a.toolbar(12));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked(kLinkLost.toStdString()) == 1 && !a.st().command_running &&
                                 !a.st().urgent_waits,
                             kLoadedWaitMs);
    QVERIFY(retry ? a.settled() : loop_turns());

    // The boxes, whole: Retry found the interface, and the press went out again; Cancel tells
    // it was not made.
    QStringList meant{kLinkLost};
    if (!retry) meant << (lost_on == LostOn::Set ? kSentUnanswered : kNotSent);
    QCOMPARE(box_texts(a).mid(int(boxes_from)), meant);

    // The frames to the implant: the question, then the set where it went out; after Retry
    // (and the search) the question asked again, the set, the question after it (which names the
    // implant that took it) and the read.
    const QStringList frames =
        frames_since(received(sim.log_text()), frames_from, 1).filter(QRegularExpression("^(01|02|0B)$"));
    QStringList sent{QStringLiteral("02")};
    if (lost_on == LostOn::Set) sent << QStringLiteral("0B");
    if (retry) sent << "02" << "0B" << "02" << "01";
    QCOMPARE(frames.mid(0, sent.size()), sent);
    QCOMPARE(int(frames.filter(QStringLiteral("0B")).size()), int(sent.filter(QStringLiteral("0B")).size()));

    // What the implant under the wand holds: its own family's safe set once a set reached it.
    const int wand_family = answer == Answer::RetryAnother ? other_family : family;
    const int wand_serial = answer == Answer::RetryAnother ? 4661 : kK;
    const std::vector<int> image = sim_image(sim);
    if (retry || lost_on == LostOn::Set)
      QCOMPARE(image, power_on_of(wand_family, wand_serial));
    else
      QCOMPARE(image, before);

    // The logs: one "OK" under the implant that took the set after Retry, none without it; the
    // set whose answer the lost link took is logged as such under the implant it was aimed at.
    const QString wand_id = QStringLiteral("%1/%2").arg(wand_family).arg(wand_serial);
    if (retry)
      QCOMPARE(entries_by_implant(QStringLiteral("Urgent Programming OK")), (std::map<QString, int>{{wand_id, 1}}));
    else
      QVERIFY(entries_by_implant(QStringLiteral("Urgent Programming OK")).empty());
    const std::map<QString, int> unknown = entries_by_implant(QStringLiteral("Urgent Programming outcome unknown"));
    if (lost_on == LostOn::Set)
      QCOMPARE(unknown, (std::map<QString, int>{{QStringLiteral("%1/%2").arg(family).arg(kK), 1}}));
    else
      QVERIFY(unknown.empty());
  }

  // The interface's own urgent key pressed while the link is gone sets the implant with no program
  // to hear it; once Retry has found the interface again, nothing the window showed before the
  // lost link is offered as the implant's values until a read: Program and Cancel are not offered
  // (Interrogate and Urgent are), and the read that follows shows what the implant holds.
  // {families 12, 28} x {the key pressed while the link is gone, nothing pressed (the program
  // cannot tell the two apart)}.
  void aLostLinkLeavesTheValuesUnconfirmed_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("key");
    for (int family : {12, 28})
      for (bool key : {true, false})
        QTest::addRow("%d, %s", family, key ? "the interface's key while gone" : "nothing pressed while gone")
            << family << key;
  }
  void aLostLinkLeavesTheValuesUnconfirmed() {
    QFETCH(int, family);
    QFETCH(bool, key);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    sim::Options o = options_for(family, kK);
    o.link_path = data.path().toStdString() + "/interface";
    RunningSim sim(o, false);
    QVERIFY(sim.opened());
    AppOnSim a(sim);
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(o.link_path));
    QVERIFY(a.started());
    // The implant holds a value of its own, not its safe set, and the window has read it.
    QVERIFY(control(sim, "element 21 " + std::to_string(element(sim_image(sim), 21) ^ 1)));
    QVERIFY(a.interrogate(family, kK));
    QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs));
    const std::vector<int> read = sim_image(sim);
    QVERIFY(read != power_on_of(family, kK));

    a.box.answer(kLinkLost.toStdString(), {1});
    a.box.on_ask = [&](const MessageRequest& r) {
      if (QString::fromStdString(r.text) != kLinkLost) return;
      if (key) QVERIFY(control(sim, "urgent-key"));
      QVERIFY(control(sim, "reappear"));
    };
    QVERIFY(control(sim, "vanish"));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked(kLinkLost.toStdString()) == 1, kLoadedWaitMs);
    QVERIFY(a.settled());
    QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::interrogate_button)->isEnabled(); }, kLoadedWaitMs));

    // The implant: its safe set where the key reached it, what was read otherwise.
    QCOMPARE(sim_image(sim), key ? power_on_of(family, kK) : read);
    // The window: only reading the implant or making it safe is offered.
    QVERIFY(loop_turns());
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(!a.w().command_button(Ctl::cancel_button)->isEnabled());
    QVERIFY(a.w().action(CommandStates::toolbar(12))->isEnabled());

    // A read gives the commands back, with what the implant holds.
    QVERIFY(a.interrogate(family, kK));
    QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs));
    const std::vector<int> now = sim_image(sim);
    const int count = interrogation_op(a.st().model_id, 0).count;
    QVERIFY(count > 0 && int(now.size()) >= count);
    for (int k = 0; k < count; ++k) QCOMPARE(a.st().param_buf[std::size_t(19 + k)], now[std::size_t(k)]);
  }
};

QTEST_MAIN(UrgentLinkLost)
#include "qtest_urgent_link_lost_sim.moc"

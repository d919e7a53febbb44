// An urgent press that meets a lost link is either on the wire or told as not made, through the
// real main window against the simulated interface: the interface is unplugged right after it
// has acted on the question which implant is under the wand (nothing of the set went out) or on
// the urgent set itself (its answer never came), or, with the marker stream on, just before the
// press (the switch-off the urgent call sends first cannot go out); the link-lost box is answered
// with Retry once the interface is plugged back in, or with Cancel. Retry sends the press again, aimed
// afresh: it asks again which implant is under the wand, which may be another one now.
// A set whose answer the lost link took is in no implant's log: nothing after it says which
// implant took it, so it stays owed as not confirmed, on disk, and the read after Retry asks
// whether the implant it reads took it.
// Oracles: the simulator's frames in order and its image of the implant under the wand, each
// command log and the Owed folder by the test's own readers, and the whole text of every box.

#include <QDir>
#include <QRegularExpression>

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
const QString kUnknown = QStringLiteral("Urgent Programming outcome unknown");
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
// What the link-lost box adds while a set no read confirmed the taker of is owed.
const QString kWaits = QStringLiteral(
    "\nNo read has confirmed which pacemaker took the set sent under the wand: it is kept as not "
    "confirmed, and stored once a read of the pacemaker that took it is confirmed.");
const QString kTakerAsked = QStringLiteral("Did this pacemaker (serial number");

// The whole box that asks whether the implant read (`serial`) took the one set sent while `named`
// was named under the wand, as a pattern: its moment is the clock's.
QString taker_question(int named, int serial) {
  return QRegularExpression::escape(QStringLiteral("No read has confirmed which pacemaker took what was sent here:\n- ") +
                                    kUnknown + QStringLiteral(", ")) +
         QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d") +
         QRegularExpression::escape(
             QStringLiteral(", sent while serial number %1 was named under the wand\nDid this pacemaker (serial "
                            "number %2) take it? Yes stores it in this pacemaker's log; No keeps it owed until "
                            "the pacemaker that took it is read.")
                 .arg(named)
                 .arg(serial));
}

// Whether each box text matches its pattern, whole; a message naming the first that does not.
QString boxes_differ(const QStringList& texts, const QStringList& patterns) {
  if (texts.size() != patterns.size())
    return QStringLiteral("%1 boxes, %2 meant: %3").arg(texts.size()).arg(patterns.size()).arg(texts.join(" | "));
  for (int i = 0; i < texts.size(); ++i)
    if (!QRegularExpression(QRegularExpression::anchoredPattern(patterns[i])).match(texts[i]).hasMatch())
      return QStringLiteral("box %1: %2\nmeant: %3").arg(i).arg(texts[i], patterns[i]);
  return {};
}

// The identification byte a family's log files are kept under (5 shares 6).
int id_of(int family) { return family == 5 ? 6 : family; }

// The urgent entries of the Owed folder (texts, what each is, the serial named as it went out).
struct OwedUrgent {
  QStringList texts;
  std::vector<int> what, named;
};
OwedUrgent owed_urgent() {
  OwedUrgent out;
  for (const auto& [name, file] : owed_folder()) {
    out.texts << file.urgent;
    out.what.insert(out.what.end(), file.urgent_what.begin(), file.urgent_what.end());
    out.named.insert(out.named.end(), file.urgent_named.begin(), file.urgent_named.end());
  }
  return out;
}

enum class LostOn { MarkerSwitchOff, Identification, Set };
enum class Answer { RetrySame, RetryAnother, Cancel };

// An interface that keeps one name while it is unplugged and plugged back in, with the program
// started on it, and a data folder of the row's own for the logs and the Owed folder.
struct UnpluggableLink {
  ScopedDataFolder data;
  RunningSim sim;
  AppOnSim app;
  explicit UnpluggableLink(int family) : sim(options_in(family, data), false), app(sim) {
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(link_path(data)));
  }
  bool ready() { return data.valid() && sim.opened() && app.started(); }

 private:
  static std::string link_path(const ScopedDataFolder& d) { return d.path().toStdString() + "/interface"; }
  static sim::Options options_in(int family, const ScopedDataFolder& d) {
    sim::Options o = options_for(family, kK);
    o.link_path = link_path(d);
    return o;
  }
};

}  // namespace

Q_DECLARE_METATYPE(LostOn)
Q_DECLARE_METATYPE(Answer)

class UrgentLinkLost : public QObject {
  Q_OBJECT

 private slots:
  // {family in hand: 12 (an addressed set), 28 (the unaddressed one)} x {the link lost before the
  // marker stream's switch-off, on the identification, on the set} x {Retry with the same implant
  // under the wand, Retry with an implant of the other family put there while unplugged, Cancel}.
  // One press, one link-lost box: the switch-off the urgent call makes leaves the lost link to it.
  void aPressIsSentOrToldNotMade_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<LostOn>("lost_on");
    QTest::addColumn<Answer>("answer");
    for (int family : {12, 28})
      for (LostOn on : {LostOn::MarkerSwitchOff, LostOn::Identification, LostOn::Set})
        for (Answer a : {Answer::RetrySame, Answer::RetryAnother, Answer::Cancel})
          QTest::addRow("%d, lost %s, %s", family,
                        on == LostOn::Set              ? "on the set"
                        : on == LostOn::Identification ? "on the identification"
                                                       : "before the marker stream's switch-off",
                        a == Answer::Cancel ? "Cancel" : a == Answer::RetrySame ? "Retry" : "Retry over another implant")
              << family << on << a;
  }
  void aPressIsSentOrToldNotMade() {
    QFETCH(int, family);
    QFETCH(LostOn, lost_on);
    QFETCH(Answer, answer);
    UnpluggableLink link(family);
    QVERIFY(link.ready());
    RunningSim& sim = link.sim;
    AppOnSim& a = link.app;
    QVERIFY(a.interrogate(family, kK));
    // The implant holds a value of its own, not its safe set.
    QVERIFY(control(sim, "element 21 " + std::to_string(element(sim_image(sim), 21) ^ 1)));
    const std::vector<int> before = sim_image(sim);
    QVERIFY(before != power_on_of(family, kK));

    const int other_family = family == 12 ? 28 : 12;
    const bool retry = answer != Answer::Cancel;
    a.box.answer(kLinkLost.toStdString(), {retry ? 1 : 2});
    // The read after Retry asks whether its implant took the set the lost link left unconfirmed:
    // No, as the clinician who has not seen which did.
    a.box.answer(kTakerAsked.toStdString(), {2});
    a.box.on_ask = [&](const MessageRequest& r) {
      if (!QString::fromStdString(r.text).startsWith(kLinkLost) || !retry) return;
      if (answer == Answer::RetryAnother) QVERIFY(control(sim, "swap-kept " + std::to_string(other_family) + " 4661"));
      QVERIFY(control(sim, "reappear"));
    };
    const std::size_t frames_from = received(sim.log_text()).frames.size();
    const std::size_t boxes_from = a.box.asked.size();
    if (lost_on == LostOn::MarkerSwitchOff) {
      // The stream on, the interface unplugged; Urgent before the program has missed the stream.
      QVERIFY(a.marker(true));
      QVERIFY(control(sim, "vanish"));
      QVERIFY(a.st().marker_on);
    } else {
      QVERIFY(control(sim, lost_on == LostOn::Set ? "vanish-after 11" : "vanish-after 2"));
    }
    QVERIFY(a.toolbar(12));
    // However many boxes: the whole list is compared below.
    QTRY_VERIFY_WITH_TIMEOUT(a.asked(kLinkLost.toStdString()) >= 1 && !a.st().command_running &&
                                 !a.st().urgent_waits,
                             kLoadedWaitMs);
    QVERIFY(retry ? a.settled() : loop_turns());

    // The boxes, whole: Retry found the interface, and the press went out again; Cancel tells
    // it was not made. A set that went out is owed as not confirmed (nothing after it named its
    // taker), which the link-lost box says, and the read after Retry asks about it.
    const bool sent_lost = lost_on == LostOn::Set;
    const int wand_family = answer == Answer::RetryAnother ? other_family : family;
    const int wand_serial = answer == Answer::RetryAnother ? 4661 : kK;
    QStringList meant{QRegularExpression::escape(sent_lost ? kLinkLost + kWaits : kLinkLost)};
    if (!retry) meant << QRegularExpression::escape(sent_lost ? kSentUnanswered : kNotSent);
    if (retry && sent_lost) meant << taker_question(kK, wand_serial);
    const QString boxes = boxes_differ(box_texts(a).mid(int(boxes_from)), meant);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes));

    // The frames to the implant: the question, then the set where it went out; after Retry
    // (and the search) the question asked again, the set, the question after it (which names the
    // implant that took it) and the read.
    const QStringList frames =
        frames_since(received(sim.log_text()), frames_from, 1).filter(QRegularExpression("^(01|02|0B)$"));
    QStringList sent;
    if (lost_on != LostOn::MarkerSwitchOff) sent << QStringLiteral("02");
    if (lost_on == LostOn::Set) sent << QStringLiteral("0B");
    if (retry) sent << "02" << "0B" << "02" << "01";
    QCOMPARE(frames.mid(0, sent.size()), sent);
    QCOMPARE(int(frames.filter(QStringLiteral("0B")).size()), int(sent.filter(QStringLiteral("0B")).size()));

    // What the implant under the wand holds: its own family's safe set once a set reached it.
    const std::vector<int> image = sim_image(sim);
    if (retry || lost_on == LostOn::Set)
      QCOMPARE(image, power_on_of(wand_family, wand_serial));
    else
      QCOMPARE(image, before);

    // The logs: one "OK" under the implant that took the set after Retry, none without it. The
    // set whose answer the lost link took is in no log: no identification after it named the
    // implant named before it, so nothing says which took it. It stays owed on disk as not
    // confirmed, sent while the implant in hand was named.
    const QString wand_id = QStringLiteral("%1/%2").arg(wand_family).arg(wand_serial);
    if (retry)
      QCOMPARE(entries_by_implant(kUrgentOk), (std::map<QString, int>{{wand_id, 1}}));
    else
      QVERIFY(entries_by_implant(kUrgentOk).empty());
    QCOMPARE(entries_by_implant(kUnknown), (std::map<QString, int>{}));
    const OwedUrgent owed = owed_urgent();
    QCOMPARE(owed.texts, sent_lost ? QStringList{kUnknown} : QStringList{});
    QCOMPARE(owed.what, sent_lost ? std::vector<int>{1} : std::vector<int>{});
    QCOMPARE(owed.named, sent_lost ? std::vector<int>{kK} : std::vector<int>{});
  }

  // The wand moves to another implant of the same family right as the link is lost after the set
  // went out: nothing says which of the two took it. While the link is gone it is in no log and
  // owed on disk as not confirmed; Retry finds the interface and the press goes out again over
  // the implant under the wand then (the wand moved back to the one named before the set, or left
  // over the other), and the read after it asks whether that implant took the lost set: Yes
  // files it under the implant that read names, after the clinician's note.
  // {families 5, 12, 24, 28} x {read over the implant named before, the one the wand moved to}.
  void aSetTheLinkLostAsTheWandMovedIsOwed_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("back");
    for (int family : {5, 12, 24, 28})
      for (bool back : {true, false})
        QTest::addRow("%d, read over %s", family, back ? "the implant named before" : "the one moved to")
            << family << back;
  }
  void aSetTheLinkLostAsTheWandMovedIsOwed() {
    QFETCH(int, family);
    QFETCH(bool, back);
    UnpluggableLink link(family);
    QVERIFY(link.ready());
    RunningSim& sim = link.sim;
    AppOnSim& a = link.app;
    QVERIFY(a.interrogate(family, kK));
    QVERIFY(control(sim, "element 21 " + std::to_string(element(sim_image(sim), 21) ^ 1)));
    constexpr int kOther = kK + 1;
    const int reader = back ? kK : kOther;
    const QString reader_id = QStringLiteral("%1/%2").arg(id_of(family)).arg(reader);

    // What the link-lost box stands over: the logs and the Owed folder while the link is gone.
    std::map<QString, int> filed_while_gone{{QStringLiteral("not looked"), 1}};
    OwedUrgent owed_while_gone;
    a.box.answer(kLinkLost.toStdString(), {1});
    a.box.answer(kTakerAsked.toStdString(), {1});
    a.box.on_ask = [&](const MessageRequest& r) {
      if (!QString::fromStdString(r.text).startsWith(kLinkLost)) return;
      filed_while_gone = entries_by_implant(kUnknown);
      owed_while_gone = owed_urgent();
      if (back) QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(kK)));
      QVERIFY(control(sim, "reappear"));
    };
    const std::size_t frames_from = received(sim.log_text()).frames.size();
    const std::size_t boxes_from = a.box.asked.size();
    // The implant named before the set takes it; the wand is over the other one as the link goes.
    QVERIFY(control(sim, "when 11 swap-kept " + std::to_string(family) + " " + std::to_string(kOther)));
    QVERIFY(control(sim, "vanish-after 11"));
    QVERIFY(a.toolbar(12));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked(kLinkLost.toStdString()) == 1 && !a.st().command_running &&
                                 !a.st().urgent_waits,
                             kLoadedWaitMs);
    QVERIFY(a.settled());

    // While the link was gone: in no log, owed on disk as not confirmed, sent while the implant
    // in hand was named.
    QCOMPARE(filed_while_gone, (std::map<QString, int>{}));
    QCOMPARE(owed_while_gone.texts, QStringList{kUnknown});
    QCOMPARE(owed_while_gone.what, std::vector<int>{1});
    QCOMPARE(owed_while_gone.named, std::vector<int>{kK});

    // The frames: the question and the set; after Retry the question, the set, the question
    // after it and the read.
    const QStringList frames =
        frames_since(received(sim.log_text()), frames_from, 1).filter(QRegularExpression("^(01|02|0B)$"));
    QCOMPARE(frames.mid(0, 6), (QStringList{"02", "0B", "02", "0B", "02", "01"}));
    QCOMPARE(int(frames.filter(QStringLiteral("0B")).size()), 2);
    QCOMPARE(sim_image(sim), power_on_of(family, reader));

    // The boxes, whole: the link-lost box says the set is owed; the read asks about it.
    const QString boxes = boxes_differ(box_texts(a).mid(int(boxes_from)),
                                       {QRegularExpression::escape(kLinkLost + kWaits), taker_question(kK, reader)});
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes));

    // Yes: the lost set under the implant that read names, after the clinician's note; the set
    // after Retry under the implant that took it; nothing owed.
    QCOMPARE(entries_by_implant(kUnknown), (std::map<QString, int>{{reader_id, 1}}));
    QCOMPARE(entries_by_implant(QStringLiteral("Taker confirmed by the clinician")),
             (std::map<QString, int>{{reader_id, 1}}));
    QCOMPARE(entries_by_implant(kUrgentOk), (std::map<QString, int>{{reader_id, 1}}));
    QCOMPARE(owed_urgent().texts, QStringList{});
  }

  // A set heard as taken that the next read was to file (the question right after the Urgent
  // button's set got no answer; the read the interface's own key starts) loses that right when the
  // link is lost before a read has filed it: a lost link, a search and perhaps a moved wand stand
  // between. The read after Retry names the implant named before, yet asks whether it took the
  // set; Yes files it there after the clinician's note.
  // {families 5, 12, 24, 28} x {the button's set, the interface's key} x {the wand moved to another
  // implant of the same family and back while the link was gone, not moved}.
  void aSetOwedForTheNextReadIsAskedAfterALostLink_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("moved");
    for (int family : {5, 12, 24, 28})
      for (bool key : {false, true})
        for (bool moved : {true, false})
          QTest::addRow("%d, %s, %s", family, key ? "the interface's key" : "the button",
                        moved ? "the wand moved and back" : "the wand kept")
              << family << key << moved;
  }
  void aSetOwedForTheNextReadIsAskedAfterALostLink() {
    QFETCH(int, family);
    QFETCH(bool, key);
    QFETCH(bool, moved);
    UnpluggableLink link(family);
    QVERIFY(link.ready());
    RunningSim& sim = link.sim;
    AppOnSim& a = link.app;
    QVERIFY(a.interrogate(family, kK));
    QVERIFY(control(sim, "element 21 " + std::to_string(element(sim_image(sim), 21) ^ 1)));
    const QString id = QStringLiteral("%1/%2").arg(id_of(family)).arg(kK);

    a.box.answer(kLinkLost.toStdString(), {1});
    a.box.answer(kTakerAsked.toStdString(), {1});
    a.box.on_ask = [&](const MessageRequest& r) {
      if (!QString::fromStdString(r.text).startsWith(kLinkLost)) return;
      if (moved) {
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(kK + 1)));
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(kK)));
      }
      QVERIFY(control(sim, "reappear"));
    };
    // The link goes as the read after the set asks for the implant's values.
    QVERIFY(control(sim, "vanish-after 1"));
    if (key) {
      QVERIFY(control(sim, "urgent-key"));
    } else {
      // The question right after the set goes unanswered.
      QVERIFY(control(sim, "when 11 drop-reply-to 2"));
      QVERIFY(a.toolbar(12));
    }
    QTRY_VERIFY_WITH_TIMEOUT(a.asked(kLinkLost.toStdString()) == 1 && !a.st().command_running &&
                                 !a.st().urgent_waits,
                             kLoadedWaitMs);
    QVERIFY(a.settled());
    QCOMPARE(sim_image(sim), power_on_of(family, kK));
    QCOMPARE(entries_by_implant(kUrgentOk), (std::map<QString, int>{}));

    // The read after Retry names the implant named before: it asks; Yes files the set there.
    const std::size_t boxes_from = a.box.asked.size();
    QVERIFY(a.interrogate(family, kK));
    QVERIFY(a.settled());
    QCOMPARE(entries_by_implant(kUrgentOk), (std::map<QString, int>{{id, 1}}));
    QCOMPARE(entries_by_implant(QStringLiteral("Taker confirmed by the clinician")),
             (std::map<QString, int>{{id, 1}}));
    QCOMPARE(owed_urgent().texts, QStringList{});
    const QStringList asked = box_texts(a).mid(int(boxes_from));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(kTakerAsked + QStringLiteral(" %1)").arg(kK)), qPrintable(asked[0]));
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
    UnpluggableLink link(family);
    QVERIFY(link.ready());
    RunningSim& sim = link.sim;
    AppOnSim& a = link.app;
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

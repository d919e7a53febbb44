// Urgent is for the implant under the wand, and what an implant is owed outlives the program,
// through the real main window against the simulated interface:
// - Urgent (its click, or the interface's own key) puts into the implant under the wand its own
//   safe set, whichever implant the program read last, and its one entry goes under that implant;
// - a threshold test's End owed (from an open window, a closed one, or over the End's own error
//   box) is settled by Urgent without giving back the values before the test, and survives a
//   close, a crash and a restart until its implant is read again;
// - the question which implant is under the wand, asked before a stepped Next or End, sends
//   nothing on a lost or damaged answer.
// Oracles: the simulator's image of each implant and its test state, the frames it received in
// order, each command log by the test's own reader, the whole text of every box, and the owed
// state as a program started afterwards reads it back.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "app_on_sim.h"
#include "owed_texts.h"
#include "test_value_left.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

constexpr int kA = 4660;

const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
const QString kUrgentError = QStringLiteral("Urgent Programming Error");
// A set the implant under the wand may hold whose taker no read confirmed: owed as not confirmed.
const QString kWaits = QStringLiteral(
    "\nNo read has confirmed which pacemaker took the set sent under the wand: it is kept as not "
    "confirmed, and stored once a read of the pacemaker that took it is confirmed.");
const QString kLinkLost = QStringLiteral("Interface connection lost, please check connection");
const QString kUnknownBox = QStringLiteral(
    "Urgent Programming Error\nNo whole answer came back: the pacemaker may hold the urgent "
    "programming values.\nInterrogate to read what it holds.");
const std::vector<int> kIdentify = {0x02, 0x03, 0x27, 0x02, 0x03};

// The identification byte of a family (5 and 10 share 6).
int id_of(int family) { return family == 10 ? 6 : family == 5 ? 6 : family == 6 ? 26 : family; }

QStringList asked_since(const AppOnSim& a, std::size_t from) {
  QStringList out;
  for (std::size_t i = from; i < a.box.asked.size(); ++i) out << QString::fromStdString(a.box.asked[i].text);
  return out;
}

// The owed files of the data folder, by name, with their bytes.
std::map<QString, QByteArray> owed_files() {
  std::map<QString, QByteArray> out;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Owed";
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    QFile f(folder + "/" + name);
    if (f.open(QIODevice::ReadOnly)) out[name] = f.readAll();
  }
  return out;
}

enum class Trigger { Click, Key };
enum class Outcome { AcceptedRead, ReadFails, Refused, LinkLost, NothingAnswers };

const char* name_of(Outcome o) {
  switch (o) {
    case Outcome::AcceptedRead: return "accepted and read";
    case Outcome::ReadFails: return "read fails";
    case Outcome::Refused: return "refused";
    case Outcome::LinkLost: return "link lost";
    case Outcome::NothingAnswers: return "nothing answers";
  }
  return "";
}

}  // namespace

Q_DECLARE_METATYPE(Trigger)
Q_DECLARE_METATYPE(Outcome)

class UrgentUnderWand : public QObject {
  Q_OBJECT

 private slots:
  // {family in hand} x {under the wand: the same implant, another of its family, another family
  // that shares its identification byte (5 and 10), another family, none} x {Urgent by click, by
  // the interface's key} x {accepted and read, read fails, refused, link lost}.
  void theSetGoesToTheImplantUnderTheWand_data() {
    QTest::addColumn<int>("in_hand");
    QTest::addColumn<int>("wand_family");  // 0: no implant under the wand
    QTest::addColumn<int>("wand_serial");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<Outcome>("outcome");
    struct Wand {
      const char* name;
      int family, serial;
    };
    const std::map<int, std::vector<Wand>> wands = {
        {5, {{"the same", 5, kA}, {"another 5", 5, kA + 1}, {"a 10 (same byte)", 10, 41500}, {"a 28", 28, kA}, {"none", 0, 0}}},
        {10, {{"the same", 10, 41500}, {"a 5 (same byte)", 5, kA}, {"a 25", 25, kA}}},
        {12, {{"the same", 12, kA}, {"another 12", 12, kA + 1}, {"a 28", 28, kA}, {"none", 0, 0}}},
        {28, {{"the same", 28, kA}, {"another 28", 28, kA + 1}, {"a 12", 12, kA + 7}, {"none", 0, 0}}},
    };
    for (const auto& [in_hand, list] : wands)
      for (const Wand& w : list)
        for (Trigger t : {Trigger::Click, Trigger::Key})
          for (Outcome o : {Outcome::AcceptedRead, Outcome::ReadFails, Outcome::Refused, Outcome::LinkLost}) {
            if (w.family == 0 && (t == Trigger::Key || o != Outcome::AcceptedRead)) continue;
            const Outcome oc = w.family == 0 ? Outcome::NothingAnswers : o;
            QTest::addRow("%d in hand, %s under the wand, %s, %s", in_hand, w.name,
                          t == Trigger::Click ? "click" : "interface key", name_of(oc))
                << in_hand << w.family << w.serial << t << oc;
          }
  }
  void theSetGoesToTheImplantUnderTheWand() {
    QFETCH(int, in_hand);
    QFETCH(int, wand_family);
    QFETCH(int, wand_serial);
    QFETCH(Trigger, trigger);
    QFETCH(Outcome, outcome);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const int in_hand_serial = in_hand == 10 ? 41500 : kA;
    const bool click = trigger == Trigger::Click;
    AppOnSim a(in_hand, in_hand_serial);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(in_hand, in_hand_serial));
    if (wand_family == 0) {
      QVERIFY(control(a.sim(), "implant off"));
    } else if (wand_family != in_hand || wand_serial != in_hand_serial) {
      QVERIFY(put_implant(a.sim(), wand_family, wand_serial));
    }
    const std::vector<int> wand_before = wand_family ? sim_image(a.sim()) : std::vector<int>{};
    const QString owner = QStringLiteral("%1/%2").arg(id_of(wand_family)).arg(wand_serial);
    const bool same = wand_family == in_hand && wand_serial == in_hand_serial;

    a.box.answer("Urgent Programming Error", {2});
    a.box.answer("Telemetry Error", {2});
    a.box.answer(kLinkLost.toStdString(), {2});
    const std::size_t frames_from = received(a.sim().log_text()).frames.size();
    const std::size_t boxes_from = a.box.asked.size();
    const std::size_t log_from = a.sim().log_text().size();
    switch (outcome) {
      // The click asks which implant is there before its set and after it: the read's own reply is
      // lost.
      case Outcome::ReadFails: QVERIFY(control(a.sim(), click ? "drop-reply-to 1" : "drop-reply")); break;
      case Outcome::Refused: if (click) QVERIFY(control(a.sim(), "refuse-next 11 1")); break;
      case Outcome::LinkLost: QVERIFY(control(a.sim(), click ? "vanish-after 11" : "vanish-after 1")); break;
      default: break;
    }
    if (click) {
      QVERIFY(a.toolbar(12));
    } else {
      // The interface's own key puts its set in and reports; a refused one reports a failure.
      QVERIFY(control(a.sim(), outcome == Outcome::Refused ? "urgent-result 0" : "urgent-key"));
    }
    const bool link_lost = outcome == Outcome::LinkLost;
    QTRY_VERIFY_WITH_TIMEOUT(a.sim().log_text().size() > log_from &&
                                 (click ? count_of(a.sim().log_text().substr(log_from), "rx 0B ") > 0
                                        : count_of(a.sim().log_text().substr(log_from), "rx 01 ") > 0),
                             kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().urgent_waits, kLoadedWaitMs);
    if (link_lost) QTRY_VERIFY_WITH_TIMEOUT(a.asked(kLinkLost.toStdString()) == 1, kLoadedWaitMs);
    // With the link gone no stream comes in to count turns by.
    QVERIFY(link_lost ? loop_turns() : a.settled());

    // The frames in order: the question which implant is under the wand, the set, then the read
    // (a set taken) and nothing else.
    const Received got = received(a.sim().log_text());
    const QStringList frames = frames_since(got, frames_from);
    if (click) {
      QVERIFY2(frames.size() >= 2, qPrintable(frames.join(" | ")));
      QCOMPARE(frames[0], QStringLiteral("02 03 27"));
      QVERIFY2(frames[1].startsWith(QStringLiteral("0B")), qPrintable(frames.join(" | ")));
      QCOMPARE(int(frames.filter(QRegularExpression("^(0B|04)")).size()), 1);
    } else {
      QCOMPARE(int(frames.filter(QRegularExpression("^(0B|04)")).size()), 0);
    }

    // What the implant under the wand holds: its own family's safe set once taken (the power-on
    // image a new implant of its family holds), what it held when refused.
    if (wand_family != 0 && !link_lost) {
      const std::vector<int> image = sim_image(a.sim());
      if (outcome == Outcome::Refused) {
        QCOMPARE(image, wand_before);
      } else {
        const std::vector<int> safe = power_on_of(wand_family, wand_serial);
        QVERIFY2(image == safe, qPrintable(QStringLiteral("the implant under the wand does not hold its own safe set")));
      }
    }

    // The boxes, whole.
    const QString elsewhere =
        click && !same ? QStringLiteral("\nThe entry was stored for the pacemaker with serial number %1.").arg(wand_serial)
                       : QString();
    // The interface's own result, and a clicked set whose answer the lost link took, wait for a
    // read that confirms their taker: the link-lost box and the failed read's say so.
    const QString waits = click && outcome != Outcome::LinkLost ? QString() : kWaits;
    QStringList meant;
    switch (outcome) {
      case Outcome::AcceptedRead: break;
      case Outcome::ReadFails: meant << "Telemetry Error" + waits; break;
      case Outcome::Refused: if (click) meant << kUrgentError + elsewhere; break;
      case Outcome::LinkLost:
        meant << kLinkLost + waits;
        // The clicked set went out and its answer was lost with the link: Cancel tells so.
        if (click)
          meant << QStringLiteral(
              "Urgent Programming was sent, but the connection to the interface was lost before its "
              "answer: the pacemaker may not hold the urgent programming values. Connect the "
              "interface and press Urgent again.");
        break;
      // Nobody named: the entry waits for the read after the box, which gets no answer either.
      case Outcome::NothingAnswers: meant << kUnknownBox << "Telemetry Error" + kWaits; break;
    }
    QCOMPARE(asked_since(a, boxes_from), meant);

    // Exactly one urgent entry, in the log of the implant that took the set (the interface's own
    // result waits for a read that identifies it: on disk, when the read after it failed). A
    // clicked set whose answer the lost link took is in no log: no identification after it named
    // the implant named before it, so no evidence names its taker; it stays owed, on disk.
    const QString text = outcome == Outcome::Refused             ? kUrgentError
                         : click && outcome == Outcome::LinkLost ? QStringLiteral("Urgent Programming outcome unknown")
                                                                 : kUrgentOk;
    std::map<QString, int> entries = entries_by_implant(text);
    const bool waits_for_read = link_lost || (!click && outcome == Outcome::ReadFails);
    if (outcome == Outcome::NothingAnswers) {
      // Nobody named: the entry waits for a read, on disk.
      QVERIFY(entries_by_implant(QStringLiteral("Urgent Programming outcome unknown")).empty());
      QVERIFY(owed_files().count("unidentified.owe") == 1);
      QVERIFY(owed_files()["unidentified.owe"].contains("Urgent Programming outcome unknown"));
    } else if (waits_for_read) {
      QVERIFY(entries.empty());
      QVERIFY(owed_files().count("unidentified.owe") == 1);
      QVERIFY(owed_files()["unidentified.owe"].contains(text.toUtf8()));
    } else {
      QCOMPARE(int(entries.size()), 1);
      QCOMPARE(entries.begin()->first, owner);
      QCOMPARE(entries.begin()->second, 1);
      QVERIFY(owed_files().empty());
    }
    qunsetenv("XDG_DATA_HOME");
  }

  // {an End owed from an open window, from a closed one, from the End's own error box} x
  // {Urgent, close, a crash, a restart then a read}, on a family whose test the interface runs
  // (28, 12) and one whose steps program the implant (5).
  void anOwedEndIsSettledByUrgentAndOutlivesTheProgram_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("then");
    for (int family : {5, 12, 28})
      for (const char* owed : {"open window", "closed window", "error box"})
        for (const char* then : {"urgent", "close", "crash", "restart then read"}) {
          // Over the End's own error box only Urgent can be clicked.
          if (QByteArray(owed) == "error box" && QByteArray(then) != "urgent") continue;
          QTest::addRow("%d, %s, %s", family, owed, then) << family << QString(owed) << QString(then);
        }
  }
  void anOwedEndIsSettledByUrgentAndOutlivesTheProgram() {
    QFETCH(int, family);
    QFETCH(QString, owed);
    QFETCH(QString, then);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const bool dual = family == 5;
    const QString owed_close =
        QStringLiteral("Still owed, kept on disk until settled:\n- serial number %1 (identification "
                       "byte %2): the end of its threshold test, settled when it takes its End%3")
            .arg(kA)
            .arg(id_of(family))
            .arg(dual ? QStringLiteral(" or a read or programming of it finds no test value") : QString());
    QTemporaryDir crash_copy;
    auto app = std::make_unique<AppOnSim>(family, kA);
    AppOnSim& a = *app;
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kA));
    const std::vector<int> programmed = sim_image(a.sim());
    const QString pw_read = a.caption(Ctl::ventricular_pulse_width_button);

    // A step taken; the End refused (or kept open over its error box).
    ThresholdWindow* t = two_test_steps(a);
    QVERIFY(t);
    QVERIFY(dual ? sim_image(a.sim()) != programmed : in_threshold_test(a.sim()));
    const std::size_t frames_from = received(a.sim().log_text()).frames.size();
    const std::size_t boxes_from = a.box.asked.size();
    bool urgent_over_box = false;
    if (owed != "open window") {
      QVERIFY(control(a.sim(), "refuse-next " + std::string(dual ? "4" : "6")));
      if (owed == "error box") {
        // The clinician clicks Urgent over the End's own error box: it goes as Cancel.
        a.box.on_ask = [&](const MessageRequest& r) {
          if (r.text.rfind("Threshold Error", 0) != 0 || urgent_over_box) return;
          urgent_over_box = true;
          a.w().handlers().urgent();
        };
      }
      a.box.answer("Threshold Error", {2});
      t->push(ThrCtl::end_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
      if (owed == "closed window") {
        QVERIFY(a.st().thr_end_outstanding);
        QVERIFY(owed_files().count(QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kA)) == 1);
      }
    }
    a.box.on_ask = nullptr;

    if (then == "urgent") {
      if (!urgent_over_box) QVERIFY(a.toolbar(12));
      QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text(), "rx 0B ") > 0, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().urgent_waits && !a.app().threshold_window(), kLoadedWaitMs);
      QVERIFY(a.settled());
      // The urgent set stands: no End restores the values before the test over it, no test runs
      // on, nothing is owed any more, now or after a read.
      const Received got = received(a.sim().log_text());
      const std::size_t urgent_at = last_urgent_at(got, frames_from);
      QVERIFY(urgent_at > 0);
      QCOMPARE(set_after(got, urgent_at), QString());
      QCOMPARE(sim_image(a.sim()), power_on_of(family, kA));
      QVERIFY(!in_threshold_test(a.sim()));
      QVERIFY(!a.st().thr_end_outstanding);
      QVERIFY(owed_files().empty());
      const std::size_t boxes_before_read = a.box.asked.size();
      QVERIFY(read_by(a, family, kA, false));
      QVERIFY(asked_since(a, boxes_before_read).filter(QStringLiteral("was not ended")).isEmpty());
      QVERIFY(!a.w().windowTitle().contains(QStringLiteral("End")));
      qunsetenv("XDG_DATA_HOME");
      return;
    }

    QVERIFY(a.st().thr_end_outstanding);
    Q_UNUSED(boxes_from);

    if (then == "crash") {
      // A crash leaves the data folder as it stands now: nothing the close would write.
      QVERIFY(QDir().mkpath(crash_copy.path() + "/Owed"));
      const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
      for (const QString& name : QDir(folder + "/Owed").entryList(QDir::Files))
        QVERIFY(QFile::copy(folder + "/Owed/" + name, crash_copy.path() + "/Owed/" + name));
    }
    if (then == "close" || then == "restart then read" || then == "crash") {
      // The implant under the wand refuses the End the close tries once: the close says so and
      // stays; the second close names every implant owed and goes.
      QVERIFY(control(a.sim(), "refuse-next " + std::string(dual ? "4" : "6")));
      const std::size_t before_close = a.box.asked.size();
      a.box.when_empty = 2;
      a.box.answer("Threshold Error", {2});
      a.w().close();
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.app().threshold_window(), kLoadedWaitMs);
      // An open window's End had its try in the first close, which went on; else the first close
      // stayed after its box and the second goes.
      if (a.w().isVisible()) {
        // The second close tries the End once more; the implant refuses it again.
        QVERIFY(control(a.sim(), "refuse-next " + std::string(dual ? "4" : "6")));
        a.w().close();
      }
      QTRY_VERIFY_WITH_TIMEOUT(!a.w().isVisible(), kLoadedWaitMs);
      const QStringList boxes = asked_since(a, before_close);
      QVERIFY2(boxes.contains(owed_close), qPrintable(boxes.join(" | ")));
      QCOMPARE(int(owed_files().size()), 1);
    }
    if (then == "close") {
      qunsetenv("XDG_DATA_HOME");
      return;
    }
    // The implant as the program left it: on 5 still on its test value.
    const std::vector<int> left_on_test = sim_image(a.sim());
    app.reset();
    if (then == "crash") {
      // The folder as the crash left it, under the data folder of the program started next.
      const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Owed";
      QDir(folder).removeRecursively();
      QVERIFY(QDir().mkpath(folder));
      for (const QString& name : QDir(crash_copy.path() + "/Owed").entryList(QDir::Files))
        QVERIFY(QFile::copy(crash_copy.path() + "/Owed/" + name, folder + "/" + name));
    }
    // A program started later reads the implant: the owed End comes back, with its box, its
    // title mark, and the End that gives the values back.
    AppOnSim b(family, kA);
    QVERIFY(b.started());
    std::string hex;
    for (int v : left_on_test) hex += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toStdString();
    QVERIFY(control(b.sim(), "swap " + std::to_string(family) + " " + std::to_string(kA) + " " + hex));
    QCOMPARE(sim_image(b.sim()), left_on_test);
    const std::size_t boxes_before = b.box.asked.size();
    b.box.answer("was not ended", {1});
    QVERIFY(b.interrogate(family, kA));
    // On 5 the box names the value still on test, as the panel shows it now and before the test.
    const QString owed_read =
        dual ? owed_end_read_box(kA, {value_on_test(QStringLiteral("V Pulse Width"),
                                                    b.caption(Ctl::ventricular_pulse_width_button), pw_read)})
             : owed_end_read_box(kA);
    QCOMPARE(asked_since(b, boxes_before), QStringList{owed_read});
    QVERIFY(b.st().thr_end_outstanding);
    QVERIFY(b.w().windowTitle() != QString());
    const std::size_t frames_before_end = received(b.sim().log_text()).frames.size();
    QVERIFY(b.toolbar(9));
    ThresholdWindow* t2 = b.app().threshold_window();
    QVERIFY(t2);
    t2->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !b.app().threshold_window() && !b.st().command_running; }, kLoadedWaitMs));
    const QStringList sent = frames_since(received(b.sim().log_text()), frames_before_end);
    QVERIFY2(sent.contains(dual ? QStringLiteral("04 2B 27") : QStringLiteral("06 03 0D")), qPrintable(sent.join(" | ")));
    QVERIFY(!b.st().thr_end_outstanding);
    QVERIFY(owed_files().empty());
    qunsetenv("XDG_DATA_HOME");
  }

  // The interface's own urgent key while it runs a threshold test (the families whose test it
  // steps), {from an open window, with the End owed from a closed one}: the interface puts its
  // set in and reports, and does nothing to its test; the program ends the test after the result
  // and settles the owed End without giving back anything over the urgent set.
  void theInterfacesUrgentKeyEndsItsTest_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("window_open");
    // 5: a family whose steps program the implant, for comparison: no interface test to end.
    for (int family : {12, 21, 25, 28, 5})
      for (bool open : {true, false})
        QTest::addRow("%d, %s", family, open ? "open window" : "End owed from a closed window")
            << family << open;
  }
  void theInterfacesUrgentKeyEndsItsTest() {
    QFETCH(int, family);
    QFETCH(bool, window_open);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const bool dual = family == 5;
    const QString owed_read = QStringLiteral("was not ended");
    AppOnSim a(family, kA);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kA));
    const std::vector<int> programmed = sim_image(a.sim());
    ThresholdWindow* t = two_test_steps(a);
    QVERIFY(t);
    QVERIFY(dual ? sim_image(a.sim()) != programmed : in_threshold_test(a.sim()));
    if (!window_open) {
      QVERIFY(control(a.sim(), dual ? "refuse-next 4" : "refuse-next 6"));
      a.box.answer("Threshold Error", {2});
      t->push(ThrCtl::end_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
      QVERIFY(a.st().thr_end_outstanding);
      QVERIFY(owed_files().count(QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kA)) == 1);
      QVERIFY(dual || in_threshold_test(a.sim()));
    }
    const std::size_t frames_from = received(a.sim().log_text()).frames.size();
    const std::size_t boxes_from = a.box.asked.size();
    const std::size_t log_from = a.sim().log_text().size();
    QVERIFY(control(a.sim(), "urgent-key"));
    QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text().substr(log_from), "rx 01 ") > 0, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().urgent_waits && !a.app().threshold_window(),
                             kLoadedWaitMs);
    QVERIFY(a.settled());

    // The interface's test is ended, by its end request before the read; no step, no set and no
    // programming of the values before the test follows the interface's set.
    const QStringList frames = frames_since(received(a.sim().log_text()), frames_from);
    QVERIFY2(!in_threshold_test(a.sim()), qPrintable(frames.join(" | ")));
    const int end_at = int(frames.indexOf(QStringLiteral("06 03 0D")));
    const int read_at = int(frames.indexOf(QRegularExpression("01 .*")));
    QVERIFY2(dual ? end_at < 0 : end_at >= 0 && end_at < read_at, qPrintable(frames.join(" | ")));
    QVERIFY2(frames.filter(QRegularExpression("^(04|0B|1B)")).isEmpty(), qPrintable(frames.join(" | ")));
    QCOMPARE(sim_image(a.sim()), power_on_of(family, kA));
    // Nothing owed any more, in memory or on disk; one entry, under the implant that took the set.
    QVERIFY(!a.st().thr_end_outstanding);
    QVERIFY(a.st().thr_ends_owed.empty());
    QVERIFY(owed_files().empty());
    QCOMPARE(one_urgent_entry_for(QStringLiteral("%1/%2").arg(id_of(family)).arg(kA)), QString());
    // No box asks for the values before the test, now or at the next read.
    QVERIFY2(asked_since(a, boxes_from).filter(owed_read).isEmpty(), qPrintable(asked_since(a, boxes_from).join(" | ")));
    const std::size_t boxes_before_read = a.box.asked.size();
    QVERIFY(read_by(a, family, kA, false));
    QVERIFY(asked_since(a, boxes_before_read).filter(owed_read).isEmpty());
    QVERIFY(!in_threshold_test(a.sim()));
    qunsetenv("XDG_DATA_HOME");
  }

  // A data folder where what is owed cannot be kept: the first obligation that cannot be written
  // (an urgent entry whose read failed) is told in a box, once, and stays owed in memory until a
  // read files it; the next (an End refused) stays owed in memory and is not told again.
  void whatCannotBeKeptOnDiskIsToldOnce_data() {
    QTest::addColumn<QString>("blocked");
    QTest::newRow("a file where the folder goes") << QStringLiteral("file");
    QTest::newRow("a read-only data folder") << QStringLiteral("read-only");
  }
  void whatCannotBeKeptOnDiskIsToldOnce() {
    QFETCH(QString, blocked);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString owed = folder + "/Owed";
    QVERIFY(QDir().mkpath(folder + "/LogFiles"));
    QString what;
    if (blocked == "file") {
      QFile f(owed);
      QVERIFY(f.open(QIODevice::WriteOnly));
      what = owed + ": the folder cannot be made";
    } else {
      QVERIFY(QDir().mkpath(owed));
      QFile::setPermissions(owed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      QFile probe(owed + "/probe");
      if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(owed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("this user writes a read-only folder");
      }
      what = owed + "/unidentified.owe: Permission denied";
    }
    const QString told = QStringLiteral(
                             "What is owed to a pacemaker (the end of a threshold test, an urgent programming "
                             "entry) could not be kept on disk:\n%1\nIt is kept while the program runs; read the "
                             "pacemaker again before the program is closed.")
                             .arg(what);
    AppOnSim a(28, kA);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, kA));
    a.box.answer("Telemetry Error", {2});
    const std::size_t boxes_from = a.box.asked.size();
    QVERIFY(control(a.sim(), "drop-reply"));
    QVERIFY(control(a.sim(), "urgent-key"));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("could not be kept on disk") == 1, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().urgent_waits, kLoadedWaitMs);
    QCOMPARE(asked_since(a, boxes_from), (QStringList{"Telemetry Error" + kWaits, told}));
    QCOMPARE(int(a.st().owed_urgent_entries.size()), 1);
    // The read that follows files it where it belongs.
    QVERIFY(a.interrogate(28, kA));
    QVERIFY(a.st().owed_urgent_entries.empty());
    QCOMPARE(one_urgent_entry_for(QStringLiteral("28/%1").arg(kA)), QString());

    // A threshold test's End refused: owed, not written, not told again.
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(control(a.sim(), "refuse-next 6"));
    a.box.answer("Threshold Error", {2});
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.settled());
    QVERIFY(a.st().thr_end_outstanding);
    QCOMPARE(int(a.st().thr_ends_owed.size()), 1);
    QCOMPARE(a.asked("could not be kept on disk"), 1);
    QVERIFY(QDir(owed).entryList(QDir::Files).isEmpty() || blocked == "file");
    QFile::setPermissions(owed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qunsetenv("XDG_DATA_HOME");
  }

  // {the identification's reply lost, damaged} x {Next, End} on 12, 21, 25, 28: no step and no
  // end goes out to whichever implant is there; the box says so and offers Retry and Cancel.
  void anUnansweredIdentificationSendsNoStep_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("end");
    for (int family : {12, 21, 25, 28})
      for (const char* fault : {"drop-reply", "bad-crc"})
        for (bool end : {false, true})
          QTest::addRow("%d, reply %s, %s", family, QByteArray(fault) == "drop-reply" ? "lost" : "damaged",
                        end ? "End" : "Next")
              << family << QString(fault) << end;
  }
  void anUnansweredIdentificationSendsNoStep() {
    QFETCH(int, family);
    QFETCH(QString, fault);
    QFETCH(bool, end);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, kA);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kA));
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(in_threshold_test(a.sim()));
    const int steps = threshold_steps(a.sim());
    const std::size_t frames_from = received(a.sim().log_text()).frames.size();
    const std::size_t boxes_from = a.box.asked.size();
    const QString box =
        end ? QStringLiteral("The interface did not say which pacemaker is under the wand: the end of the "
                             "threshold test was not sent, and the pacemaker may still hold test values. "
                             "Retry asks again.")
            : QStringLiteral("The interface did not say which pacemaker is under the wand: the step was "
                             "not sent, and the pacemaker holds the value of the last step. Retry asks "
                             "again.");
    a.box.answer("did not say which pacemaker", {2});
    QVERIFY(control(a.sim(), fault.toStdString()));
    t->push(end ? ThrCtl::end_button : ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.settled());
    // Only the question went out.
    QCOMPARE(frames_since(received(a.sim().log_text()), frames_from), QStringList{"02 03 27"});
    QCOMPARE(asked_since(a, boxes_from), QStringList{box});
    QVERIFY(in_threshold_test(a.sim()));
    QCOMPARE(threshold_steps(a.sim()), steps);
    // The End stays owed; Retry with a whole answer ends the test.
    QVERIFY(a.st().thr_end_outstanding);
    if (!a.app().threshold_window()) QVERIFY(a.toolbar(9));
    t = a.app().threshold_window();
    QVERIFY(t);
    a.box.when_empty = 1;
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(!in_threshold_test(a.sim()));
    QVERIFY(!a.st().thr_end_outstanding);
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(UrgentUnderWand)
#include "qtest_urgent_under_wand_sim.moc"

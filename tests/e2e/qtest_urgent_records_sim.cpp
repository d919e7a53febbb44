// Every urgent set is recorded once, in the log of the implant that took it, stamped when the
// implant took it (or refused it, or its answer was lost), through the real main window on the
// simulated interface: by the Urgent button and by the interface's own urgent result, with the
// read after it good, failing, or cut by the link, and with the implant read before still under
// the wand or another implant of its family put there unnoticed. A later read files what was
// owed. The oracles are each log as the test's own reader finds it, the simulator's log of the
// frames and its image of the implant, and every box's whole text.

#include <QDateTime>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "log_tree.h"

using namespace e2e;

namespace {

constexpr int kA = 4660, kB = 4661;

// The interface's own set: no read confirmed which implant took it.
const QString kWaits = QStringLiteral(
    "\nNo read has confirmed which pacemaker took the set sent under the wand: it is kept as not "
    "confirmed, and stored once a read of the pacemaker that took it is confirmed.");
const QString kLinkLost = QStringLiteral("Interface connection lost, please check connection");
const QString kUnknownBox = QStringLiteral(
    "Urgent Programming Error\nNo whole answer came back: the pacemaker may hold the urgent "
    "programming values.\nInterrogate to read what it holds.");

// The date and time of an entry's stamp (":" CR "dd/mm/yy-h:m:s", " AM"/" PM" on the older
// families), local time, as a moment.
QDateTime stamp_of(const QString& stored) {
  const qsizetype at = stored.lastIndexOf(QStringLiteral(":\r"));
  if (at < 0) return {};
  QString s = stored.mid(at + 2);
  bool pm = false, twelve = false;
  if (s.endsWith(QStringLiteral(" AM")) || s.endsWith(QStringLiteral(" PM"))) {
    twelve = true;
    pm = s.endsWith(QStringLiteral(" PM"));
    s.chop(3);
  }
  const QStringList parts = s.split(QLatin1Char('-'));
  if (parts.size() != 2) return {};
  const QStringList d = parts[0].split(QLatin1Char('/')), t = parts[1].split(QLatin1Char(':'));
  if (d.size() != 3 || t.size() != 3) return {};
  int hour = t[0].toInt();
  if (twelve) hour = hour % 12 + (pm ? 12 : 0);
  const QDate date(2000 + d[2].toInt(), d[1].toInt(), d[0].toInt());
  return QDateTime(date, QTime(hour, t[1].toInt(), t[2].toInt()));
}

// The moment of the first line of the simulator's log (stamped "HH:MM:SS.mmm", UTC) that holds
// `what`, from `from` on; invalid when none.
QDateTime sim_moment(const std::string& log, const std::string& what, std::size_t from = 0) {
  const std::size_t at = log.find(what, from);
  if (at == std::string::npos) return {};
  const std::size_t line = log.rfind('\n', at);
  const std::size_t begin = line == std::string::npos ? 0 : line + 1;
  const QTime t = QTime::fromString(QString::fromStdString(log.substr(begin, 12)),
                                    QStringLiteral("HH:mm:ss.zzz"));
  if (!t.isValid()) return {};
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QDateTime m(now.date(), t, Qt::UTC);
  if (m > now.addSecs(60)) m = m.addDays(-1);  // the line was written before midnight
  return m;
}

// The clinician takes a while over a box: the answer comes two whole seconds of the clock after
// the box, so that a stamp taken at the answer would show it.
void answer_seconds_later() {
  const qint64 asked = QDateTime::currentSecsSinceEpoch();
  if (!QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() >= asked + 2; }, kLoadedWaitMs))
    qWarning("the clock did not move on");
}

// A stamp (whole seconds) taken at `moment` or after it, by the end of the exchange, and before
// the second of the clinician's answer (when a box was answered).
bool stamped_within(const QDateTime& stamped, const QDateTime& moment, const QDateTime& ended,
                    const QDateTime& answered) {
  return moment.msecsTo(stamped) >= -1500 && stamped <= ended &&
         (!answered.isValid() || stamped.toSecsSinceEpoch() < answered.toSecsSinceEpoch());
}

// Every command log of the tree, by its path, as the test's reader finds it.
std::map<QString, StoredLog> command_logs() {
  std::map<QString, StoredLog> out;
  for (const auto& [name, bytes] : log_tree())
    if (name.endsWith(QStringLiteral(".iex"))) out[name] = read_stored_log(log_root() + name);
  return out;
}

}  // namespace

class UrgentRecordsSim : public QObject {
  Q_OBJECT

 private slots:
  // {Urgent by its button, the interface's urgent result} x {accepted and read, accepted then
  // the read fails, accepted then the link lost and back, the reply lost, refused} x {implant A
  // still under the wand, another implant B of its family put there} x {family 12, whose set is
  // addressed by its family byte only, family 28, whose set has no address}, then a read.
  void eachUrgentSetIsRecordedOnceUnderTheImplantThatTookIt_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("swapped");
    for (int family : {12, 28})
      for (bool by_key : {false, true})
        for (const char* outcome :
             {"accepted, read", "accepted, read fails", "accepted, link lost then back",
              "reply lost", "refused"})
          for (bool swapped : {false, true}) {
            // The interface's result has no reply to lose.
            if (by_key && QByteArray(outcome) == "reply lost") continue;
            QTest::addRow("family %d, %s, %s, %s", family, by_key ? "interface key" : "button",
                          outcome, swapped ? "B swapped in" : "A under the wand")
                << family << by_key << QString::fromLatin1(outcome) << swapped;
          }
  }
  void eachUrgentSetIsRecordedOnceUnderTheImplantThatTookIt() {
    QFETCH(int, family);
    QFETCH(bool, by_key);
    QFETCH(QString, outcome);
    QFETCH(bool, swapped);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    std::unique_ptr<RunningSim> back;  // the interface plugged in again, after a lost link
    QDateTime first_answer;  // when the clinician answered the first box after the set
    AppOnSim a(family, kA);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kA));
    const std::map<QString, QByteArray> before = log_tree();
    QCOMPARE(int(before.size()), 1);  // A's command log
    const QString a_log = before.begin()->first;
    const int owner = swapped ? kB : kA;
    if (swapped) QVERIFY(put_implant(a.sim(), family, kB));

    const bool link_lost = outcome.endsWith(u"link lost then back");
    const bool read_fails = outcome == u"accepted, read fails";
    const bool refused = outcome == u"refused";
    const bool reply_lost = outcome == u"reply lost";

    // The boxes: the clinician takes a while over each that comes after the set (the entry's
    // stamp is the set's moment, not the answer's); Cancel, and Retry on the lost link once the
    // interface is back.
    a.box.on_ask = [&](const MessageRequest& r) {
      const QString t = QString::fromStdString(r.text);
      if (t.startsWith(kLinkLost)) {
        sim::Options o = options_for(family, owner);
        for (int b : sim_image(a.sim())) o.image.push_back(std::uint8_t(b));
        back = std::make_unique<RunningSim>(o, false);
        qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(back->device()));
      }
      if (t.startsWith(QStringLiteral("Do you want"))) return;
      answer_seconds_later();
      if (!first_answer.isValid()) first_answer = QDateTime::currentDateTimeUtc();
    };
    a.box.answer("Urgent Programming Error", {2});
    a.box.answer("Telemetry Error", {2});
    a.box.answer(kLinkLost.toStdString(), {1});

    const std::size_t log_from = a.sim().log_text().size();
    // The button's urgent asks which implant is under the wand before the set and after it: the
    // read's own reply is lost.
    if (read_fails) QVERIFY(control(a.sim(), by_key ? "drop-reply" : "drop-reply-to 1"));
    if (link_lost) QVERIFY(control(a.sim(), "vanish-after 1"));
    if (by_key) {
      a.sim().command(refused ? "urgent-result 0" : "urgent-result 16");
    } else {
      if (reply_lost) QVERIFY(control(a.sim(), "drop-reply-after 1"));
      if (refused) QVERIFY(control(a.sim(), "refuse-next 11 1"));
      QVERIFY(a.toolbar(12));
    }
    // The urgent exchange and what follows it end (a read, unless the button's set was not
    // taken: the implant named is known); with the link lost, the interface is back.
    const bool read_follows = by_key || (!refused && !reply_lost);
    if (read_follows)
      QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text().substr(log_from), "rx 01 ") > 0, kLoadedWaitMs);
    else
      QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text().substr(log_from), "rx 0B ") > 0, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && (!link_lost || (back && a.app().link().is_open())),
                             kLoadedWaitMs);
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    QVERIFY(a.settled());  // a late box would have come by now

    // The boxes, whole.
    QStringList asked;
    for (const MessageRequest& r : a.box.asked) asked << QString::fromStdString(r.text);
    // The button's entry went under the implant the identifications before and after the set
    // named, at once: nothing waits for a read, and another implant than the one in hand is named
    // where it went. The interface's own result waits for the read after it; when that read names
    // nobody, no read has confirmed its taker.
    const QString waits = by_key ? kWaits : QString();
    const QString elsewhere =
        swapped ? QStringLiteral("\nThe entry was stored for the pacemaker with serial number %1.").arg(kB)
                : QString();
    QStringList meant;
    if (!by_key && refused) meant << "Urgent Programming Error" + elsewhere;
    if (reply_lost) meant << kUnknownBox + elsewhere;
    if (read_fails) meant << "Telemetry Error" + waits;
    if (link_lost) meant << kLinkLost + waits;
    QCOMPARE(asked, meant);

    // Then a read of whatever is under the wand (on the interface back after a lost link): a set no
    // read confirmed the taker of is asked about, and the clinician says this implant took it.
    a.box.answer("No read has confirmed", {1});
    RunningSim& now = back ? *back : a.sim();
    QVERIFY(a.interrogate(family, owner));
    QVERIFY(a.settled());

    // Exactly one urgent entry in the whole tree, in the log of the implant that took the set.
    const QString text = refused           ? QStringLiteral("Urgent Programming Error")
                         : reply_lost      ? QStringLiteral("Urgent Programming outcome unknown")
                                           : QStringLiteral("Urgent Programming OK");
    int urgent_entries = 0;
    QString where;
    StoredEntry entry;
    for (const auto& [name, log] : command_logs())
      for (const StoredEntry& e : log.entries)
        if (e.text.startsWith(QStringLiteral("Urgent Programming"))) {
          ++urgent_entries;
          where = name;
          entry = e;
          QCOMPARE(log.serial, owner);
          QCOMPARE(log.id_byte, family);
        }
    QCOMPARE(urgent_entries, 1);
    QVERIFY2(entry.text.startsWith(text + QStringLiteral(":\r")), qPrintable(entry.text));
    // The plus family's kind 3 is the acceptance's and the interface's result's; the button's
    // error entries are text entries.
    QCOMPARE(entry.kind, family == 28 && (by_key || (!refused && !reply_lost)) ? 3 : 0);
    if (swapped) {
      // A's own log is as it was, byte for byte.
      QCOMPARE(log_tree().at(a_log), before.at(a_log));
      QVERIFY(where != a_log);
    } else {
      QCOMPARE(where, a_log);
    }

    // Stamped at the moment the implant took, refused or left unanswered the set (the stamp
    // holds whole seconds): not before the simulator's reply or event (or the reply it dropped),
    // not after the exchange ended, and in an earlier second than the clinician's answer to a
    // box that came after it.
    const std::string sim_log = a.sim().log_text().substr(log_from);
    QDateTime moment;
    if (by_key)
      moment = sim_moment(sim_log, "event 08 02 4B");
    else if (refused)
      moment = sim_moment(sim_log, "reply 05 02 0B");
    else
      moment = sim_moment(sim_log, "reply 04 01 0B");
    QVERIFY2(moment.isValid(), sim_log.c_str());
    const QDateTime stamped = stamp_of(entry.text).toUTC();
    QVERIFY2(stamped.isValid(), qPrintable(entry.text));
    QVERIFY2(stamped_within(stamped, moment, ended, first_answer),
             qPrintable(QStringLiteral("stamp %1, event %2, end %3, answer %4")
                            .arg(stamped.toString(Qt::ISODateWithMs), moment.toString(Qt::ISODateWithMs),
                                 ended.toString(Qt::ISODateWithMs), first_answer.toString(Qt::ISODateWithMs))));

    // The implant holds what was last read from it (the owner's last entry), and the button's
    // urgent set went out once, with nothing but reads after it.
    const StoredLog own = read_stored_log(log_root() + where);
    const std::vector<int> image = sim_image(now);
    QVERIFY(!image.empty());
    const StoredEntry& last = own.entries.back();
    for (std::size_t i = 0; i < image.size() && i < last.data.size(); ++i)
      QVERIFY2(last.data[i] == image[i], qPrintable(last.text + " byte " + QString::number(i)));
    QCOMPARE(count_of(sim_log, "rx 0B "), by_key ? 0 : 1);
    QCOMPARE(count_of(sim_log, "rx 04 "), 0);
    QCOMPARE(a.st().owed_urgent_entries.size(), std::size_t(0));
    a.box.on_ask = nullptr;
    qunsetenv("XDG_DATA_HOME");
  }

  // A's ECG recording runs; another implant B is named under the wand and cannot be read, and
  // the clinician takes a while over that box. The recording stopped when B was named: its end
  // in A's log is stamped then, not when the box was answered.
  void aRecordingCutByAnotherImplantEndsWhenItStopped() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, kA);
    QDateTime named, answered;
    a.box.on_ask = [&](const MessageRequest& r) {
      if (r.text.find("Another pacemaker is under the wand") == std::string::npos) return;
      named = QDateTime::currentDateTimeUtc();
      answer_seconds_later();
      answered = QDateTime::currentDateTimeUtc();
    };
    a.box.answer("Another pacemaker is under the wand", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, kA));
    accept_next_input_box();
    QVERIFY(a.toolbar(15));
    QTRY_VERIFY_WITH_TIMEOUT(a.st().ecg_rec_on, kLoadedWaitMs);
    QVERIFY(a.frames_taken());  // stream pairs recorded
    QVERIFY(put_implant(a.sim(), 21, kB));
    QVERIFY(control(a.sim(), "refuse-next 6"));
    const QDateTime clicked = QDateTime::currentDateTimeUtc();
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().ecg_rec_on, kLoadedWaitMs);
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    QVERIFY(named.isValid());
    const StoredLog log = read_stored_log(log_root() + QStringLiteral("/Marvik/K4660.iex"));
    QVERIFY(!log.entries.empty());
    const StoredEntry& end = log.entries.back();
    QVERIFY2(end.text.startsWith(QStringLiteral("ECG Recording OFF:\r")), qPrintable(end.text));
    const QDateTime stamped = stamp_of(end.text).toUTC();
    QVERIFY2(stamped_within(stamped, clicked, ended, answered),
             qPrintable(QStringLiteral("stamp %1, named %2, answered %3")
                            .arg(stamped.toString(Qt::ISODateWithMs), named.toString(Qt::ISODateWithMs),
                                 answered.toString(Qt::ISODateWithMs))));
    a.box.on_ask = nullptr;
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(UrgentRecordsSim)
#include "qtest_urgent_records_sim.moc"

// Urgent comes first, through the real program against the simulated interface: whatever holds
// the implant or the exchange (temporary pacing, a threshold test, a command waiting for its
// reply, a command's Retry box, a viewed log, an ECG recording), Urgent by its button and the
// interface's own urgent key both end with the urgent set in the implant, nothing sent after it
// but the read, and exactly one urgent entry, in the log of the implant that took it; but the
// interface's set heard while a command held the exchange: the read after it waited for that
// command, so it is no evidence of who took the set, which stays owed as not confirmed (the
// read's question whether this implant took it answered No).

#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sstream>

#include "app_on_sim.h"
#include "log_tree.h"
#include "owed_files.h"
#include "urgent_checks.h"
#include "link/ui/message_box_window.h"
#include "threshold/ui/threshold_window.h"
#include "tools/temp_pacing.h"
#include "tools/ui/temp_pacing_window.h"

namespace {

using e2e::AppOnSim;

constexpr int kA = 4660, kC = 4662;

using e2e::BoxTexts;
using e2e::entries_by_implant;
using e2e::Received;
using e2e::received;

const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
// On 5..8 and 10 an urgent set the implant took replaces the test values; the interface's own key
// names no implant: the read after it, finding no test value, settles the End. Where the interface
// runs the test, its end goes out before the urgent set.
const QString kTestReplaced = QStringLiteral("Threshold Test replaced by Urgent");
const QString kTestValuesGone = QStringLiteral("Threshold Test values no longer held");
const QString kTestEnded = QStringLiteral("Threshold Test ended for Urgent");
const QString kTakerAsked = QStringLiteral("No read has confirmed which pacemaker took what was sent here");
const QString kLinkLost = QStringLiteral("Interface connection lost, please check connection");
const QString kMarkerError = QStringLiteral("Marker Mode Error");
const QString kMarkerOff = QStringLiteral("Marker Off OK");

// What meets the urgent call's switch-off of the marker stream.
const QString kSwitchOffSpoiled = QStringLiteral("switch-off answer spoiled");
const QString kSwitchOffLost = QStringLiteral("switch-off reply lost");
const QString kSwitchOffRefused = QStringLiteral("switch-off refused");
const QString kGoneOnSwitchOff = QStringLiteral("interface gone on the switch-off");

// The urgent entries owed, by their texts.
QStringList owed_urgent() {
  QStringList out;
  for (const auto& [name, file] : e2e::owed_folder()) out << file.urgent;
  return out;
}

}  // namespace

class UrgentFirst : public QObject {
  Q_OBJECT

  struct Row {
    int family;
    QString state;
    QString fault = {};  // "end refused" (temporary pacing's), "reply lost" (the command's)
  };

  // Brings the program into `state` on the implant `family`, serial kA; `under` names the
  // implant that is under the wand afterwards ("id/serial" as its log header names it). A state
  // that holds the exchange is only made ready: `hold` starts it (and returns once it is over),
  // `held` tells when it stands.
  bool reach(AppOnSim& a, int family, const QString& state, const QString& fault, QString& under,
             QString& why,
             std::function<void()>& hold, std::function<bool()>& held,
             std::vector<int>& power_on) {
    if (state == u"before any read") {
      // No implant in hand yet: the urgent set goes to whatever is under the wand, and the read
      // after it names the implant (its identification byte is its family's).
      under = QString::number(family) + "/" + QString::number(kA);
      return a.started() || (why = "not started", false);
    }
    if (!a.started_and_interrogated(family)) return why = "not read", false;
    under = QString::number(a.st().model_id) + "/" + QString::number(kA);
    if (state == u"idle") return true;
    if (state == u"temporary pacing") {
      if (!a.toolbar(8)) return why = "no temporary pacing", false;
      QPointer<TempPacingWindow> t = a.app().temp_pacing_window();
      hold = [t] { t->start_pacing_button->click(); };
      held = [t] {
        return t && t->end_pacing_button->text() == "Cancel" && t->end_pacing_button->isEnabled();
      };
      return true;
    }
    if (state == u"threshold test") {
      if (!a.toolbar(9)) return why = "no threshold window", false;
      ThresholdWindow* t = a.app().threshold_window();
      if (family == 5) t->option(ThrOption::PulseWidth)->click();
      t->push(ThrCtl::start_button)->click();
      t->push(ThrCtl::start_button)->click();
      return QTest::qWaitFor([&] { return a.st().thr.running && !a.st().command_running; }, kLoadedWaitMs) ||
             (why = "no test running", false);
    }
    if (state == u"Retry box") {
      if (!e2e::control(a.sim(), "refuse-next 4 7")) return why = "sim", false;
      hold = [&a] { a.program(); };
      held = [&a] { return a.app().message_box_window().visible(); };
      return true;
    }
    if (state == u"waiting for a reply") {
      if (!e2e::control(a.sim(), fault == u"reply lost" ? "drop-reply" : "delay 4 1500"))
        return why = "sim", false;
      hold = [&a] { a.program(); };
      held = [&a] {
        return a.st().command_running && a.sim().log_text().find("rx 04 ") != std::string::npos;
      };
      return true;
    }
    if (state == u"another implant's log viewed") {
      // A's log viewed while C is in hand: the urgent set goes to C.
      if (!e2e::put_implant(a.sim(), 25, kC) || !a.interrogate(25, kC)) return why = "C not read", false;
      under = QString::number(a.st().model_id) + "/" + QString::number(kC);
      power_on = e2e::sim_image(a.sim());
      QString a_log;
      for (const auto& [name, bytes] : e2e::log_tree())
        if (name.endsWith(QStringLiteral("4660.iex"))) a_log = log_root() + name;
      a.open_command_log(a_log);
      return QTest::qWaitFor([&] { return a.app().log_view().open && !a.st().command_running; }, kLoadedWaitMs) ||
             (why = "no view", false);
    }
    if (state == u"marker stream") {
      // The stream on; the next request, the urgent call's switch-off, meets the row's fault.
      const std::map<QString, std::string> arm = {{kSwitchOffSpoiled, "bad-crc"},
                                                  {kSwitchOffLost, "drop-reply-to 24"},
                                                  {kSwitchOffRefused, "refuse-next 24 7"},
                                                  {kGoneOnSwitchOff, "vanish-after 24"}};
      if (!arm.count(fault)) return why = "unknown fault", false;
      if (!a.marker(true)) return why = "no marker stream", false;
      return e2e::control(a.sim(), arm.at(fault)) || (why = "sim", false);
    }
    if (state == u"ECG recording") {
      e2e::accept_next_input_box();
      if (!a.toolbar(15)) return why = "no recording", false;
      return QTest::qWaitFor([&] { return a.st().ecg_rec_on; }, kLoadedWaitMs) || (why = "not recording", false);
    }
    return why = "unknown state", false;
  }

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // {idle, temporary pacing (12, 30), a threshold test (28, 5), a Retry box, a command waiting
  // for its reply, another implant's log viewed, an ECG recording} x {Urgent by its button, the
  // interface's urgent key}; the marker stream on (28, 5), by the button, its switch-off answered
  // with a damaged reply, not answered, refused, or the interface unplugged as it acted on it (the
  // link-lost box's Retry, once it is plugged back in, sends the urgent set).
  void urgentComesFirst_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("key");
    const std::vector<Row> rows = {
        {28, "idle"},          {12, "temporary pacing"},           {30, "temporary pacing"},
        {28, "threshold test"}, {5, "threshold test"},             {28, "Retry box"},
        {28, "waiting for a reply"}, {28, "another implant's log viewed"}, {28, "ECG recording"},
        {12, "temporary pacing", "end refused"}, {28, "waiting for a reply", "reply lost"},
        // The stream's switch-off, sent first: answered with a damaged reply, not answered,
        // refused, or the interface unplugged once it has acted on it.
        {28, "marker stream", kSwitchOffSpoiled}, {5, "marker stream", kSwitchOffSpoiled},
        {28, "marker stream", kSwitchOffLost},    {5, "marker stream", kSwitchOffLost},
        {28, "marker stream", kSwitchOffRefused}, {5, "marker stream", kSwitchOffRefused},
        {28, "marker stream", kGoneOnSwitchOff},  {5, "marker stream", kGoneOnSwitchOff},
        // Nothing read since start-up.
        {28, "before any read"}, {12, "before any read"}};
    for (const Row& r : rows)
      for (const bool key : {false, true}) {
        // The interface's key sends its own set: no switch-off goes before it.
        if (key && r.state == u"marker stream") continue;
        QTest::addRow("%d %s%s, %s", r.family, qPrintable(r.state),
                      qPrintable(r.fault.isEmpty() ? QString() : ", " + r.fault),
                      key ? "urgent key" : "button")
            << r.family << r.state << r.fault << key;
      }
  }

  void urgentComesFirst() {
    QFETCH(int, family);
    QFETCH(QString, state);
    QFETCH(QString, fault);
    QFETCH(bool, key);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // An interface that keeps its name when it is unplugged and plugged back in.
    sim::Options options = options_for(family, kA);
    options.link_path = data.path().toStdString() + "/interface";
    RunningSim sim(options, false);
    AppOnSim a(sim, /*real_boxes=*/true);
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(options.link_path));
    std::vector<int> power_on = e2e::sim_image(a.sim());
    QString under, why;
    std::function<void()> hold;
    std::function<bool()> held;
    QVERIFY2(reach(a, family, state, fault, under, why, hold, held, power_on), qPrintable(why));
    std::size_t frames_before = 0;
    bool asked = false, urgent_went = false;
    const auto urgent = [&] {
      asked = true;
      // Temporary pacing's end, which the urgent call sends first, is refused.
      if (fault == u"end refused" && !e2e::control(a.sim(), "refuse-next 26 7")) return;
      frames_before = received(a.sim().log_text()).frames.size();
      urgent_went = key ? e2e::control(a.sim(), "urgent-key") : a.toolbar(12);
    };
    BoxTexts shown;
    qApp->installEventFilter(&shown);
    QTimer watch;
    watch.setInterval(5);
    // The interface's set heard while the state held the exchange: the read after it waited.
    const bool read_held = key && bool(hold);
    // The interface unplugged: plugged back in while the link-lost box stands, then its Retry.
    bool replugged = false, retried = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // Urgent while the state holds the exchange (once).
      if (!asked && held && held()) urgent();
      // Whether the implant read took a set no read confirmed: No.
      MessageBoxWindow& box = a.app().message_box_window();
      if (box.visible() && box.current()->text_label()->text().startsWith(kTakerAsked)) {
        QPointer<MessageBoxDialog> q = box.current();
        QTimer::singleShot(0, q, [q] {
          if (q && q->isVisible()) q->press_second();
        });
      }
      if (!retried && box.visible() && box.current()->text_label()->text().startsWith(kLinkLost)) {
        if (!replugged) a.sim().command("reappear");
        replugged = true;
        if (a.sim().log_text().find("control: reappear") == std::string::npos) return;
        retried = true;
        QPointer<MessageBoxDialog> q = box.current();
        QTimer::singleShot(0, q, [q] {
          if (q && q->isVisible()) q->press_first();
        });
      }
    });
    watch.start();
    if (hold)
      hold();
    else
      urgent();
    QVERIFY(asked);
    QVERIFY(urgent_went);
    // The urgent set and the read after it; then nothing runs.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   // Where the read waited: the set owed, and the read after it done.
                   const auto read_after = [&] {
                     const Received got = received(a.sim().log_text());
                     for (std::size_t i = frames_before; i < got.frames.size(); ++i)
                       if (!got.frames[i].empty() && got.frames[i][0] == 0x01) return true;
                     return false;
                   };
                   const bool kept = read_held ? !owed_urgent().isEmpty() && !a.st().urgent_waits && read_after()
                                               : !entries_by_implant(kUrgentOk).empty();
                   return kept && !a.st().command_running && !a.app().message_box_window().visible();
                 },
                 kLoadedWaitMs),
             qPrintable(shown.texts.join(" | ") + " / " + e2e::changed_files({}, e2e::log_tree()).join(", ") +
                        " / " + QString::fromStdString(a.sim().log_text().substr(
                                    a.sim().log_text().size() > 3000 ? a.sim().log_text().size() - 3000 : 0))));
    QVERIFY(a.settled());  // a late frame or box would have come by now
    watch.stop();
    qApp->removeEventFilter(&shown);
    QStringList boxes = shown.texts;
    // The question whether the implant read took the set: asked once where the read waited.
    QCOMPARE(int(boxes.filter(QRegularExpression("^" + kTakerAsked)).size()), read_held ? 1 : 0);
    boxes.removeIf([](const QString& b) { return b.startsWith(kTakerAsked); });

    // What the interface took after the urgent call: the urgent set (or the key's result), then
    // no set of parameters (programming, urgent programming) and no threshold step, only reads
    // and the end of temporary pacing or of the interface's test.
    const Received got = received(a.sim().log_text());
    const std::size_t urgent_at = e2e::last_urgent_at(got, frames_before);
    QVERIFY(urgent_at > 0);
    const QString sent_after = e2e::set_after(got, urgent_at);
    QVERIFY2(sent_after.isEmpty(), qPrintable(sent_after));
    QVERIFY(!e2e::in_threshold_test(a.sim()));
    // The urgent set stands: the power-on set (the unaddressed request, the interface's key),
    // or the addressed request's own bytes.
    const QString differs =
        e2e::urgent_set_differs(e2e::sim_image(a.sim()), got.frames[urgent_at], power_on);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));

    // Exactly one urgent entry, in the log of the implant that took it; or none, the set owed.
    const std::map<QString, int> urgent_entries = entries_by_implant(kUrgentOk);
    if (read_held) {
      QCOMPARE(urgent_entries.size(), std::size_t(0));
      QCOMPARE(owed_urgent(), QStringList{kUrgentOk});
    } else {
      QCOMPARE(urgent_entries.size(), std::size_t(1));
      QCOMPARE(urgent_entries.begin()->first, under);
      QCOMPARE(urgent_entries.begin()->second, 1);
    }
    if (state == u"temporary pacing") {
      QVERIFY(!e2e::temp_pacing(a.sim()));
      QCOMPARE(entries_by_implant(QStringLiteral("Temporary Programming End")).count(under), std::size_t(1));
    }
    if (state == u"threshold test") {
      QVERIFY(!e2e::in_threshold_test(a.sim()));
      QVERIFY(!a.app().threshold_window());
      const bool read_settles = key && family == 5, replaced = !key && family == 5;
      QCOMPARE(entries_by_implant(kTestReplaced)[under], replaced ? 1 : 0);
      QCOMPARE(entries_by_implant(kTestValuesGone)[under], read_settles ? 1 : 0);
      QCOMPARE(entries_by_implant(kTestEnded)[under], family == 5 ? 0 : 1);
    }
    // No box stood in the urgent call's way; a Retry box of the older command went as Cancel.
    for (const QString& b : boxes) QVERIFY2(!b.startsWith(QStringLiteral("Urgent")), qPrintable(b));
    // The Retry box of the refused programming was the only one, and went as Cancel takes it.
    // A notice that temporary pacing may go on went the same way, before the urgent set.
    if (state == u"Retry box")
      QCOMPARE(boxes, QStringList{QStringLiteral("Programming Error")});
    else if (fault == u"end refused")
      QCOMPARE(boxes, QStringList{QStringLiteral(
                          "Temporary pacing could not be ended: the end was refused, and the implant may "
                          "still pace at the temporary rate. Put the wand over the pacemaker, open "
                          "Temporary pacing and press Cancel to send the end again.")});
    else if (fault == kGoneOnSwitchOff)
      QCOMPARE(boxes, QStringList{kLinkLost});
    else
      QCOMPARE(boxes, QStringList{});
    if (state == u"marker stream") {
      // A switch-off without a whole answer leaves its error entry; a refused one is an end of
      // the stream as the program counts it. The stream stays off.
      const bool refused = fault == kSwitchOffRefused;
      std::map<QString, int> errors = entries_by_implant(kMarkerError), offs = entries_by_implant(kMarkerOff);
      QCOMPARE(errors[under], refused ? 0 : 1);
      QCOMPARE(offs[under], refused ? 1 : 0);
      QCOMPARE(errors.size() + offs.size(), std::size_t(2));  // none under another implant
      QVERIFY(!a.st().marker_on);
    }
    qunsetenv("XDG_DATA_HOME");
  }

 private:
  e2e::DataFolder data_;
};

QTEST_MAIN(UrgentFirst)
#include "qtest_urgent_first_sim.moc"

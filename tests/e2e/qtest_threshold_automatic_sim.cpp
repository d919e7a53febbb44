// The automatic sensitivity test through the real program against the simulated interface: it
// steps on the test's own marker events until the implant senses, or until the list ends, and
// leaves the implant as programmed. The information panel then names the sensitivity found.

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app_on_sim.h"
#include "threshold/threshold_row.h"
#include "threshold/ui/threshold_window.h"

namespace {

ThresholdWindow* open_sensitivity_test(e2e::AppOnSim& a) {
  if (!a.toolbar(9)) return nullptr;
  ThresholdWindow* t = a.app().threshold_window();
  if (!t) return nullptr;
  t->option(ThrOption::Sensitivity)->click();
  if (!t->automatic()->isVisible()) return nullptr;
  t->automatic()->click();
  return t;
}

// Link trouble on a step of the automatic test: none; the interface reports it with the wand in
// place; or the wand is lifted on the step, the interface reports the trouble, and the wand is put
// back before "Communication Lost" is answered Retry (a step sent while it is off reaches nothing).
enum class Trouble { none, reported, wand_lifted };

const std::string kTrouble = "Communication Lost";

bool ended_as_programmed(e2e::AppOnSim& a, const std::vector<int>& programmed) {
  return QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs) &&
         !e2e::in_threshold_test(a.sim()) && e2e::sim_image(a.sim()) == programmed;
}

}  // namespace

Q_DECLARE_METATYPE(Trouble)

class ThresholdAutomatic : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;  // the log tree: a temporary folder

 private slots:
  void findsTheSensingThreshold_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("sensed_from");  // the step from which the beats are sensed
    QTest::addColumn<QString>("found");    // the sensitivity the box and the panel name
    QTest::addColumn<int>("paced_ms");     // the pacing interval of paced beats (0: the heart's)
    // Event bytes: the simulator senses from the third step on, two steps below the start.
    QTest::newRow("plus 28, ventricle from 15") << 28 << 3 << " 13.5 mV" << 0;
    QTest::newRow("single rate-responsive 25") << 25 << 3 << "" << 0;
    // By timing: the heart beats faster than the basic rate, sensed from the first step.
    QTest::newRow("dual rate-responsive 12") << 12 << 1 << "" << 0;
    // By timing, paced beats at a pacing interval longer than any basic interval until the step
    // the implant senses at: the test steps down to it.
    QTest::newRow("single chamber 2, timing, from 3") << 2 << 3 << "" << 2100;
    QTest::newRow("single chamber 11, timing, from 4") << 11 << 4 << "" << 2100;
    QTest::newRow("dual rate-responsive 24, timing, from 3") << 24 << 3 << "" << 2100;
  }

  void findsTheSensingThreshold() {
    QFETCH(int, family);
    QFETCH(int, sensed_from);
    QFETCH(QString, found);
    QFETCH(int, paced_ms);
    e2e::AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    QVERIFY(e2e::control(a.sim(), "rate 150"));
    QVERIFY(e2e::control(a.sim(), "threshold-sensed-from " + std::to_string(sensed_from)));
    if (paced_ms > 0)
      QVERIFY(e2e::control(a.sim(), "threshold-paced-ms " + std::to_string(paced_ms)));
    ThresholdWindow* t = open_sensitivity_test(a);
    QVERIFY(t);
    // The test starts from the least sensitive setting of the chamber it lowers.
    const int* tested = lowered_index(a.st(), ThrOption::Sensitivity, t->model().chamber);
    QVERIFY(tested);
    QCOMPARE(*tested, family == 28 ? 15 : 7);
    t->push(ThrCtl::start_button)->click();
    QVERIFY(e2e::in_threshold_test(a.sim()));
    QVERIFY(QTest::qWaitFor([&] { return a.asked("Threshold Found(") > 0; }, kLoadedWaitMs));
    QVERIFY(ended_as_programmed(a, programmed));
    QCOMPARE(e2e::threshold_steps(a.sim()), sensed_from);
    // The box names the sensitivity of the step the implant first sensed at.
    QVERIFY(!a.st().thr.found_txt.isEmpty());
    QCOMPARE(QString::fromStdString(a.box.asked.back().text),
             QStringLiteral("Threshold Found(") + a.st().thr.found_txt + QStringLiteral(")"));
    if (!found.isEmpty()) QCOMPARE(a.st().thr.found_txt, found);
    // The log's newest accepted step is a sensitivity step, and the panel names its value in mV.
    const QString info = a.w().view().panel[Ctl::implant_info_label].caption;
    if (family == 28) {
      QVERIFY2(info.contains("V Sens Threshold   Value is   13.5mv"), qPrintable(info));
    } else {
      QVERIFY2(info.contains("mv"), qPrintable(info));
      QVERIFY2(!info.contains("Value is  5v"), qPrintable(info));
    }
  }

  // Each step the test takes by itself is drawn on the test window's row as it is taken: after every
  // step the interface counts, the row's sensitivity is the one the main window shows for that step,
  // and a new one at each step (as the interface's value is), never the Start's kept while the
  // implant steps on. With link trouble on the second step ("Communication Lost", Retry: the test
  // starts again from its first step) the row follows the steps of the test started again just as
  // well, and the test ends as it ends without trouble: its finding told once, the implant on its
  // programmed values and no test running in the interface.
  void theRowFollowsEveryStepTheTestTakes_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("sensed_from");
    QTest::addColumn<int>("paced_ms");
    QTest::addColumn<Trouble>("trouble");
    struct Family {
      const char* name;
      int family, paced_ms;
    };
    for (const Family f : {Family{"plus 28, events", 28, 0}, Family{"single rate-responsive 25, events", 25, 0},
                           Family{"dual rate-responsive 24, timing", 24, 2100},
                           Family{"single chamber 2, timing", 2, 2100}})
      for (Trouble trouble : {Trouble::none, Trouble::reported, Trouble::wand_lifted})
        QTest::addRow("%s%s", f.name,
                      trouble == Trouble::none       ? ""
                      : trouble == Trouble::reported ? ", link trouble on step 2, Retry"
                                                     : ", the wand lifted on step 2, back, Retry")
            << f.family << 4 << f.paced_ms << trouble;
  }
  void theRowFollowsEveryStepTheTestTakes() {
    QFETCH(int, family);
    QFETCH(int, sensed_from);
    QFETCH(int, paced_ms);
    QFETCH(Trouble, trouble);
    constexpr int kTroubleOnStep = 2;
    e2e::AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    // The test's runs: the first, and the one Retry starts after the link trouble.
    int run = 0;
    bool wand_back = trouble != Trouble::wand_lifted;
    a.box.answer(kTrouble, {1});
    a.box.on_ask = [&](const MessageRequest& r) {
      if (r.text.find(kTrouble) == std::string::npos) return;
      // The wand back over the implant before Retry.
      if (!wand_back) wand_back = e2e::control(a.sim(), "wand on");
      ++run;
    };
    QVERIFY(e2e::control(a.sim(), "rate 150"));
    QVERIFY(e2e::control(a.sim(), "threshold-sensed-from " + std::to_string(sensed_from)));
    if (paced_ms > 0) QVERIFY(e2e::control(a.sim(), "threshold-paced-ms " + std::to_string(paced_ms)));
    QPointer<ThresholdWindow> t = open_sensitivity_test(a);
    QVERIFY(t);
    // The main window's button of the sensitivity the test lowers.
    const std::string_view source = t->model()[ThrCtl::sensitivity_row].source;
    const std::optional<Ctl> main_button = PanelModel::find(QString::fromUtf8(source.data(), qsizetype(source.size())));
    QVERIFY(main_button);
    t->push(ThrCtl::start_button)->click();

    // Between exchanges, once per step the interface has counted: the row and the main window.
    struct Seen {
      int run, step, value;
      QString row, main;
    };
    std::vector<Seen> seen;
    bool troubled = trouble == Trouble::none;
    bool trouble_sent = troubled;
    const auto ended = [&] { return !t || !t->loaded(); };
    const auto watch = [&] {
      if (ended()) return true;
      if (a.st().command_running) return false;
      const int step = e2e::threshold_steps(a.sim());
      if (seen.empty() || seen.back().step != step || seen.back().run != run)
        seen.push_back({run, step, e2e::sim_number(a.sim(), "threshold", " value "),
                        t->flat(ThrCtl::sensitivity_row)->caption(), a.caption(*main_button)});
      if (!troubled && step == kTroubleOnStep) {
        troubled = true;
        trouble_sent = (trouble != Trouble::wand_lifted || e2e::control(a.sim(), "wand off")) &&
                       e2e::control(a.sim(), "link-trouble");
      }
      return false;
    };
    QVERIFY(QTest::qWaitFor(watch, 2 * kLoadedWaitMs));
    QVERIFY(trouble_sent && wand_back);
    QCOMPARE(a.asked(kTrouble), trouble == Trouble::none ? 0 : 1);
    QCOMPARE(a.asked("Threshold Found("), 1);
    QCOMPARE(e2e::threshold_steps(a.sim()), sensed_from);
    QVERIFY(ended_as_programmed(a, programmed));

    QVERIFY2(seen.size() >= 2, qPrintable(QStringLiteral("steps seen: %1").arg(seen.size())));
    // Retry starts the test again: steps of the run after the trouble are seen too.
    QCOMPARE(seen.back().run, trouble == Trouble::none ? 0 : 1);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const Seen& s = seen[i];
      const QString where = QStringLiteral("run %1, step %2: ").arg(s.run).arg(s.step);
      QVERIFY2(!s.main.trimmed().isEmpty(), qPrintable(where + QStringLiteral("no value on the main window")));
      QVERIFY2(s.row == s.main, qPrintable(where + QStringLiteral("the row shows %1, the main window %2")
                                                       .arg(s.row, s.main)));
      if (i == 0 || seen[i - 1].run != s.run) continue;
      const Seen& before = seen[i - 1];
      QVERIFY(s.step > before.step);
      // From the second step on each step hands the interface a value of its own.
      if (before.step >= 2) QVERIFY(s.value != before.value);
      QVERIFY2(s.row != before.row, qPrintable(where + QStringLiteral("the row still shows %1").arg(s.row)));
    }
  }

  void runsOutOfValuesWithoutSensing() {
    e2e::AppOnSim a(25, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(25));
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    QVERIFY(e2e::control(a.sim(), "rate 240"));
    QVERIFY(e2e::control(a.sim(), "events paced"));
    ThresholdWindow* t = open_sensitivity_test(a);
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return (a.asked("End of Limit") > 0); }, kLoadedWaitMs));
    QCOMPARE(a.box.asked.back().text, std::string("End of Limit,NO  Sens Threshold Found"));
    QVERIFY(ended_as_programmed(a, programmed));
    QCOMPARE(e2e::threshold_steps(a.sim()), 8);  // from 7 down to 0
    QCOMPARE(a.asked("Threshold Found("), 0);
  }
};

QTEST_MAIN(ThresholdAutomatic)
#include "qtest_threshold_automatic_sim.moc"

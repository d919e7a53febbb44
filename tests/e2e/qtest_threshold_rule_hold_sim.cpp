// A set that breaks a timing rule never goes to the implant as a threshold step, whatever asks
// for the step: the window's Start (its button and its handler), the wand's Interrogate key with
// no box open (once, twice), or the key answering the rule box a step's own check shows. The
// rule is broken in the threshold window's own row (the upper rate picked there), through the
// real windows and their own message boxes against the simulated interface. Checked: the
// simulator's image and the frames it received (no step request), the boxes' whole texts and
// their count (one box per choice), and the command log as this test's own reader reads it.

#include <QTest>
#include <QTimer>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "link/ui/message_box_window.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

const QString kStepEntry = QStringLiteral("Threshold  OK");
const std::string kStepRequest = "rx 1B ";

// The box of the rules an upper rate of 150 breaks in each family's set as read, whole as shown
// (each rule on a line of its own).
QString rule_box(int family) {
  const QString pvarp = QStringLiteral("\nSAVD+PVARP Should be Less Than Period of Upper Rate");
  const QString refractory = QStringLiteral("\nSAVD+V Refractory should be less than period of Upper rate");
  return family == 12 ? pvarp + refractory : refractory + pvarp;
}

// The picker open on the screen, once it shows.
pickers::PickerWindow* shown_picker() {
  pickers::PickerWindow* p = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (top->isVisible())
            if (auto* w = qobject_cast<pickers::PickerWindow*>(top)) p = w;
        return p != nullptr;
      },
      kLoadedWaitMs);
  return p;
}

// The row's upper-rate button clicked, then the picker's value that reads `value`.
bool pick_upper_rate_in_row(ThresholdWindow* t, const QString& value) {
  QTest::mouseClick(t->push(ThrCtl::upper_rate_row), Qt::LeftButton);
  pickers::PickerWindow* p = shown_picker();
  if (!p) return false;
  for (int i = 0; i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    if (b && b->isVisible() && leading_number(b->caption()) == value) {
      QTest::mouseClick(b, Qt::LeftButton);
      return QTest::qWaitFor([&] { return !p->isVisible(); }, kLoadedWaitMs);
    }
  }
  p->close();
  return false;
}

QStringList log_texts(AppOnSim& a) {
  QStringList out;
  for (const QString& t : read_stored_log(a.st().log_base_path + QStringLiteral(".iex")).texts())
    out << t.section(QStringLiteral(":\r"), 0, 0).trimmed();
  return out;
}

enum class Asker { StartButton, KeyOnce, KeyTwice, BoxAnsweredByKey };

}  // namespace

class ThresholdRuleHold : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void noStepCarriesASetARuleRefuses_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("asker");
    const struct {
      const char* name;
      Asker asker;
    } askers[] = {{"Start", Asker::StartButton},
                  {"the wand's interrogate key", Asker::KeyOnce},
                  {"the wand's interrogate key twice", Asker::KeyTwice},
                  {"Start, the rule box answered by the wand's key", Asker::BoxAnsweredByKey}};
    for (int family : {12, 28})
      for (const auto& k : askers) QTest::addRow("%s, family %d", k.name, family) << family << int(k.asker);
  }

  void noStepCarriesASetARuleRefuses() {
    QFETCH(int, family);
    QFETCH(int, asker);
    const Asker how = Asker(asker);
    AppOnSim a(family, 1234, true);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, 1234));
    RunningSim& sim = a.sim();
    MessageBoxWindow& shown = a.app().message_box_window();
    const std::vector<int> image = sim_image(sim);
    const QStringList log_before = log_texts(a);
    const int steps_before = count_of(sim.log_text(), kStepRequest);
    const QString upper_read = a.caption(Ctl::upper_rate_button);

    // Every box is kept and answered with OK, by the mouse or, where the row says, the rule's
    // boxes by the wand's key.
    QStringList boxes;
    bool keys_answer = false;
    QTimer hand;
    hand.setInterval(20);
    QObject::connect(&hand, &QTimer::timeout, [&] {
      if (!shown.visible()) return;
      MessageBoxDialog* box = shown.current();
      if (box->property("seen").toBool()) return;
      box->setProperty("seen", true);
      boxes << box->text_label()->text();
      if (keys_answer)
        sim.command("key interrogate");
      else
        QTest::mouseClick(box->first_button(), Qt::LeftButton);
    });
    hand.start();

    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    QVERIFY(QTest::qWaitFor([&] { return t->push(ThrCtl::upper_rate_row)->isVisible(); }, kLoadedWaitMs));
    QVERIFY(pick_upper_rate_in_row(t, QStringLiteral("150")));
    QVERIFY(QTest::qWaitFor([&] { return !boxes.isEmpty() && !shown.visible(); }, kLoadedWaitMs));
    QVERIFY(a.settled());  // a second box would have come by now
    const QStringList choice_boxes = boxes;
    const bool start_offered = t->push(ThrCtl::start_button)->isEnabled();
    QCOMPARE(a.panel()[Ctl::upper_rate_button].colour, PanelColour::Red);
    boxes.clear();

    int keys_pressed = 0;
    switch (how) {
      case Asker::StartButton:
        QTest::mouseClick(t->push(ThrCtl::start_button), Qt::LeftButton);
        // The handler refuses by itself, as the button does.
        QCOMPARE(t->run().on_start_step_clicked(), StepEnd::Refused);
        break;
      case Asker::KeyOnce:
      case Asker::KeyTwice:
        keys_pressed = how == Asker::KeyTwice ? 2 : 1;
        for (int i = 0; i < keys_pressed; ++i) {
          QVERIFY(a.key_handled("interrogate"));
          QVERIFY(QTest::qWaitFor([&] { return !shown.visible() && !a.st().command_running; }, kLoadedWaitMs));
        }
        break;
      case Asker::BoxAnsweredByKey:
        keys_answer = true;
        (void)t->run().on_start_step_clicked();
        QVERIFY(QTest::qWaitFor([&] { return !shown.visible() && !a.st().command_running; }, kLoadedWaitMs));
        break;
    }
    QVERIFY(a.settled());  // a step request would be on the wire by now
    keys_answer = false;

    // Nothing went to the implant; no step is logged.
    QCOMPARE(count_of(sim.log_text(), kStepRequest), steps_before);
    QCOMPARE(sim_image(sim), image);
    QVERIFY(!in_threshold_test(sim));
    QVERIFY(!a.st().thr.running);
    // A key with no box open interrogates (as Interrogate is offered before a step): the implant's
    // own set is read back, and only that is logged.
    QStringList read_back;
    for (int i = 0; i < keys_pressed; ++i) read_back << QStringLiteral("Interrogation OK");
    QCOMPARE(log_texts(a).mid(log_before.size()), read_back);
    for (const QString& b : boxes) QVERIFY2(b == rule_box(family), qPrintable(b));
    // One box for one choice, the rules whole; Start not offered for the refused set.
    QCOMPARE(choice_boxes, QStringList({rule_box(family)}));
    QVERIFY(!start_offered);

    if (a.app().threshold_window() == t && a.st().par.urate_idx != a.st().pm.urate_idx) {
      // Still in the row: the test is not offered until the set passes; then Start sends it.
      QVERIFY(!t->push(ThrCtl::start_button)->isEnabled());
      boxes.clear();
      QVERIFY(pick_upper_rate_in_row(t, leading_number(upper_read)));
      QVERIFY(a.settled());  // a box would have come by now
      QCOMPARE(boxes, QStringList());
      QTRY_VERIFY_WITH_TIMEOUT(t->push(ThrCtl::start_button)->isEnabled(), kLoadedWaitMs);
      QTest::mouseClick(t->push(ThrCtl::start_button), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(count_of(sim.log_text(), kStepRequest) == steps_before + 1, kLoadedWaitMs);
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
      const QStringList logged = log_texts(a).mid(log_before.size());
      QVERIFY2(!logged.isEmpty() && logged.first().endsWith(kStepEntry), qPrintable(logged.join(u'|')));
      t->push(ThrCtl::end_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
      QCOMPARE(sim_image(sim), image);
    }
    hand.stop();
  }

  // The window closed with the rule broken in its row: the row's value was a test value and
  // goes with the test, so the set the main window holds passes and the test is offered again.
  void aRuleBrokenInTheRowGoesWithTheTest() {
    AppOnSim a(12, 1234, true);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(12, 1234));
    MessageBoxWindow& shown = a.app().message_box_window();
    QTimer hand;
    hand.setInterval(20);
    QObject::connect(&hand, &QTimer::timeout, [&] {
      if (shown.visible()) QTest::mouseClick(shown.current()->first_button(), Qt::LeftButton);
    });
    hand.start();
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    QVERIFY(pick_upper_rate_in_row(t, QStringLiteral("150")));
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.settled());
    QCOMPARE(a.panel()[Ctl::upper_rate_button].colour, PanelColour::Black);
    QVERIFY(!a.st().rules_refuse);
    QTRY_VERIFY_WITH_TIMEOUT(a.w().action(CommandStates::toolbar(9))->isEnabled(), kLoadedWaitMs);
    hand.stop();
  }
};

QTEST_MAIN(ThresholdRuleHold)
#include "qtest_threshold_rule_hold_sim.moc"

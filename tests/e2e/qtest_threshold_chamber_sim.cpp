// Also: the implant clock and implant data windows, opened twice, are one window each, and none
// of them is left open once another implant is read.
//
// A threshold test on a dual-chamber implant (families 5 to 8 and 10) programmed in a mode that
// paces and senses one chamber only: the window names that chamber's values and the implant's
// value that the test lowers is the one the window names. The oracle is the simulator's image
// of the implant: element 22 holds the atrial pulse-width code in its high nibble and the
// ventricular one in its low nibble; element 23 holds 7 - the atrial sensitivity index in bits
// 0..2 and 7 - the ventricular one in bits 3..5.

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app_on_sim.h"
#include "mainwin/flat_button.h"
#include "threshold/ui/threshold_window.h"
#include "tools/ui/clock_window.h"
#include "tools/ui/implant_data_window.h"

using namespace e2e;

namespace {

struct Field {
  int element, mask;
};
int bits(const std::vector<int>& image, Field f) { return element(image, f.element) & f.mask; }

bool step(AppOnSim& a, ThresholdWindow* t) {
  if (!QTest::qWaitFor([&] { return t->push(ThrCtl::start_button)->isEnabled(); }, kLoadedWaitMs)) return false;
  t->push(ThrCtl::start_button)->click();
  return QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
}

}  // namespace

class ThresholdChamberSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void oneChamberModeTestsTheValueTheWindowNames_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("mode_code");  // element 24, bits 0..5
    QTest::addColumn<int>("option");     // ThrOption
    QTest::addColumn<int>("tested");  // element * 256 + mask of the bits that must change
    QTest::addColumn<int>("other");   // the other chamber's bits, unchanged
    QTest::addColumn<int>("panel_button");  // Ctl
    const int pw = int(ThrOption::PulseWidth), sens = int(ThrOption::Sensitivity);
    // AAI (code 0) and AOO (code 8): the atrium; VVI (16): the ventricle.
    QTest::newRow("5 AAI pulse width") << 5 << 0 << pw << 22 * 256 + 0xf0 << 22 * 256 + 0x0f << int(Ctl::pulse_width_button);
    QTest::newRow("6 AAI pulse width") << 6 << 0 << pw << 22 * 256 + 0xf0 << 22 * 256 + 0x0f << int(Ctl::pulse_width_button);
    QTest::newRow("7 AOO pulse width") << 7 << 8 << pw << 22 * 256 + 0xf0 << 22 * 256 + 0x0f << int(Ctl::pulse_width_button);
    QTest::newRow("8 AAI sensitivity") << 8 << 0 << sens << 23 * 256 + 0x07 << 23 * 256 + 0x38 << int(Ctl::sensitivity_button);
    QTest::newRow("10 AAI sensitivity") << 10 << 0 << sens << 23 * 256 + 0x07 << 23 * 256 + 0x38 << int(Ctl::sensitivity_button);
    QTest::newRow("7 VVI sensitivity") << 7 << 16 << sens << 23 * 256 + 0x38 << 23 * 256 + 0x07 << int(Ctl::ventricular_sensitivity_button);
  }
  void oneChamberModeTestsTheValueTheWindowNames() {
    QFETCH(int, family);
    QFETCH(int, mode_code);
    QFETCH(int, option);
    QFETCH(int, tested);
    QFETCH(int, other);
    QFETCH(int, panel_button);
    const Field tested_f{tested >> 8, tested & 0xff}, other_f{other >> 8, other & 0xff};

    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    const int serial = sim_serial(a.sim());
    QVERIFY(put_implant(a.sim(), family, serial, {{24, 0xc0, mode_code}}));
    QVERIFY(a.interrogate(family, serial));
    const std::vector<int> before = sim_image(a.sim());
    QCOMPARE(element(before, 24) & 63, mode_code);

    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    // The row names that chamber's value.
    const ThrCtl row = ThrOption(option) == ThrOption::PulseWidth ? ThrCtl::pulse_width_row : ThrCtl::sensitivity_row;
    t->option(ThrOption(option))->click();
    QVERIFY(QTest::qWaitFor([&] { return t->model().selected_option() == ThrOption(option); }, kLoadedWaitMs));
    // What the main window shows for that value.
    const auto panel_caption = [&] { return a.w().view().panel[Ctl(panel_button)].caption.trimmed(); };
    QCOMPARE(t->flat(row)->caption().trimmed(), panel_caption());

    QVERIFY(step(a, t));  // Start
    const std::vector<int> first = sim_image(a.sim());
    QVERIFY(step(a, t));  // Next: one step lower
    const std::vector<int> second = sim_image(a.sim());
    QVERIFY2(bits(second, tested_f) != bits(first, tested_f), "the named value was not stepped");
    QCOMPARE(bits(second, other_f), bits(before, other_f));
    QCOMPARE(bits(first, other_f), bits(before, other_f));
    // The window and the step's text name the value the implant now holds.
    QCOMPARE(t->flat(row)->caption().trimmed(), panel_caption());
    QCOMPARE(a.st().thr.step_text, panel_caption());
    // One chamber: no chamber to choose.
    QVERIFY(!t->chamber()->isVisible());

    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    // The end programs the values the implant held before.
    const std::vector<int> after = sim_image(a.sim());
    QCOMPARE(bits(after, tested_f), bits(before, tested_f));
  }


  // The sensitivity test starts at index 7 of the channel it lowers. On the single-chamber
  // families that channel is the one their image carries (element 23 bits 5..7 from the
  // sensitivity list's codes on 1..4, element 24 bits 0..3 the index on 13, 25, 27, 29, 30):
  // the first step's parameter bytes, as the simulator received them, carry index 7, whatever
  // the implant held.
  void sensitivityTestStartsAtIndexSevenOfTheTestedChannel_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("held");      // the implant's code before, in the field's bits
    QTest::addColumn<int>("expected");  // index 7's code
    // Codes of the list 224, 96, 160, 32, 192, 64, 128, 0: index 3 is 32, index 7 is 0.
    QTest::newRow("single chamber 2") << 2 << 23 << 0xe0 << 32 << 0;
    QTest::newRow("single rate-responsive 25") << 25 << 24 << 0x0f << 2 << 7;
  }
  void sensitivityTestStartsAtIndexSevenOfTheTestedChannel() {
    QFETCH(int, family);
    QFETCH(int, element);
    QFETCH(int, mask);
    QFETCH(int, held);
    QFETCH(int, expected);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    const int serial = sim_serial(a.sim());
    QVERIFY(put_implant(a.sim(), family, serial, {{element, 0xff & ~mask, held}}));
    QVERIFY(a.interrogate(family, serial));
    QCOMPARE(e2e::element(sim_image(a.sim()), element) & mask, held);
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->option(ThrOption::Sensitivity)->click();
    QVERIFY(step(a, t));  // Start
    // "threshold-params" followed by the bytes from image element 19 on, in hex.
    const QStringList said = QString::fromStdString(sim_says(a.sim(), "threshold-params")).split(' ');
    QVERIFY2(said.size() > element - 19 + 1, qPrintable(said.join(' ')));
    bool ok = false;
    const int carried = said[element - 19 + 1].toInt(&ok, 16);
    QVERIFY(ok);
    QCOMPARE(carried & mask, expected);
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(!in_threshold_test(a.sim()));
  }

  void clockAndImplantDataWindowsAreOneEachAndCloseForAnotherImplant() {
    AppOnSim a(28, 1234);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(28));
    const auto shown = [&](auto* type_tag) {
      int n = 0;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<decltype(type_tag)>(w) && w->isVisible()) ++n;
      return n;
    };
    for (int k = 0; k < 2; ++k) {
      a.w().handlers().set_date_time();
      a.w().handlers().implant_data();
    }
    QCOMPARE(shown(static_cast<ClockWindow*>(nullptr)), 1);
    QCOMPARE(shown(static_cast<ImplantDataWindow*>(nullptr)), 1);
    // Another implant, the same serial number, of another family.
    QVERIFY(put_implant(a.sim(), 21, 1234));
    QVERIFY(a.interrogate(21, 1234));
    QVERIFY(QTest::qWaitFor([&] {
      return shown(static_cast<ClockWindow*>(nullptr)) == 0 && shown(static_cast<ImplantDataWindow*>(nullptr)) == 0;
    }, kLoadedWaitMs));
  }
};

QTEST_MAIN(ThresholdChamberSim)
#include "qtest_threshold_chamber_sim.moc"

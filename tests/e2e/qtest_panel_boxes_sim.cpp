// The panel's switches, the Auto Measure dialog and the value pickers when a box they ask is
// closed without its OK, as a clinic runs them on the real main window and its own message boxes
// against the simulated interface: everything stays as it was before the click (working set,
// panel, pending mark, title), the dialog keeps the ticks the user set, and a picker stays open to
// choose again. What Program then sends is read from the simulator's image of the implant, by the
// layout tables; another implant and Cancel follow as well. Also what the hysteresis buttons tell
// on hover.

#include <QTest>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/options_window.h"

using namespace e2e;
using pickers::PickerKind;
using pickers::PickerWindow;

namespace {

// Layout tables. Families 9: element 19 bit 7 Auto Measure, element 21 bits 5..0 the amplitude
// code. Family 25: element 19 bits 7..3 the mode (VVI 88, VOO 80), element 21 the amplitude code
// (bit 4 inverted below index 32), element 24 bit 7 Auto Measure. Plus families: element 19 the
// mode (DDD 124), elements 21 and 22 bits 4..0 the atrial and ventricular amplitude indexes,
// element 36 bit 7 ventricular and bit 2 atrial Auto Measure, bit 4 VSP.
int entry_code(int j) { return j == 15 ? 0 : j == 31 ? 16 : j == 47 ? 32 : j + 1; }
int single_rr_code(int i) { return i < 32 ? entry_code(i) ^ 16 : entry_code(i); }
constexpr int kVamOn = 0x80;
constexpr int kAamOn = 0x04;
constexpr int kVspOn = 0x10;
constexpr int k35V = 15;  // amp_tbl: 3.5 V
constexpr int k44V = 18;  // 4.4 V
constexpr int k5V = 20;   // 5 V

QCheckBox* box_of(AppOnSim& a, Ctl c) { return qobject_cast<QCheckBox*>(a.w().panel()->widget(c)); }
// A click on a check box's square, as the user ticks or clears it.
void click_box(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

// Opens the picker of `button` and clicks the value button whose caption reads `caption` (blanks
// and unit aside).
bool choose(AppOnSim& a, Ctl button, PickerKind kind, const QString& caption) {
  return choose_where(a, button, kind,
                      [&](const QString& c) { return c.trimmed().section(' ', 0, 0) == caption; });
}

// Clicks, in the picker already open, the value button whose caption reads `caption`.
bool choose_in(PickerWindow* p, const QString& caption) {
  for (int i = 0; i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    if (b && b->isVisible() && b->caption().trimmed().section(' ', 0, 0) == caption) {
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

// Everything a box closed without OK must leave as it was.
struct Shown {
  ParamSet par;
  int changed;
  QString title;
  QString am_caption;
  Qt::CheckState vsp;
  bool operator==(const Shown&) const = default;
};
Shown shown(AppOnSim& a) {
  QCheckBox* vsp = box_of(a, Ctl::vsp_box);
  return {a.st().par, a.st().params_changed, a.w().windowTitle(), a.caption(Ctl::auto_measure_button),
          vsp ? vsp->checkState() : Qt::Unchecked};
}

}  // namespace

class PanelBoxesSim : public QObject {
  Q_OBJECT

  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // A switch whose box comes after the change: the Auto Measure toggle switching AM off, and VSP
  // cleared while atrial AM is on, after an AF tick (marked at once). OK does the whole change; a box closed otherwise,
  // at any point, leaves the implant's values, the panel and the title as they were.
  void switchBoxes_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<int>>("answers");  // Close, in turn
    QTest::addColumn<QString>("then");
    const QList<int> ok{int(Close::ok)}, esc{int(Close::escape)}, shut{int(Close::close_box)};
    QTest::addRow("9 AM off, OK, Program") << "9 am" << ok << "program";
    QTest::addRow("9 AM off, Escape, Program") << "9 am" << esc << "program";
    QTest::addRow("9 AM off, close box, another implant") << "9 am" << shut << "another";
    QTest::addRow("25 AM off, OK, Program") << "25 am" << ok << "program";
    QTest::addRow("25 AM off, Escape, Program") << "25 am" << esc << "program";
    QTest::addRow("25 AM off, Escape, Cancel") << "25 am" << esc << "cancel";
    QTest::addRow("25 AM off, close box, another implant") << "25 am" << shut << "another";
    for (const char* f : {"21", "28"}) {
      const QString s = QString::fromLatin1(f) + QStringLiteral(" vsp");
      QTest::addRow("%s VSP cleared, OK, Program", f) << s << ok << "program";
      QTest::addRow("%s VSP cleared, Escape, Program", f) << s << esc << "program";
      QTest::addRow("%s VSP cleared, close box, Program", f) << s << shut << "program";
    }
    QTest::addRow("21 VSP cleared, Escape, another implant") << "21 vsp" << esc << "another";
  }
  void switchBoxes() {
    QFETCH(QString, setup);
    QFETCH(QList<int>, answers);
    QFETCH(QString, then);
    const int family = setup.section(' ', 0, 0).toInt();
    const bool vsp = setup.contains(QLatin1String("vsp"));
    const int serial = 4800;
    AppOnSim a(family, serial, true);
    BoxHand hand(a);
    if (family == 9) {
      QVERIFY(put(a, 19, 0xFF, 0x80));
      QVERIFY(put(a, 21, 0xC0, entry_code(21)));
    } else if (family == 25) {
      QVERIFY(put(a, 19, 7, 88));
      QVERIFY(put(a, 21, 0x80, single_rr_code(21)));
      QVERIFY(put(a, 24, 0xFF, 0x80));
    } else {
      QVERIFY(put(a, 19, 0, 124));
      QVERIFY(put(a, 21, 0xE0, k35V));
      QVERIFY(put(a, 22, 0xE0, k35V));
      QVERIFY(put(a, 36, ~kVamOn & 0xFF, kAamOn | kVspOn));
    }
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> held = sim_image(a.sim());
    QCOMPARE(a.st().params_changed, 0);
    if (vsp) {
      // AF ticked: stored and marked at once.
      QCheckBox* af = box_of(a, Ctl::af_box);
      QVERIFY(af && af->isVisible() && af->isEnabled() && !af->isChecked());
      click_box(af);
      QTRY_COMPARE_WITH_TIMEOUT(a.st().par.af_on, 1, kLoadedWaitMs);
      QCOMPARE(a.st().params_changed, 1);
    }
    const Shown before = shown(a);
    QCOMPARE(before.title.contains(QLatin1String("*")), vsp);

    const int boxes_before = int(hand.texts.size());  // the interrogation's notices aside
    std::vector<Close> in_turn;
    for (int x : answers) in_turn.push_back(Close(x));
    hand.answer(in_turn);
    const bool ok = std::all_of(in_turn.begin(), in_turn.end(), [](Close c) { return c == Close::ok; });
    if (vsp) {
      QCheckBox* box = box_of(a, Ctl::vsp_box);
      QVERIFY(box && box->isChecked());
      click_box(box);
      QTRY_COMPARE_WITH_TIMEOUT(hand.asked(QStringLiteral("If A AM is ON then VSP should be ON")), 1, kLoadedWaitMs);
    } else {
      QTest::mouseClick(a.w().panel()->button(Ctl::auto_measure_button), Qt::LeftButton, {}, QPoint(5, 5));
      QTRY_COMPARE_WITH_TIMEOUT(hand.asked(QStringLiteral("Please make sure that Amplitude is at safe value")), 1,
                                kLoadedWaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    const Shown after = shown(a);
    if (ok) {
      if (vsp) {
        // VSP stays on, as the box said; the AF tick stays marked.
        QCOMPARE(after.par.vsp_on, 1);
        QCOMPARE(after.vsp, Qt::Checked);
        QCOMPARE(after.changed, 1);
        QVERIFY(after.title.contains(QLatin1String("*")));
      } else {
        QCOMPARE(after.par.am_on, 0);
        QCOMPARE(after.am_caption.trimmed(), QStringLiteral("OFF"));
        QCOMPARE(after.changed, 1);
      }
    } else {
      QVERIFY(after == before);
      QCOMPARE(int(hand.texts.size()) - boxes_before, int(answers.size()));
    }

    if (then == "program") {
      QVERIFY(program(a));
      const std::vector<int> image = sim_image(a.sim());
      if (family == 9) {
        QCOMPARE(element(image, 19) & 0x80, ok ? 0 : 0x80);
        QCOMPARE(element(image, 21), element(held, 21));
      } else if (family == 25) {
        QCOMPARE(element(image, 24) & 0x80, ok ? 0 : 0x80);
        QCOMPARE(element(image, 21), element(held, 21));
      } else {
        QCOMPARE(element(image, 36) & (kAamOn | kVspOn | kVamOn), kAamOn | kVspOn);
        QCOMPARE(element(image, 21), element(held, 21));
      }
      QCOMPARE(a.st().params_changed, 0);
    } else if (then == "another") {
      // Another family of the same group, same serial (the single-chamber rate responsive one
      // with ARC off, which its power-on mode would clear).
      const int other = family == 21 ? 28 : family == 25 ? 27 : 11;
      QVERIFY(put_implant(a.sim(), other, serial, family == 25 ? std::vector<Bits>{{21, 0xBF, 0}} : std::vector<Bits>{}));
      const std::vector<int> other_held = sim_image(a.sim());
      QVERIFY(a.interrogate(other, serial));
      QCOMPARE(a.st().params_changed, 0);
      QVERIFY(program(a));
      QCOMPARE(sim_image(a.sim()), other_held);
    } else {
      QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
      QTRY_COMPARE_WITH_TIMEOUT(a.st().params_changed, 0, kLoadedWaitMs);
      QCOMPARE(a.st().par.am_on, -1);
      QCOMPARE(a.caption(Ctl::auto_measure_button).trimmed(), QStringLiteral("ON"));
    }
  }

  // The Auto Measure dialog after Escape on the box its OK asks: it stays open and keeps the
  // user's ticks, also when the clinician goes to the main window and comes back; a second OK
  // answered with OK stores them, and Program sends them.
  void optionsDialogKeepsTheUsersTicks_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("answer");  // Close
    for (int f : {21, 28}) {
      QTest::addRow("family %d, Escape", f) << f << int(Close::escape);
      QTest::addRow("family %d, close box", f) << f << int(Close::close_box);
    }
  }
  void optionsDialogKeepsTheUsersTicks() {
    QFETCH(int, family);
    QFETCH(int, answer);
    AppOnSim a(family, 4810, true);
    BoxHand hand(a);
    // DDD at 5 V in both chambers, AM and VSP off.
    QVERIFY(put(a, 19, 0, 124));
    QVERIFY(put(a, 21, 0xE0, k5V));
    QVERIFY(put(a, 22, 0xE0, k5V));
    QVERIFY(put(a, 36, ~(kAamOn | kVamOn | kVspOn) & 0xFF, 0));
    QVERIFY(a.started_and_interrogated(family));
    const ParamSet before = a.st().par;

    QTest::mouseClick(a.w().panel()->button(Ctl::auto_measure_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::OptionsWindow* options = a.app().pickers().options_window();
    QVERIFY(options);
    QTRY_VERIFY_WITH_TIMEOUT(options->isVisible(), kLoadedWaitMs);
    QVERIFY(options->chk1()->isVisible() && !options->chk1()->isChecked());
    click_box(options->chk1());
    QVERIFY(options->chk1()->isChecked());

    hand.answer(Close(answer));
    QTest::mouseClick(options->ok_button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(hand.asked(QStringLiteral("VSP will be ON")), 1, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    QVERIFY(options->isVisible());
    QVERIFY(a.st().par == before);
    // The clinician looks at the main window and comes back to the dialog.
    QEvent leave(QEvent::WindowActivate);
    QApplication::sendEvent(&a.w(), &leave);
    QEvent back(QEvent::WindowActivate);
    QApplication::sendEvent(options, &back);
    QVERIFY(options->isVisible());
    QVERIFY(options->chk1()->isChecked());
    QVERIFY(!options->chk2()->isChecked());

    QTest::mouseClick(options->ok_button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(hand.asked(QStringLiteral("VSP will be ON")), 2, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!options->isVisible(), kLoadedWaitMs);
    QCOMPARE(a.st().par.am_a_on, 1);
    QCOMPARE(a.st().par.vsp_on, 1);
    QVERIFY(program(a));
    const std::vector<int> image = sim_image(a.sim());
    QCOMPARE(element(image, 36) & (kAamOn | kVamOn | kVspOn), kAamOn | kVspOn);
    QCOMPARE(element(image, 21) & 31, k44V);
    QCOMPARE(element(image, 22) & 31, k5V);
  }

  // A picker choice whose box is closed without its OK stores nothing and leaves the picker open,
  // so the clinician chooses again in it; with OK the picker closes as after any choice.
  void pickerStaysOpenToChooseAgain_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("answer");  // Close
    for (int f : {21, 9, 25}) {
      QTest::addRow("family %d, Escape", f) << f << int(Close::escape);
      QTest::addRow("family %d, OK", f) << f << int(Close::ok);
    }
    QTest::addRow("family 21, close box") << 21 << int(Close::close_box);
    QTest::addRow("family 25, close box, another implant") << 25 << int(Close::close_box);
  }
  void pickerStaysOpenToChooseAgain() {
    QFETCH(int, family);
    QFETCH(int, answer);
    const bool ok = Close(answer) == Close::ok;
    const bool another = QByteArray(QTest::currentDataTag()).contains("another");
    AppOnSim a(family, 4820, true);
    BoxHand hand(a);
    Ctl opener = Ctl::amplitude_button;
    PickerKind kind = PickerKind::Fam;
    QString first, says, second;
    if (family == 21) {
      // DDD, AM on in both chambers at 4.4 V: 5 V for the atrium switches atrial AM off.
      QVERIFY(put(a, 19, 0, 124));
      QVERIFY(put(a, 21, 0xE0, k44V));
      QVERIFY(put(a, 22, 0xE0, k44V));
      QVERIFY(put(a, 36, ~(kAamOn | kVamOn | kVspOn) & 0xFF, kAamOn | kVamOn | kVspOn));
      first = QStringLiteral("5");
      says = QStringLiteral("A AM will be OFF");
      second = QStringLiteral("3.5");
    } else if (family == 9) {
      // AM on at 3.5 V: 4.7 V switches it off.
      QVERIFY(put(a, 19, 0xFF, 0x80));
      QVERIFY(put(a, 21, 0xC0, entry_code(21)));
      first = QStringLiteral("4.7");
      says = QStringLiteral("Auto measure will be OFF above 4.5 Volts");
      second = QStringLiteral("3.0");
    } else {
      // VVI with AM on and ARC off: VOO, a mode without sensing, switches AM off; VVT keeps it.
      QVERIFY(put(a, 19, 7, 88));
      QVERIFY(put(a, 21, 0x80, single_rr_code(21)));
      QVERIFY(put(a, 24, 0xFF, 0x80));
      opener = Ctl::mode_button;
      kind = PickerKind::fmd;
      first = QStringLiteral("VOO");
      says = QStringLiteral("AM will be OFF, Please check Amplitude is at safe value");
      second = QStringLiteral("VVT");
    }
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> held = sim_image(a.sim());
    const ParamSet before = a.st().par;
    const int boxes_before = int(hand.texts.size());  // the interrogation's notices aside

    hand.answer(Close(answer));
    QVERIFY(choose(a, opener, kind, first));
    QTRY_COMPARE_WITH_TIMEOUT(hand.asked(says), 1, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    PickerWindow* p = a.app().pickers().window(kind);
    QVERIFY(p);
    if (ok) {
      QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), kLoadedWaitMs);
      QVERIFY(!(a.st().par == before));
      return;
    }
    // The box has handed the focus back and the picker has taken it: it is still open, unchanged.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == p, kLoadedWaitMs);
    QVERIFY(p->isVisible() && p->model().is_open());
    QVERIFY(a.st().par == before);
    QCOMPARE(a.st().params_changed, 0);

    if (another) {
      // Another implant under the wand: the picker was the previous implant's and closes.
      QVERIFY(put_implant(a.sim(), 13, 4820, {{21, 0xBF, 0}}));
      QVERIFY(a.interrogate(13, 4820));
      QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), kLoadedWaitMs);
      QCOMPARE(a.st().params_changed, 0);
      return;
    }
    QVERIFY(choose_in(p, second));
    QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), kLoadedWaitMs);
    QCOMPARE(int(hand.texts.size()) - boxes_before, 1);
    QCOMPARE(a.st().params_changed, 1);
    QVERIFY(program(a));
    const std::vector<int> image = sim_image(a.sim());
    if (family == 21) {
      QCOMPARE(element(image, 21) & 31, k35V);
      QCOMPARE(element(image, 36) & (kAamOn | kVamOn), kAamOn | kVamOn);
    } else if (family == 9) {
      QCOMPARE(element(image, 21) & 63, entry_code(18));
      QCOMPARE(element(image, 19) & 0x80, 0x80);
    } else {
      QCOMPARE(element(image, 19) & 248, 120 & 248);  // VVT
      QCOMPARE(element(image, 24) & 0x80, 0x80);
    }
    QCOMPARE(element(image, 22), element(held, 22));
  }

  // The hysteresis buttons on hover: on the dual-chamber families 5 to 8 and 10 a percent button
  // tells the milliseconds its neighbour shows; every other hysteresis button tells nothing (its
  // design hover text, a number of another list, would read as a value).
  void hysteresisHoverTexts_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addRow("family 2, single chamber") << 2 << 4830;
    QTest::addRow("family 9, single chamber") << 9 << 4830;
    QTest::addRow("family 11, single chamber") << 11 << 4830;
    QTest::addRow("family 6, dual chamber") << 6 << 4830;
    QTest::addRow("family 10, dual chamber") << 10 << 41530;
    QTest::addRow("family 24, AV hysteresis") << 24 << 4830;
    QTest::addRow("family 28, AV hysteresis") << 28 << 4830;
    QTest::addRow("family 16, rate hysteresis") << 16 << 4830;
    QTest::addRow("family 25, rate responsive") << 25 << 4830;
  }
  void hysteresisHoverTexts() {
    QFETCH(int, family);
    QFETCH(int, serial);
    AppOnSim a(family, serial);
    if (family == 6 || family == 10) QVERIFY(put(a, 24, 0xC0, 16));  // VVI, where it applies
    QVERIFY(a.started_and_interrogated(family));
    PickerWindow* p = open_picker(a, Ctl::hysteresis_button, PickerKind::fhy);
    QVERIFY(p);
    const bool dual = family == 6 || family == 10;
    int shown = 0;
    for (int i = 0; i < p->button_count(); ++i) {
      FlatButton* b = p->button(i);
      if (!b->isVisible()) continue;
      ++shown;
      if (dual && i <= 4) {
        QVERIFY(p->button(i + 5)->isVisible());
        QCOMPARE(b->toolTip().trimmed() + QStringLiteral(" ms"), p->button(i + 5)->caption().trimmed());
      } else {
        QVERIFY2(b->toolTip().isEmpty(), qPrintable(b->caption() + QStringLiteral(": ") + b->toolTip()));
      }
    }
    QVERIFY(shown >= 5);
  }
};

QTEST_MAIN(PanelBoxesSim)
#include "qtest_panel_boxes_sim.moc"

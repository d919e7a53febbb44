// Choices that ask a question box on the way, as a clinic runs them on the real main window,
// its pickers, its options dialog and its own message boxes against the simulated interface:
// the box's OK does the whole choice; Escape or the box's close button undoes all of it, and
// the working set is what it was just before, pending edits and Auto Measure flags included.
// What Program then sends is read from the simulator's image of the implant, by the layout
// tables; another implant and Cancel follow as well.

#include <QCheckBox>
#include <QTest>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/options_window.h"

using namespace e2e;
using pickers::PickerKind;
using pickers::PickerWindow;

namespace {

// Opens the picker of `button` and clicks the value button captioned `caption` (blanks and unit
// aside).
bool choose(AppOnSim& a, Ctl button, PickerKind kind, const QString& caption) {
  return choose_where(a, button, kind,
                      [&](const QString& c) { return c.trimmed().section(' ', 0, 0) == caption; });
}

// The amplitude codes the implant holds, by the layout tables: the position of entry j in the
// 48-value list counted from 1, 2.5 V, 5.0 V and 7.5 V coded 0, 16 and 32.
int entry_code(int j) { return j == 15 ? 0 : j == 31 ? 16 : j == 47 ? 32 : j + 1; }
// Single-chamber rate responsive: bit 4 inverted below index 32.
int single_rr_code(int i) { return i < 32 ? entry_code(i) ^ 16 : entry_code(i); }

// Plus families: amplitude indexes in bits 4..0 of elements 21 (atrium) and 22 (ventricle),
// element 36 bit 7 ventricular and bit 2 atrial Auto Measure, bit 4 VSP.
constexpr int kAmOn = 0x84;
constexpr int kVamOn = 0x80;
constexpr int kAamOn = 0x04;
constexpr int kVspOn = 0x10;
// The amplitude list of the plus families (amp_tbl) by index: 15 is 3.5 V, 18 is 4.4 V, 20 is 5 V.
constexpr int k35V = 15;
constexpr int k44V = 18;
constexpr int k5V = 20;
// Element 36 bit 6 "Monitor Only"; element 33 bit 7 the automatic polarity switch.
constexpr int kMonitorOnly = 0x40;
constexpr int kAutoPolarity = 0x80;

// The active-button mark on a panel button, in the panel's model and on the real button.
bool marked(AppOnSim& a, Ctl c) {
  return a.panel()[c].option_button && a.panel()[c].but_sel &&
         a.w().panel()->button(c)->optionButton() && a.w().panel()->button(c)->butSel();
}
bool unmarked(AppOnSim& a, Ctl c) {
  return !a.panel()[c].option_button && !a.panel()[c].but_sel &&
         !a.w().panel()->button(c)->optionButton();
}

// A key as the keyboard gives it: to the window, which hands it to its focus widget.
void press(QWidget* window, Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }

// Tab in `window` until `target` has the focus; false when a whole round of `most` presses does
// not reach it.
bool tab_to(QWidget* window, QWidget* target, int most = 8) {
  for (int i = 0; i < most && QApplication::focusWidget() != target; ++i) press(window, Qt::Key_Tab);
  return QApplication::focusWidget() == target;
}

}  // namespace

class PickerBoxesSim : public QObject {
  Q_OBJECT

  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The plus families: the implant paces at 5 V in both chambers (the single-chamber ones in
  // their one channel) with Auto Measure off. The clinician switches AM on (the amplitudes come
  // down to 4.4 V), sets the ventricle to 3.5 V, then chooses 5 V for the atrium (the one
  // amplitude on 16 and 19), which AM cannot measure: the box says AM will be off there.
  void autoMeasureAmplitudeChoice_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("answer");  // Close
    QTest::addColumn<QString>("then");
    for (int f : {16, 19, 21, 28}) {
      QTest::addRow("family %d, Escape, Program", f) << f << int(Close::escape) << "program";
      QTest::addRow("family %d, OK, Program", f) << f << int(Close::ok) << "program";
    }
    QTest::addRow("family 21, close box, Program") << 21 << int(Close::close_box) << "program";
    QTest::addRow("family 19, close box, Program") << 19 << int(Close::close_box) << "program";
    QTest::addRow("family 21, Escape, another implant") << 21 << int(Close::escape) << "another";
    QTest::addRow("family 16, OK, another implant") << 16 << int(Close::ok) << "another";
    QTest::addRow("family 28, Escape, Cancel") << 28 << int(Close::escape) << "cancel";
    QTest::addRow("family 19, OK, Cancel") << 19 << int(Close::ok) << "cancel";
  }
  void autoMeasureAmplitudeChoice() {
    QFETCH(int, family);
    QFETCH(int, answer);
    QFETCH(QString, then);
    const bool two = family == 21 || family == 28;
    const int serial = 4500;
    AppOnSim a(family, serial, true);
    // DDD (mode code 124) on the two-chamber ones, VVI (84) on the others; 5 V; AM off.
    QVERIFY(put(a, 19, 0, two ? 124 : 84));
    QVERIFY(put(a, 21, 0xE0, k5V));
    QVERIFY(put(a, 22, 0xE0, k5V));
    QVERIFY(put(a, 36, ~kAmOn & 0xFF, 0));
    BoxHand hand(a);
    QVERIFY(a.started_and_interrogated(family));
    const Ctl chosen = two ? Ctl::amplitude_button : Ctl::ventricular_amplitude_button;
    QCOMPARE(a.caption(chosen).trimmed(), QStringLiteral("5 V"));

    // AM on for every channel the dialog offers.
    QTest::mouseClick(a.w().panel()->button(Ctl::auto_measure_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::OptionsWindow* options = a.app().pickers().options_window();
    QVERIFY(options);
    QTRY_VERIFY_WITH_TIMEOUT(options->isVisible(), kLoadedWaitMs);
    QCOMPARE(options->chk1()->isVisible(), two);
    QVERIFY(options->chk2()->isVisible());
    if (two) options->chk1()->setChecked(true);
    options->chk2()->setChecked(true);
    QTest::mouseClick(options->ok_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!options->isVisible(), kLoadedWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(a.caption(chosen).trimmed(), QStringLiteral("4.4 V"), kLoadedWaitMs);

    // A pending 3.5 V: on the ventricle, or on the one amplitude before it is chosen again.
    QVERIFY(choose(a, Ctl::ventricular_amplitude_button, PickerKind::Fam, QStringLiteral("3.5")));
    QTRY_COMPARE_WITH_TIMEOUT(a.caption(Ctl::ventricular_amplitude_button).trimmed(), QStringLiteral("3.5 V"), kLoadedWaitMs);
    QCOMPARE(hand.asked(QStringLiteral("AM will be OFF")), 0);
    const ParamSet before = a.st().par;

    hand.answer(Close(answer));
    QVERIFY(choose(a, chosen, PickerKind::Fam, QStringLiteral("5")));
    QTRY_COMPARE_WITH_TIMEOUT(hand.asked(two ? QStringLiteral("A AM will be OFF") : QStringLiteral("V AM will be OFF")), 1, kLoadedWaitMs);
    const bool ok = Close(answer) == Close::ok;
    if (ok) {
      QTRY_COMPARE_WITH_TIMEOUT(a.caption(chosen).trimmed(), QStringLiteral("5 V"), kLoadedWaitMs);
    } else {
      // Undone whole: the pending 3.5 V, the atrium's 4.4 V and both AM flags as before.
      QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
      QVERIFY(a.st().par == before);
      QCOMPARE(a.caption(Ctl::ventricular_amplitude_button).trimmed(), QStringLiteral("3.5 V"));
      if (two) QCOMPARE(a.caption(Ctl::amplitude_button).trimmed(), QStringLiteral("4.4 V"));
    }
    // 5 V is the implant's own amplitude: black once chosen, blue while 4.4 or 3.5 V is pending.
    QCOMPARE(a.panel()[chosen].colour, ok ? PanelColour::Black : PanelColour::Blue);

    if (then == "program") {
      QVERIFY(program(a));
      const std::vector<int> image = sim_image(a.sim());
      if (two) {
        QCOMPARE(element(image, 21) & 31, ok ? k5V : k44V);
        QCOMPARE(element(image, 22) & 31, k35V);
        QCOMPARE(element(image, 36) & kAmOn, ok ? kVamOn : kAmOn);
      } else {
        QCOMPARE(element(image, 22) & 31, ok ? k5V : k35V);
        QCOMPARE(element(image, 36) & kVamOn, ok ? 0 : kVamOn);
      }
      QCOMPARE(a.st().params_changed, 0);
    } else if (then == "another") {
      // Another family of the same group, same serial: it is shown as it is, nothing pending.
      const int other = family == 21 ? 28 : family == 28 ? 21 : family == 16 ? 19 : 16;
      QVERIFY(put_implant(a.sim(), other, serial));
      const std::vector<int> held = sim_image(a.sim());
      QVERIFY(a.interrogate(other, serial));
      QCOMPARE(a.st().params_changed, 0);
      QVERIFY(!a.app().pickers().window(PickerKind::Fam) ||
              !a.app().pickers().window(PickerKind::Fam)->isVisible());
      QVERIFY(program(a));
      const std::vector<int> image = sim_image(a.sim());
      for (int e : {21, 22, 36}) QCOMPARE(element(image, e), element(held, e));
    } else {
      QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
      QTRY_COMPARE_WITH_TIMEOUT(a.st().params_changed, 0, kLoadedWaitMs);
      QCOMPARE(a.caption(chosen).trimmed(), QStringLiteral("5 V"));
      QCOMPARE(a.panel()[chosen].colour, PanelColour::Black);
      QCOMPARE(a.st().par.am_v_on, 0);
      QCOMPARE(a.st().par.am_a_on, 0);
    }
  }

  // The other choices that ask a box on the way, on the implant's own AM setting: an amplitude
  // the implant cannot measure at (24, 9, 25), a mode without sensing (25), and the AM dialog's
  // OK that turns VSP on (21). Program then sends the choice with its AM change, or nothing of it.
  void otherChoicesWithABox_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("answer");  // Close
    for (const char* c : {"24 ventricle 5.0 V", "9 amplitude 4.7 V", "25 amplitude 2.5 V",
                          "25 mode VOO", "21 AM dialog atrium"}) {
      QTest::addRow("%s, OK", c) << QString::fromLatin1(c) << int(Close::ok);
      QTest::addRow("%s, Escape", c) << QString::fromLatin1(c) << int(Close::escape);
    }
    QTest::addRow("25 mode VOO, close box") << QStringLiteral("25 mode VOO") << int(Close::close_box);
    QTest::addRow("9 amplitude 4.7 V, close box") << QStringLiteral("9 amplitude 4.7 V") << int(Close::close_box);
  }
  void otherChoicesWithABox() {
    QFETCH(QString, choice);
    QFETCH(int, answer);
    const bool ok = Close(answer) == Close::ok;
    const int family = choice.section(' ', 0, 0).toInt();
    AppOnSim a(family, 4600, true);
    BoxHand hand(a);
    // What the implant holds before, what the box says, and the image after Program.
    std::function<bool()> choose_it;
    QString says;
    std::function<void(const std::vector<int>&)> check;

    if (choice.startsWith(QLatin1String("24 "))) {
      // DDD, ventricular AM on (element 33 bit 5) at 3.5 V (index 21: code 22 in element 22).
      QVERIFY(put(a, 19, 0, 124));
      QVERIFY(put(a, 22, 0xC0, entry_code(21)));
      QVERIFY(put(a, 33, 0xFF, 0x20));
      choose_it = [&] { return choose(a, Ctl::ventricular_amplitude_button, PickerKind::Fam, QStringLiteral("5.0")); };
      says = QStringLiteral("V AM will be OFF");
      check = [ok](const std::vector<int>& image) {
        QCOMPARE(element(image, 22) & 63, entry_code(ok ? 31 : 21));
        QCOMPARE(element(image, 33) & 0x20, ok ? 0 : 0x20);
      };
    } else if (choice.startsWith(QLatin1String("9 "))) {
      // AM on (element 19 bit 7) at 3.5 V (code 22 in element 21).
      QVERIFY(put(a, 19, 0xFF, 0x80));
      QVERIFY(put(a, 21, 0xC0, entry_code(21)));
      choose_it = [&] { return choose(a, Ctl::amplitude_button, PickerKind::Fam, QStringLiteral("4.7")); };
      says = QStringLiteral("Auto measure will be OFF above 4.5 Volts");
      check = [ok](const std::vector<int>& image) {
        QCOMPARE(element(image, 21) & 63, entry_code(ok ? 29 : 21));
        QCOMPARE(element(image, 19) & 0x80, ok ? 0 : 0x80);
      };
    } else if (choice.startsWith(QLatin1String("25 "))) {
      // VVI (mode code 88), AM on (element 24 bit 7) at 3.5 V (index 21).
      QVERIFY(put(a, 19, 7, 88));
      QVERIFY(put(a, 21, 0xC0, single_rr_code(21)));
      QVERIFY(put(a, 24, 0xFF, 0x80));
      if (choice.contains(QLatin1String("mode"))) {
        choose_it = [&] { return choose(a, Ctl::mode_button, PickerKind::fmd, QStringLiteral("VOO")); };
        says = QStringLiteral("AM will be OFF, Please check Amplitude is at safe value");
        check = [ok](const std::vector<int>& image) {
          QCOMPARE(element(image, 19) & 248, ok ? 80 : 88);
          QCOMPARE(element(image, 24) & 0x80, ok ? 0 : 0x80);
          QCOMPARE(element(image, 21) & 63, single_rr_code(21));
        };
      } else {
        choose_it = [&] { return choose(a, Ctl::amplitude_button, PickerKind::Fam, QStringLiteral("2.5")); };
        says = QStringLiteral("Auto measure will be ON between 2.5V and 4.5V");
        check = [ok](const std::vector<int>& image) {
          QCOMPARE(element(image, 21) & 63, single_rr_code(ok ? 15 : 21));
          QCOMPARE(element(image, 24) & 0x80, ok ? 0 : 0x80);
        };
      }
    } else {
      // DDD at 5 V in both chambers, AM and VSP off: ticking atrial AM clamps the atrium to
      // 4.4 V and turns VSP on, which the box after OK says.
      QVERIFY(put(a, 19, 0, 124));
      QVERIFY(put(a, 21, 0xE0, k5V));
      QVERIFY(put(a, 22, 0xE0, k5V));
      QVERIFY(put(a, 36, ~(kAmOn | kVspOn) & 0xFF, 0));
      choose_it = [&] {
        QTest::mouseClick(a.w().panel()->button(Ctl::auto_measure_button), Qt::LeftButton, {}, QPoint(5, 5));
        pickers::OptionsWindow* options = a.app().pickers().options_window();
        if (!options || !QTest::qWaitFor([&] { return options->isVisible(); }, kLoadedWaitMs)) return false;
        options->chk1()->setChecked(true);
        QTest::mouseClick(options->ok_button(), Qt::LeftButton);
        return true;
      };
      says = QStringLiteral("VSP will be ON");
      check = [ok](const std::vector<int>& image) {
        QCOMPARE(element(image, 36) & (kAmOn | kVspOn), ok ? kAamOn | kVspOn : 0);
        QCOMPARE(element(image, 21) & 31, ok ? k44V : k5V);
        QCOMPARE(element(image, 22) & 31, k5V);
      };
    }

    QVERIFY(a.started_and_interrogated(family));
    const ParamSet before = a.st().par;
    hand.answer(Close(answer));
    QVERIFY(choose_it());
    QTRY_COMPARE_WITH_TIMEOUT(hand.asked(says), 1, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    if (ok)
      QTRY_VERIFY_WITH_TIMEOUT(!(a.st().par == before), kLoadedWaitMs);
    else
      QVERIFY(a.st().par == before);
    QVERIFY(program(a));
    check(sim_image(a.sim()));
  }

  // The mark of the last parameter button used, as the clinician clicks through the panel:
  // switches, the options dialog's buttons, a button that does nothing on this family and every
  // check box leave it where it is; the blanking button's press takes it without touching the
  // stored click point; the LV amplitude opens its picker and takes it only on family 21.
  void activeMarkFollowsOpenersOnly_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("switches");  // at least this many switches shown and clicked
    QTest::addColumn<int>("boxes");     // and check boxes
    QTest::addRow("family 6") << 6 << 3 << 0;
    QTest::addRow("family 12") << 12 << 2 << 1;
    QTest::addRow("family 21") << 21 << 2 << 1;
  }
  void activeMarkFollowsOpenersOnly() {
    QFETCH(int, family);
    QFETCH(int, switches);
    QFETCH(int, boxes);
    AppOnSim a(family, 4600, true);
    BoxHand hand(a);
    QVERIFY(a.started_and_interrogated(family));
    const auto marked = [&](Ctl c) {
      return a.panel()[c].option_button && a.panel()[c].but_sel &&
             a.w().panel()->button(c)->optionButton() && a.w().panel()->button(c)->butSel();
    };
    const auto unmarked = [&](Ctl c) {
      return !a.panel()[c].option_button && !a.panel()[c].but_sel &&
             !a.w().panel()->button(c)->optionButton();
    };
    const auto shown = [&](QWidget* wgt) { return wgt && wgt->isVisible() && wgt->isEnabled(); };
    const auto close_pickers = [&] {
      a.app().pickers().close_all();
      QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    };

    // The rate opener takes the mark; the press point is stored (7, 6 pixels: 105, 90 twips).
    QTest::mouseClick(a.w().panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(7, 6));
    QVERIFY(marked(Ctl::rate_bpm_button));
    QCOMPARE(a.st().mouse_x, 105.0);
    QCOMPARE(a.st().mouse_y, 90.0);
    close_pickers();

    int clicked = 0;
    std::vector<Ctl> keep = {Ctl::sensing_polarity_button, Ctl::atrial_polarity_button,
                             Ctl::ventricular_polarity_button, Ctl::bivent_button,
                             Ctl::rate_drop_button, Ctl::auto_measure_button,
                             Ctl::lead_monitor_button};
    if (family != 21) keep.push_back(Ctl::lv_amplitude_button);
    for (Ctl c : keep) {
      FlatButton* b = a.w().panel()->button(c);
      if (!shown(b)) continue;
      ++clicked;
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
      QVERIFY2(marked(Ctl::rate_bpm_button), ctl_info(c).name);
      QVERIFY2(unmarked(c), ctl_info(c).name);
      close_pickers();
    }
    QVERIFY(clicked >= switches);
    if (family != 21) {
      // The LV amplitude opens nothing here.
      const pickers::PickerWindow* fam = a.app().pickers().window(PickerKind::Fam);
      QVERIFY(!fam || !fam->isVisible());
    }

    // Every check box the panel offers.
    int ticked = 0;
    for (std::size_t i = 0; i < kCtlCount; ++i) {
      const Ctl c = static_cast<Ctl>(i);
      if (ctl_info(c).kind != CtlKind::CheckBox) continue;
      QWidget* box = a.w().panel()->widget(c);
      if (!shown(box)) continue;
      ++ticked;
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
      QVERIFY2(marked(Ctl::rate_bpm_button), ctl_info(c).name);
      close_pickers();
    }
    QVERIFY(ticked >= boxes);

    // The blanking button's press: the mark moves to it, the stored point stays the one of the
    // last value button pressed.
    QTest::mouseClick(a.w().panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(7, 6));
    close_pickers();
    FlatButton* lbp = a.w().panel()->button(Ctl::blanking_button);
    QVERIFY(shown(lbp));
    QTest::mouseClick(lbp, Qt::LeftButton, {}, QPoint(3, 4));
    QVERIFY(marked(Ctl::blanking_button));
    QVERIFY(unmarked(Ctl::rate_bpm_button));
    QCOMPARE(a.st().mouse_x, 105.0);
    QCOMPARE(a.st().mouse_y, 90.0);
    close_pickers();

    if (family == 21) {
      pickers::PickerWindow* fam = open_picker(a, Ctl::lv_amplitude_button, PickerKind::Fam);
      QVERIFY(fam);
      QVERIFY(marked(Ctl::lv_amplitude_button));
      QCOMPARE(a.st().sel_amp, 2);
    }
  }

  // A tick the clinician never confirmed with OK is not kept: the dialog closed with its close
  // box or Cancel and opened again shows the working flags; OK stores the ticks.
  void optionsDialogKeepsOnlyConfirmedTicks() {
    AppOnSim a(21, 4601, true);
    BoxHand hand(a);
    QVERIFY(a.started_and_interrogated(21));
    QVERIFY(a.panel()[Ctl::lead_monitor_button].visible && a.panel()[Ctl::lead_monitor_button].enabled);
    const int only = a.st().par.ldmon_only_on;
    const int autopol = a.st().par.autopol_on;
    const auto open = [&]() -> pickers::OptionsWindow* {
      // The click goes to the main window, which the window system makes active.
      a.w().activateWindow();
      if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &a.w(); }, kLoadedWaitMs)) return nullptr;
      QTest::mouseClick(a.w().panel()->button(Ctl::lead_monitor_button), Qt::LeftButton, {}, QPoint(5, 5));
      pickers::OptionsWindow* o = a.app().pickers().options_window();
      return o && QTest::qWaitFor([o] { return o->isVisible(); }, kLoadedWaitMs) ? o : nullptr;
    };
    for (const char* how : {"close box", "Cancel"}) {
      pickers::OptionsWindow* o = open();
      QVERIFY2(o, how);
      QCOMPARE(o->windowTitle(), QStringLiteral("Lead Monitor"));
      QCOMPARE(o->chk1()->isChecked(), only == 1);
      QTest::mouseClick(o->chk1(), Qt::LeftButton, {}, QPoint(6, o->chk1()->height() / 2));
      QTest::mouseClick(o->chk2(), Qt::LeftButton, {}, QPoint(6, o->chk2()->height() / 2));
      QCOMPARE(o->chk1()->isChecked(), only != 1);
      if (QByteArray(how) == "Cancel") QTest::mouseClick(o->cancel_button(), Qt::LeftButton);
      else o->close();
      QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), kLoadedWaitMs);
      QCOMPARE(a.st().par.ldmon_only_on, only);
      QCOMPARE(a.st().par.autopol_on, autopol);
      o = open();
      QVERIFY2(o, how);
      QCOMPARE(o->chk1()->isChecked(), only == 1);
      QCOMPARE(o->chk2()->isChecked(), autopol == 1);
      o->close();
    }
    // Confirmed: stored and shown at the next opening.
    pickers::OptionsWindow* o = open();
    QVERIFY(o);
    QTest::mouseClick(o->chk1(), Qt::LeftButton, {}, QPoint(6, o->chk1()->height() / 2));
    QTest::mouseClick(o->ok_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), kLoadedWaitMs);
    QCOMPARE(a.st().par.ldmon_only_on, only == 1 ? 0 : 1);
    o = open();
    QVERIFY(o);
    QCOMPARE(o->chk1()->isChecked(), only != 1);
    o->close();
  }

  // The options dialog as a keyboard user runs it, the active-button mark on the rate button
  // from a click before. Opened by its panel button (the panel's buttons take the mouse only),
  // it has the focus on its first offered box, and Tab goes round the boxes it shows, OK and
  // Cancel. Space ticks a box and presses a button (Enter and Escape are no keys of this tool
  // window); Escape stores nothing, and Cancel, reached by Tab, closes it unchanged: opened again
  // it shows the stored flags. Ticked again and confirmed by Space on OK, the flags are stored
  // and come back ticked at the next opening (Auto Measure's button showing them blue, pending,
  // until Program); a panel check box ticked and cleared by Space
  // leaves the mark where it was; Program, by its button or the wand's key, puts in the implant
  // the bits the ticks mean, the rest of its image as read.
  void optionsDialogByTheKeyboard_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("auto_measure");  // the AM dialog, else the lead monitor dialog
    QTest::addColumn<bool>("program_by_key");
    QTest::newRow("lead monitor, family 21, Program button") << 21 << false << false;
    QTest::newRow("Auto Measure, family 28, wand key") << 28 << true << true;
    QTest::newRow("Auto Measure, family 16, Program button") << 16 << true << false;
  }
  void optionsDialogByTheKeyboard() {
    QFETCH(int, family);
    QFETCH(bool, auto_measure);
    QFETCH(bool, program_by_key);
    const bool two = family == 21 || family == 28;
    AppOnSim a(family, 4602, true);
    // DDD (mode code 124) on the two-chamber ones, VVI (84) on the others; 3.5 V, which Auto
    // Measure takes as it is; AM, Monitor Only and the polarity switch off; VSP on already where
    // the mode has it (atrial AM would switch it on, with a box).
    QVERIFY(put(a, 19, 0, two ? 124 : 84));
    QVERIFY(put(a, 21, 0xE0, k35V));
    QVERIFY(put(a, 22, 0xE0, k35V));
    QVERIFY(put(a, 33, ~kAutoPolarity & 0xFF, 0));
    QVERIFY(put(a, 36, ~(kAmOn | kMonitorOnly | kVspOn) & 0xFF, two ? kVspOn : 0));
    BoxHand hand(a);
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> read = sim_image(a.sim());
    QCOMPARE(a.st().params_changed, 0);
    const Ctl opener = auto_measure ? Ctl::auto_measure_button : Ctl::lead_monitor_button;
    QVERIFY(a.panel()[opener].visible && a.panel()[opener].enabled);
    const auto flags = [&] {
      const ParamSet& p = a.st().par;
      return auto_measure ? std::pair{p.am_a_on, p.am_v_on} : std::pair{p.ldmon_only_on, p.autopol_on};
    };
    QCOMPARE(flags(), (std::pair{0, 0}));

    // The mark on the rate button, from its click.
    QTest::mouseClick(a.w().panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(7, 6));
    a.app().pickers().close_all();
    QVERIFY(marked(a, Ctl::rate_bpm_button));

    const auto open = [&]() -> pickers::OptionsWindow* {
      // The click goes to the main window, which the window system makes active.
      a.w().activateWindow();
      if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &a.w(); }, kLoadedWaitMs)) return nullptr;
      QTest::mouseClick(a.w().panel()->button(opener), Qt::LeftButton, {}, QPoint(5, 5));
      pickers::OptionsWindow* o = a.app().pickers().options_window();
      const bool ok = o && QTest::qWaitFor([o] { return o->isVisible() && QApplication::activeWindow() == o; }, kLoadedWaitMs);
      return ok ? o : nullptr;
    };
    pickers::OptionsWindow* o = open();
    QVERIFY(o);
    QCOMPARE(o->windowTitle(), auto_measure ? QStringLiteral("Auto Measure (AM)") : QStringLiteral("Lead Monitor"));
    // The boxes it offers: both, except the one channel of 16 in VVI.
    std::vector<QCheckBox*> boxes;
    if (!auto_measure || two) boxes.push_back(o->chk1());
    boxes.push_back(o->chk2());
    QCOMPARE(o->chk1()->isVisible(), !auto_measure || two);
    // Tab order: the boxes, OK, Cancel, and round again.
    std::vector<QWidget*> round(boxes.begin(), boxes.end());
    round.push_back(o->ok_button());
    round.push_back(o->cancel_button());
    QCOMPARE(QApplication::focusWidget(), round.front());
    for (std::size_t i = 1; i <= round.size(); ++i) {
      press(o, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), round[i % round.size()]);
    }
    const auto tick_all = [&] {
      for (QCheckBox* b : boxes) {
        if (!tab_to(o, b)) return false;
        press(o, Qt::Key_Space);
        if (!b->isChecked()) return false;
      }
      return true;
    };
    const auto ticks = [&] {
      std::vector<bool> t;
      for (QCheckBox* b : boxes) t.push_back(b->isChecked());
      return t;
    };

    // Ticked, then Escape and Cancel: nothing stored, nothing shown at the next opening.
    const ParamSet before = a.st().par;
    QVERIFY(tick_all());
    press(o, Qt::Key_Escape);
    QVERIFY(a.st().par == before);
    if (o->isVisible()) {
      QVERIFY(tab_to(o, o->cancel_button()));
      press(o, Qt::Key_Space);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), kLoadedWaitMs);
    QVERIFY(a.st().par == before);
    QCOMPARE(a.st().params_changed, 0);
    o = open();
    QVERIFY(o);
    QCOMPARE(ticks(), std::vector<bool>(boxes.size(), false));

    // Ticked and confirmed by Space on OK: stored, and shown at the next opening.
    QVERIFY(tick_all());
    QVERIFY(tab_to(o, o->ok_button()));
    press(o, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), kLoadedWaitMs);
    const std::pair<int, int> meant{!auto_measure || two ? 1 : 0, 1};
    QCOMPARE(flags(), meant);
    QCOMPARE(hand.texts, QStringList{});  // nothing to warn of
    if (auto_measure) {
      // Pending, not the implant's: the panel shows the choice blue while the implant holds AM off.
      QCOMPARE(sim_image(a.sim()), read);
      QCOMPARE(a.caption(Ctl::auto_measure_button).trimmed(), QStringLiteral("ON"));
      QCOMPARE(a.panel()[Ctl::auto_measure_button].colour, PanelColour::Blue);
      QVERIFY(a.w().windowTitle().contains(QStringLiteral("  *")));
    }
    o = open();
    QVERIFY(o);
    QCOMPARE(ticks(), std::vector<bool>(boxes.size(), true));
    QVERIFY(tab_to(o, o->cancel_button()));
    press(o, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), kLoadedWaitMs);
    QCOMPARE(flags(), meant);

    // A panel check box by the keyboard: ticked and cleared again.
    auto* rate_drop = qobject_cast<QCheckBox*>(a.w().panel()->widget(Ctl::rate_drop_box));
    QVERIFY(rate_drop && rate_drop->isVisible() && rate_drop->isEnabled());
    a.w().activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &a.w(), kLoadedWaitMs);
    QVERIFY(tab_to(&a.w(), rate_drop, 300));
    const bool drop = rate_drop->isChecked();
    press(&a.w(), Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(rate_drop->isChecked(), !drop, kLoadedWaitMs);
    press(&a.w(), Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(rate_drop->isChecked(), drop, kLoadedWaitMs);

    // The mark stayed on the rate button through all of it.
    QVERIFY(marked(a, Ctl::rate_bpm_button));
    QVERIFY(unmarked(a, opener));
    QVERIFY(!a.panel()[Ctl::rate_drop_box].option_button && !a.panel()[Ctl::rate_drop_box].but_sel);

    // Program: the bits the ticks mean, the rest as read.
    std::vector<int> expected = read;
    if (auto_measure)
      expected[36 - 19] |= two ? kAmOn : kVamOn;
    else {
      expected[36 - 19] |= kMonitorOnly;
      expected[33 - 19] |= kAutoPolarity;
    }
    const int before_program = count_of(a.sim().log_text(), "rx 04");
    if (program_by_key)
      QVERIFY(control(a.sim(), "key program"));
    else
      a.program();
    QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text(), "rx 04") > before_program && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(sim_image(a.sim()), expected);
    // Now the implant's: black.
    if (auto_measure) QTRY_COMPARE_WITH_TIMEOUT(a.panel()[Ctl::auto_measure_button].colour, PanelColour::Black, kLoadedWaitMs);
  }
};

QTEST_MAIN(PickerBoxesSim)
#include "qtest_picker_boxes_sim.moc"

// What the parameter panel shows of the implant in hand, through the real main window on the
// simulated interface: nothing of an implant no family takes, the battery below its end of life,
// the changes a family screen makes itself named where the pending mark shows, and a refractory
// period above the PVARP refused in the rules' own words. The simulator's image of the implant is
// the oracle of what Program sent.

#include <QCheckBox>
#include <QLabel>
#include <QSet>

#include "app_on_sim.h"
#include "pickers/ui/picker_window.h"

using pickers::PickerWindow;

using namespace e2e;

namespace {

const std::string kProgramRequest = "rx 04 ";

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

QLabel* label(AppOnSim& a, Ctl c) { return qobject_cast<QLabel*>(a.w().panel()->widget(c)); }
QColor text_colour(QWidget* w) { return w->palette().color(QPalette::WindowText); }

// The value buttons the clinician sees, "name=caption".
QStringList visible_values(AppOnSim& a) {
  QStringList shown;
  for (FlatButton* b : a.w().panel()->findChildren<FlatButton*>())
    if (b->isVisibleTo(a.w().panel())) shown << b->objectName() + QLatin1Char('=') + b->caption();
  return shown;
}

// Every box asked so far whose text is not one of `expected`. Where the command log of the
// implant before cannot take the failed exchange's entry, that is its own notice, not this test's.
QStringList other_boxes(const AppOnSim& a, const QSet<QString>& expected) {
  QStringList other;
  for (const MessageRequest& r : a.box.asked) {
    const QString t = QString::fromStdString(r.text);
    if (!expected.contains(t) && !t.startsWith(QStringLiteral("The command log entry was not stored"))) other << t;
  }
  return other;
}

// Program, then its request seen by the simulator and the command ended.
bool program_sent(AppOnSim& a) {
  const int before = count_of(a.sim().log_text(), kProgramRequest);
  a.program();
  return QTest::qWaitFor(
      [&] { return count_of(a.sim().log_text(), kProgramRequest) > before && !a.st().command_running; }, kLoadedWaitMs);
}

// The panel button `opener` clicked: the picker it opens, nullptr when none shows.
PickerWindow* open_picker(AppOnSim& a, Ctl opener) {
  QTest::mouseClick(a.w().panel()->button(opener), Qt::LeftButton, {}, QPoint(4, 4));
  PickerWindow* picker = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* p = qobject_cast<PickerWindow*>(top); p && p->isVisible()) picker = p;
        return picker != nullptr;
      },
      kLoadedWaitMs);
  return shown ? picker : nullptr;
}

// The panel button `opener` clicked, then the picker's value button that shows `caption`.
bool pick(AppOnSim& a, Ctl opener, const QString& caption) {
  PickerWindow* picker = open_picker(a, opener);
  if (!picker) return false;
  for (FlatButton* b : picker->findChildren<FlatButton*>())
    if (b->isVisible() && b->caption().trimmed() == caption) {
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
      return QTest::qWaitFor([&] { return !picker->isVisible(); }, kLoadedWaitMs);
    }
  qWarning("no %s in the picker: %s", qPrintable(caption),
           qPrintable([&] {
             QStringList all;
             for (FlatButton* b : picker->findChildren<FlatButton*>()) all << b->caption();
             return all.join(u'|');
           }()));
  picker->close();
  return false;
}

}  // namespace

class PanelValuesSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // A pending change behind a disabled button is seen: the button's caption is a paler blue
  // while the value differs from the implant's, grey when it does not; its enabled partner keeps
  // the plain blue, and Cancel gives both back. The disabled button takes no click.
  void aPendingChangeShowsOnADisabledButton_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("disabled");
    QTest::addColumn<int>("enabled");
    QTest::newRow("19 rate in ms") << 19 << "rate" << int(Ctl::rate_ms_button) << int(Ctl::rate_bpm_button);
    QTest::newRow("16 rate in ms") << 16 << "rate" << int(Ctl::rate_ms_button) << int(Ctl::rate_bpm_button);
    QTest::newRow("5 sensed AV delay") << 5 << "pavi" << int(Ctl::sensed_av_delay_button)
                                       << int(Ctl::paced_av_delay_button);
  }
  void aPendingChangeShowsOnADisabledButton() {
    QFETCH(int, family);
    QFETCH(QString, field);
    QFETCH(int, disabled);
    QFETCH(int, enabled);
    const QColor grey(128, 128, 128), pale_blue(120, 150, 255), blue(0, 0, 255);
    AppOnSim a(family, 5150);
    QVERIFY(a.started_and_interrogated(family));
    FlatButton* off = a.w().panel()->button(Ctl(disabled));
    FlatButton* on = a.w().panel()->button(Ctl(enabled));
    QVERIFY(off && on && off->isVisible() && on->isVisible());
    QVERIFY(!off->isEnabled());
    QVERIFY(on->isEnabled());
    QCOMPARE(off->captionColour(), grey);
    QCOMPARE(on->captionColour(), kBlack);

    ParamSet& p = a.st().par;
    if (field == u"rate")
      p.rate_idx += p.rate_idx > 0 ? -1 : 1;
    else
      p.pavi_idx += p.pavi_idx > 0 ? -1 : 1;
    a.w().update_screen();
    QCOMPARE(a.panel()[Ctl(disabled)].colour, PanelColour::Blue);
    QVERIFY(!off->isEnabled());
    QCOMPARE(off->captionColour(), pale_blue);
    QCOMPARE(on->captionColour(), blue);
    const QString caption = off->caption();
    QTest::mouseClick(off, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(a.frames_taken());  // a picker would be open by now
    for (QWidget* top : QApplication::topLevelWidgets())
      QVERIFY2(!qobject_cast<PickerWindow*>(top) || !top->isVisible(), "a disabled button opened a picker");

    QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(off->captionColour(), grey, kLoadedWaitMs);
    QCOMPARE(on->captionColour(), kBlack);
    QVERIFY(off->caption() != caption);
  }

  // A dual-chamber plus implant, then one whose identification byte no family takes, then what
  // the clinic does next. The panel keeps no value of the implant before (mode and battery
  // included), no rule is checked over the blanks, and Program is not offered.
  void anImplantOfNoFamilyShowsNothingAndChecksNoRule_data() {
    QTest::addColumn<QString>("next");
    QTest::newRow("then Interrogate again") << "interrogate";
    QTest::newRow("then Program") << "program";
    QTest::newRow("then an implant of a known family") << "known";
  }
  void anImplantOfNoFamilyShowsNothingAndChecksNoRule() {
    QFETCH(QString, next);
    AppOnSim a(28, 4660);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    QCOMPARE(a.caption(Ctl::mode_button).trimmed(), QStringLiteral("DDD"));
    QVERIFY(label(a, Ctl::battery_label)->text().endsWith(QStringLiteral(" V")));
    const QSet<QString> unknown{QStringLiteral("Unknown Pacemaker"), QStringLiteral("Interrogation Error"),
                                QStringLiteral("Telemetry Error")};

    QVERIFY(control(a.sim(), "id-byte 99"));
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Unknown Pacemaker") >= 1 && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(a.w().windowTitle(), QStringLiteral("Unknown Model"));
    QCOMPARE(label(a, Ctl::model_label)->text(), QStringLiteral("Unknown Model"));
    QStringList kept;
    for (const QString& v : visible_values(a))
      if (!v.endsWith(QStringLiteral("=......"))) kept << v;
    QVERIFY2(kept.isEmpty(), qPrintable(kept.join(u' ')));
    QCOMPARE(a.caption(Ctl::mode_button), QStringLiteral("......"));
    QVERIFY2(!label(a, Ctl::battery_label)->text().contains(u'V'), qPrintable(label(a, Ctl::battery_label)->text()));
    QCOMPARE(text_colour(label(a, Ctl::battery_label)), kBlack);
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
    QVERIFY2(other_boxes(a, unknown).isEmpty(), qPrintable(other_boxes(a, unknown).join(u'|')));

    if (next == u"interrogate") {
      // The implant still answers to no family: whatever the exchange ends in, the clinician
      // gives up on it.
      a.box.answer("Interrogation Error", {2});
      a.box.answer("Telemetry Error", {2});
      const int asked = a.asked("Unknown Pacemaker");
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(a.asked("Unknown Pacemaker") > asked && !a.st().command_running, kLoadedWaitMs);
      QCOMPARE(a.caption(Ctl::mode_button), QStringLiteral("......"));
      QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    } else if (next == u"program") {
      const std::vector<int> held = sim_image(a.sim());
      const int programs = count_of(a.sim().log_text(), kProgramRequest);
      // Neither the button nor the menu entry takes a click: nothing goes out.
      QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
      QVERIFY(!a.w().action(QStringLiteral("tbprog"))->isEnabled());
      a.program();
      QCOMPARE(sim_image(a.sim()), held);
      QCOMPARE(count_of(a.sim().log_text(), kProgramRequest), programs);
    } else {
      QVERIFY(put_implant(a.sim(), 12, 300));
      QVERIFY(a.interrogate(12, 300));
      QVERIFY(a.caption(Ctl::mode_button).trimmed() != QStringLiteral("......"));
      QVERIFY(label(a, Ctl::battery_label)->text().endsWith(QStringLiteral(" V")));
      QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    }
    QVERIFY2(other_boxes(a, unknown).isEmpty(), qPrintable(other_boxes(a, unknown).join(u'|')));
  }

  // A battery byte below what the cell can still give, on every family that works the volts
  // out of one byte: the reading shows with EOL in red. "---" only for a byte above what the
  // cell can hold.
  void aBatteryBelowEndOfLifeShowsInRed_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("12, byte 1") << 12 << 34 << 1 << "1.23 EOL" << kRed;
    QTest::newRow("24, byte 40") << 24 << 34 << 40 << "1.46 EOL" << kRed;
    QTest::newRow("16, byte 80") << 16 << 43 << 80 << "1.79 EOL" << kRed;
    QTest::newRow("19, byte 60") << 19 << 43 << 60 << "1.61 EOL" << kRed;
    QTest::newRow("21, byte 2") << 21 << 43 << 2 << "1.24 EOL" << kRed;
    QTest::newRow("28, byte 0") << 28 << 43 << 0 << "1.23 EOL" << kRed;
    QTest::newRow("28, byte 81") << 28 << 43 << 81 << "1.8 EOL" << kRed;
    QTest::newRow("12, byte 255") << 12 << 34 << 255 << "---" << kBlack;
    QTest::newRow("28, byte 200") << 28 << 43 << 200 << "---" << kBlack;
  }
  void aBatteryBelowEndOfLifeShowsInRed() {
    QFETCH(int, family);
    QFETCH(int, element);
    QFETCH(int, byte);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    AppOnSim a(family, 700);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), family, 700, {{element, 0, byte}}));
    QVERIFY(a.interrogate(family, 700));
    QCOMPARE(label(a, Ctl::battery_label)->text(), shown);
    QCOMPARE(text_colour(label(a, Ctl::battery_label)), colour);
  }

  // A CRT plus implant whose image holds both Bivent and Rate Drop: Bivent stays, Rate Drop goes
  // off, and the change is named where the pending mark shows; Program sends what the panel shows.
  void biventStaysAndRateDropGoesNamed() {
    AppOnSim a(21, 500);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), 21, 500, {{38, 0x7F, 0x80}, {36, 0xFE, 0x01}}));
    QVERIFY(a.interrogate(21, 500));
    auto* bivent = qobject_cast<QCheckBox*>(a.w().panel()->widget(Ctl::bivent_box));
    auto* rate_drop = qobject_cast<QCheckBox*>(a.w().panel()->widget(Ctl::rate_drop_box));
    QVERIFY(bivent && rate_drop);
    QVERIFY(bivent->isChecked());
    QVERIFY(!rate_drop->isChecked());
    QVERIFY(!rate_drop->isEnabled());
    const QString named = QStringLiteral("Rate Drop off: not available with Bivent");
    QVERIFY2(a.w().windowTitle().contains(QStringLiteral("  * (") + named), qPrintable(a.w().windowTitle()));
    QVERIFY2(a.w().command_button(Ctl::program_button)->toolTip().contains(named),
             qPrintable(a.w().command_button(Ctl::program_button)->toolTip()));

    QVERIFY(program_sent(a));
    const std::vector<int> image = sim_image(a.sim());
    QCOMPARE(element(image, 38) & 0x80, 0x80);
    QCOMPARE(element(image, 36) & 0x01, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!a.w().windowTitle().contains(named), kLoadedWaitMs);
    QVERIFY(a.w().command_button(Ctl::program_button)->toolTip().isEmpty());
    QVERIFY(bivent->isChecked());
  }

  // A value the family screen changes itself (the mode or the model does not allow it) is
  // pending at once, named beside the title's mark and on Program's tool tip, and is what
  // Program sends.
  void aChangeTheScreenMakesIsNamedAndSent_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("sent_mask");  // the bits of `element` Program clears
    // Rate hysteresis index 3 held in DDD, where the hysteresis is the AV one.
    QTest::newRow("12 DDD rate hysteresis") << 12 << 23 << 0xF0 << 3 << "Hysteresis off: not available in DDD" << 0x0F;
    // Bivent held by a model without a left-ventricular output.
    QTest::newRow("28 Bivent") << 28 << 38 << 0x7F << 0x80 << "Bivent off: not available on this model" << 0x80;
  }
  void aChangeTheScreenMakesIsNamedAndSent() {
    QFETCH(int, family);
    QFETCH(int, element);
    QFETCH(int, keep);
    QFETCH(int, set);
    QFETCH(QString, named);
    QFETCH(int, sent_mask);
    AppOnSim a(family, 800);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), family, 800, {{element, keep, set}}));
    QVERIFY(a.interrogate(family, 800));
    QVERIFY2(a.w().windowTitle().contains(QStringLiteral("  * (") + named), qPrintable(a.w().windowTitle()));
    QVERIFY2(a.w().command_button(Ctl::program_button)->toolTip().contains(named),
             qPrintable(a.w().command_button(Ctl::program_button)->toolTip()));
    QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(program_sent(a));
    QCOMPARE(::e2e::element(sim_image(a.sim()), element) & sent_mask, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!a.w().windowTitle().contains(named), kLoadedWaitMs);
    QVERIFY(a.w().command_button(Ctl::program_button)->toolTip().isEmpty());
  }

  // Single-chamber rate-responsive implants in VVI with hysteresis on (element 21 bit 7, 10 bpm):
  // a mode without hysteresis picked switches it off, pending and named; VVI picked again gives
  // it back as the implant holds it, and Program then sends the implant's own set. Programmed
  // in the mode without it (by the wand's key), the implant's hysteresis goes off as named.
  void hysteresisOverAModeWithoutItIsNamedOrGivenBack_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("then");
    for (int family : {13, 25, 27, 29, 30}) {
      QTest::newRow(qPrintable(QStringLiteral("%1, VVI again, Program").arg(family))) << family << "back";
      QTest::newRow(qPrintable(QStringLiteral("%1, wand key in VOO").arg(family))) << family << "key";
    }
  }
  void hysteresisOverAModeWithoutItIsNamedOrGivenBack() {
    QFETCH(int, family);
    QFETCH(QString, then);
    AppOnSim a(family, 810);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), family, 810, {{19, 0x07, 88}, {21, 0x3F, 0x80}, {22, 0, 5}}));
    const std::vector<int> read = sim_image(a.sim());
    QVERIFY(a.interrogate(family, 810));
    QCOMPARE(a.caption(Ctl::hysteresis_button), QStringLiteral(" 10 bpm"));
    QCOMPARE(a.st().params_changed, 0);

    QVERIFY(pick(a, Ctl::mode_button, QStringLiteral("VOO")));
    const QString named = QStringLiteral("Hysteresis off: not available in VOO");
    QVERIFY2(a.w().windowTitle().contains(QStringLiteral("  * (") + named), qPrintable(a.w().windowTitle()));
    QVERIFY2(a.w().command_button(Ctl::program_button)->toolTip().contains(named),
             qPrintable(a.w().command_button(Ctl::program_button)->toolTip()));
    QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());

    std::vector<int> expected = read;
    if (then == u"back") {
      QVERIFY(pick(a, Ctl::mode_button, QStringLiteral("VVI")));
      QCOMPARE(a.caption(Ctl::hysteresis_button), QStringLiteral(" 10 bpm"));
      QCOMPARE(a.w().panel()->button(Ctl::hysteresis_button)->foreColour(), PanelColour::Black);
      QCOMPARE(a.st().params_changed, 0);
      QVERIFY2(!a.w().windowTitle().contains(u'*'), qPrintable(a.w().windowTitle()));
      QVERIFY(program_sent(a));
    } else {
      const int before = count_of(a.sim().log_text(), kProgramRequest);
      QVERIFY(control(a.sim(), "key program"));
      QVERIFY(QTest::qWaitFor(
          [&] { return count_of(a.sim().log_text(), kProgramRequest) > before && !a.st().command_running; }, kLoadedWaitMs));
      expected[0] = (expected[0] & 0x07) | 80;  // VOO
      expected[2] &= ~0x80;
      QTRY_VERIFY_WITH_TIMEOUT(!a.w().windowTitle().contains(named), kLoadedWaitMs);
    }
    const std::vector<int> held = sim_image(a.sim());
    for (int e = 19; e <= 29; ++e) QCOMPARE(element(held, e), element(expected, e));
    QVERIFY2(other_boxes(a, {}).isEmpty(), qPrintable(other_boxes(a, {}).join(u'|')));
  }

  // Family 6 in each mode that paces the left ventricle: Bivent switched on by the clinician
  // (the panel's Bivent button, by mouse) shows the LV group with no rule box and nothing red,
  // and the wand's program key sends it; read again, it stands as sent.
  void biventSwitchedOnIsProgrammedOnFamily6_data() {
    QTest::addColumn<int>("mode_code");
    QTest::addColumn<QString>("mode");
    QTest::newRow("DDD") << 48 << "DDD";
    QTest::newRow("VDD") << 33 << "VDD";
    QTest::newRow("DOO") << 40 << "DOO";
    QTest::newRow("DDI") << 34 << "DDI";
  }
  void biventSwitchedOnIsProgrammedOnFamily6() {
    QFETCH(int, mode_code);
    QFETCH(QString, mode);
    AppOnSim a(6, 820);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), 6, 820, {{24, 0x40, mode_code}}));
    const std::vector<int> read = sim_image(a.sim());
    QVERIFY(a.interrogate(6, 820));
    QCOMPARE(a.caption(Ctl::mode_button).trimmed(), mode);
    QCOMPARE(a.caption(Ctl::bivent_button).trimmed(), QStringLiteral("OFF"));
    a.box.asked.clear();

    QTest::mouseClick(a.w().panel()->button(Ctl::bivent_button), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(a.caption(Ctl::bivent_button).trimmed(), QStringLiteral("ON"));
    for (Ctl c : {Ctl::lv_amplitude_button, Ctl::lv_pulse_width_button})
      QVERIFY2(a.w().panel()->button(c)->isVisibleTo(a.w().panel()), PanelModel::key(c).toUtf8());
    QVERIFY2(a.box.asked.empty(), a.box.asked.empty() ? "" : a.box.asked.front().text.c_str());
    for (FlatButton* b : a.w().panel()->findChildren<FlatButton*>())
      QVERIFY2(!b->isVisibleTo(a.w().panel()) || b->foreColour() != PanelColour::Red, qPrintable(b->objectName()));
    QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());

    const int before = count_of(a.sim().log_text(), kProgramRequest);
    QVERIFY(control(a.sim(), "key program"));
    QVERIFY(QTest::qWaitFor(
        [&] { return count_of(a.sim().log_text(), kProgramRequest) > before && !a.st().command_running; }, kLoadedWaitMs));
    std::vector<int> expected = read;
    expected[24 - 19] |= 0x80;
    const std::vector<int> held = sim_image(a.sim());
    for (int e = 19; e <= 29; ++e) QCOMPARE(element(held, e), element(expected, e));

    QVERIFY(a.interrogate(6, 820));
    QCOMPARE(a.caption(Ctl::bivent_button).trimmed(), QStringLiteral("ON"));
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY2(a.box.asked.empty(), a.box.asked.empty() ? "" : a.box.asked.front().text.c_str());
  }

  // Families 5 to 8 and 10: the atrial refractory period chosen above the PVARP in AAI, then DOO,
  // then Program. The rule refuses the pair in its own words, marks the two buttons where the
  // clinician can choose again, and nothing is sent; no box names an internal value.
  void aRefractoryAboveThePvarpIsRefusedByTheRule_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addColumn<QString>("then");  // a mode that hides both buttons; VDD implants have no DOO
    QTest::newRow("family 5, DOO") << 5 << 900 << "DOO";
    QTest::newRow("family 6, DOO") << 6 << 900 << "DOO";
    QTest::newRow("family 7, DOO") << 7 << 900 << "DOO";
    QTest::newRow("family 8, VOO") << 8 << 900 << "VOO";
    QTest::newRow("family 10, VOO") << 10 << 41500 << "VOO";
  }
  void aRefractoryAboveThePvarpIsRefusedByTheRule() {
    QFETCH(int, family);
    QFETCH(int, serial);
    QFETCH(QString, then);
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const int programs = count_of(a.sim().log_text(), kProgramRequest);
    QVERIFY(pick(a, Ctl::mode_button, QStringLiteral("AAI")));
    const int pvarp_ms = a.caption(Ctl::pvarp_button).trimmed().split(u' ').first().toInt();
    QVERIFY(pvarp_ms > 0);
    // The longest refractory period the picker offers, which is above the PVARP.
    PickerWindow* picker = open_picker(a, Ctl::refractory_button);
    QVERIFY(picker);
    FlatButton* longest = nullptr;
    for (FlatButton* b : picker->findChildren<FlatButton*>())
      if (b->isVisible() && b->isEnabled() && (!longest || b->caption().toInt() > longest->caption().toInt())) longest = b;
    QVERIFY(longest && longest->caption().toInt() > pvarp_ms);
    QTest::mouseClick(longest, Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY_WITH_TIMEOUT(!picker->isVisible(), kLoadedWaitMs);
    a.box.asked.clear();
    QVERIFY(pick(a, Ctl::mode_button, then));

    QCOMPARE(a.asked("A Ref can't be greater than PVARP"), 1);
    for (Ctl c : {Ctl::refractory_button, Ctl::pvarp_button}) {
      QVERIFY2(a.w().panel()->button(c)->isVisibleTo(a.w().panel()), PanelModel::key(c).toUtf8());
      QCOMPARE(a.panel()[c].colour, PanelColour::Red);
    }
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    a.program();  // a disabled button takes no click
    QCOMPARE(count_of(a.sim().log_text(), kProgramRequest), programs);
    for (const MessageRequest& r : a.box.asked)
      QVERIFY2(r.text.find("_idx") == std::string::npos, r.text.c_str());
  }
};

QTEST_MAIN(PanelValuesSim)
#include "qtest_panel_values_sim.moc"

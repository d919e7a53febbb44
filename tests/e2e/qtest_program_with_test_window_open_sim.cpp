// The threshold window open, no step taken: a value the test sets or lowers (a pulse width, a
// sensitivity, an amplitude) or its row shows (an AV delay, the upper rate) chosen on the main window, then Program by the panel's button, the toolbar's or the wand's key.
// Nothing of the test has reached the implant, so what the panel shows pending is what Program
// sends: the implant then holds the value chosen, the panel shows it black with nothing pending,
// and a read after shows the same; never "Programming OK" over a value the implant does not hold.
// An edit made before the window opened, which the test set aside (the panel showed the implant's
// value in its place), is not sent by that Program: it comes back pending after it.
// Oracles: the simulator's image (only the field chosen changed, and to the code the picker's
// caption names), the real window's captions, colours and title, a fresh read.

#include <QRegularExpression>
#include <QTest>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

using namespace e2e;
using pickers::PickerKind;

namespace {

enum class By { panel, toolbar, wand_key };

struct Case {
  const char* name;
  int family;
  Ctl button;           // the value chosen
  PickerKind kind;      // its picker
  double chosen;        // its caption's number; 0: the first the picker offers above the one held, -1: other than it
  int elements;         // the image elements it changes
  QList<By> by;
};

// The number a caption begins with (".07 ms" is 0.07).
double number_in(const QString& caption) {
  return QRegularExpression(QStringLiteral("\\d*\\.?\\d+")).match(caption).captured().toDouble();
}

QString shown(AppOnSim& a, Ctl c) {
  const PanelColour k = a.panel()[c].colour;
  return a.caption(c).trimmed() + (k == PanelColour::Black ? " black" : k == PanelColour::Blue ? " blue" : " other");
}
bool pending_marked(AppOnSim& a) { return a.w().windowTitle().contains(QStringLiteral("  *")); }

}  // namespace

Q_DECLARE_METATYPE(By)
Q_DECLARE_METATYPE(Case)

class ProgramWithTestWindowOpenSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void theValueShownPendingIsSent_data() {
    QTest::addColumn<Case>("c");
    QTest::addColumn<By>("by");
    // 28: the ventricular pulse width 0.07 ms (the implant's power-on set holds 0.4 ms); 7: the
    // ventricular pulse width 0.1 ms; 12: the atrial one 0.07 ms (ARC off, element 26 bit 7, so
    // that DDD switches nothing itself); 6: the paced AV delay 78 ms (the power-on set holds
    // 141 ms; the rate's interval count, which leaves the AV delay out, changes with it), the
    // upper rate (the dynamic AV delay's two rates, off, follow it), the ventricular sensitivity
    // and amplitude.
    const QList<By> all{By::panel, By::toolbar, By::wand_key};
    const Case cases[] = {
        {"V pulse width", 28, Ctl::ventricular_pulse_width_button, PickerKind::Fp, 0.07, 1, all},
        {"V pulse width", 7, Ctl::ventricular_pulse_width_button, PickerKind::Fp, 0.1, 1, all},
        {"A pulse width", 12, Ctl::pulse_width_button, PickerKind::Fp, 0.07, 1, all},
        {"paced AV delay", 6, Ctl::paced_av_delay_button, PickerKind::av_delay_picker, 78, 2, {By::panel, By::wand_key}},
        {"upper rate", 6, Ctl::upper_rate_button, PickerKind::Furd, 0, 3, {By::panel}},
        {"V sensitivity", 6, Ctl::ventricular_sensitivity_button, PickerKind::Fsn, 0, 1, {By::wand_key}},
        {"V amplitude", 6, Ctl::ventricular_amplitude_button, PickerKind::Fam, -1, 1, {By::toolbar}},
    };
    const auto by_name = [](By by) {
      return by == By::panel ? "the panel's Program" : by == By::toolbar ? "the toolbar's Program" : "the wand's Program key";
    };
    for (const Case& c : cases)
      for (By by : c.by)
        QTest::addRow("%d, %s, %s", c.family, c.name, by_name(by)) << c << by;
  }
  void theValueShownPendingIsSent() {
    QFETCH(Case, c);
    QFETCH(By, by);
    const int serial = 4660 + c.family;
    AppOnSim a(c.family, serial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    if (c.family == 12) QVERIFY(put_implant(a.sim(), c.family, serial, {{26, 0x7F, 0}}));
    QVERIFY(a.interrogate(c.family, serial));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    QVERIFY(!pending_marked(a));
    const std::vector<int> read = sim_image(a.sim());
    const QString held = a.caption(c.button).trimmed();
    QVERIFY(number_in(held) != c.chosen);
    const auto wanted = [&](const QString& t) {
      if (c.chosen > 0) return number_in(t) == c.chosen;
      return !t.trimmed().isEmpty() && (c.chosen < 0 ? number_in(t) != number_in(held) : number_in(t) > number_in(held));
    };

    QVERIFY(a.toolbar(9));
    QVERIFY(QTest::qWaitFor([&] { return a.app().threshold_window() != nullptr; }, kLoadedWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(choose_where(a, c.button, c.kind, wanted));
    QTRY_VERIFY_WITH_TIMEOUT(wanted(a.caption(c.button)), kLoadedWaitMs);
    const QString chosen = a.caption(c.button).trimmed();
    QCOMPARE(shown(a, c.button), chosen + " blue");
    QVERIFY(pending_marked(a));

    const std::size_t mark = a.sim().log_text().size();
    switch (by) {
      case By::panel:
        QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs));
        QTest::mouseClick(a.w().command_button(Ctl::program_button), Qt::LeftButton);
        break;
      case By::toolbar: QVERIFY(a.toolbar(3)); break;
      case By::wand_key: QVERIFY(a.key_handled("program")); break;
    }
    QVERIFY(QTest::qWaitFor([&] { return received_since(a.sim(), mark, "04 ") == 1 && !a.st().command_running; },
                            kLoadedWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window(); }, kLoadedWaitMs));
    QVERIFY(a.settled());
    const std::vector<int> now = sim_image(a.sim());
    // The value chosen alone went in.
    const QList<int> changed = differing(read, now);
    QString seen;
    for (int e : changed) seen += QStringLiteral(" %1: %2 -> %3").arg(e).arg(read[e - 19]).arg(now[e - 19]);
    QVERIFY2(changed.size() == c.elements, qPrintable(seen));
    QCOMPARE(shown(a, c.button), chosen + " black");
    QVERIFY2(!pending_marked(a), qPrintable(a.w().windowTitle()));
    QVERIFY(read_by(a, c.family, serial, false));
    QCOMPARE(shown(a, c.button), chosen + " black");
    QCOMPARE(sim_image(a.sim()), now);
  }

  // A rate chosen and not yet programmed, then the threshold window: the test sets the rate
  // aside and the panel shows the implant's. A pulse width chosen on the main window while the
  // window is open, then Program by the panel's button, the toolbar's or the wand's key. What goes
  // out is what the panel showed: the implant's image is the one a programming of that pulse
  // width alone gives (made first, with no test, as the oracle), without the rate set aside; the
  // rate then comes back shown pending (blue, the title's "  *"), as the window's own close gives
  // it back, and the next Program sends it.
  //
  // Refused (the simulator's reason 100, the box's Cancel; or 79, as addressed to another implant,
  // and "Interrogate?" answered No), the programming leaves the implant as it was: the pulse width
  // stays pending, and the rate set aside comes back pending as well.
  void anEditSetAsideByTheTestIsNotSent_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<By>("by");
    QTest::addColumn<int>("refusal");
    for (const int family : {2, 5, 8, 12, 19})
      for (const By by : {By::panel, By::toolbar, By::wand_key})
        QTest::addRow("%d, %s", family,
                      by == By::panel ? "the panel's Program" : by == By::toolbar ? "the toolbar's Program" : "the wand's Program key")
            << family << by << 0;
    for (const int family : {5, 12})
      for (const int refusal : {100, 79})
        QTest::addRow("%d, the panel's Program, refused (%d)", family, refusal) << family << By::panel << refusal;
  }
  void anEditSetAsideByTheTestIsNotSent() {
    QFETCH(int, family);
    QFETCH(By, by);
    QFETCH(int, refusal);
    const int serial = 4660 + family;
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    // 12: ARC off (element 26 bit 7), so that its DDD switches nothing itself.
    if (family == 12) QVERIFY(put_implant(a.sim(), family, serial, {{26, 0x7F, 0}}));
    QVERIFY(a.interrogate(family, serial));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    QVERIFY(!pending_marked(a));
    Ctl pw = Ctl::pulse_width_button;
    if (!a.w().panel()->button(pw)->isVisible()) pw = Ctl::ventricular_pulse_width_button;
    QVERIFY(a.w().panel()->button(pw)->isVisible());
    const QString pw_read = a.caption(pw).trimmed();
    const QString rate_read = a.caption(Ctl::rate_bpm_button).trimmed();
    const auto reads = [](double n) { return [n](const QString& t) { return !t.trimmed().isEmpty() && number_in(t) == n; }; };

    // The oracle: the pulse width alone programmed with no test, then programmed back.
    QVERIFY(choose_where(a, pw, PickerKind::Fp, [&](const QString& t) {
      return !leading_number(t).isEmpty() && number_in(t) != number_in(pw_read);
    }));
    QTRY_VERIFY_WITH_TIMEOUT(a.caption(pw).trimmed() != pw_read, kLoadedWaitMs);
    const QString pw_chosen = a.caption(pw).trimmed();
    QVERIFY(program(a));
    const std::vector<int> oracle = sim_image(a.sim());
    QVERIFY(choose_where(a, pw, PickerKind::Fp, reads(number_in(pw_read))));
    QTRY_VERIFY_WITH_TIMEOUT(a.caption(pw).trimmed() == pw_read, kLoadedWaitMs);
    QVERIFY(program(a));
    QVERIFY(differing(oracle, sim_image(a.sim())).size() > 0);
    QVERIFY(!pending_marked(a));

    // The rate chosen, pending; the threshold window sets it aside.
    QVERIFY(pick_rate(a, rate_read, 1));
    QTRY_VERIFY_WITH_TIMEOUT(a.caption(Ctl::rate_bpm_button).trimmed() != rate_read, kLoadedWaitMs);
    const QString rate_chosen = a.caption(Ctl::rate_bpm_button).trimmed();
    QCOMPARE(shown(a, Ctl::rate_bpm_button), rate_chosen + " blue");
    QVERIFY(a.toolbar(9));
    QVERIFY(QTest::qWaitFor([&] { return a.app().threshold_window() != nullptr; }, kLoadedWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QCOMPARE(shown(a, Ctl::rate_bpm_button), rate_read + " black");
    QVERIFY(!pending_marked(a));

    // The pulse width chosen on the main window, shown pending; then Program.
    QVERIFY(choose_where(a, pw, PickerKind::Fp, reads(number_in(pw_chosen))));
    QTRY_VERIFY_WITH_TIMEOUT(a.caption(pw).trimmed() == pw_chosen, kLoadedWaitMs);
    QCOMPARE(shown(a, pw), pw_chosen + " blue");
    QCOMPARE(shown(a, Ctl::rate_bpm_button), rate_read + " black");
    const std::vector<int> before = sim_image(a.sim());
    if (refusal) {
      QVERIFY(control(a.sim(), "refuse-next 4 " + std::to_string(refusal)));
      a.box.answer("Programming Error", {2});
      a.box.answer("Interrogate?", {2});
    }
    const std::size_t mark = a.sim().log_text().size();
    switch (by) {
      case By::panel:
        QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs));
        QTest::mouseClick(a.w().command_button(Ctl::program_button), Qt::LeftButton);
        break;
      case By::toolbar: QVERIFY(a.toolbar(3)); break;
      case By::wand_key: QVERIFY(a.key_handled("program")); break;
    }
    QVERIFY(QTest::qWaitFor([&] { return received_since(a.sim(), mark, "04 ") == 1 && !a.st().command_running; },
                            kLoadedWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window(); }, kLoadedWaitMs));
    QVERIFY(a.settled());
    QCOMPARE(received_since(a.sim(), mark, "04 "), 1);
    QCOMPARE(a.asked("went with the test"), 0);
    if (refusal) {
      QCOMPARE(a.asked(refusal == 79 ? "Interrogate?" : "Programming Error"), 1);
      QCOMPARE(image_differs(before, sim_image(a.sim())), QString());
      QCOMPARE(shown(a, pw), pw_chosen + " blue");
      QCOMPARE(shown(a, Ctl::rate_bpm_button), rate_chosen + " blue");
      QVERIFY2(pending_marked(a), qPrintable(a.w().windowTitle()));
      return;
    }
    QCOMPARE(image_differs(oracle, sim_image(a.sim())), QString());
    // The pulse width is the implant's; the rate set aside waits again.
    QCOMPARE(shown(a, pw), pw_chosen + " black");
    QCOMPARE(shown(a, Ctl::rate_bpm_button), rate_chosen + " blue");
    QVERIFY2(pending_marked(a), qPrintable(a.w().windowTitle()));

    // And the next Program sends it.
    QVERIFY(program(a));
    QVERIFY(differing(oracle, sim_image(a.sim())).size() > 0);
    QCOMPARE(shown(a, Ctl::rate_bpm_button), rate_chosen + " black");
    QVERIFY(!pending_marked(a));
  }
};

QTEST_MAIN(ProgramWithTestWindowOpenSim)
#include "qtest_program_with_test_window_open_sim.moc"

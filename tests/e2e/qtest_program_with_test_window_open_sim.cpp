// The threshold window open, no step taken: a value the test's row also shows (a pulse width)
// chosen on the main window, then Program by the panel's button, the toolbar's or the wand's key.
// Nothing of the test has reached the implant, so what the panel shows pending is what Program
// sends: the implant then holds the value chosen, the panel shows it black with nothing pending,
// and a read after shows the same; never "Programming OK" over a value the implant does not hold.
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
  int family;
  Ctl button;       // the pulse width chosen
  double chosen;    // its caption's number
};

// The number a caption begins with (".07 ms" is 0.07).
double number_in(const QString& caption) {
  return QRegularExpression(QStringLiteral("\\d*\\.?\\d+")).match(caption).captured().toDouble();
}

// The elements at which two images differ.
QList<int> differing(const std::vector<int>& a, const std::vector<int>& b) {
  QList<int> out;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) out << int(19 + i);
  return out;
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
    // that DDD switches nothing itself).
    const Case cases[] = {{28, Ctl::ventricular_pulse_width_button, 0.07},
                          {7, Ctl::ventricular_pulse_width_button, 0.1},
                          {12, Ctl::pulse_width_button, 0.07}};
    for (const Case& c : cases)
      for (const auto& [by, name] : {std::pair{By::panel, "the panel's Program"}, {By::toolbar, "the toolbar's Program"},
                                     {By::wand_key, "the wand's Program key"}})
        QTest::addRow("%d, %s", c.family, name) << c << by;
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

    QVERIFY(a.toolbar(9));
    QVERIFY(QTest::qWaitFor([&] { return a.app().threshold_window() != nullptr; }, kLoadedWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(choose_where(a, c.button, PickerKind::Fp, [&](const QString& t) { return number_in(t) == c.chosen; }));
    QTRY_COMPARE_WITH_TIMEOUT(number_in(a.caption(c.button)), c.chosen, kLoadedWaitMs);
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
    // The pulse width alone went in.
    QCOMPARE(differing(read, now).size(), 1);
    QCOMPARE(shown(a, c.button), chosen + " black");
    QVERIFY2(!pending_marked(a), qPrintable(a.w().windowTitle()));
    QVERIFY(read_by(a, c.family, serial, false));
    QCOMPARE(shown(a, c.button), chosen + " black");
    QCOMPARE(sim_image(a.sim()), now);
  }
};

QTEST_MAIN(ProgramWithTestWindowOpenSim)
#include "qtest_program_with_test_window_open_sim.moc"

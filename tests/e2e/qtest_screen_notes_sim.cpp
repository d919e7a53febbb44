// What the panel says of the implant in hand through the real main window on the simulated
// interface: a change the family screen made itself is named by why it stands after the
// clinician's next choices, and a battery read below what its cell can give shows as past its
// end of life on the single-chamber rate-responsive families too.

#include <QLabel>

#include "app_on_sim.h"
#include "picker_steps.h"

using namespace e2e;

namespace {

const QColor kRed(255, 0, 0);

QLabel* label(AppOnSim& a, Ctl c) { return qobject_cast<QLabel*>(a.w().panel()->widget(c)); }

}  // namespace

class ScreenNotesSim : public QObject {
  Q_OBJECT

 private slots:
  // A rate hysteresis and ARC read in DDD, where the hysteresis is the AV one: the screen clears
  // both. The clinician goes to VVI, where the hysteresis would be allowed, then to DDI and DDD,
  // where it is not: the names follow, on the title and on Program, and Program sends what the
  // panel shows.
  void theNameOfAScreenChangeFollowsTheMode() {
    AppOnSim a(12, 810);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), 12, 810, {{23, 0xF0, 3}, {26, 0x7F, 0x80}}));
    QVERIFY(a.interrogate(12, 810));
    QCOMPARE(a.caption(Ctl::mode_button).trimmed(), QStringLiteral("DDD"));
    struct Step {
      const char* mode;
      const char* named;
    };
    // The simulated implant also holds ARC on, which no mode without rate response keeps.
    const Step steps[] = {
        {"VVI", "Hysteresis off: was not available in DDD; ARC off: not available in VVI"},
        {"DDI", "Hysteresis off: not available in DDI; ARC off: not available in DDI"},
        {"DDD", "Hysteresis off: not available in DDD; ARC off: not available in DDD"}};
    for (const Step& s : steps) {
      QVERIFY2(pick_mode(a, QString::fromLatin1(s.mode)), s.mode);
      QCOMPARE(title_note(a), QString::fromLatin1(s.named));
      QCOMPARE(a.w().command_button(Ctl::program_button)->toolTip(), QString::fromLatin1(s.named));
    }
    QVERIFY(program(a));
    const std::vector<int> image = sim_image(a.sim());
    QCOMPARE(element(image, 23) & 0x0F, 0);
    QCOMPARE(element(image, 26) & 0x80, 0);
    QTRY_VERIFY_WITH_TIMEOUT(title_note(a).isEmpty(), kLoadedWaitMs);
    QVERIFY(a.w().command_button(Ctl::program_button)->toolTip().isEmpty());
  }

  // A battery byte that gives less than a cell can hold, without the implant's own ERI or EOL
  // flag: the volts show with EOL in red on every single-chamber rate-responsive family.
  void aBatteryBelowWhatTheCellGivesShowsEndOfLife_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("shown");
    QTest::newRow("13, byte 0") << 13 << 0 << " 1.22 V EOL";
    QTest::newRow("25, byte 40") << 25 << 40 << " 1.45 V EOL";
    QTest::newRow("27, byte 81") << 27 << 81 << " 1.79 V EOL";
    QTest::newRow("29, byte 10") << 29 << 10 << " 1.27 V EOL";
    QTest::newRow("30, byte 60") << 30 << 60 << " 1.6 V EOL";
  }
  void aBatteryBelowWhatTheCellGivesShowsEndOfLife() {
    QFETCH(int, family);
    QFETCH(int, byte);
    QFETCH(QString, shown);
    AppOnSim a(family, 820);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), family, 820, {{30, 0, byte}, {31, 0xF9, 0}}));
    QVERIFY(a.interrogate(family, 820));
    QCOMPARE(label(a, Ctl::battery_label)->text(), shown);
    QCOMPARE(label(a, Ctl::battery_label)->palette().color(QPalette::WindowText), kRed);
  }
};

QTEST_MAIN(ScreenNotesSim)
#include "qtest_screen_notes_sim.moc"

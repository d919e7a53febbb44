// A picker's question box, or the Auto Measure dialog's, left open while the wand's key reads the
// implant under the wand, then answered with OK, as a clinic runs it on the real main window and
// its own message boxes against the simulated interface. The choice was made for the implant in
// hand when the box opened: the OK stores nothing, the picker is closed once another implant is
// read, and Program then sends the new implant's image unchanged (read back from the simulator's
// image, by the layout tables).

#include <QtTest>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/options_window.h"

using namespace e2e;
using pickers::PickerKind;
using pickers::PickerWindow;

namespace {

// Layout tables. Family 9: element 19 bit 7 Auto Measure, element 21 bits 5..0 the amplitude
// code. Family 25: element 19 bits 7..3 the mode (VVI 88), element 21 the amplitude code (bit 4
// inverted below index 32), element 24 bit 7 Auto Measure. Plus families: element 19 the mode
// (DDD 124), elements 21 and 22 bits 4..0 the atrial and ventricular amplitude indexes, element
// 36 bit 7 ventricular and bit 2 atrial Auto Measure, bit 4 VSP.
int entry_code(int j) { return j == 15 ? 0 : j == 31 ? 16 : j == 47 ? 32 : j + 1; }
int single_rr_code(int i) { return i < 32 ? entry_code(i) ^ 16 : entry_code(i); }
constexpr int kVamOn = 0x80;
constexpr int kAamOn = 0x04;
constexpr int kVspOn = 0x10;
constexpr int k44V = 18;
constexpr int k5V = 20;

// The implant set up for the choice whose box is asked (family 9, 25, 21 or 28).
std::vector<Bits> setup_of(int family, bool options) {
  if (family == 9) return {{19, 0xFF, 0x80}, {21, 0xC0, entry_code(21)}};  // AM on at 3.5 V
  if (family == 25) return {{19, 7, 88}, {21, 0x80, single_rr_code(21)}, {24, 0xFF, 0x80}};
  if (options)  // DDD at 5 V in both chambers, AM and VSP off
    return {{19, 0, 124}, {21, 0xE0, k5V}, {22, 0xE0, k5V}, {36, ~(kAamOn | kVamOn | kVspOn) & 0xFF, 0}};
  // DDD at 4.4 V with AM on in both chambers
  return {{19, 0, 124}, {21, 0xE0, k44V}, {22, 0xE0, k44V},
          {36, ~(kAamOn | kVamOn | kVspOn) & 0xFF, kAamOn | kVamOn | kVspOn}};
}

}  // namespace

class PickerBoxWandSim : public QObject {
  Q_OBJECT

  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void okAfterTheWandReadAnImplantStoresNothing_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("choice");  // "amplitude <caption>", "mode <caption>", "options"
    QTest::addColumn<QString>("says");    // the box begins so
    QTest::addColumn<int>("next");        // the family read while the box is open
    const QString am_off_45 = QStringLiteral("Auto measure will be OFF above 4.5 Volts");
    const QString am_off_mode = QStringLiteral("AM will be OFF, Please check Amplitude is at safe value");
    const QString a_am_off = QStringLiteral("A AM will be OFF");
    const QString vsp = QStringLiteral("VSP will be ON");
    // Another family of the same group, same serial number.
    QTest::newRow("family 9 amplitude, then 11") << 9 << "amplitude 4.7" << am_off_45 << 11;
    QTest::newRow("family 25 mode, then 27") << 25 << "mode VOO" << am_off_mode << 27;
    QTest::newRow("family 21 amplitude, then 28") << 21 << "amplitude 5" << a_am_off << 28;
    QTest::newRow("family 28 options, then 21") << 28 << "options" << vsp << 21;
    // The same implant read again, its values as the implant holds them.
    QTest::newRow("family 9 amplitude, read again") << 9 << "amplitude 4.7" << am_off_45 << 9;
    QTest::newRow("family 21 options, read again") << 21 << "options" << vsp << 21;
  }
  void okAfterTheWandReadAnImplantStoresNothing() {
    QFETCH(int, family);
    QFETCH(QString, choice);
    QFETCH(QString, says);
    QFETCH(int, next);
    const int serial = 4830;
    const bool options = choice == QLatin1String("options");
    const bool same = next == family;
    AppOnSim a(family, serial, true);
    for (const Bits& b : setup_of(family, options)) QVERIFY(put(a, b.element, b.keep, b.set));
    QVERIFY(a.started_and_interrogated(family));
    if (!same) QVERIFY(put_implant(a.sim(), next, serial));
    const std::vector<int> under_wand = sim_image(a.sim());
    const int readings = count_of(a.sim().log_text(), "rx 01 ");

    // The box: once it shows, the wand's key; once the implant is read, OK.
    MessageBoxWindow& boxes = a.app().message_box_window();
    bool keyed = false, answered = false;
    int waited = 0;  // looks at the open box since the key, while the reading has not come
    QTimer hand;
    hand.setInterval(10);
    QObject::connect(&hand, &QTimer::timeout, [&] {
      MessageBoxDialog* box = boxes.current();
      if (!box || !box->isVisible()) return;
      if (!box->text_label()->text().startsWith(says)) {
        QTest::mouseClick(box->first_button(), Qt::LeftButton);  // the reading's own notices
        return;
      }
      if (!keyed) {
        keyed = true;
        a.sim().command("key interrogate");
        return;
      }
      // The reading may run under the box or wait until it is answered; either way OK comes.
      constexpr int kLooks = 300;
      const bool read = !a.st().command_running && count_of(a.sim().log_text(), "rx 01 ") > readings;
      if (!read && ++waited < kLooks) return;
      answered = true;
      QTest::mouseClick(box->first_button(), Qt::LeftButton);
    });
    hand.start();

    PickerWindow* picker = nullptr;
    pickers::OptionsWindow* dialog = nullptr;
    if (options) {
      QTest::mouseClick(a.w().panel()->button(Ctl::auto_measure_button), Qt::LeftButton, {}, QPoint(5, 5));
      dialog = a.app().pickers().options_window();
      QVERIFY(dialog);
      QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 3000);
      QVERIFY(dialog->chk1()->isVisible() && !dialog->chk1()->isChecked());
      QTest::mouseClick(dialog->chk1(), Qt::LeftButton, {}, QPoint(8, dialog->chk1()->height() / 2));
      QTest::mouseClick(dialog->ok_button(), Qt::LeftButton);
    } else {
      const bool mode = choice.startsWith(QLatin1String("mode"));
      const QString caption = choice.section(' ', 1);
      const PickerKind kind = mode ? PickerKind::fmd : PickerKind::Fam;
      QVERIFY(choose_where(a, mode ? Ctl::mode_button : Ctl::amplitude_button, kind,
                           [&](const QString& c) { return c.trimmed().section(' ', 0, 0) == caption; }));
      picker = a.app().pickers().window(kind);
    }
    QTRY_VERIFY_WITH_TIMEOUT(answered, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.visible() && !a.st().command_running &&
                                 count_of(a.sim().log_text(), "rx 01 ") > readings,
                             10000);
    QCOMPARE(a.st().model_code, next);
    QCOMPARE(a.st().serial_no, serial);

    // Nothing of the choice reached the implant in hand.
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY(a.st().par == a.st().pm);
    if (!same) {
      if (picker) QVERIFY(!picker->isVisible() && !picker->model().is_open());
      if (dialog) QVERIFY(!dialog->isVisible());
    }
    QVERIFY(program(a));
    QCOMPARE(sim_image(a.sim()), under_wand);
  }
};

QTEST_MAIN(PickerBoxWandSim)
#include "qtest_picker_box_wand_sim.moc"

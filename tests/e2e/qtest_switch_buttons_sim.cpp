// The panel's switch buttons (dynamic AV delay, the three polarities, Bivent) as a clinic uses
// them on the real main window against the simulated interface, on every family that shows them,
// each switched on and off: what Program sends is what the implant then holds, byte for byte as
// the layout tables put it, and the panel shows it black with nothing pending. Dynamic AV delay ON
// with its three steps equal has no image (a read would find it off): refused, the switch stays
// pending (blue, "  *") and the implant keeps what it held.
// And an edit made while the threshold window is open, then Program: it goes out and is held; an
// edit the test set aside as it began is not sent, and waits again after it.

#include <QTest>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

// Layout tables of families 5, 6, 7, 8 and 10. Element 19: high nibble the paced AV delay index
// + 1, low nibble the first dynamic step; element 20: low nibble the second step, high nibble the
// third (family 6: the A-LV delay); element 24 bit 7 the atrial polarity (family 6 Bivent, family 8
// the ventricular one again), bit 6 the ventricular polarity; element 25 bit 7 the sensing
// polarity; element 26 bits 5..0 the upper rate code; elements 27 and 28 bits 5..0 the dynamic
// rate codes (28 bits 7..6 the amplitudes).
constexpr int kDelays = 19, kSteps = 20, kPolarities = 24, kRate = 25, kUpper = 26, kDyn1 = 27, kDyn2 = 28;

// The dynamic AV delay on as the image holds it: paced delay and first step index 5, then 4, 3.
const QList<int> kDynamicOn{kDelays, 0, 16 * 6 + 5, kSteps, 0, 4 + 16 * 3};
// Off: every step the paced delay's.
const QList<int> kDynamicOff{kDelays, 0, 16 * 6 + 5, kSteps, 0, 17 * 5};
// The mode VDD (element 24 bits 5..0, code 33).
const QList<int> kInVdd{kPolarities, 0xC0, 33};

// Puts {element, keep, set} triples into the implant under the wand.
bool put_all(AppOnSim& a, const QList<int>& bits) {
  for (qsizetype i = 0; i + 2 < bits.size(); i += 3)
    if (!put(a, bits[i], bits[i + 1], bits[i + 2])) return false;
  return true;
}

// The image a programming gives: `held` with `e` masked to `value`.
std::vector<int> with_bits(std::vector<int> held, int e, int mask, int value) {
  set_element(held, e, (element(held, e) & ~mask) | value);
  return held;
}

// Dynamic AV delay off: every step the paced delay, both dynamic rates one code past the upper
// rate's.
std::vector<int> dynamic_off(std::vector<int> held) {
  const int paced = (element(held, kDelays) >> 4) - 1;
  const int following = (element(held, kUpper) & 63) + 1;
  set_element(held, kDelays, 16 * (paced + 1) + paced);
  set_element(held, kSteps, 17 * paced);
  set_element(held, kDyn1, (element(held, kDyn1) & 192) | following);
  set_element(held, kDyn2, (element(held, kDyn2) & 192) | following);
  return held;
}

QString ink(AppOnSim& a, Ctl c) {
  const PanelColour k = a.w().panel()->button(c)->foreColour();
  return k == PanelColour::Black ? QStringLiteral("black") : k == PanelColour::Blue ? QStringLiteral("blue") : QStringLiteral("other");
}
bool pending_marked(AppOnSim& a) { return a.w().windowTitle().endsWith(QStringLiteral("  *")); }

enum class Expect { bits, dynamic_off, refused, refused_in_vdd };

// A serial the family's implants carry (family 10's lie between 41000 and 42000).
int serial_of(int family, int n) { return family == 10 ? 41600 + n : 5200 + n; }

}  // namespace

class SwitchButtonsSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void switchProgrammedAsShown_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QList<int>>("setup");  // {element, keep, set} triples
    QTest::addColumn<int>("button");        // Ctl
    QTest::addColumn<int>("expect");        // Expect
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("after");
    struct Row {
      const char* name;
      QList<int> setup;
      Ctl button;
      Expect expect;
      int at = 0, mask = 0, after = 0;
    };
    const auto both = [](const QList<int>& a, const QList<int>& b) { return a + b; };
    const QList<int> clear24{kPolarities, 0x3F, 0}, set24{kPolarities, 0x3F, 0xC0};
    const QList<int> clear25{kRate, 0x7F, 0}, set25{kRate, 0x7F, 0x80};
    for (const int family : {5, 6, 7, 8, 10}) {
      QList<Row> rows;
      if (family != 6) {
        // Family 10 reads in VDD, the others in DDD; VDD put into them as well.
        rows << Row{"dynamic AV delay to ON, steps equal", kDynamicOff, Ctl::dynamic_av_delay_button,
                    family == 10 ? Expect::refused_in_vdd : Expect::refused};
        if (family != 10)
          rows << Row{"dynamic AV delay to ON in VDD, steps equal", both(kDynamicOff, kInVdd),
                      Ctl::dynamic_av_delay_button, Expect::refused_in_vdd};
        rows
             << Row{"dynamic AV delay to OFF", kDynamicOn, Ctl::dynamic_av_delay_button, Expect::dynamic_off}
             << Row{"sensing polarity to set", both(kDynamicOff, clear25), Ctl::sensing_polarity_button, Expect::bits,
                    kRate, 0x80, 0x80}
             << Row{"sensing polarity to clear", both(kDynamicOff, set25), Ctl::sensing_polarity_button, Expect::bits,
                    kRate, 0x80, 0};
      }
      // Family 8 holds one pacing polarity, in both bits; families 6 and 10 show the ventricular
      // one alone.
      const int vbits = family == 8 ? 0xC0 : 0x40;
      if (family != 6 && family != 10) {
        const int abits = family == 8 ? 0xC0 : 0x80;
        rows << Row{"atrial polarity to set", both(kDynamicOff, clear24), Ctl::atrial_polarity_button, Expect::bits,
                    kPolarities, abits, abits}
             << Row{"atrial polarity to clear", both(kDynamicOff, set24), Ctl::atrial_polarity_button, Expect::bits,
                    kPolarities, abits, 0};
      }
      rows << Row{"ventricular polarity to set", both(kDynamicOff, clear24), Ctl::ventricular_polarity_button,
                  Expect::bits, kPolarities, vbits, vbits}
           << Row{"ventricular polarity to clear", both(kDynamicOff, set24), Ctl::ventricular_polarity_button,
                  Expect::bits, kPolarities, vbits, 0};
      if (family == 6)
        rows << Row{"Bivent to ON", {kPolarities, 0x7F, 0}, Ctl::bivent_button, Expect::bits, kPolarities, 0x80, 0x80}
             << Row{"Bivent to OFF", {kPolarities, 0x7F, 0x80}, Ctl::bivent_button, Expect::bits, kPolarities, 0x80, 0};
      for (const Row& r : rows)
        QTest::addRow("%d %s", family, r.name) << family << r.setup << int(r.button) << int(r.expect) << r.at
                                               << r.mask << r.after;
    }
  }
  void switchProgrammedAsShown() {
    QFETCH(int, family);
    QFETCH(QList<int>, setup);
    QFETCH(int, button);
    QFETCH(int, expect);
    QFETCH(int, at);
    QFETCH(int, mask);
    QFETCH(int, after);
    AppOnSim a(family, serial_of(family, 0));
    QVERIFY(put_all(a, setup));
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> held = sim_image(a.sim());
    QCOMPARE(a.st().params_changed, 0);
    FlatButton* b = a.w().panel()->button(Ctl(button));
    QVERIFY(b && b->isVisible() && b->isEnabled());
    const QString before = b->caption();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(b->caption() != before);
    const QString chosen = b->caption();
    QCOMPARE(ink(a, Ctl(button)), QStringLiteral("blue"));
    QVERIFY(pending_marked(a));
    QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());

    const std::size_t mark = a.sim().log_text().size();
    const std::size_t asked = a.box.asked.size();
    if (Expect(expect) == Expect::refused || Expect(expect) == Expect::refused_in_vdd) {
      a.program();
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && a.box.asked.size() > asked; }, kLoadedWaitMs));
      // In VDD the first step is the delay in use; in the other modes the paced one is.
      const bool vdd = Expect(expect) == Expect::refused_in_vdd;
      if (vdd)
        QCOMPARE(a.caption(Ctl::mode_button).trimmed(), QStringLiteral("VDD"));
      else
        QVERIFY(a.caption(Ctl::mode_button).trimmed() != QStringLiteral("VDD"));
      QCOMPARE(box_texts(a).mid(qsizetype(asked)),
               QStringList{vdd ? "Programming Error: Dynamic AVI: ON needs sensed AV delay steps that differ from one another"
                               : "Programming Error: Dynamic AVI: ON needs a sensed AV delay step other than the paced AV delay"});
      QVERIFY(a.settled());
      QCOMPARE(received_since(a.sim(), mark, "04 "), 0);
      QCOMPARE(image_differs(held, sim_image(a.sim())), QString());
      QCOMPARE(b->caption(), chosen);
      QCOMPARE(ink(a, Ctl(button)), QStringLiteral("blue"));
      QVERIFY(pending_marked(a));
      return;
    }
    QVERIFY(program_by(a, false));
    QCOMPARE(received_since(a.sim(), mark, "04 "), 1);
    const std::vector<int> want = Expect(expect) == Expect::dynamic_off ? dynamic_off(held) : with_bits(held, at, mask, after);
    QCOMPARE(image_differs(want, sim_image(a.sim())), QString());
    QCOMPARE(b->caption(), chosen);
    QCOMPARE(ink(a, Ctl(button)), QStringLiteral("black"));
    QVERIFY(!pending_marked(a));
    // A fresh read shows the same.
    QVERIFY(read_by(a, family, serial_of(family, 0), false));
    QCOMPARE(b->caption(), chosen);
    QCOMPARE(ink(a, Ctl(button)), QStringLiteral("black"));
  }

  // Dynamic AV delay switched ON and a second step chosen that differs from the first: Program
  // sends it, the implant holds it, the panel shows it black.
  void dynamicOnWithItsStepsSent_data() {
    QTest::addColumn<int>("family");
    for (const int family : {5, 7, 8, 10}) QTest::addRow("%d", family) << family;
  }
  void dynamicOnWithItsStepsSent() {
    QFETCH(int, family);
    AppOnSim a(family, serial_of(family, 1));
    QVERIFY(put_all(a, kDynamicOff));
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> held = sim_image(a.sim());
    QTest::mouseClick(a.w().panel()->button(Ctl::dynamic_av_delay_button), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(a.w().panel()->button(Ctl::dynamic_av_delay_0)->isVisible());
    // The third step shorter than the second: the longest such delay its picker offers.
    const double second = leading_number(a.caption(Ctl::dynamic_av_delay_1)).toDouble();
    pickers::PickerWindow* p = open_picker(a, Ctl::dynamic_av_delay_2, pickers::PickerKind::av_delay_picker);
    QVERIFY(p);
    FlatButton* pick = nullptr;
    for (int i = 0; i < p->button_count(); ++i) {
      FlatButton* v = p->button(i);
      if (!v || !v->isVisible() || !v->isEnabled()) continue;
      const double ms = leading_number(v->caption()).toDouble();
      if (ms < second && (!pick || ms > leading_number(pick->caption()).toDouble())) pick = v;
    }
    QVERIFY(pick);
    const QString third = leading_number(pick->caption());
    QTest::mouseClick(pick, Qt::LeftButton);
    QCOMPARE(leading_number(a.caption(Ctl::dynamic_av_delay_2)), third);
    QCOMPARE(ink(a, Ctl::dynamic_av_delay_button), QStringLiteral("blue"));
    QVERIFY(program_by(a, false));
    // Held: the first two steps as before, the third a shorter one; nothing else changed.
    const std::vector<int> now = sim_image(a.sim());
    QCOMPARE(element(now, kSteps) & 0x0F, 5);
    QVERIFY((element(now, kSteps) >> 4) < 5);
    std::vector<int> want = held;
    set_element(want, kSteps, element(now, kSteps));
    QCOMPARE(image_differs(want, now), QString());
    QCOMPARE(ink(a, Ctl::dynamic_av_delay_button), QStringLiteral("black"));
    QCOMPARE(ink(a, Ctl::dynamic_av_delay_2), QStringLiteral("black"));
    QVERIFY(!pending_marked(a));
    // A fresh read shows the same, black.
    const QString on = a.caption(Ctl::dynamic_av_delay_button);
    QVERIFY(read_by(a, family, serial_of(family, 1), false));
    QCOMPARE(a.caption(Ctl::dynamic_av_delay_button), on);
    QCOMPARE(leading_number(a.caption(Ctl::dynamic_av_delay_2)), third);
    QVERIFY(!pending_marked(a));
  }

  // The threshold window open, no step taken: the atrial polarity switched on the panel (and, in
  // the second row, the ventricular one before the window opened), then Program. The window
  // closes and the implant holds the atrial edit, shown black. The ventricular one was set aside
  // by the test, the panel showing the implant's polarity while the window was open: it is not
  // sent, and comes back pending (blue, the title's "  *").
  void editWithTheTestWindowOpenIsSent_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("edit_before");
    for (const int family : {5, 7})
      for (const bool before : {false, true})
        QTest::addRow("%d%s", family, before ? ", an edit from before too" : "") << family << before;
  }
  void editWithTheTestWindowOpenIsSent() {
    QFETCH(int, family);
    QFETCH(bool, edit_before);
    AppOnSim a(family, serial_of(family, 2));
    QVERIFY(put_all(a, kDynamicOff + QList<int>{kPolarities, 0x3F, 0}));
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> held = sim_image(a.sim());
    const auto click = [&](Ctl c) {
      FlatButton* b = a.w().panel()->button(c);
      QVERIFY(b && b->isVisible() && b->isEnabled());
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    };
    if (edit_before) click(Ctl::ventricular_polarity_button);
    QVERIFY(a.toolbar(9));
    QVERIFY(QTest::qWaitFor([&] { return a.app().threshold_window() != nullptr; }, kLoadedWaitMs));
    click(Ctl::atrial_polarity_button);
    QCOMPARE(ink(a, Ctl::atrial_polarity_button), QStringLiteral("blue"));
    QVERIFY(pending_marked(a));
    const std::size_t mark = a.sim().log_text().size();
    QVERIFY(program_by(a, false));
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window(); }, kLoadedWaitMs));
    QCOMPARE(received_since(a.sim(), mark, "04 "), 1);
    QCOMPARE(image_differs(with_bits(held, kPolarities, 0xC0, 0x80), sim_image(a.sim())), QString());
    QCOMPARE(ink(a, Ctl::atrial_polarity_button), QStringLiteral("black"));
    QCOMPARE(ink(a, Ctl::ventricular_polarity_button), edit_before ? QStringLiteral("blue") : QStringLiteral("black"));
    QCOMPARE(pending_marked(a), edit_before);
  }
};

QTEST_MAIN(SwitchButtonsSim)
#include "qtest_switch_buttons_sim.moc"

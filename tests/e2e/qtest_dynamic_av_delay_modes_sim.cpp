// Dynamic AV delay on the dual-chamber and VDD families (5, 7, 8, 10) in DDD and in VDD, as a
// clinic sets it on the real main window against the simulated interface: switched ON from OFF,
// or held ON and its steps changed, with three sensing steps that differ, that all equal the
// paced delay, or that all equal one another off the paced delay. Program either sends what the
// image can carry and the panel shows it black as the implant then holds it (a fresh read shows
// the same), or refuses with the reason and the switch stays pending (blue, "  *"): never a set
// shown black that the implant does not hold. In VDD the AV delay the implant uses is on screen.
// Oracles: the simulator's image byte for byte against the layout tables, the boxes' whole texts,
// the real window's captions and colours, and a fresh read.

#include <QTest>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"

using namespace e2e;

namespace {

// Layout of families 5, 7, 8 and 10. Element 19: high nibble the paced AV delay index + 1, low
// nibble the first sensing step; element 20: low nibble the second step, high nibble the third;
// element 24 bits 5..0 the mode code (DDD 48, VDD 33); element 25 bits 6..0 the basic interval
// count, Int((T - AV) / 15.625) - 1 with T the rate's interval and AV the paced delay (DDD) or
// the sensed delay paired with it (VDD); element 26 bits 5..0 the upper rate code; elements 27
// and 28 bits 5..0 the dynamic rate codes (with dynamic AV delay off, one past the upper rate's).
constexpr int kDelays = 19, kSteps = 20, kMode = 24, kRate = 25, kUpper = 26, kDyn1 = 27, kDyn2 = 28;
constexpr int kDddCode = 48, kVddCode = 33;

// The AV delay list, by index: the paced delay (ms) and the sensed delay paired with it.
constexpr int kPaced[15] = {63, 78, 94, 109, 125, 141, 156, 172, 188, 203, 219, 234, 250, 266, 281};
constexpr int kSensed[15] = {53, 69, 84, 100, 115, 131, 147, 162, 178, 194, 209, 225, 240, 256, 272};

struct Steps {
  int paced, s0, s1, s2;
};

enum class Expect { sent_on, sent_off, refused };

struct Case {
  int family;
  bool vdd;
  bool held_on;   // the implant holds dynamic AV delay on; else off, switched on by the clinician
  bool to_vdd;    // read in DDD, VDD chosen on the panel
  Steps implant;  // what the implant holds
  Steps chosen;   // the steps chosen on the panel (the paced delay as the screen leaves it)
  Expect expect;
  const char* note = "";  // the title's note of what the screen changed, before Program
};

// A serial of its own per family (families sharing a log folder would share the file).
int serial_of(int family, int n) { return family == 10 ? 41700 + n : 5300 + 10 * family + n; }

QString ink(AppOnSim& a, Ctl c) {
  const PanelColour k = a.w().panel()->button(c)->foreColour();
  return k == PanelColour::Black ? QStringLiteral("black") : k == PanelColour::Blue ? QStringLiteral("blue") : QStringLiteral("other");
}
bool pending_marked(AppOnSim& a) { return a.w().windowTitle().contains(QStringLiteral("  *")); }

// The step button k (0..2) set to the sensed delay of index `idx` through its picker.
bool choose_step(AppOnSim& a, int k, int idx) {
  const Ctl button = k == 0 ? Ctl::dynamic_av_delay_0 : k == 1 ? Ctl::dynamic_av_delay_1 : Ctl::dynamic_av_delay_2;
  const QString want = QString::number(kSensed[idx]);
  if (leading_number(a.caption(button)) == want) return true;
  return choose_where(a, button, pickers::PickerKind::av_delay_picker,
                      [&](const QString& c) { return leading_number(c) == want; }) &&
         QTest::qWaitFor([&] { return leading_number(a.caption(button)) == want; }, kLoadedWaitMs);
}

// The image Program should leave: `held` with the delays, steps, rates and interval count of
// the set as the layout tables carry it.
std::vector<int> expected_image(std::vector<int> held, const Case& c, int interval_ms) {
  const Steps& s = c.chosen;
  if (c.expect == Expect::sent_off) {
    // Every step the paced delay; the dynamic rates one code past the upper rate's.
    const int following = (element(held, kUpper) & 63) + 1;
    set_element(held, kDelays, 16 * (s.paced + 1) + s.paced);
    set_element(held, kSteps, 17 * s.paced);
    set_element(held, kDyn1, (element(held, kDyn1) & 192) | following);
    set_element(held, kDyn2, (element(held, kDyn2) & 192) | following);
  } else {
    set_element(held, kDelays, 16 * (s.paced + 1) + s.s0);
    set_element(held, kSteps, s.s1 + 16 * s.s2);
  }
  if (c.to_vdd) set_element(held, kMode, (element(held, kMode) & 0xC0) | kVddCode);
  const int av = c.vdd ? kSensed[s.paced] : kPaced[s.paced];
  const int count = int((interval_ms - av) / 15.625) - 1;
  set_element(held, kRate, (element(held, kRate) & 0x80) | count);
  return held;
}

}  // namespace

Q_DECLARE_METATYPE(Case)

class DynamicAvDelayModesSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void programmedAsTheImageCarriesIt_data() {
    // In VDD the paced delay is the first sensing one (125 ms is the paced delay paired with a
    // sensed 115 ms).
    static const char* const kPacedFollows = "Paced AV Delay 125 ms: taken from the first sensing AV delay in VDD";
    QTest::addColumn<Case>("c");
    const Steps off{5, 5, 5, 5}, distinct{5, 5, 4, 3};
    for (const int family : {5, 7, 8, 10}) {
      for (const bool vdd : {false, true}) {
        if (!vdd && (family == 8 || family == 10)) continue;  // VDD pacemakers: no DDD
        const char* m = vdd ? "VDD" : "DDD";
        auto row = [&](const char* name, Case c) {
          QTest::addRow("%d %s, %s", family, m, name) << c;
        };
        // Switched ON from OFF.
        row("ON, steps distinct", {family, vdd, false, false, off, {5, 5, 4, 3}, Expect::sent_on});
        row("ON, steps equal to the paced delay", {family, vdd, false, false, off, off, Expect::refused});
        // Equal off the paced delay: the first step chosen shorter; in VDD the paced delay
        // follows it, so the steps are all equal again.
        row("ON, steps equal off the paced delay",
            {family, vdd, false, false, off, vdd ? Steps{4, 4, 4, 4} : Steps{5, 4, 4, 4}, vdd ? Expect::refused : Expect::sent_on,
             vdd ? kPacedFollows : ""});
        // Held ON, its steps changed.
        row("held ON, steps made distinct otherwise", {family, vdd, true, false, distinct, {5, 5, 4, 2}, Expect::sent_on});
        row("held ON, steps made equal to the paced delay", {family, vdd, true, false, distinct, off, Expect::sent_off});
        row("held ON, steps made equal off the paced delay",
            {family, vdd, true, false, distinct, vdd ? Steps{4, 4, 4, 4} : Steps{5, 4, 4, 4}, vdd ? Expect::sent_off : Expect::sent_on,
             vdd ? kPacedFollows : ""});
      }
    }
    // Read in DDD with the steps on, VDD chosen.
    for (const int family : {5, 7}) {
      QTest::addRow("%d DDD to VDD, held ON, steps distinct", family)
          << Case{family, true, true, true, {5, 5, 4, 3}, {5, 5, 4, 3}, Expect::sent_on};
      QTest::addRow("%d DDD to VDD, held ON, steps equal off the paced delay", family)
          << Case{family, true, true, true, {5, 4, 4, 4}, {4, 4, 4, 4}, Expect::sent_off,
                  "Dynamic AVI off: in VDD it needs sensing AV delays that differ; Paced AV Delay 125 ms: taken from the "
                  "first sensing AV delay in VDD"};
    }
  }
  void programmedAsTheImageCarriesIt() {
    QFETCH(Case, c);
    const int serial = serial_of(c.family, 0);
    AppOnSim a(c.family, serial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    const Steps& i = c.implant;
    QVERIFY(put_implant(a.sim(), c.family, serial,
                        {{kMode, 0xC0, c.vdd && !c.to_vdd ? kVddCode : kDddCode},
                         {kDelays, 0, 16 * (i.paced + 1) + i.s0},
                         {kSteps, 0, i.s1 + 16 * i.s2}}));
    QVERIFY(a.interrogate(c.family, serial));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    QCOMPARE(a.caption(Ctl::mode_button).trimmed(), QString::fromLatin1(c.vdd && !c.to_vdd ? "VDD" : "DDD"));
    QCOMPARE(a.caption(Ctl::dynamic_av_delay_button).trimmed(), QString::fromLatin1(c.held_on ? "ON" : "OFF"));
    QCOMPARE(a.st().params_changed, 0);
    const std::vector<int> held = sim_image(a.sim());
    const int interval = leading_number(a.caption(Ctl::rate_ms_button)).toInt();
    QVERIFY(interval > 0);

    if (c.to_vdd) {
      QVERIFY(pick_mode(a, QStringLiteral("VDD")));
    }
    if (!c.held_on) {
      FlatButton* b = a.w().panel()->button(Ctl::dynamic_av_delay_button);
      QVERIFY(b && b->isVisible() && b->isEnabled());
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
      QCOMPARE(a.caption(Ctl::dynamic_av_delay_button).trimmed(), QStringLiteral("ON"));
    }
    QVERIFY(choose_step(a, 0, c.chosen.s0));
    QVERIFY(choose_step(a, 1, c.chosen.s1));
    QVERIFY(choose_step(a, 2, c.chosen.s2));
    QVERIFY(pending_marked(a));
    QCOMPARE(title_note(a), QString::fromLatin1(c.note));
    // In VDD the AV delay the implant will use is on screen: the first step, or with dynamic AV
    // delay off the sensed delay.
    if (c.vdd) {
      const bool on = a.caption(Ctl::dynamic_av_delay_button).trimmed() == QStringLiteral("ON");
      const Ctl in_use = on ? Ctl::dynamic_av_delay_0 : Ctl::sensed_av_delay_button;
      QVERIFY2(a.w().panel()->button(in_use)->isVisible(), on ? "first step hidden" : "sensed AV delay hidden");
      QCOMPARE(leading_number(a.caption(in_use)), QString::number(kSensed[c.chosen.paced]));
    }

    const std::size_t mark = a.sim().log_text().size();
    const qsizetype asked = a.box.asked.size();
    QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs));
    a.program();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.settled());
    const std::vector<int> now = sim_image(a.sim());
    if (c.expect == Expect::refused) {
      QCOMPARE(box_texts(a).mid(asked),
               QStringList{c.vdd ? "Programming Error: Dynamic AVI: ON needs sensed AV delay steps that differ from one another"
                                 : "Programming Error: Dynamic AVI: ON needs a sensed AV delay step other than the paced AV delay"});
      QCOMPARE(received_since(a.sim(), mark, "04 "), 0);
      QCOMPARE(image_differs(held, now), QString());
      QCOMPARE(a.caption(Ctl::dynamic_av_delay_button).trimmed(), QStringLiteral("ON"));
      QCOMPARE(ink(a, Ctl::dynamic_av_delay_button), QStringLiteral("blue"));
      QVERIFY(pending_marked(a));
      return;
    }
    QCOMPARE(box_texts(a).mid(asked), QStringList{});
    QCOMPARE(received_since(a.sim(), mark, "04 "), 1);
    QCOMPARE(image_differs(expected_image(held, c, interval), now), QString());
    const bool on = c.expect == Expect::sent_on;
    auto shown = [&] {
      QStringList s;
      s << a.caption(Ctl::dynamic_av_delay_button).trimmed() + " " + ink(a, Ctl::dynamic_av_delay_button);
      for (Ctl k : {Ctl::dynamic_av_delay_0, Ctl::dynamic_av_delay_1, Ctl::dynamic_av_delay_2})
        if (a.w().panel()->button(k)->isVisible()) s << a.caption(k).trimmed() + " " + ink(a, k);
      for (Ctl k : {Ctl::paced_av_delay_button, Ctl::sensed_av_delay_button})
        if (a.w().panel()->button(k)->isVisible()) s << a.caption(k).trimmed() + " " + ink(a, k);
      return s;
    };
    QStringList want{on ? "ON black" : "OFF black"};
    if (on) {
      want << QString::number(kSensed[c.chosen.s0]) + " ms black" << QString::number(kSensed[c.chosen.s1]) + " ms black"
           << QString::number(kSensed[c.chosen.s2]) + " ms black";
      if (!c.vdd) want << QString::number(kPaced[c.chosen.paced]) + " ms black";
    } else {
      if (!c.vdd) want << QString::number(kPaced[c.chosen.paced]) + " ms black";
      // The sensed delay the implant uses with the paced one.
      want << QString::number(kSensed[c.chosen.paced]) + " ms black";
    }
    QCOMPARE(shown(), want);
    QVERIFY(!pending_marked(a));
    // A fresh read shows the same.
    QVERIFY(read_by(a, c.family, serial, false));
    QVERIFY(a.settled());
    QCOMPARE(shown(), want);
    QVERIFY(!pending_marked(a));
  }

  // In VDD, held ON, its three steps all chosen 256 ms: Program would send it off (the steps
  // alike), the sensed delay then fixed at 256 ms, and a refractory period of 258 ms with it
  // passes the 119 BPM upper rate's 504 ms. The rule is told as the last step is chosen, before
  // anything goes out, and Program stays off. Whatever box stands, every set the implant took is
  // already in its log (read by this test's own reader).
  void equalStepsAreCheckedAsTheImplantWillHoldThem() {
    const int family = 8, serial = serial_of(family, 1);
    const std::string rule = "A Ref + Sensing AV delay should be less than period of Upper rate";
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    a.box.answer(rule, {1});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), family, serial,
                        {{kMode, 0xC0, kVddCode}, {kDelays, 0, 16 * (5 + 1) + 5}, {kSteps, 0, 4 + 16 * 3}}));
    QVERIFY(a.interrogate(family, serial));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    QCOMPARE(a.caption(Ctl::dynamic_av_delay_button).trimmed(), QStringLiteral("ON"));
    QCOMPARE(a.caption(Ctl::refractory_button).trimmed(), QStringLiteral("258 ms"));
    QCOMPARE(a.caption(Ctl::upper_rate_button).trimmed(), QStringLiteral("119 BPM"));

    const std::size_t mark = a.sim().log_text().size();
    QStringList unlogged;  // boxes asked while a set the implant took was not in its log
    a.box.on_ask = [&](const MessageRequest& r) {
      const int taken = received_since(a.sim(), mark, "04 ");
      const auto logged = entry_texts_of_serial(serial).count(QStringLiteral("Programming OK"));
      if (taken > logged) unlogged << QString::fromStdString(r.text);
    };
    for (int k = 0; k < 3; ++k) QVERIFY(choose_step(a, k, 13));
    QVERIFY(a.settled());
    const int told_before_program = a.asked(rule);
    const bool offered = a.w().command_button(Ctl::program_button)->isEnabled();
    if (offered) {
      a.program();
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
      QVERIFY(a.settled());
    }
    a.box.on_ask = nullptr;
    QCOMPARE(unlogged, QStringList{});
    QCOMPARE(told_before_program, 1);
    QVERIFY2(!offered, "Program offered for a set the rules refuse as the implant would hold it");
    QCOMPARE(received_since(a.sim(), mark, "04 "), 0);
  }
};

QTEST_MAIN(DynamicAvDelayModesSim)
#include "qtest_dynamic_av_delay_modes_sim.moc"

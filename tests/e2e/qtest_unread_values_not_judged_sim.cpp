// An implant whose rate code the program cannot read: the panel shows "---" and no rule judges
// it, so the one box after the read is the list of values not read, and Program sends the
// implant's own code back. Oracles: the texts of the boxes asked, in order, the panel's red
// controls, and the simulator's image of the implant after Program.

#include <QCheckBox>

#include "app_on_sim.h"
#include "image_layouts.h"
#include "picker_steps.h"

using namespace e2e;

namespace {

struct Unread {
  int family;
  std::vector<Bits> implant;  // the bits that make the image's rate code one no list entry names
  int rate_element, rate_mask;
};

QStringList red_controls(AppOnSim& a) {
  QStringList red;
  for (FlatButton* b : a.w().panel()->findChildren<FlatButton*>())
    if (b->isVisibleTo(a.w().panel()) && b->foreColour() == PanelColour::Red) red << b->objectName();
  return red;
}

// The program started, the implant put under the wand and read: `read` its image as it was.
bool read_unread(AppOnSim& a, const Unread& c, int serial, std::vector<int>& read) {
  if (!a.started() || !put_implant(a.sim(), c.family, serial, c.implant)) return false;
  read = sim_image(a.sim());
  return a.interrogate(c.family, serial) &&
         QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs) &&
         loop_turns();
}

// A choice a rule pairs with a value the program could not read, made on the real window: a
// picker's value, a check box or a switch.
struct PairedChoice {
  const char* name;
  int family;
  std::vector<Bits> implant;   // what makes the paired value unreadable (and the rule in force)
  Ctl chosen;
  const char* pick;            // the picker value to choose; nullptr: the control is a tick or switch
  const char* named;           // the line Program's question names
  std::vector<std::string> unread;  // the values read as "---", kept byte for byte
  std::string sent;            // the value the choice sends
};

std::vector<PairedChoice> paired_choices() {
  // Families 5 and 7: dynamic AV delay on (paced 4, steps 4, 3, 2; rates 50 and 40), an interval
  // count no rate lies within 5 ms of (115 less the AV delay: 1937 ms) and an upper-rate code no
  // list entry holds (5).
  const std::vector<Bits> dual_unread = {{19, 0, 0x54}, {20, 0, 0x23}, {25, 0x80, 115}, {26, 0xC0, 5}, {27, 0xC0, 50}, {28, 0xC0, 40}};
  // 12 and 24: rate index 63, which no list entry holds; ARC off (DDD has none).
  const std::vector<Bits> rr_rate_unread = {{28, 0xC0, 63}, {26, 0x3F, 0}};
  // The plus families: rate index 127.
  const std::vector<Bits> plus_rate_unread = {{28, 0x80, 127}};
  return {
      {"5: the upper-rate behaviour, rate and upper rate unread", 5, dual_unread, Ctl::upper_rate_mode_button, "2:1 Block",
       "Upper Rate Behaviour (against Rate)", {"rate_idx", "urate_idx"}, "urate_mode_idx"},
      {"7: the upper-rate behaviour, rate and upper rate unread", 7, dual_unread, Ctl::upper_rate_mode_button, "2:1 Block",
       "Upper Rate Behaviour (against Upper Rate)", {"rate_idx", "urate_idx"}, "urate_mode_idx"},
      {"12: a V pulse width, the V amplitude unread", 12, {{22, 0xC0, 60}, {26, 0x7F, 0}}, Ctl::ventricular_pulse_width_button,
       "1.5", "V Pulse Width (against V Amplitude)", {"amp_v_idx"}, "pw_v_idx"},
      {"5: a V amplitude, the V pulse width unread", 5, {{22, 0xF0, 1}}, Ctl::ventricular_amplitude_button, "2.5",
       "V Amplitude (against V Pulse Width)", {"pw_v_idx"}, "amp_v_idx"},
      {"25: a pulse width, the amplitude unread", 25, {{21, 0x80, 60}}, Ctl::pulse_width_button, "1.5",
       "Pulse Width (against Amplitude)", {"amp_a_idx"}, "pw_a_idx"},
      {"24: A-tachy therapy ticked, the rate unread", 24,
       {{28, 0xC0, 63}, {26, 0x3F, 0}, {32, 0xC0, 40}}, Ctl::antitachy_box, nullptr,
       "A - Tachy Therapy (against Rate)", {"rate_idx"}, "at_on"},
      {"28: night rate ticked, the rate unread", 28, plus_rate_unread, Ctl::night_box, nullptr,
       "Night Rate (against Rate)", {"rate_idx"}, "night_on"},
      {"28: rate drop ticked, the rate unread", 28, {{28, 0x80, 127}, {38, 0xE0, 20}, {39, 0xE0, 15}}, Ctl::rate_drop_box,
       nullptr, "Rate Drop (against Rate)", {"rate_idx"}, "rdrop_on"},
      {"21: Bivent ticked, the rate unread", 21, plus_rate_unread, Ctl::bivent_box, nullptr, "Bivent (against Rate)",
       {"rate_idx"}, "biv_on"},
      {"12: VVI chosen, the rate unread", 12, rr_rate_unread, Ctl::mode_button, "VVI", "Mode (against Rate)",
       {"rate_idx"}, "mode_idx"},
      {"25: ARC unticked in VVIR, the sensor upper rate unread", 25, {{19, 0x07, 216}, {27, 0, 120}}, Ctl::arc_box, nullptr,
       "ARC (against Sensor Upper Rate)", {"rr_urate_idx"}, "arc_on"},
      {"2: VVT chosen, the upper rate unread", 2, {{25, 0, 30}}, Ctl::mode_button, "VVT", "Mode (against Upper Rate)",
       {"urate_idx"}, "mode_idx"},
  };
}

// Every Show/Hide group of the panel folded out.
bool fold_out(AppOnSim& a) {
  for (Ctl box : {Ctl::antitachy_show_box, Ctl::rate_response_show_box, Ctl::night_show_box}) {
    auto* b = qobject_cast<QCheckBox*>(a.w().panel()->widget(box));
    if (b && b->isVisibleTo(a.w().panel()) && b->isEnabled() && !b->isChecked()) b->click();
  }
  return loop_turns();
}

int layout_bits(int family, const std::string& name, const std::vector<int>& image) {
  const std::optional<layout::Field> f = layout::field_named(family, name);
  return f ? layout::bits(image, *f) : -1;
}

}  // namespace

Q_DECLARE_METATYPE(Unread)
Q_DECLARE_METATYPE(PairedChoice)

class UnreadValuesNotJudgedSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void anUnreadRateIsJudgedByNoRule_data() {
    QTest::addColumn<Unread>("c");
    // 12 and 24: element 28 bits 5..0 the rate index (63 is no entry; taken as an index it would
    // be 156 bpm, above the upper rate); element 26 bit 7 ARC, off so that DDD switches nothing.
    QTest::newRow("12, DDD") << Unread{12, {{19, 0x03, 0x7C}, {26, 0x7F, 0}, {28, 0xC0, 63}}, 28, 0x3F};
    QTest::newRow("24, DDD") << Unread{24, {{19, 0x03, 0x7C}, {26, 0x7F, 0}, {28, 0xC0, 63}}, 28, 0x3F};
    // The plus families: element 28 bits 6..0.
    QTest::newRow("28, DDD") << Unread{28, {{19, 0x03, 124}, {28, 0x80, 127}}, 28, 0x7F};
  }
  void anUnreadRateIsJudgedByNoRule() {
    QFETCH(Unread, c);
    const int serial = 850 + c.family;  // 12 and 24 share a folder: one log each
    AppOnSim a(c.family, serial);
    a.box.answer("save parameters", {2});
    std::vector<int> read;
    QVERIFY(read_unread(a, c, serial, read));
    QCOMPARE(box_texts(a), QStringList{QStringLiteral("Not readable: Rate.\nShown as ---, kept as read and programmed "
                                                      "back unchanged until a new value is chosen.")});
    QCOMPARE(a.caption(Ctl::rate_bpm_button), QStringLiteral("---"));
    QCOMPARE(red_controls(a), QStringList{});
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY(program(a));
    const std::vector<int> held = sim_image(a.sim());
    QCOMPARE(element(held, c.rate_element) & c.rate_mask, element(read, c.rate_element) & c.rate_mask);
    QCOMPARE(held, read);
    QCOMPARE(box_texts(a).size(), 1);
  }

  // A new upper rate chosen beside the rate shown as "---": the rule that pairs them cannot
  // judge it (the other rules judge it as ever). Program names the choice that went unchecked
  // and asks, before anything is sent: Yes sends it (the rate's own code back as read), No sends
  // nothing and the choice stays pending.
  void aChoicePairedWithAnUnreadValueIsAskedAboutAtProgram_data() {
    QTest::addColumn<Unread>("c");
    QTest::addColumn<bool>("go_on");
    const Unread cases[] = {{12, {{19, 0x03, 0x7C}, {26, 0x7F, 0}, {28, 0xC0, 63}}, 28, 0x3F},
                            {24, {{19, 0x03, 0x7C}, {26, 0x7F, 0}, {28, 0xC0, 63}}, 28, 0x3F},
                            {28, {{19, 0x03, 124}, {28, 0x80, 127}}, 28, 0x7F}};
    for (const Unread& c : cases)
      for (bool go_on : {true, false})
        QTest::addRow("%d, %s", c.family, go_on ? "Yes" : "No") << c << go_on;
  }
  void aChoicePairedWithAnUnreadValueIsAskedAboutAtProgram() {
    QFETCH(Unread, c);
    QFETCH(bool, go_on);
    const int serial = 870 + c.family + (go_on ? 0 : 1);
    AppOnSim a(c.family, serial);
    a.box.answer("save parameters", {2});
    a.box.answer("Not checked", {go_on ? 1 : 2});
    std::vector<int> read;
    QVERIFY(read_unread(a, c, serial, read));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), QStringLiteral("---"));
    const qsizetype after_read = a.box.asked.size();

    const QString upper = leading_number(a.caption(Ctl::upper_rate_button));
    QVERIFY(choose_where(a, Ctl::upper_rate_button, pickers::PickerKind::Furd,
                         [&](const QString& t) { return !leading_number(t).isEmpty() && leading_number(t) != upper; }));
    QTRY_VERIFY_WITH_TIMEOUT(leading_number(a.caption(Ctl::upper_rate_button)) != upper, kLoadedWaitMs);
    QCOMPARE(a.panel()[Ctl::upper_rate_button].colour, PanelColour::Blue);
    QCOMPARE(red_controls(a), QStringList{});
    QCOMPARE(a.st().params_changed, 1);

    const std::size_t mark = a.sim().log_text().size();
    a.program();
    QVERIFY(QTest::qWaitFor([&] { return a.box.asked.size() > std::size_t(after_read) && !a.st().command_running; },
                            kLoadedWaitMs));
    QVERIFY(a.settled());
    QCOMPARE(box_texts(a).mid(after_read),
             QStringList{QStringLiteral("Not checked against a value that could not be read (shown as ---):\n"
                                        "Upper Rate (against Rate)\nProgram anyway?")});
    const std::vector<int> now = sim_image(a.sim());
    QCOMPARE(element(now, c.rate_element) & c.rate_mask, element(read, c.rate_element) & c.rate_mask);
    if (go_on) {
      QCOMPARE(received_since(a.sim(), mark, "04 "), 1);
      QVERIFY(now != read);
      QCOMPARE(a.st().params_changed, 0);
      QCOMPARE(a.panel()[Ctl::upper_rate_button].colour, PanelColour::Black);
    } else {
      QCOMPARE(received_since(a.sim(), mark, "04 "), 0);
      QCOMPARE(now, read);
      QCOMPARE(a.st().params_changed, 1);
      QCOMPARE(a.panel()[Ctl::upper_rate_button].colour, PanelColour::Blue);
    }
  }

  // Every kind of rule pair, with the paired value unreadable: Program names the choice and asks;
  // No sends nothing (the simulator receives no programming) and the choice waits; Yes sends it
  // and the unread values go back byte for byte.
  void everyRulePairWithAnUnreadValueIsAskedAboutAtProgram_data() {
    QTest::addColumn<PairedChoice>("c");
    QTest::addColumn<bool>("go_on");
    QTest::addColumn<int>("n");
    int n = 0;
    for (const PairedChoice& c : paired_choices())
      for (bool go_on : {true, false}) QTest::addRow("%s, %s", c.name, go_on ? "Yes" : "No") << c << go_on << n++;
  }
  void everyRulePairWithAnUnreadValueIsAskedAboutAtProgram() {
    QFETCH(PairedChoice, c);
    QFETCH(bool, go_on);
    QFETCH(int, n);
    const int serial = (c.family == 10 ? 41700 : 4700) + n;
    AppOnSim a(c.family, serial);
    a.box.answer("save parameters", {2});
    a.box.answer("Not checked", {go_on ? 1 : 2});
    QVERIFY(a.started() && put_implant(a.sim(), c.family, serial, c.implant));
    const std::vector<int> read = sim_image(a.sim());
    QVERIFY(a.interrogate(c.family, serial));
    QVERIFY2(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs),
             qPrintable(box_texts(a).join(QStringLiteral(" / "))));
    QVERIFY(fold_out(a));
    QCOMPARE(a.st().params_changed, 0);
    const qsizetype after_read = a.box.asked.size();

    QWidget* w = a.w().panel()->widget(c.chosen);
    QVERIFY(w && w->isVisibleTo(a.w().panel()) && w->isEnabled());
    if (c.pick) {
      const pickers::PickerKind kind = c.chosen == Ctl::mode_button ? pickers::PickerKind::fmd
                                      : c.chosen == Ctl::upper_rate_mode_button ? pickers::PickerKind::Futr
                                      : c.chosen == Ctl::ventricular_amplitude_button || c.chosen == Ctl::amplitude_button
                                          ? pickers::PickerKind::Fam
                                          : pickers::PickerKind::Fp;
      const QString want = QString::fromLatin1(c.pick);
      QVERIFY(choose_where(a, c.chosen, kind, [&](const QString& t) { return t.trimmed() == want; }));
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      box->click();
    } else {
      QTest::mouseClick(static_cast<FlatButton*>(w), Qt::LeftButton, {}, QPoint(5, 5));
    }
    QVERIFY(QTest::qWaitFor([&] { return a.st().params_changed == 1; }, kLoadedWaitMs));
    QVERIFY(loop_turns());
    QVERIFY2(a.w().command_button(Ctl::program_button)->isEnabled(), qPrintable(box_texts(a).mid(after_read).join(" / ")));
    QCOMPARE(a.panel()[c.chosen].colour, PanelColour::Blue);
    const qsizetype before_program = a.box.asked.size();

    const std::size_t mark = a.sim().log_text().size();
    a.program();
    QVERIFY(QTest::qWaitFor([&] { return a.box.asked.size() > std::size_t(before_program) && !a.st().command_running; },
                            kLoadedWaitMs));
    QVERIFY(a.settled());
    const QString asked = QString::fromStdString(a.box.asked[std::size_t(before_program)].text);
    QVERIFY2(asked.startsWith(QStringLiteral("Not checked against a value that could not be read (shown as ---):\n")), qPrintable(asked));
    QVERIFY2(asked.split(u'\n').contains(QString::fromLatin1(c.named)), qPrintable(asked));
    QVERIFY2(asked.endsWith(QStringLiteral("\nProgram anyway?")), qPrintable(asked));
    const std::vector<int> now = sim_image(a.sim());
    for (const std::string& kept : c.unread)
      QVERIFY2(layout_bits(c.family, kept, now) == layout_bits(c.family, kept, read), kept.c_str());
    if (go_on) {
      QCOMPARE(received_since(a.sim(), mark, "04 "), 1);
      QVERIFY(layout_bits(c.family, c.sent, now) != layout_bits(c.family, c.sent, read));
      QCOMPARE(a.st().params_changed, 0);
      QCOMPARE(a.panel()[c.chosen].colour, PanelColour::Black);
    } else {
      QCOMPARE(received_since(a.sim(), mark, "04 "), 0);
      QCOMPARE(now, read);
      QCOMPARE(a.st().params_changed, 1);
      QCOMPARE(a.panel()[c.chosen].colour, PanelColour::Blue);
    }
  }
};

QTEST_MAIN(UnreadValuesNotJudgedSim)
#include "qtest_unread_values_not_judged_sim.moc"

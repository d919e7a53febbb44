// An implant whose rate code the program cannot read: the panel shows "---" and no rule judges
// it, so the one box after the read is the list of values not read, and Program sends the
// implant's own code back. Oracles: the texts of the boxes asked, in order, the panel's red
// controls, and the simulator's image of the implant after Program.

#include "app_on_sim.h"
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

}  // namespace

Q_DECLARE_METATYPE(Unread)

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
};

QTEST_MAIN(UnreadValuesNotJudgedSim)
#include "qtest_unread_values_not_judged_sim.moc"

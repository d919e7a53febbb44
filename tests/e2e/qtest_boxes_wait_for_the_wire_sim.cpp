// A choice that raises a box ("A AM will be OFF", "Please make sure that Amplitude is at safe
// value", ...), or that breaks a rule, made while Program, a read or Urgent is on the wire (its
// reply a second late), on the real main window with its own message boxes against the simulated
// interface. The box never opens inside the exchange's wait: the exchange ends on the reply that
// came (the link kept, the implant holding the set, no box of a lost link), the box comes after
// it (the options dialog behind it showing the ticks its OK was given), its OK makes the choice
// pending (shown blue), and the wand's keys still work.
// Oracles: the simulator's log of what it received and its image of the implant, the whole text
// of every box the window showed and whether it stood inside the exchange's wait, the real
// window's title.

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/options_window.h"
#include "pickers/ui/picker_windows.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

using namespace e2e;
using pickers::PickerKind;

namespace {

// The amplitude codes of families 9, 12 and 24, by the layout tables: the position of entry j in
// the 48-value list counted from 1, 2.5 V, 5.0 V and 7.5 V coded 0, 16 and 32.
int entry_code(int j) { return j == 15 ? 0 : j == 31 ? 16 : j == 47 ? 32 : j + 1; }
// Single-chamber rate responsive: bit 4 inverted below index 32.
int single_rr_code(int i) { return i < 32 ? entry_code(i) ^ 16 : entry_code(i); }

// The value button of an open picker whose caption reads `caption` (blanks and unit aside).
FlatButton* value_in(pickers::PickerWindow* p, const std::function<bool(const QString&)>& reads) {
  for (int i = 0; p && i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    if (b && b->isVisible() && reads(b->caption())) return b;
  }
  return nullptr;
}
std::function<bool(const QString&)> reads(const QString& caption) {
  return [caption](const QString& c) { return c.trimmed().section(' ', 0, 0) == caption; };
}

// A choice that asks a box on the way, made in a picker or the options dialog opened before the
// exchange (the panel takes no click while one runs): the implant it needs, the opening, the
// click, the box's text, and the control that shows the choice once it is made.
struct Choice {
  const char* name;
  int family;
  std::vector<Bits> implant;
  Ctl opener;
  PickerKind kind;  // unused for the options dialog
  std::function<bool(const QString&)> value;  // empty: the options dialog's first box and OK
  QString says;  // empty: no box of its own (a rule's report instead, `rule`)
  QString rule;
  Ctl shows;
  QString shown;  // its caption's leading number or text once the choice is made
};

std::vector<Choice> choices() {
  return {
      // 28: DDD (mode code 124) at 4.4 V (18) in both chambers, atrial AM on (element 36 bit 2)
      // with the VSP it needs (bit 4); 5 V (20) for the atrium.
      {"28 atrial amplitude 5 V", 28, {{19, 0, 124}, {21, 0xE0, 18}, {22, 0xE0, 18}, {36, 0x6B, 0x14}},
       Ctl::amplitude_button, PickerKind::Fam, reads(QStringLiteral("5")), QStringLiteral("A AM will be OFF\n"), {},
       Ctl::amplitude_button, QStringLiteral("5")},
      // 24: DDD, ventricular AM on (element 33 bit 5) at 3.5 V (index 21); 5.0 V.
      {"24 ventricular amplitude 5.0 V", 24, {{19, 0, 124}, {22, 0xC0, entry_code(21)}, {33, 0xFF, 0x20}},
       Ctl::ventricular_amplitude_button, PickerKind::Fam, reads(QStringLiteral("5.0")),
       QStringLiteral("V AM will be OFF"), {}, Ctl::ventricular_amplitude_button, QStringLiteral("5.0")},
      // 9: AM on (element 19 bit 7) at 3.5 V (code 22 in element 21).
      {"9 amplitude 4.7 V", 9, {{19, 0xFF, 0x80}, {21, 0xC0, entry_code(21)}}, Ctl::amplitude_button,
       PickerKind::Fam, reads(QStringLiteral("4.7")), QStringLiteral("Auto measure will be OFF above 4.5 Volts"), {},
       Ctl::amplitude_button, QStringLiteral("4.7")},
      // 25: VVI (mode code 88), AM on (element 24 bit 7) at 3.5 V.
      {"25 mode VOO", 25, {{19, 7, 88}, {21, 0xC0, single_rr_code(21)}, {24, 0xFF, 0x80}}, Ctl::mode_button,
       PickerKind::fmd, reads(QStringLiteral("VOO")),
       QStringLiteral("AM will be OFF, Please check Amplitude is at safe value"), {}, Ctl::mode_button,
       QStringLiteral("VOO")},
      {"25 amplitude 2.5 V", 25, {{19, 7, 88}, {21, 0xC0, single_rr_code(21)}, {24, 0xFF, 0x80}},
       Ctl::amplitude_button, PickerKind::Fam, reads(QStringLiteral("2.5")),
       QStringLiteral("Auto measure will be ON between 2.5V and 4.5V"), {}, Ctl::amplitude_button,
       QStringLiteral("2.5")},
      // 21: DDD at 5 V, AM and VSP off: atrial AM ticked in the dialog turns VSP on.
      {"21 AM dialog, atrium", 21, {{19, 0, 124}, {21, 0xE0, 20}, {22, 0xE0, 20}, {36, 0x6B, 0}},
       Ctl::auto_measure_button, PickerKind::Fam, {},
       QStringLiteral("VSP will be ON\n"),
       {}, Ctl::amplitude_button, QStringLiteral("4.4")},
      // 12: DDD, its rate chosen at the upper rate (120 bpm): the rule's report.
      {"12 rate at the upper rate", 12, {{19, 0x03, 0x7C}, {26, 0x7F, 0}}, Ctl::rate_bpm_button, PickerKind::Frtms,
       [](const QString& c) { return c.trimmed().section(' ', 0, 0) == QStringLiteral("120"); }, {},
       QStringLiteral("\nBasic Rate should be less than Upper rate"), Ctl::rate_bpm_button, QStringLiteral("120")},
  };
}

enum class Wire { program, read, urgent };

// What stands when the clinician clicks Urgent.
enum class Standing {
  choice_box,        // a choice's box, no exchange
  rule_box_other,    // an edit a rule refuses, another implant of the family under the wand
  rule_box_family,   // the same, an implant of another family under the wand
  rule_box_shut,     // the same, its box closed by its title bar (another family under the wand)
  test_not_ended,    // the interface's own urgent key set another implant during a threshold test
};
const char* wire_name(Wire w) { return w == Wire::program ? "Program" : w == Wire::read ? "a read" : "Urgent"; }
// The request whose reply comes late.
const char* request_code(Wire w) { return w == Wire::program ? "4" : w == Wire::read ? "1" : "0x0B"; }
std::string rx_of(Wire w) { return w == Wire::program ? "04 " : w == Wire::read ? "01 " : "0B "; }

// Every box the window shows: its whole text, whether it opened inside an exchange's wait (the
// holder waits on its reply and the box stands above that wait), and its OK, as it shows.
class Boxes : public QObject {
 public:
  explicit Boxes(AppOnSim& a) : a_(a) {
    qApp->installEventFilter(this);
    hand_.setInterval(10);
    connect(&hand_, &QTimer::timeout, this, [this] {
      if (!answering) return;
      MessageBoxDialog* box = a_.app().message_box_window().current();
      if (box && box->isVisible()) QTest::mouseClick(box->first_button(), Qt::LeftButton);
    });
    hand_.start();
  }
  ~Boxes() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (auto* d = qobject_cast<MessageBoxDialog*>(o); d && e->type() == QEvent::Show) {
      texts << d->text_label()->text();
      // The box's own loop counts as one wait of the exchange; one more is the wait it stands in.
      if (a_.st().command_running && a_.st().exchange_waits > 1) inside_wait << d->text_label()->text();
      // What the options dialog behind it shows ticked, as the clinician reads the box.
      if (pickers::OptionsWindow* o = a_.app().pickers().options_window(); o && o->isVisible())
        dialog_ticks << QStringLiteral("%1%2").arg(int(o->chk1()->isChecked())).arg(int(o->chk2()->isChecked()));
    }
    return false;
  }
  QStringList texts;
  QStringList inside_wait;
  QStringList dialog_ticks;
  bool answering = true;  // every box gets its OK as it shows

 private:
  AppOnSim& a_;
  QTimer hand_;
};

}  // namespace

Q_DECLARE_METATYPE(Wire)
Q_DECLARE_METATYPE(Standing)

class BoxesWaitForTheWireSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void aChoicesBoxComesAfterTheExchange_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<Wire>("wire");
    const std::vector<Choice> all = choices();
    for (std::size_t i = 0; i < all.size(); ++i)
      for (Wire w : {Wire::program, Wire::read, Wire::urgent}) {
        // A read begins by closing the options dialog (the active window): no OK in it after.
        if (!all[i].value && w == Wire::read) continue;
        QTest::addRow("%s, %s on the wire", all[i].name, wire_name(w)) << int(i) << w;
      }
  }
  void aChoicesBoxComesAfterTheExchange() {
    QFETCH(int, choice);
    QFETCH(Wire, wire);
    const Choice c = choices()[std::size_t(choice)];
    const int serial = 4700 + c.family;
    AppOnSim a(c.family, serial, true);
    Boxes boxes(a);
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), c.family, serial, c.implant));
    QVERIFY(a.interrogate(c.family, serial));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    QVERIFY(loop_turns());
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    // Restored, so that a picker or the dialog stays open beside the main window.
    a.w().showNormal();
    QVERIFY(QTest::qWaitFor([&] { return !a.w().isMaximized(); }, kLoadedWaitMs));

    // The rule's row: the rate at the upper rate the implant holds.
    const QString upper = leading_number(a.caption(Ctl::upper_rate_button));
    const auto value = c.rule.isEmpty() ? c.value : [&upper](const QString& t) { return leading_number(t) == upper; };
    const QString shown = c.rule.isEmpty() ? c.shown : upper;
    pickers::PickerWindow* picker = nullptr;
    pickers::OptionsWindow* options = nullptr;
    if (value) {
      picker = open_picker(a, c.opener, c.kind);
      QVERIFY(picker);
      QVERIFY(value_in(picker, value));
    } else {
      QTest::mouseClick(a.w().panel()->button(c.opener), Qt::LeftButton, {}, QPoint(5, 5));
      options = a.app().pickers().options_window();
      QVERIFY(options);
      QVERIFY(QTest::qWaitFor([&] { return options->isVisible() && options->isActiveWindow(); }, kLoadedWaitMs));
      options->chk1()->setChecked(true);
    }
    QVERIFY(leading_number(a.caption(c.shows)) != shown && a.caption(c.shows).trimmed() != shown);
    boxes.texts.clear();
    boxes.dialog_ticks.clear();

    QVERIFY(control(a.sim(), std::string("delay ") + request_code(wire) + " 1000"));
    const std::size_t mark = a.sim().log_text().size();
    bool made = false, tried = false;
    QTimer act;
    act.setInterval(10);
    connect(&act, &QTimer::timeout, [&] {
      if (!a.st().command_running || received_since(a.sim(), mark, rx_of(wire)) == 0) return;
      act.stop();
      tried = true;
      if (picker) {
        FlatButton* b = value_in(picker, value);
        if (!b) return;
        QTest::mouseClick(b, Qt::LeftButton);
      } else {
        if (!options->isVisible()) return;
        QTest::mouseClick(options->ok_button(), Qt::LeftButton);
      }
      made = a.st().command_running;
    });
    act.start();
    switch (wire) {
      case Wire::program: click(toolbar_button(a.w(), 3)); break;
      case Wire::read: click(toolbar_button(a.w(), 2)); break;
      case Wire::urgent: click(toolbar_button(a.w(), 12)); break;
    }
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return tried && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY2(made, "the choice was not made while the exchange waited for its reply");
    QVERIFY(a.settled());
    QVERIFY(control(a.sim(), std::string("delay ") + request_code(wire) + " 0"));

    // The exchange went once and ended on its reply; no box stood inside its wait.
    QCOMPARE(received_since(a.sim(), mark, rx_of(wire)), 1);
    QCOMPARE(boxes.inside_wait, QStringList{});
    QVERIFY(a.app().link().is_open());
    if (wire == Wire::urgent) {
      // The urgent set stands, alone after the request; the choice went as Urgent ends a choice's
      // box (its picker or dialog stays as the urgent call leaves it): no box, before or after.
      const Received got = received(a.sim().log_text());
      const std::size_t at = last_urgent_at(got, 0);
      QCOMPARE(urgent_set_stands(got, at, sim_image(a.sim()), power_on_of(c.family, serial)), QString());
      QVERIFY(a.settled());
      QVERIFY(loop_turns());
      QCOMPARE(boxes.texts, QStringList{});
    }
    // The choice's box, after the exchange; its OK makes the choice pending. A rule's report
    // stands for the set shown after Program only: a read replaced it.
    QStringList after;
    if (!c.says.isEmpty() && wire != Wire::urgent) after << c.says;
    if (!c.rule.isEmpty() && wire == Wire::program) after << c.rule;
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, after, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    if (!c.says.isEmpty() && wire != Wire::urgent) {
      // Made once its box had its OK: shown, pending.
      QTRY_VERIFY_WITH_TIMEOUT(leading_number(a.caption(c.shows)) == shown || a.caption(c.shows).trimmed() == shown,
                               kLoadedWaitMs);
      QCOMPARE(a.panel()[c.shows].colour, PanelColour::Blue);
      QVERIFY(a.w().windowTitle().contains(QStringLiteral("  *")));
      if (options) {
        // The box asked for the ticks the dialog showed; the atrial AM they chose is pending: the
        // implant still holds it off, and the panel shows it blue.
        QCOMPARE(boxes.dialog_ticks, QStringList{QStringLiteral("10")});
        QCOMPARE(sim_image(a.sim())[36 - 19] & 0x04, 0);
        QCOMPARE(a.caption(Ctl::auto_measure_button).trimmed(), QStringLiteral("ON"));
        QCOMPARE(a.panel()[Ctl::auto_measure_button].colour, PanelColour::Blue);
      }
    }
    QCOMPARE(received_since(a.sim(), mark, rx_of(wire)), 1);

    // The wand's keys still work.
    const std::size_t before_key = a.sim().log_text().size();
    QVERIFY(a.key_handled("interrogate"));
    QTRY_COMPARE_WITH_TIMEOUT(received_since(a.sim(), before_key, "01 "), 1, kLoadedWaitMs);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.app().link().is_open());
  }

  // Urgent comes first: whatever box stands or comes up on its way (a choice's, a rule's report
  // the urgent call's read brings up for the edit still on the panel, the box telling that the
  // first implant's test was not ended), the urgent set goes out with no box answered.
  void urgentPassesTheBoxes_data() {
    QTest::addColumn<Standing>("standing");
    QTest::newRow("a choice's box") << Standing::choice_box;
    QTest::newRow("a rule's report, another implant of the family") << Standing::rule_box_other;
    QTest::newRow("a rule's report, another family") << Standing::rule_box_family;
    QTest::newRow("a rule's report closed by its title bar, another family") << Standing::rule_box_shut;
    QTest::newRow("the first implant's test not ended") << Standing::test_not_ended;
  }
  void urgentPassesTheBoxes() {
    QFETCH(Standing, standing);
    const int family = standing == Standing::choice_box || standing == Standing::test_not_ended ? 28
                       : standing == Standing::rule_box_shut                                     ? 21
                                                                                                 : 12;
    // A serial of its own per row: 12 and 24 share a log folder.
    const int serial = 4800 + 10 * int(standing);
    const std::vector<Choice> all = choices();
    AppOnSim a(family, serial, true);
    Boxes boxes(a);
    QVERIFY(a.started());
    if (standing == Standing::choice_box) QVERIFY(put_implant(a.sim(), family, serial, all[0].implant));
    if (family == 12) QVERIFY(put_implant(a.sim(), family, serial, all.back().implant));
    QVERIFY(a.interrogate(family, serial));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    QVERIFY(loop_turns());
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    a.w().showNormal();
    QVERIFY(QTest::qWaitFor([&] { return !a.w().isMaximized(); }, kLoadedWaitMs));

    QStringList before_urgent;  // the boxes that stand when Urgent is clicked
    switch (standing) {
      case Standing::choice_box: {
        boxes.answering = false;
        pickers::PickerWindow* p = open_picker(a, all[0].opener, all[0].kind);
        QVERIFY(p);
        FlatButton* v = value_in(p, all[0].value);
        QVERIFY(v);
        // From the event loop: the box's own loop runs the rest.
        QTimer::singleShot(0, v, [v] { QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(5, 5)); });
        before_urgent << all[0].says;
        break;
      }
      case Standing::rule_box_other:
      case Standing::rule_box_family: {
        // The rate at the upper rate, kept pending through its report.
        const QString upper = leading_number(a.caption(Ctl::upper_rate_button));
        QVERIFY(choose_where(a, Ctl::rate_bpm_button, PickerKind::Frtms,
                             [&](const QString& t) { return leading_number(t) == upper; }));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{all.back().rule}, kLoadedWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
        QVERIFY(a.w().windowTitle().contains(QStringLiteral("  *")));
        boxes.texts.clear();
        boxes.answering = false;
        QVERIFY(standing == Standing::rule_box_family ? put_implant(a.sim(), 24, serial + 1)
                                                        : put_implant(a.sim(), 12, serial + 1));
        break;
      }
      case Standing::rule_box_shut: {
        // The atrial refractory period at 425 ms, beyond the PVARP the implant holds: the rule's
        // report, closed by its title bar; the edit stays pending.
        boxes.answering = false;
        // The box's own loop runs the closing.
        QTimer shut;
        shut.setInterval(10);
        connect(&shut, &QTimer::timeout, [&] {
          MessageBoxDialog* box = a.app().message_box_window().current();
          if (box && box->isVisible()) box->close();
        });
        shut.start();
        QVERIFY(choose_where(a, Ctl::refractory_button, PickerKind::Frf,
                             [](const QString& t) { return leading_number(t) == QStringLiteral("425"); }));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kLoadedWaitMs);
        QVERIFY2(boxes.texts[0].contains(QStringLiteral("A Ref can't be greater than PVARP")), qPrintable(boxes.texts[0]));
        QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
        shut.stop();
        QVERIFY(a.w().windowTitle().contains(QStringLiteral("  *")));
        boxes.texts.clear();
        QVERIFY(put_implant(a.sim(), 28, serial + 1));
        break;
      }
      case Standing::test_not_ended: {
        QVERIFY(a.toolbar(9));
        ThresholdWindow* t = a.app().threshold_window();
        QVERIFY(t);
        t->push(ThrCtl::start_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && in_threshold_test(a.sim()); }, kLoadedWaitMs));
        boxes.texts.clear();
        boxes.answering = false;
        QVERIFY(control(a.sim(), "swap-kept 28 " + std::to_string(serial + 1)));
        QTimer::singleShot(0, &a.w(), [&a] { a.sim().command("urgent-key"); });
        before_urgent << QStringLiteral(
                             "The threshold test of the pacemaker with serial number %1 was not ended: the end of its "
                             "test did not reach it, and it may still run at its test value. Put the wand over it and "
                             "read it, then open the threshold test and press End.")
                             .arg(serial);
        break;
      }
    }
    // Driven from the event loop, where the boxes' own loops run: once the boxes that stand are
    // up (and nothing runs), Urgent; once the urgent set is in the simulator's log, the boxes get
    // their OK. Should the set never go out, they get it at the wait's bound, and the test fails.
    std::size_t frames = 0;
    int step = 0;
    bool urgent_out = false;
    QElapsedTimer since_click;
    QTimer drive;
    drive.setInterval(10);
    connect(&drive, &QTimer::timeout, [&] {
      if (step == 0) {
        if (boxes.texts != before_urgent || a.st().command_running || a.st().urgent_waits) return;
        frames = received(a.sim().log_text()).frames.size();
        step = 1;
        since_click.start();
        click(toolbar_button(a.w(), 12));
        return;
      }
      if (step == 1) {
        urgent_out = last_urgent_at(received(a.sim().log_text()), frames) != 0;
        if (!urgent_out && since_click.elapsed() < kLoadedWaitMs) return;
        step = 2;
        boxes.answering = true;
        drive.stop();
      }
    });
    drive.start();
    QVERIFY(QTest::qWaitFor([&] { return step == 2 && !a.st().command_running && !a.st().urgent_waits; },
                            3 * kLoadedWaitMs));
    QVERIFY2(urgent_out, qPrintable(QStringLiteral("no urgent set while these stood: ") + boxes.texts.join(u'|')));
    QCOMPARE(boxes.inside_wait, QStringList{});
    QVERIFY(a.settled());
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().message_box_window().visible(), kLoadedWaitMs);
    const Received got = received(a.sim().log_text());
    const std::size_t at = last_urgent_at(got, frames);
    QCOMPARE(urgent_set_stands(got, at, sim_image(a.sim()), power_on_of(sim_number(a.sim(), "image", "family "), serial)),
             QString());
    QVERIFY(a.app().link().is_open());
    // Only what stood when Urgent was clicked was shown (a report held in the urgent call spoke
    // of the implant before, and went with it).
    QCOMPARE(boxes.texts, before_urgent);
  }
};

QTEST_MAIN(BoxesWaitForTheWireSim)
#include "qtest_boxes_wait_for_the_wire_sim.moc"

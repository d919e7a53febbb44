// What was read from the implant is what Program writes back: the whole application offscreen
// against interface-sim, one implant after another under the wand. The simulator's own image of
// the implant is the oracle.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sstream>

#include "../sim/sim_fixture.h"
#include "app/wiring/programmer_app.h"
#include "common/message_box.h"
#include "logs/log_paths.h"
#include "mainwin/flat_button.h"
#include "mainwin/param_panel.h"
#include "pickers/ui/picker_windows.h"
#include "sim/families.h"

namespace {

// The simulator's image of the implant under the wand (elements 19..43).
std::vector<int> sim_image(RunningSim& sim) {
  sim.command("image");
  const std::string line = sim.printed_line();
  std::vector<int> bytes;
  const auto at = line.find(" image ");
  if (at == std::string::npos) return bytes;
  std::istringstream in(line.substr(at + 7));
  std::string hex;
  while (in >> hex) bytes.push_back(std::stoi(hex, nullptr, 16));
  return bytes;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Families whose power-on image holds ARC on in a mode without rate response: the screen clears
// the flag, shown at once as a pending change, and Program clears it in the implant.
bool arc_cleared(int family) {
  switch (family) {
    case 12: case 24: case 13: case 25: case 27: case 29: case 30: return true;
    default: return false;
  }
}
// Where the ARC bit lies: element 26 bit 7 on 12 and 24, element 21 bit 6 on 13..30.
std::pair<int, int> arc_bit(int family) {
  return family == 12 || family == 24 ? std::pair{26, 128} : std::pair{21, 64};
}

}  // namespace

class ReadBackSim : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir data_;

  struct Running {
    explicit Running(int family) : sim(options_for(family), false) {}
    RunningSim sim;
    ScriptedMessageBox box;
    std::unique_ptr<ProgrammerApp> app;
  };

  // The application started against the simulator, Interrogate offered.
  static bool start(Running& r) {
    if (!r.sim.opened()) return false;
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(r.sim.device()));
    r.app = std::make_unique<ProgrammerApp>([] { return std::vector<PortEntry>{}; });
    set_message_box(&r.box);
    r.app->start();
    MainWindow& w = r.app->window();
    if (!QTest::qWaitFor([&] { return r.app->state().link_seen; }, 5000)) return false;
    return QTest::qWaitFor([&] { return w.command_button(Ctl::interrogate_button)->isEnabled() && !r.app->splash()->isVisible(); },
                           5000);
  }

  // Interrogate and wait until the command has ended with the implant read.
  static bool interrogate(Running& r, int family, int serial) {
    MainWindow& w = r.app->window();
    QTest::mouseClick(w.command_button(Ctl::interrogate_button), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
          return r.app->state().model_code == family && r.app->state().serial_no == serial &&
                 w.command_button(Ctl::program_button)->isEnabled();
        },
        10000);
  }

  // Program and wait until the implant has taken it and the command has ended.
  static bool program(Running& r) {
    MainWindow& w = r.app->window();
    const int before = count_of(r.sim.log_text(), "programming: ");
    QTest::mouseClick(w.command_button(Ctl::program_button), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
          return count_of(r.sim.log_text(), "programming: ") > before &&
                 w.command_button(Ctl::program_button)->isEnabled() && r.app->state().params_changed == 0;
        },
        8000);
  }

  static void stop(Running& r) {
    r.app.reset();
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  // Every family's power-on implant, one after the other under the wand: interrogated, then
  // programmed without a change, the implant holds what it held.
  void everyFamilyProgramsBackWhatWasRead() {
    Running r(25);
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    for (int family : {2, 3, 4, 9, 11, 5, 6, 7, 8, 10, 12, 24, 13, 25, 27, 29, 30, 28, 21, 19, 16}) {
      const sim::Family* f = sim::find_family(family);
      QVERIFY(f);
      const QByteArray which = "family " + QByteArray::number(family);
      // Each implant in a clinic of its own: families of one folder share default serial numbers,
      // and a log of another implant at the path would be told about (a test of its own).
      QDir(log_root()).removeRecursively();
      create_family_folders();
      r.sim.command("swap " + std::to_string(family));
      QVERIFY2(r.sim.log_has("now family " + std::to_string(family) + " "), which);
      const std::vector<int> read = sim_image(r.sim);
      QVERIFY2(read.size() == 25, which);

      r.box.asked.clear();
      QVERIFY2(interrogate(r, family, f->default_serial), which);
      // One message on family 9, whose stored rate-drop bytes name no entry: it names them, and
      // gives no urgent advice (family 9 has none).
      if (family == 9) {
        QCOMPARE(r.box.asked.size(), std::size_t{1});
        const QString text = QString::fromStdString(r.box.asked[0].text);
        QVERIFY2(text.startsWith(QStringLiteral("Not readable: Rate Drop Intervention Rate, Rate Drop "
                                                "Intervention Beats, Rate Drop Upper Limit.")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Urgent")));
        QCOMPARE(w.view().panel[Ctl::rate_drop_rate_button].caption, QStringLiteral("---"));
        QCOMPARE(w.view().panel[Ctl::rate_drop_duration_button].caption, QStringLiteral("---"));
        QCOMPARE(w.view().panel[Ctl::rate_drop_upper_button].caption, QStringLiteral("---"));
        QCOMPARE(w.view().panel[Ctl::rate_drop_lower_button].caption, QStringLiteral(" 60 BPM"));
      } else {
        const std::string first = r.box.asked.empty() ? std::string() : r.box.asked[0].text;
        QVERIFY2(r.box.asked.empty(), (which + ": " + QByteArray::fromStdString(first)).constData());
      }
      QCOMPARE(r.app->state().params_changed, arc_cleared(family) ? 1 : 0);
      if (arc_cleared(family)) QCOMPARE(w.view().panel[Ctl::arc_box].colour, PanelColour::Blue);

      QVERIFY2(program(r), which);
      const std::vector<int> held = sim_image(r.sim);
      std::vector<int> expected = read;
      if (arc_cleared(family)) {
        const auto [element, bit] = arc_bit(family);
        QVERIFY(expected[element - 19] & bit);
        expected[element - 19] &= ~bit;
      }
      for (int e = 0; e < f->param_bytes; ++e)
        QVERIFY2(held[e] == expected[e], (which + " element " + QByteArray::number(19 + e)).constData());
      QVERIFY2(r.box.asked.size() == (family == 9 ? 1u : 0u), which);

      // Read again: the same set, nothing pending, no message.
      r.box.asked.clear();
      QVERIFY2(interrogate(r, family, f->default_serial), which);
      QCOMPARE(r.app->state().params_changed, 0);
      QVERIFY2(r.box.asked.size() == (family == 9 ? 1u : 0u), which);
    }
    stop(r);
  }

  // A dual-chamber implant whose paced AV delay nibble is 0 (no entry): the delay, and the rate
  // read through it, show "---" and nothing is pending. The timing rules cannot be checked with
  // them: Program waits, and the rule message says why. Once the clinician has chosen both,
  // Program sends them.
  void unreadValuesInTimingRulesWaitForAChoice() {
    Running r(5);
    r.sim.command("element 19 5");  // paced AV index + 1 = 0, sensed AV index 5
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    const std::vector<int> read = sim_image(r.sim);
    r.box.answers = {1, 1, 1, 1};
    QTest::mouseClick(w.command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(r.app->state().serial_no, sim::find_family(5)->default_serial, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(r.box.asked.size() >= 2, 5000);
    // The rule check's box comes with the display update, the list of unread fields over the
    // values then shown.
    QCOMPARE(r.box.asked[1].text, std::string("Not readable: Paced AV Delay, Rate.\nShown as ---, kept as read and "
                                              "programmed back unchanged until a new value is chosen."));
    QCOMPARE(r.box.asked[1].icon, std::string("excl"));
    QVERIFY(QString::fromStdString(r.box.asked[0].text)
                .endsWith(QStringLiteral("\rValues shown as --- were not read from the pacemaker: the rules "
                                         "that use them cannot be checked until a value is chosen.")));
    QCOMPARE(w.view().panel[Ctl::paced_av_delay_button].caption, QStringLiteral("---"));
    QCOMPARE(w.view().panel[Ctl::rate_bpm_button].caption, QStringLiteral("---"));
    QCOMPARE(r.app->state().params_changed, 0);

    // The clinician picks a paced AV delay of 141 ms (index 5): the rate is still not read, so
    // the rules still cannot be checked and Program waits.
    r.box.asked.clear();
    r.box.answers = {1, 1, 1, 1};
    QTest::mouseClick(w.panel()->button(Ctl::paced_av_delay_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::PickerWindow* av = r.app->pickers().window(pickers::PickerKind::av_delay_picker);
    QVERIFY(av);
    QTRY_VERIFY_WITH_TIMEOUT(av->isVisible(), 2000);
    QTest::mouseClick(av->button(5), Qt::LeftButton);
    QCOMPARE(r.app->state().par.pavi_idx, 5);
    QCOMPARE(w.view().panel[Ctl::paced_av_delay_button].caption, QStringLiteral("141 ms"));
    QCOMPARE(w.view().panel[Ctl::paced_av_delay_button].colour, PanelColour::Red);  // in rules not yet checkable
    QCOMPARE(w.view().panel[Ctl::rate_bpm_button].caption, QStringLiteral("---"));
    QVERIFY(!w.command_button(Ctl::program_button)->isEnabled());
    QVERIFY(!r.box.asked.empty());
    QVERIFY(QString::fromStdString(r.box.asked.back().text).contains(QStringLiteral("were not read")));
    // Then a rate of 60 bpm (index 15): every rule can be checked, and passes.
    QTest::mouseClick(w.panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::PickerWindow* rate = r.app->pickers().window(pickers::PickerKind::Frtms);
    QVERIFY(rate);
    QTRY_VERIFY_WITH_TIMEOUT(rate->isVisible(), 2000);
    QTest::mouseClick(rate->button(15), Qt::LeftButton);
    QCOMPARE(r.app->state().par.rate_idx, 15.0);
    QCOMPARE(r.app->state().params_changed, 1);
    QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::program_button)->isEnabled(), 2000);
    QVERIFY(program(r));
    const std::vector<int> held = sim_image(r.sim);
    QCOMPARE(held[0], 16 * 6 + 5);   // paced index 5 + 1, sensed 5
    QCOMPARE(held[6] & 127, 54);     // DDD: 1003 - 141 ms in 15.625 ms steps, less 1
    for (int e : {1, 2, 3, 4, 5, 7, 8, 9, 10}) QCOMPARE(held[e], read[e]);
    stop(r);
  }

  // A plus implant whose mode byte names no mode: the message names the mode with the advice to
  // press Urgent (the advice these families give), and Program keeps the mode byte.
  void invalidModeOfAPlusImplantAdvisesUrgent() {
    Running r(28);
    r.sim.command("element 19 8");
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    QVERIFY(interrogate(r, 28, sim::find_family(28)->default_serial));
    QCOMPARE(r.box.asked.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(r.box.asked[0].text),
             QStringLiteral("Pacemaker is programmed with Invalid value, Press Urgent button\nNot readable: "
                            "Mode.\nShown as ---, kept as read and programmed back unchanged until a new "
                            "value is chosen."));
    QCOMPARE(r.box.asked[0].icon, std::string("crit"));
    QCOMPARE(w.view().panel[Ctl::mode_button].caption, QStringLiteral("---"));
    QCOMPARE(r.app->state().params_changed, 0);
    QVERIFY(program(r));
    QCOMPARE(sim_image(r.sim)[0], 8);
    stop(r);
  }

  // Families 5..8, 10 hold the hysteresis in four bits of 15.625 ms. At 40 bpm (1503 ms) 20 %
  // would be 19 steps: the picker does not offer it, and when a rate change makes a chosen
  // hysteresis too long, a rule holds Program back with its message; the implant keeps its set.
  void dualHysteresisTooLongIsNeverSentCut() {
    Running r(7);
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    QVERIFY(interrogate(r, 7, sim::find_family(7)->default_serial));
    ProgramState& st = r.app->state();
    st.par.mode_idx = 0;  // VVI carries the hysteresis
    st.par.rate_idx = 5;  // 40 bpm
    w.update_screen();
    QTest::mouseClick(w.panel()->button(Ctl::hysteresis_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::PickerWindow* hy = r.app->pickers().window(pickers::PickerKind::fhy);
    QVERIFY(hy);
    QTRY_VERIFY_WITH_TIMEOUT(hy->isVisible(), 2000);
    // 15 % (14 steps, 219 ms) fits; 20 % (19 steps) does not and is not offered.
    QVERIFY(hy->button(3)->isVisible());
    QVERIFY(!hy->button(4)->isVisible());
    QVERIFY(!hy->button(9)->isVisible());
    QTest::mouseClick(hy->button(3), Qt::LeftButton);
    QCOMPARE(st.par.hyst_idx, 3);
    QVERIFY(w.command_button(Ctl::program_button)->isEnabled());

    // A slower rate makes the same 15 % too long (36 bpm, 1659 ms: 16 steps).
    r.box.asked.clear();
    st.par.rate_idx = 3;
    w.update_screen();
    QVERIFY(!r.box.asked.empty());
    QVERIFY(QString::fromStdString(r.box.asked.back().text)
                .contains(QStringLiteral("Hysteresis too long for this rate")));
    QVERIFY(!w.command_button(Ctl::program_button)->isEnabled());
    QCOMPARE(w.view().panel[Ctl::hysteresis_button].colour, PanelColour::Red);
    QCOMPARE(count_of(r.sim.log_text(), "programming: "), 0);
    stop(r);
  }
};

QTEST_MAIN(ReadBackSim)
#include "qtest_read_back_sim.moc"

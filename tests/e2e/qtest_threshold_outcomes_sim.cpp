// A threshold test ends with the implant as programmed and the screen saying so, whatever ends
// it: a table of endings for a family the interface steps (28) and one whose steps are
// programmed (5), through the real windows against the simulated interface. At the end of each
// row the simulator's image of each implant, the panel, the title and each implant's command
// log (read by this test's own reader) agree: the implant holds its programmed values, or the
// screen and the log say that it may not and End is offered again.

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "app_on_sim.h"
#include "panel_shown.h"
#include "picker_steps.h"
#include "command_log_file.h"
#include "mainwin/ecg_frames.h"
#include "pickers/ui/picker_windows.h"
#include "threshold/ui/threshold_window.h"

namespace {

using e2e::AppOnSim;
using e2e::row_shown;

constexpr int kSerialA = 4660, kSerialB = 4661;
const std::string kError = "Threshold Error";
const QString kNotConfirmed = QStringLiteral("values not confirmed");
const QString kUnknown = QStringLiteral("Threshold Test outcome unknown");
// A refused End is known not taken: logged as such, not as an unknown outcome.
const QString kEndRefused = QStringLiteral("Threshold End refused");
const QString kNotEnded = QStringLiteral("Threshold Test not ended");
const QString kEndOk = QStringLiteral("Threshold End OK");

enum class Ending {
  EndAccepted,
  EndRefusedGivenUp,
  EndLost,
  CancelThenEnd,
  RatePickedWhileOpen,
  WandMoved,
  ExitYesThenNewTest,
  LinkLost,
  DefaultOption,
};

// The entries added to a log since it held `before`.
QStringList added(const QStringList& now, const QStringList& before) {
  return now.mid(before.size());
}

// The commands the main window offers the implant in hand (its toolbar, menus and Program).
QStringList offered(AppOnSim& a) {
  static const QStringList commands = {"Tb1(2)", "Tb1(3)", "Tb1(5)", "Tb1(6)", "Tb1(7)",
                                       "Tb1(8)", "Tb1(9)", "TBint",  "tbprog", "tbimpd",
                                       "tbmark", "tbstat", "tbtemp", "tbthresh", "act"};
  QStringList on;
  for (const QString& n : commands)
    if (QAction* act = a.w().action(n); act && act->isEnabled()) on << n;
  for (Ctl c : {Ctl::interrogate_button, Ctl::program_button})
    if (a.w().command_button(c)->isEnabled()) on << (c == Ctl::program_button ? "Program" : "Interrogate");
  return on;
}

// A file dialog answered with `path` while this lives (and only then: no later row's dialog).
class FileDialogAnswer {
 public:
  explicit FileDialogAnswer(const QString& path) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, path] {
      auto* d = qobject_cast<QFileDialog*>(blocking::top());
      if (!d || !d->isVisible()) return;
      d->selectFile(path);
      if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
      static_cast<QDialog*>(d)->accept();
      ++answered;
    });
    timer_.start();
  }
  int answered = 0;

 private:
  QTimer timer_;
};

// What the wand moved to another implant meets during a test.
enum class Moved { Next, End, ProgramButton, ProgramKey, InterrogateOther, BackThenEnd };

struct Row {
  AppOnSim& a;
  bool dual;
  std::vector<int> programmed;  // the implant's image as read
  QStringList shown;            // the panel as read

  ThresholdWindow* open() {
    if (!a.toolbar(9)) return nullptr;
    return a.app().threshold_window();
  }
  static void step(ThresholdWindow* t) { t->push(ThrCtl::start_button)->click(); }
  static void end(ThresholdWindow* t) { t->push(ThrCtl::end_button)->click(); }
  bool window_gone() {
    return QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs);
  }
  // The implant under the wand runs on test values.
  bool on_test_values() {
    return e2e::in_threshold_test(a.sim()) || e2e::sim_image(a.sim()) != programmed;
  }
  // The step entry of this family's test as its log keeps it.
  QString step_entry() const {
    return dual ? QStringLiteral("Threshold  OK") : QStringLiteral("V Pace(Amplitude) Threshold  OK");
  }
  // The entries an accepted end adds: that it reached the implant, where the log had said it
  // may not have (`owed`); on 5 the implant read back.
  QStringList end_entries(bool owed) const {
    QStringList out;
    if (owed) out << kEndOk;
    if (dual) out << QStringLiteral("Interrogation OK");
    return out;
  }
  // The implant back on its programmed values, and the screen showing them as the implant's.
  void check_programmed(const char* path) {
    const QByteArray why = QByteArray("after ") + path;
    QVERIFY2(window_gone(), why);
    QVERIFY2(e2e::sim_image(a.sim()) == programmed, why);
    QVERIFY2(!e2e::in_threshold_test(a.sim()), why);
    QVERIFY2(!a.st().thr.running && !a.st().thr_end_outstanding, why);
    QVERIFY2(!a.w().windowTitle().contains(kNotConfirmed), why + " " + a.w().windowTitle().toUtf8());
    QVERIFY2(panel_shown(a) == shown, why + " " + panel_shown(a).join(' ').toUtf8());
    QVERIFY2(a.st().params_changed == 0, why);
  }
  // The implant may be on test values (it is, when `on_test` is set): the screen says so, the
  // panel shows no test value as an edit or as the implant's, and End is offered again.
  void check_unknown(const char* path, bool on_test) {
    const QByteArray why = QByteArray("after ") + path;
    QVERIFY2(window_gone(), why);
    if (on_test) QVERIFY2(on_test_values(), why);
    QVERIFY2(a.w().windowTitle().contains(kNotConfirmed), why + " " + a.w().windowTitle().toUtf8());
    QVERIFY2(panel_shown(a) == shown, why + " " + panel_shown(a).join(' ').toUtf8());
    QVERIFY2(a.st().thr_end_outstanding, why);
    QVERIFY2(a.w().action(CommandStates::toolbar(9))->isEnabled(), why);
    QVERIFY2(!a.w().command_button(Ctl::program_button)->isEnabled(), why);
    QVERIFY2(!a.w().command_button(Ctl::cancel_button)->isEnabled(), why);
  }
};

}  // namespace

class ThresholdOutcomes : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

 private slots:
  void init() {
    QDir(log_root()).removeRecursively();
    create_family_folders();
  }

  void aTestEndsWithTheImplantAsTheScreenSays_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("ending");
    const struct {
      const char* name;
      Ending e;
    } endings[] = {{"End accepted", Ending::EndAccepted},
                   {"End refused, given up", Ending::EndRefusedGivenUp},
                   {"End lost", Ending::EndLost},
                   {"Cancel in the main window, End", Ending::CancelThenEnd},
                   {"rate picked while open", Ending::RatePickedWhileOpen},
                   {"wand moved to another implant", Ending::WandMoved},
                   {"exit question YES, new test", Ending::ExitYesThenNewTest},
                   {"link lost", Ending::LinkLost},
                   {"default test option", Ending::DefaultOption}};
    for (int family : {28, 5})
      for (const auto& e : endings)
        QTest::addRow("%s, family %d", e.name, family) << family << int(e.e);
  }

  void aTestEndsWithTheImplantAsTheScreenSays() {
    QFETCH(int, family);
    QFETCH(int, ending);
    const Ending e = Ending(ending);
    AppOnSim a(family, kSerialA);
    a.box.answer("save parameters", {e == Ending::ExitYesThenNewTest ? 1 : 2, 2});
    QVERIFY(a.started_and_interrogated(family));
    Row r{a, family == 5, e2e::sim_image(a.sim()), panel_shown(a)};
    const QStringList log_before = e2e::entry_texts_of_serial(kSerialA);
    QVERIFY(!log_before.isEmpty());
    const std::string end_code = r.dual ? "4" : "6";
    const QString rate_read = a.caption(Ctl::rate_bpm_button);

    switch (e) {
      case Ending::EndAccepted: {
        ThresholdWindow* t = r.open();
        QVERIFY(t);
        Row::step(t);
        Row::step(t);
        QVERIFY(r.on_test_values());
        Row::end(t);
        r.check_programmed("End");
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
                 QStringList({r.step_entry(), r.step_entry()}) + r.end_entries(false));
        QVERIFY(a.box.asked.empty());
        break;
      }
      case Ending::EndRefusedGivenUp:
      case Ending::EndLost: {
        const bool refused = e == Ending::EndRefusedGivenUp;
        ThresholdWindow* t = r.open();
        QVERIFY(t);
        Row::step(t);
        Row::step(t);
        QVERIFY(refused ? e2e::control(a.sim(), "refuse-next " + end_code)
                        : e2e::fault_on_next_step(a.sim(), "drop-reply", !r.dual));
        a.box.answer(kError, {2});
        Row::end(t);
        // Refused, the implant is still on the test's values; lost, it took the end but the
        // program cannot know.
        r.check_unknown(refused ? "End refused, given up" : "End lost", refused);
        if (refused && r.dual)
          QCOMPARE(a.asked("Initial values Programming Error, Please check parameters"), 1);
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
                 QStringList({r.step_entry(), r.step_entry(), refused ? kEndRefused : kUnknown}));
        // End again, from a new window, once the interface answers: the implant is back.
        t = r.open();
        QVERIFY(t);
        QVERIFY(!t->push(ThrCtl::start_button)->isEnabled());
        QVERIFY(t->push(ThrCtl::end_button)->isEnabled());
        Row::end(t);
        r.check_programmed("End again");
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
                 QStringList({r.step_entry(), r.step_entry(), refused ? kEndRefused : kUnknown}) +
                     r.end_entries(true));
        break;
      }
      case Ending::CancelThenEnd: {
        // An edit pending before the test, Cancel in the main window during it: the test's end
        // brings nothing of it back.
        QVERIFY(pick_rate(a, rate_read, 1));
        QCOMPARE(a.st().params_changed, 1);
        ThresholdWindow* t = r.open();
        QVERIFY(t);
        Row::step(t);
        Row::step(t);
        QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
        QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_read);
        QCOMPARE(t->flat(ThrCtl::rate_row)->caption(), rate_read);
        QVERIFY(a.st().thr.running);
        Row::end(t);
        r.check_programmed("Cancel, End");
        QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_read);
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
                 QStringList({r.step_entry(), r.step_entry()}) + r.end_entries(false));
        break;
      }
      case Ending::RatePickedWhileOpen: {
        // A rate picked before the window opened is kept aside: the row shows the implant's
        // rate and the first step carries what it carries with nothing pending.
        ThresholdWindow* t = r.open();
        QVERIFY(t);
        Row::step(t);
        const std::string sent_held = r.dual ? std::string() : e2e::sim_says(a.sim(), "threshold-params");
        const std::vector<int> image_held = e2e::sim_image(a.sim());
        Row::end(t);
        QVERIFY(r.window_gone());
        QVERIFY(pick_rate(a, rate_read, 1));
        const QString rate_edited = a.caption(Ctl::rate_bpm_button);
        QVERIFY(rate_edited != rate_read);
        t = r.open();
        QVERIFY(t);
        QCOMPARE(t->flat(ThrCtl::rate_row)->caption(), rate_read);
        Row::step(t);
        if (r.dual)
          QCOMPARE(e2e::sim_image(a.sim()), image_held);
        else
          QCOMPARE(e2e::sim_says(a.sim(), "threshold-params"), sent_held);
        Row::end(t);
        QVERIFY(r.window_gone());
        QCOMPARE(e2e::sim_image(a.sim()), r.programmed);
        QVERIFY(!e2e::in_threshold_test(a.sim()));
        // The edit is still pending after the test.
        QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_edited);
        QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Blue);
        QCOMPARE(a.st().params_changed, 1);
        QVERIFY(!a.w().windowTitle().contains(kNotConfirmed));
        QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
        r.check_programmed("rate picked before the window, End, Cancel");
        break;
      }
      case Ending::WandMoved: {
        ThresholdWindow* t = r.open();
        QVERIFY(t);
        Row::step(t);
        Row::step(t);
        const std::vector<int> a_on_test = e2e::sim_image(a.sim());
        // Another implant under the wand; Next meets it. The programmed steps are addressed, so
        // another implant of the same family refuses them; the interface's own steps are not, so
        // there another family's implant refuses the step it cannot take.
        const int other_family = r.dual ? family : 12;
        QVERIFY(e2e::put_implant(a.sim(), other_family, kSerialB));
        const std::vector<int> b_image = e2e::sim_image(a.sim());
        a.box.asked.clear();
        a.box.answer(kError, {2});
        Row::step(t);
        QVERIFY(QTest::qWaitFor([&] { return !a.box.asked.empty() && !a.st().command_running; }, kLoadedWaitMs));
        QCOMPARE(a.box.asked.size(), std::size_t(1));
        QCOMPARE(a.st().model_code, family);
        const QString told = QString::fromStdString(a.box.asked[0].text);
        QVERIFY2(told.contains(QStringLiteral("refused by another pacemaker under the wand")) &&
                     told.contains(QStringLiteral("serial number %1)").arg(kSerialB)) &&
                     told.contains(QStringLiteral("(serial number %1)").arg(kSerialA)) &&
                     told.contains(QStringLiteral("may still hold test values")),
                 qPrintable(told));
        QCOMPARE(a.asked("Pacemaker is not Interrogated"), 0);
        // B holds what it held; A's log says its test was not ended; B has no log.
        QCOMPARE(e2e::sim_image(a.sim()), b_image);
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before), QStringList({r.step_entry(), r.step_entry(), kNotEnded}));
        QVERIFY(e2e::entry_texts_of_serial(kSerialB).isEmpty());
        QCOMPARE(a.st().serial_no, kSerialA);
        QVERIFY(a.app().threshold_window() == t);
        QVERIFY(t->push(ThrCtl::end_button)->isEnabled());
        QVERIFY(a.st().thr_end_outstanding);

        // A back under the wand, as it was left: End restores it.
        std::string hex;
        for (int b : a_on_test) hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toStdString();
        QVERIFY(e2e::control(a.sim(), "swap " + std::to_string(family) + " " + std::to_string(kSerialA) + " " + hex));
        QCOMPARE(e2e::sim_image(a.sim()), a_on_test);
        Row::end(t);
        r.check_programmed("wand moved, back, End");
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
                 QStringList({r.step_entry(), r.step_entry(), kNotEnded}) + r.end_entries(true));
        QVERIFY(e2e::entry_texts_of_serial(kSerialB).isEmpty());
        break;
      }
      case Ending::ExitYesThenNewTest: {
        // The exit question answered YES opens the report; the program goes on.
        a.w().close();
        QVERIFY(QTest::qWaitFor([&] { return a.asked("save parameters") == 1; }, kLoadedWaitMs));
        QVERIFY(a.w().isVisible());
        QVERIFY(!a.st().is_closing);
        QVERIFY(QTest::qWaitFor([&] { return a.app().report_window() && a.app().report_window()->isVisible(); }, kLoadedWaitMs));
        a.app().report_window()->close();
        ThresholdWindow* t = r.open();
        QVERIFY(t);
        for (ThrOption o : {ThrOption::PulseWidth, ThrOption::Sensitivity})
          QVERIFY(t->option(o)->isEnabled());
        QCOMPARE(t->push(ThrCtl::start_button)->text(), QStringLiteral("Start"));
        QVERIFY(t->flat(ThrCtl::rate_row)->caption() == rate_read);
        Row::step(t);
        Row::step(t);
        QVERIFY(r.on_test_values());
        Row::end(t);
        r.check_programmed("exit question YES, a test");
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
                 QStringList({r.step_entry(), r.step_entry()}) + r.end_entries(false));
        break;
      }
      case Ending::LinkLost: {
        ThresholdWindow* t = r.open();
        QVERIFY(t);
        Row::step(t);
        Row::step(t);
        QVERIFY(r.on_test_values());
        a.box.answer("Interface connection lost", {2});
        QVERIFY(e2e::control(a.sim(), "stream stop"));
        QVERIFY(QTest::qWaitFor([&] { return a.asked("Interface connection lost") > 0; }, kLoadedWaitMs));
        QVERIFY(r.window_gone());
        // The end got its one attempt while the interface still answered.
        QCOMPARE(e2e::sim_image(a.sim()), r.programmed);
        QVERIFY(!e2e::in_threshold_test(a.sim()));
        QVERIFY(!a.st().thr_end_outstanding);
        QCOMPARE(a.asked("may still hold test values"), 0);
        // Nothing owed of the test; the values themselves wait for a read, as after every lost
        // link (the interface's own key may have set them with no program to hear it).
        QVERIFY(a.w().windowTitle().contains(kNotConfirmed));
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before).mid(0, 2), QStringList({r.step_entry(), r.step_entry()}));
        QVERIFY(!added(e2e::entry_texts_of_serial(kSerialA), log_before).contains(kUnknown));
        break;
      }
      case Ending::DefaultOption: {
        ThresholdWindow* t = r.open();
        QVERIFY(t);
        // 5..8 and 10 offer no amplitude test, which would lower nothing: pulse width is the
        // first; the families the interface steps keep Amplitude first.
        QCOMPARE(t->option(ThrOption::Amplitude)->isVisible(), !r.dual);
        QVERIFY(t->option(r.dual ? ThrOption::PulseWidth : ThrOption::Amplitude)->isChecked());
        Row::step(t);
        const std::vector<int> first = e2e::sim_image(a.sim());
        const int steps = r.dual ? 0 : e2e::threshold_steps(a.sim());
        Row::step(t);
        // The second step lowers the value under test.
        if (r.dual)
          QVERIFY(e2e::sim_image(a.sim()) != first);
        else
          QCOMPARE(e2e::threshold_steps(a.sim()), steps + 1);
        Row::end(t);
        r.check_programmed("the default test");
        QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
                 QStringList({r.step_entry(), r.step_entry()}) + r.end_entries(false));
        break;
      }
    }
  }

  // The wand moved from the implant A in a test (two steps taken) to another implant B, for two
  // families whose steps are programmed (5, 10) and one the interface steps (28, where B is of
  // another family, which refuses the interface's unaddressed step), then Next, End, Program
  // (button, wand key), B interrogated, or A back and End. Whatever comes: the implant under the
  // wand is named, A's log says that its test was not ended, the main window offers nothing
  // while A is on test values, the windows show the value A took last, B receives nothing of A,
  // and A ends on its programmed values once its End is taken.
  void theWandMovedToAnotherImplant_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("moved");
    const struct {
      const char* name;
      Moved m;
    } rows[] = {{"Next", Moved::Next},
                {"End", Moved::End},
                {"Program by button", Moved::ProgramButton},
                {"Program by wand key", Moved::ProgramKey},
                {"the other implant interrogated", Moved::InterrogateOther},
                {"the first implant back, End", Moved::BackThenEnd}};
    for (int family : {5, 10, 28})
      for (const auto& r : rows) QTest::addRow("family %d, %s", family, r.name) << family << int(r.m);
  }

  void theWandMovedToAnotherImplant() {
    QFETCH(int, family);
    QFETCH(int, moved);
    const Moved m = Moved(moved);
    const bool dual = family != 28;
    const int serial_a = family == 10 ? 41234 : kSerialA, serial_b = serial_a + 1;
    // B: of the same family where the steps are addressed, else of family 12 (identification
    // byte 12); 5 and 10 share the identification byte 6.
    const int family_b = dual ? family : 12, id_b = dual ? 6 : 12;
    AppOnSim a(family, serial_a);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    QCOMPARE(a.st().serial_no, serial_a);
    Row r{a, dual, e2e::sim_image(a.sim()), panel_shown(a)};
    const QStringList log_before = e2e::entry_texts_of_serial(serial_a);
    const QStringList offered_read = offered(a);
    QVERIFY2(offered_read.contains("Program"), qPrintable(offered_read.join(' ')));
    const QString serial_caption = a.panel()[Ctl::serial_label].caption.trimmed();

    ThresholdWindow* t = r.open();
    QVERIFY(t);
    Row::step(t);
    const std::vector<int> first = e2e::sim_image(a.sim());
    Row::step(t);
    QVERIFY(r.on_test_values());
    const std::vector<int> a_on_test = e2e::sim_image(a.sim());
    const int value_on_test = dual ? 0 : e2e::sim_number(a.sim(), "threshold", " value ");
    const QStringList row_on_test = row_shown(t), panel_on_test = panel_shown(a);
    // While A runs on test values the main window offers nothing.
    QCOMPARE(offered(a), QStringList());
    const QStringList steps = {r.step_entry(), r.step_entry()};

    QVERIFY(e2e::put_implant(a.sim(), family_b, serial_b));
    const std::vector<int> b_image = e2e::sim_image(a.sim());
    a.box.asked.clear();
    // Were an error box offered, its Retry would send the same again: it is given up.
    a.box.answer(kError, {2});
    const QString step_told =
        QStringLiteral(
            "The step was refused by another pacemaker under the wand (identification byte %1, "
            "serial number %2). The threshold test of the pacemaker in hand (serial number %3) "
            "was not ended on it, which may still hold test values: put the wand back over it "
            "and press End.")
            .arg(id_b)
            .arg(serial_b)
            .arg(serial_a);
    const QString end_told =
        QStringLiteral(
            "Another pacemaker is under the wand (identification byte %1, serial number %2): the "
            "end of the threshold test was not taken. The threshold test of the pacemaker in "
            "hand (serial number %3) was not ended on it, which may still hold test values: put "
            "the wand back over it, open the threshold test and press End.")
            .arg(id_b)
            .arg(serial_b)
            .arg(serial_a);
    const QString key_told =
        QStringLiteral(
            "The threshold test of the pacemaker %1 is running: the wand's Program key is not "
            "taken. If the wand is over another pacemaker now, the test was not ended on %1: put "
            "the wand back over it and press End, then interrogate the other pacemaker.")
            .arg(serial_caption);

    // Next meets B: told, and everything stays as A's test left it.
    auto next_refused = [&](const char* path) {
      const QByteArray why = QByteArray(path) + ": ";
      const std::size_t told_before = a.box.asked.size();
      Row::step(t);
      QVERIFY2(QTest::qWaitFor([&] { return a.box.asked.size() > told_before && !a.st().command_running; }, kLoadedWaitMs),
               why);
      QVERIFY2(a.settled(), why);  // a second box would have come by now
      QCOMPARE(e2e::box_texts(a).mid(int(told_before)), QStringList({step_told}));
      QCOMPARE(a.st().model_code, family);
      QCOMPARE(a.st().serial_no, serial_a);
      QVERIFY2(a.app().threshold_window() == t, why);
      QVERIFY2(t->push(ThrCtl::start_button)->isEnabled() && t->push(ThrCtl::end_button)->isEnabled(), why);
      QVERIFY2(offered(a).isEmpty(), why + offered(a).join(' ').toUtf8());
      // The value A took last, not the one B refused.
      QCOMPARE(row_shown(t), row_on_test);
      QCOMPARE(panel_shown(a), panel_on_test);
      QVERIFY2(!a.w().windowTitle().contains(kNotConfirmed), why);
      QCOMPARE(added(e2e::entry_texts_of_serial(serial_a), log_before), steps + QStringList({kNotEnded}));
      QVERIFY(e2e::entry_texts_of_serial(serial_b).isEmpty());
      QCOMPARE(e2e::sim_image(a.sim()), b_image);
      QVERIFY(a.st().thr_end_outstanding);
    };
    auto a_back = [&] {
      std::string hex;
      for (int b : a_on_test) hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toStdString();
      return e2e::control(a.sim(), "swap " + std::to_string(family) + " " + std::to_string(serial_a) + " " + hex) &&
             e2e::sim_image(a.sim()) == a_on_test;
    };
    // The window's End with B under the wand: told once, no error box; A may be on test values,
    // its log says so, and End is offered again.
    auto end_refused = [&](const QStringList& told_before, const QStringList& log_then) {
      Row::end(t);
      QVERIFY(r.window_gone());
      QCOMPARE(e2e::box_texts(a), told_before + QStringList({end_told}));
      r.check_unknown("End with the other implant under the wand", false);
      QCOMPARE(added(e2e::entry_texts_of_serial(serial_a), log_before), log_then);
      QVERIFY(e2e::entry_texts_of_serial(serial_b).isEmpty());
      QCOMPARE(e2e::sim_image(a.sim()), b_image);
    };
    // A back under the wand, as it was left; End from a new window restores it.
    auto back_and_end = [&](const QStringList& log_then) {
      QVERIFY(a_back());
      ThresholdWindow* again = a.app().threshold_window();
      if (!again) {
        again = r.open();
        QVERIFY(again);
        QVERIFY(!again->push(ThrCtl::start_button)->isEnabled());
      }
      QVERIFY(again->push(ThrCtl::end_button)->isEnabled());
      Row::end(again);
      r.check_programmed("A back, End");
      QCOMPARE(added(e2e::entry_texts_of_serial(serial_a), log_before), log_then + r.end_entries(true));
      QVERIFY(e2e::entry_texts_of_serial(serial_b).isEmpty());
      QVERIFY2(QTest::qWaitFor([&] { return offered(a) == offered_read; }, kLoadedWaitMs), qPrintable(offered(a).join(' ')));
    };

    switch (m) {
      case Moved::Next: {
        next_refused("Next");
        if (QTest::currentTestFailed()) return;
        // Again, B still there: told again; A's log said it once.
        next_refused("Next again");
        if (QTest::currentTestFailed()) return;
        QCOMPARE(e2e::box_texts(a), QStringList({step_told, step_told}));
        break;
      }
      case Moved::End: {
        // 5 and 10 address their end to A, which B refuses; 28 has met B at a Next first, and its
        // end (which names no implant) does not go out while B is there.
        QStringList told;
        if (!dual) {
          next_refused("Next");
          if (QTest::currentTestFailed()) return;
          told << step_told;
        }
        const std::size_t mark = a.sim().log_text().size();
        end_refused(told, steps + QStringList({kNotEnded}));
        if (QTest::currentTestFailed()) return;
        if (!dual) QCOMPARE(e2e::received_since(a.sim(), mark, "06 03 0D"), 0);
        QCOMPARE(a.asked(kError), 0);
        QCOMPARE(a.asked("Initial values Programming Error"), 0);
        back_and_end(steps + QStringList({kNotEnded}));
        break;
      }
      case Moved::ProgramButton:
      case Moved::ProgramKey: {
        next_refused("Next");
        if (QTest::currentTestFailed()) return;
        const std::size_t mark = a.sim().log_text().size();
        QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
        if (m == Moved::ProgramButton) {
          a.program();
          QVERIFY(a.settled());
        } else {
          QVERIFY(a.key_handled("program"));
        }
        QVERIFY(!a.st().command_running);
        QCOMPARE(e2e::box_texts(a), m == Moved::ProgramKey ? QStringList({step_told, key_told}) : QStringList({step_told}));
        // Nothing went out: B holds its own values; A's test is as it was.
        for (const char* code : {"04", "1B", "06", "01"}) QCOMPARE(e2e::received_since(a.sim(), mark, code), 0);
        QCOMPARE(e2e::sim_image(a.sim()), b_image);
        QVERIFY(a.app().threshold_window() == t);
        QVERIFY(offered(a).isEmpty());
        QVERIFY(!a.w().windowTitle().contains(kNotConfirmed));
        QCOMPARE(added(e2e::entry_texts_of_serial(serial_a), log_before), steps + QStringList({kNotEnded}));
        back_and_end(steps + QStringList({kNotEnded}));
        break;
      }
      case Moved::InterrogateOther: {
        next_refused("Next");
        if (QTest::currentTestFailed()) return;
        const std::size_t mark = a.sim().log_text().size();
        // Interrogate is not offered while the test runs: its End first.
        QVERIFY(!a.w().command_button(Ctl::interrogate_button)->isEnabled());
        end_refused({step_told}, steps + QStringList({kNotEnded}));
        if (QTest::currentTestFailed()) return;
        QVERIFY(a.interrogate(family_b, serial_b));
        // Nothing of A's test went to B: no step, end or programming since B refused the step,
        // B's image as it was, B's log only its reading.
        for (const char* code : {"04", "1B", "06 03 0D"}) QCOMPARE(e2e::received_since(a.sim(), mark, code), 0);
        QCOMPARE(e2e::sim_image(a.sim()), b_image);
        QVERIFY(!e2e::in_threshold_test(a.sim()) || !dual);
        QCOMPARE(e2e::entry_texts_of_serial(serial_b), QStringList({QStringLiteral("Interrogation OK")}));
        // A's log: its test not ended (its end not sent: nothing of an unknown outcome).
        QCOMPARE(added(e2e::entry_texts_of_serial(serial_a), log_before), steps + QStringList({kNotEnded}));
        QVERIFY(!a.w().windowTitle().contains(kNotConfirmed));
        QVERIFY(!a.st().thr_end_outstanding);
        QCOMPARE(e2e::box_texts(a), QStringList({step_told, end_told}));
        break;
      }
      case Moved::BackThenEnd: {
        next_refused("Next");
        if (QTest::currentTestFailed()) return;
        QVERIFY(a_back());
        // The next step lowers the value A took last by one: the one B refused is not skipped.
        Row::step(t);
        QCOMPARE(e2e::box_texts(a), QStringList({step_told}));
        const std::vector<int> third = e2e::sim_image(a.sim());
        if (dual) {
          QCOMPARE(third.size(), a_on_test.size());
          for (std::size_t i = 0; i < third.size(); ++i)
            QVERIFY2(third[i] - a_on_test[i] == a_on_test[i] - first[i], qPrintable(QString::number(i + 19)));
        } else {
          QCOMPARE(e2e::sim_number(a.sim(), "threshold", " value "), value_on_test - 1);
        }
        QCOMPARE(added(e2e::entry_texts_of_serial(serial_a), log_before), steps + QStringList({kNotEnded, r.step_entry()}));
        back_and_end(steps + QStringList({kNotEnded, r.step_entry()}));
        break;
      }
    }
  }

  // Opening a log from the Log Browser while a threshold test or an ECG recording runs on the
  // implant in hand: refused with a box that says what to end first; nothing is sent, the test or
  // the recording runs on, and ends as it ends without the log.
  void aLogIsNotOpenedOverARunningTestOrRecording_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("recording");  // else a threshold test of two steps
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("extension");
    QTest::newRow("threshold test 28, Open Command Log") << 28 << false << "openlog" << ".iex";
    QTest::newRow("threshold test 5, Open Threshold Log") << 5 << false << "thrlog" << ".thx";
    QTest::newRow("ECG recording 12, Open ECG Log") << 12 << true << "eclog" << ".mex";
    QTest::newRow("ECG recording 28, Open Command Log") << 28 << true << "openlog" << ".iex";
    // An entry of the implant's own list is viewed as a log is: not over a test or a recording.
    QTest::newRow("threshold test 5, own entry double-clicked") << 5 << false << "" << "";
    QTest::newRow("ECG recording 28, own entry double-clicked") << 28 << true << "" << "";
  }

  void aLogIsNotOpenedOverARunningTestOrRecording() {
    QFETCH(int, family);
    QFETCH(bool, recording);
    QFETCH(QString, menu);
    QFETCH(QString, extension);
    AppOnSim a(family, kSerialA);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    Row r{a, family == 5, e2e::sim_image(a.sim()), panel_shown(a)};
    const QStringList log_before = e2e::entry_texts_of_serial(kSerialA);
    const QString base = a.st().listed_log_path.chopped(4);
    ThresholdWindow* t = nullptr;
    if (recording) {
      e2e::accept_next_input_box();
      QVERIFY(a.toolbar(15));
      QVERIFY(QTest::qWaitFor([&] { return a.st().ecg_rec_on && !a.st().command_running; }, kLoadedWaitMs));
      QVERIFY(QTest::qWaitFor([&] { return QFileInfo(base + ".mex").size() >= 4 * 45; }, kLoadedWaitMs));
    } else {
      t = r.open();
      QVERIFY(t);
      Row::step(t);
      Row::step(t);
      QVERIFY(r.on_test_values());
      QVERIFY(QTest::qWaitFor([&] { return QFileInfo(base + ".thx").size() >= 2 * 51; }, kLoadedWaitMs));
    }
    const std::size_t mark = a.sim().log_text().size();
    const std::vector<int> image = e2e::sim_image(a.sim());
    const qint64 recorded = QFileInfo(base + ".mex").size();
    const QStringList log_then = e2e::entry_texts_of_serial(kSerialA);
    a.box.asked.clear();
    if (menu.isEmpty()) {
      e2e::double_click_row(a, 0);  // the interrogation's snapshot
      // The refusal, and nothing after it.
      QVERIFY(QTest::qWaitFor([&] { return !a.box.asked.empty(); }, kLoadedWaitMs));
      QVERIFY(a.settled());
    } else {
      FileDialogAnswer pick(base + extension);
      QVERIFY(a.menu(menu));
      QVERIFY(QTest::qWaitFor([&] { return !a.box.asked.empty(); }, kLoadedWaitMs));
      QVERIFY(a.settled());
      QCOMPARE(pick.answered, 0);  // no log was asked for
    }
    const QString told =
        recording ? QStringLiteral("An ECG recording is running: end it first (Record ECG), then open the log.")
                  : QStringLiteral("The threshold test is open: press End in the threshold window to end it, then open the log.");
    QCOMPARE(e2e::box_texts(a), QStringList({told}));
    QVERIFY(!a.app().log_view().open);
    // Nothing went out; the test or the recording runs on, and the log says nothing new.
    QCOMPARE(e2e::received_since(a.sim(), mark, ""), 0);
    QCOMPARE(e2e::sim_image(a.sim()), image);
    QCOMPARE(e2e::entry_texts_of_serial(kSerialA), log_then);
    if (recording) {
      QVERIFY(a.st().ecg_rec_on);
      QVERIFY(a.w().view().cmds[CommandStates::toolbar(15)].pressed);
      QVERIFY(QTest::qWaitFor([&] { return QFileInfo(base + ".mex").size() > recorded; }, kLoadedWaitMs));
      // Ended by its own button: its end in the log.
      QVERIFY(a.toolbar(15));
      QVERIFY(QTest::qWaitFor([&] { return !a.st().ecg_rec_on && !a.st().command_running; }, kLoadedWaitMs));
      QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
               QStringList({QStringLiteral("ECG Recording ON"), QStringLiteral("ECG Recording OFF")}));
    } else {
      QVERIFY(a.app().threshold_window() == t);
      QVERIFY(a.st().thr.running);
      QVERIFY(r.on_test_values());
      Row::end(t);
      r.check_programmed("End after the log was refused");
      QCOMPARE(added(e2e::entry_texts_of_serial(kSerialA), log_before),
               QStringList({r.step_entry(), r.step_entry()}) + r.end_entries(false));
    }
    QCOMPARE(e2e::box_texts(a), QStringList({told}));
  }

  // The interface itself switches the marker channel off: the intervals the markers gave go from
  // the screen, as when the clinician switches it off or the link is lost, and stay cleared.
  void theInterfacesMarkerOffClearsTheIntervals() {
    AppOnSim a(12, kSerialA);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(12));
    const EcgFrames& f = a.w().ecg_frames();
    QVERIFY(a.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(f.v_interval->text() != QStringLiteral("0"), kLoadedWaitMs);
    QVERIFY(e2e::control(a.sim(), "marker-off-event"));
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().marker_on, kLoadedWaitMs);
    for (const QLabel* l : {f.a_interval, f.v_interval, f.av_interval})
      QTRY_COMPARE_WITH_TIMEOUT(l->text(), QStringLiteral("0"), kLoadedWaitMs);
    QVERIFY(a.frames_taken(10));  // five more stream pairs drawn
    for (const QLabel* l : {f.a_interval, f.v_interval, f.av_interval}) QCOMPARE(l->text(), QStringLiteral("0"));
  }
};

QTEST_MAIN(ThresholdOutcomes)
#include "qtest_threshold_outcomes_sim.moc"

// The main window offscreen: start-up, status bar, Models menu, command states and the exit.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

#include "../wait_bound.h"
#include "common/message_box.h"
#include "mainwin/flat_button.h"
#include "mainwin/main_window.h"

namespace {

// A port that records what is written.
class RecordingPort : public PortIo {
 public:
  bool is_open() const override { return open; }
  // The bytes are recorded even when the port is set to closed; only the return value tells the
  // caller that the write failed.
  bool write(std::span<const std::uint8_t> bytes) override {
    written.emplace_back(bytes.begin(), bytes.end());
    return open;
  }
  int input_count() const override { return 0; }
  std::vector<std::uint8_t> peek_input() const override { return {}; }
  std::vector<std::uint8_t> read_all() override { return {}; }
  void clear_input() override {}
  void clear_output() override {}
  void set_receive_threshold(int bytes) override { threshold = bytes; }
  int receive_threshold() const override { return threshold; }
  // The condition is evaluated exactly once and the time limit is ignored, so a test never blocks
  // here; a condition that does not hold yet counts as a failed wait.
  bool wait_until(const std::function<bool()>& done, int) override { return done(); }

  bool open = true;
  int threshold = 0;
  std::vector<std::vector<std::uint8_t>> written;
};

}  // namespace

// Each test builds its own ProgramState and MainWindow, so nothing carries over between them.
// Callbacks that start-up may use are put into services() or handlers() before start(), while
// state that only matters later is set after it. Menu and toolbar commands are triggered through
// their actions, and results are read both from the state and from the widgets.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  ScriptedMessageBox box_;

  // A loaded, shown and activated window.
  static void start(MainWindow& w) {
    w.load();
    w.showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(w.state().activated_once, kLoadedWaitMs);
  }

 private slots:
  void init() {
    // A fresh box drops the questions and scripted answers of the previous test, which matters
    // because tests count the entries in asked or look at the last one.
    box_ = ScriptedMessageBox();
    set_message_box(&box_);
  }
  void cleanup() { set_message_box(nullptr); }

  void startUpShowsFamily25AndTheCompanyName() {
    ProgramState st;
    MainWindow w(st);
    bool searched = false;
    // No implant: Interrogate offered when the first activation starts the interface search (the
    // start-up timer takes it away 100 ms after load, which a loaded machine reaches before a
    // poll after showing would look), Program not once the window is up.
    bool interrogate_offered = false;
    // Must be set before start(), since the first activation happens in there.
    w.services().start_interface_search = [&] {
      searched = true;
      interrogate_offered = w.command_button(Ctl::interrogate_button)->isEnabled();
    };
    start(w);
    QCOMPARE(w.status_panel(2)->text(), QStringLiteral("Korvani Medvolta Ltd."));
    QCOMPARE(w.status_panel(1)->text(), QStringLiteral("Ready"));
    QVERIFY(!w.status_panel(5)->text().isEmpty());
    QCOMPARE(w.windowTitle(), QStringLiteral("Qorvane-R Single Chamber Rate Responsive Pacemaker"));
    QCOMPARE(st.model_code, 25);
    QVERIFY(searched);
    // Menu entry numbers are not model codes: entry 11 is ticked while the code is 25, and
    // triggering entry 20 gives code 24.
    QVERIFY(w.action(CommandStates::model_entry(11))->isChecked());
    QVERIFY(w.action(CommandStates::model_entry(13))->isVisible());
    QVERIFY(!w.action(CommandStates::model_entry(5))->isVisible());
    QVERIFY(interrogate_offered);
    QVERIFY(!w.command_button(Ctl::program_button)->isEnabled());
    QCOMPARE(w.command_button(Ctl::interrogate_button)->caption(), QStringLiteral("Interrogate"));
    // The start-up timer then takes Interrogate away until the interface is found.
    QTRY_VERIFY_WITH_TIMEOUT(!w.command_button(Ctl::interrogate_button)->isEnabled(), kLoadedWaitMs);
    QVERIFY(!w.action(CommandStates::toolbar(2))->isEnabled());
    QVERIFY(w.action(CommandStates::toolbar(10))->isEnabled());
  }

  // A plus family's threshold line is wider than the information frame on a 1024x768 screen:
  // the value must still be inside the frame, not cut off at its edge.
  void aThresholdLineWiderThanThePanelStaysInsideIt() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    // start() leaves the window maximised, so the size that the check is about is set afterwards.
    w.resize(1024, 768);
    const QString info = QStringLiteral(
        "* Life (Approx) 5 Yrs 8 Mon\r\r* V Pace(Amplitude) Threshold  Value is  4.7v\r"
        "     13/12/26-12:42:52");
    w.set_pacer_info(info);
    auto* label = w.findChild<QLabel*>(QStringLiteral("implant_info_label"));
    QVERIFY(label);
    // Polled, so the label may take the text over after set_pacer_info has returned.
    QTRY_VERIFY(label->text().contains(QStringLiteral("4.7v")));
    QVERIFY(label->width() > 0);
    const int one_line = label->fontMetrics().horizontalAdvance(
        QStringLiteral("* V Pace(Amplitude) Threshold  Value is  4.7v"));
    // Guards the test itself: if the font made the line narrower than the label, the two checks
    // below would pass without any wrapping.
    QVERIFY2(one_line > label->width(), "the line fits anyway: the check shows nothing here");
    QVERIFY(label->minimumSizeHint().width() <= label->width());
    // heightForWidth gives the height of the text once wrapped to the label's width; if it
    // exceeded the label's height, the lower lines would be cut off.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
  }

  void modelsMenuChangesTheFamilyAndTheTick() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    w.action(CommandStates::model_entry(20))->trigger();
    QCOMPARE(st.model_code, 24);
    QCOMPARE(w.windowTitle(), QStringLiteral("Marvik-DR Dual Chamber Rate Responsive Pacemaker"));
    QVERIFY(w.action(CommandStates::model_entry(20))->isChecked());
    QVERIFY(!w.action(CommandStates::model_entry(11))->isChecked());
  }

  // The serial label of a family chosen from the Models menu says that no implant is in hand:
  // "-----" on every family (no letter), through the redraws that follow, where start-up shows
  // " 65535"; the commands that need an implant stay off either way.
  void modelsMenuShowsNoSerialNumber() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    auto* label = w.findChild<QLabel*>(QStringLiteral("serial_label"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral(" 65535"));
    // The round ends on entry 11, the one ticked at start-up, so returning to the first family
    // must show the dashes as well.
    for (const int entry : {20, 17, 14, 11}) {
      w.action(CommandStates::model_entry(entry))->trigger();
      // The stored number is the same 65535 that start-up shows as a figure, so the caption cannot
      // be derived from the number alone.
      QCOMPARE(st.serial_no, 65535);
      w.update_screen();
      // The model is checked right after the redraw, the widget by polling, because the label may
      // follow later.
      QCOMPARE(w.view().panel[Ctl::serial_label].caption, QStringLiteral("-----"));
      QTRY_COMPARE(label->text(), QStringLiteral("-----"));
      QVERIFY(!w.command_button(Ctl::program_button)->isEnabled());
      QVERIFY(w.command_button(Ctl::interrogate_button)->isEnabled());
    }
  }

  void aboutShowsTheVersionText() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    w.action(QStringLiteral("ab"))->trigger();
    QCOMPARE(box_.asked.size(), size_t(1));
    QCOMPARE(QString::fromStdString(box_.asked[0].text),
             QStringLiteral("Pacemaker SoftwareVersion4.4.70C"));
  }

  void closingSendsTheClosingFrameOnlyAfterTheInterfaceWasSeen() {
    for (bool seen : {false, true}) {
      ProgramState st;
      RecordingPort port;
      MainWindow w(st);
      // Set before start(), so the recording also covers start-up: the empty list expected below
      // means nothing was written from there to the close.
      w.set_port(&port);
      bool port_closed = false;
      w.services().close_port = [&] { port_closed = true; };
      start(w);
      st.link_seen = seen;
      // A report saved for the values the implant holds.
      st.is_report_saved = true;
      // Copied after start(), so it matches the values as start-up left them. With the flag set
      // and the twins equal the close goes through, whereas the next test sets neither and is
      // asked about saving.
      st.report_saved_twins = st.pm;
      QSignalSpy closed(&w, &MainWindow::closed);
      QVERIFY(w.close());
      QCOMPARE(closed.count(), 1);
      QVERIFY(port_closed);
      if (seen) {
        QCOMPARE(port.written.size(), size_t(1));
        QCOMPARE(port.written[0],
                 (std::vector<std::uint8_t>{0x06, 0x03, 0x0C, 0x00, 0x00, 0x34, 0x32, 0xFF}));
      } else {
        QVERIFY(port.written.empty());
      }
    }
  }

  void saveQuestionYesKeepsTheWindowOpen() {
    ProgramState st;
    MainWindow w(st);
    bool report = false;
    w.handlers().patient_info = [&] { report = true; };
    start(w);
    // The scripted answer 1 stands for Yes.
    box_.answers = {1};
    // A false result means that the close was refused; the patient_info handler runs instead and
    // the window stays up.
    QVERIFY(!w.close());
    QVERIFY(report);
    QVERIFY(w.isVisible());
    QCOMPARE(QString::fromStdString(box_.asked.back().text),
             QStringLiteral("Do you want to save parameters ?"));
  }

  void programIsOfferedOnlyWhileItsGateHolds() {
    ProgramState st;
    MainWindow w(st);
    bool allowed = false;
    // The callback reads the local variable by reference, so the test can open the gate later
    // without installing another one.
    w.services().program_allowed = [&] { return allowed; };
    start(w);
    w.set_command_states(true, true);
    QVERIFY(!w.command_button(Ctl::program_button)->isEnabled());
    QVERIFY(!w.action(CommandStates::toolbar(3))->isEnabled());
    QVERIFY(!w.action(QStringLiteral("tbprog"))->isEnabled());
    // Toolbar entry 5 is on after the same call, which shows that the commands were enabled and
    // only Program was held back by its gate.
    QVERIFY(w.action(CommandStates::toolbar(5))->isEnabled());
    allowed = true;
    // The arguments are the same as in the first call, so the gate alone accounts for the
    // different outcome.
    w.set_command_states(true, true);
    QVERIFY(w.command_button(Ctl::program_button)->isEnabled());
    QVERIFY(w.action(CommandStates::toolbar(3))->isEnabled());
  }

  void freezeButtonTogglesTheStripAndTakesTheHighlightOff() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    PanelModel& pm = w.view().panel;
    // The highlight is built by hand, as both flags on the button plus its id as the active
    // control, so there is something for the click to take off.
    pm[Ctl::amplitude_button].option_button = pm[Ctl::amplitude_button].but_sel = true;
    w.active().active_ctrl = ctrl_id(Ctl::amplitude_button);
    QTest::mouseClick(w.freeze_button(), Qt::LeftButton);
    QVERIFY(st.ecg_freeze_on);
    QVERIFY(!pm[Ctl::amplitude_button].option_button);
    QVERIFY(!w.freeze_button()->isSelected());
    // The second click must release the strip again, so the button works as a toggle on
    // ecg_freeze_on.
    QTest::mouseClick(w.freeze_button(), Qt::LeftButton);
    QVERIFY(!st.ecg_freeze_on);
  }

  void toolbarClickTakesTheHighlightOff() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    QVERIFY(w.isMaximized());
    PanelModel& pm = w.view().panel;
    pm[Ctl::rate_bpm_button].option_button = pm[Ctl::rate_bpm_button].but_sel = true;
    w.active().active_ctrl = ctrl_id(Ctl::rate_bpm_button);
    // A disabled action ignores trigger(), so this relies on toolbar entry 10 being enabled after
    // start-up, which the first test checks.
    w.action(CommandStates::toolbar(10))->trigger();
    QVERIFY(!pm[Ctl::rate_bpm_button].option_button);
    QVERIFY(!pm[Ctl::rate_bpm_button].but_sel);
    QVERIFY(!w.active().keep_active_ctrl);
  }
};

QTEST_MAIN(MainWindowTest)
#include "qtest_main_window.moc"

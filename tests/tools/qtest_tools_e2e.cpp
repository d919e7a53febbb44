// The implant tools against the simulated interface over its pseudo-terminal: impedance,
// temporary pacing with its end, the implant clock and the patient record kept in the implant.
#include <QTest>
#include <QTimer>

#include "sim_tools_app.h"
#include "tools/impedance_command.h"
#include "tools/implant_clock.h"
#include "tools/implant_record.h"
#include "tools/temp_pacing.h"

using App = SimToolsApp;

// Runs the tool commands over a real serial link against a simulated implant and checks both ends:
// the simulator's log for what arrived, and the program's state, log and message box for what was
// made of it. Each test starts a simulator for one family and then a SimToolsApp whose state names
// the same implant. Commands block until they are finished while still handling events, so a test
// that must act in the middle of one starts a timer first and does it from there. Readings and
// interface stops are set up through the simulator's control commands.
class ToolsEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void impedanceOfAPlusImplantInDualMode() {
    RunningSim sim(options_for(28), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 28);
    QVERIFY(app.opened);
    // The implant in DDD as read (the measurement asks for the leads of the mode it holds).
    app.st.par.mode_idx = app.st.pm.mode_idx = 8;
    // The caption of the mode button is kept apart from the mode index in the two parameter sets,
    // so the test sets it to agree with them.
    app.fx.mode = "DDD";
    // One raw byte per channel: 100 converts to 135 ohms and is shown as below 250, and 150
    // converts to 762. The third byte goes unused, as only two channels are measured without
    // biventricular pacing.
    sim.command("impedance 100 150 76");
    QVERIFY(sim.log_has("control: impedance"));
    // Answer 2 ends the command at the result box. The answer has to be queued beforehand, because
    // the command asks before it returns.
    app.box.answers = {2};
    QCOMPARE(tools::on_impedance_clicked(app.st, app.link, app.fx, app.log),
             tools::ImpedanceOutcome::Shown);
    QVERIFY(sim.log_has("impedance of 2 channel(s)"));
    QCOMPARE(app.box.asked.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(app.box.asked[0].text),
             "AImpedance << 250 ohms" + QString(QChar(13)) + "VImpedance is 762 ohms ");
    QCOMPARE(app.log.entries.size(), std::size_t(1));
    QCOMPARE(app.log.entries[0].kind, 4);
    // A value in range is stored with a blank in front, where an out-of-range one carries its two
    // comparison signs.
    QCOMPARE(app.st.imp_v_txt, QString(" 762"));
  }

  void impedanceOfARateResponsiveSingleChamberImplant_data() {
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored");
    // 242 and above lie beyond the conversion: an open lead, shown high, never low.
    QTest::newRow("in range") << 180 << "Impedance is 780 ohms" << " 780";
    // 241 is the last byte the conversion still covers. It already lies above the 1500 ohms that
    // can be shown, so the text does not jump between 241 and 242.
    QTest::newRow("241") << 241 << "Impedance >> 1500 ohms" << ">>1500";
    QTest::newRow("242") << 242 << "Impedance >> 1500 ohms" << ">>1500";
    QTest::newRow("250") << 250 << "Impedance >> 1500 ohms" << ">>1500";
    QTest::newRow("255") << 255 << "Impedance >> 1500 ohms" << ">>1500";
  }
  // Takes each raw byte through the whole path, from the simulator's reply over the conversion to
  // the box and the stored text. This family has one lead, so only the first channel byte matters
  // and the text names no channel.
  void impedanceOfARateResponsiveSingleChamberImplant() {
    QFETCH(int, raw);
    QFETCH(QString, box);
    QFETCH(QString, stored);
    RunningSim sim(options_for(25), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 25);
    QVERIFY(app.opened);
    app.fx.mode = "VVI";
    sim.command("impedance " + std::to_string(raw) + " 0 0");  // the first channel byte
    QVERIFY(sim.log_has("control: impedance"));
    app.box.answers = {2};
    QCOMPARE(tools::on_impedance_clicked(app.st, app.link, app.fx, app.log),
             tools::ImpedanceOutcome::Shown);
    QCOMPARE(app.box.asked.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(app.box.asked[0].text), box);
    QCOMPARE(app.st.imp_v_txt, stored);
  }

  void temporaryPacingRunsUntilCancel() {
    RunningSim sim(options_for(1), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 1);
    QVERIFY(app.opened);
    tools::TempPacingView view;
    tools::TempPacing tp(app.st, app.link, app.fx, app.log, view);
    // Loading comes before the start: it sets up the rate that the start then sends, 150 BPM here
    // as the log entry shows.
    tp.load();
    // Cancel once pacing has run for a while, from inside the keep-alive wait.
    QTimer cancel;
    cancel.setInterval(50);
    int polls = 0;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
      // Polls count only while the caption reads Cancel, so at 50 ms each the eighth comes roughly
      // 0.4 s into pacing. Comparing with == makes the end go out once, although the timer keeps
      // ticking.
      if (tp.end_pacing_caption == "Cancel" && ++polls == 8) tp.end_temp_prog();
    });
    cancel.start();
    // Returns only when pacing is over. The timer above fires from the event handling inside this
    // call, so without it nothing would end the pacing.
    tp.on_start_temp_pacing_clicked();
    cancel.stop();
    QVERIFY(sim.log_has("temporary pacing on, ventricle, rate code 48"));
    QVERIFY(sim.log_has("temporary pacing ended"));
    QCOMPARE(app.log.entries.size(), std::size_t(2));
    QCOMPARE(app.log.entries[0].text, QString("Temporary Programming ON(150 BPM)"));
    QCOMPARE(app.log.entries[1].text, QString("Temporary Programming End"));
    QCOMPARE(tp.end_pacing_caption, QString("Exit"));
    // The link is back at the threshold the fixture gave it, so the next command finds the receive
    // setting it expects.
    QCOMPARE(app.link.receive_threshold(), 46);
  }

  void temporaryPacingStoppedByTheInterface() {
    RunningSim sim(options_for(5), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 5);
    tools::TempPacingView view;
    tools::TempPacing tp(app.st, app.link, app.fx, app.log, view);
    tp.load();
    // The interface stops it once it paces at the temporary rate and the program has logged the
    // start.
    QTimer stopper;
    stopper.setInterval(20);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
      // All three signs are needed. The caption can change before the interface paces, and a stop
      // sent before the program has logged its start would leave the entry count below open to
      // chance.
      if (tp.end_pacing_caption != "Cancel" || app.log.entries.empty() ||
          sim.log_text().find("temporary pacing on") == std::string::npos)
        return;
      // Stopped before the command is sent, so that no later tick can send a second stop.
      stopper.stop();
      sim.command("temp-stop 36");
    });
    stopper.start();
    tp.on_start_temp_pacing_clicked();
    stopper.stop();
    QVERIFY(sim.log_has("control: temp-stop 36"));
    QCOMPARE(app.log.entries.size(), std::size_t(1));  // the ON entry; a normal stop logs nothing
    // The end is announced on the billboard alone; with no message box the user has nothing to
    // confirm.
    QCOMPARE(app.fx.billboard_text, QString("Temporary Programming End"));
    QVERIFY(app.box.asked.empty());
  }

  void clockSetThenRead() {
    RunningSim sim(options_for(16), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 16);
    // The six parts of this time all differ, so any two bytes swapped would show. In hex they go
    // out as second 3A (58), minute 3B (59), hour 17 (23), day 1F (31), month 0C (12) and year 1A
    // (26).
    const QDateTime now(QDate(2026, 12, 31), QTime(23, 59, 58));
    QCOMPARE(tools::set_implant_clock(app.st, app.link, app.fx, app.log, [&] { return now; }),
             tools::ClockOutcome::Done);
    QVERIFY(sim.log_has("clock set to 3A 3B 17 1F 0C 1A"));
    QString text;
    QCOMPARE(tools::read_implant_clock(app.st, app.link, app.fx, app.log, text),
             tools::ClockOutcome::Done);
    QCOMPARE(text, QString(" 31/ 12/ 26-- 23: 59: 58"));
  }

  void patientRecordRoundTrip() {
    RunningSim sim(options_for(7), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 7);
    tools::PatientRecordFields f;
    f.patient_name = "Ann Lee";
    f.age = "71";
    f.male = false;
    f.implant_date = "5/3/24";
    f.a_lead = 1;
    f.v_lead = 2;
    f.a_thr = "1.25";
    f.v_serial = "1234";
    f.hospital_name = "St Clara";
    f.lv_imp = "650";
    QVERIFY(tools::write_implant_record(app.st, app.link, app.fx, app.log, f));
    QVERIFY(sim.log_has("patient record block 3 written"));
    tools::ImplantPatientRecord rec{};
    // A fresh object receives the record, so the values checked below come from the implant and
    // not from the fields that were written.
    tools::PatientRecordFields back;
    QVERIFY(tools::read_implant_record(app.st, app.link, app.fx, app.log, rec, back));
    QCOMPARE(back.patient_name, QString("Ann Lee"));
    QCOMPARE(back.age, QString("71"));
    QVERIFY(!back.male);
    QCOMPARE(back.implant_date, QString("5/3/24"));
    QCOMPARE(back.a_lead, 1);
    QCOMPARE(back.v_lead, 2);
    // 1.25 comes back as 1.2: the record keeps a threshold to one decimal, so the round trip is
    // not exact for finer values.
    QCOMPARE(back.a_thr, QString("1.2"));
    QCOMPARE(back.v_serial, QString("1234"));
    QCOMPARE(back.hospital_name, QString("St Clara"));
    QCOMPARE(back.lv_imp, QString("650"));
    QCOMPARE(app.log.entries.back().text, QString("Reading Info OK"));
  }
};

// The tools run here without windows, so a core application is enough; it still provides the event
// loop for the timers and the serial link.
QTEST_GUILESS_MAIN(ToolsEndToEnd)
#include "qtest_tools_e2e.moc"

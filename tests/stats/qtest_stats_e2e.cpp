// Statistics read and reset against the simulated interface over its pseudo-terminal.
#include <QTest>

#include "../sim/sim_fixture.h"
#include "common/message_box.h"
#include "link/serial_link.h"
#include "stats/stat_commands.h"
#include "stats_fakes.h"

namespace {

// Stands in for the program: its state names the same implant that the simulator holds, so
// requests pass the identity check. Declare it after the RunningSim, so that the link is destroyed
// before the simulator it talks to.
struct App {
  explicit App(RunningSim& sim, int family) : sample(sim::Statistics::sample()) {
    set_message_box(&box);
    link.open(QString::fromStdString(sim.device()));
    // A second implant is built from the same family just to copy its identity; the simulator's
    // own one is not touched.
    sim::Implant im;
    std::string error;
    sim::make_implant(family, -1, {}, im, error);
    st.model_code = family;
    st.model_id_var = im.model_id();
    st.sn_hi = im.sn_hi();
    st.sn_lo = im.sn_lo();
    // The high byte counts 256: bytes 0x12 and 0x34 give 256 * 18 + 52 = 4660.
    st.serial_no = 256 * st.sn_hi + st.sn_lo;  // as its interrogation shows it
  }
  // The message box is set globally and points at a member, so it must be taken back before the
  // member goes.
  ~App() { set_message_box(nullptr); }

  ProgramState st;
  SerialLink link;
  RecordingStatLog log;
  RecordingEffects fx;
  ScriptedMessageBox box;
  // Built from the four members above, which therefore have to be declared before it.
  CommandContext c{st, link, fx, log};
  sim::Statistics sample;
};

}  // namespace

class StatsEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void olderFamiliesReadTheirCounters_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("dual 24") << 24;
    QTest::newRow("long block 13") << 13;
    QTest::newRow("short block 1") << 1;
  }
  void olderFamiliesReadTheirCounters() {
    QFETCH(int, family);
    RunningSim sim(options_for(family), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, family);
    QCOMPARE(read_statistics(app.c), StatResult::Done);
    // A clean read puts no question to the user.
    QVERIFY(app.box.asked.empty());
    const auto& s = app.sample;
    // For this family the shared counter fields carry other meanings: the 80 to 100 field holds
    // atrial paced beats, 100 to 120 atrial sensed ones, and the extra-systole and above-140
    // fields the AT and AF counts.
    if (family == 24) {
      QCOMPARE(app.st.cnt_pace, std::int64_t(s.v_paced));
      QCOMPARE(app.st.cnt_sens_lt80, std::int64_t(s.v_sensed));
      QCOMPARE(app.st.cnt_sens_80_100, std::int64_t(s.a_paced));
      QCOMPARE(app.st.cnt_sens_100_120, std::int64_t(s.a_sensed));
      QCOMPARE(app.st.cnt_extra_sys, std::int64_t(s.at_count));
      QCOMPARE(app.st.cnt_sens_gt140, std::int64_t(s.af_count));
    } else {
      std::int64_t paced = s.paced;
      // This family's paced count is the sum of several parts, so the expected value is added up
      // the same way.
      if (family == 13) {
        paced = 0;
        for (auto p : s.paced_parts) paced += p;
      }
      QCOMPARE(app.st.cnt_pace, paced);
      QCOMPARE(app.st.cnt_extra_sys, std::int64_t(s.extra_systoles));
      QCOMPARE(app.st.cnt_sens_lt80, std::int64_t(s.sensed_bins[0]));
      QCOMPARE(app.st.cnt_sens_gt140, std::int64_t(s.sensed_bins[4]));
    }
    QCOMPARE(app.st.cnt_noise, std::int64_t(s.noise));
    QCOMPARE(app.st.cnt_noise_pace, std::int64_t(s.noise_pacing));
    QCOMPARE(app.log.entries.size(), std::size_t(1));
    QCOMPARE(app.log.entries[0].kind, 9);
  }

  void plusTabsReadTheirPages() {
    RunningSim sim(options_for(28), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 28);
    // Lead monitoring must be on for tab 4: with it off, the program sends no request for the
    // trend.
    app.st.pm.ldmon_only_on = 1;
    // The order of the tabs matters, because the log kinds checked at the end, 61 to 66, follow it
    // one for one.
    for (int tab : {0, 2, 4, 6, 7, 8}) QCOMPARE(read_plus_statistics(app.c, tab), StatResult::Done);
    QVERIFY(app.box.asked.empty());
    const auto& s = app.sample;
    for (std::size_t k = 0; k < 5; ++k) {
      QCOMPARE(app.st.hist_ap[k], std::int64_t(s.ap_bins[k]));
      QCOMPARE(app.st.hist_vs[k], std::int64_t(s.vs_bins[k]));
    }
    QCOMPARE(app.st.av_cnts[3], std::int64_t(s.av[3]));
    QCOMPARE(app.st.imp_trend_month[2], int(s.trend[2].month));
    QCOMPARE(app.st.imp_v_trend[2], int(s.trend[2].v));  // raw until converted
    QCOMPARE(app.st.at_start_day[1], s.at_episodes[1].start_day);
    QCOMPARE(app.st.af_end_hour[0], s.af_episodes[0].end_hour);
    QCOMPARE(app.st.other_cnts[2], std::int64_t(s.pvc));
    std::vector<int> kinds;
    for (const auto& e : app.log.entries) kinds.push_back(e.kind);
    QCOMPARE(kinds, (std::vector<int>{61, 62, 63, 64, 65, 66}));
  }

  void resetClearsWhatTheNextReadShows() {
    RunningSim sim(options_for(12), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 12);
    // The scripted answer with which the reset goes ahead.
    app.box.answers = {1};
    QCOMPARE(reset_statistics(app.c), StatResult::Done);
    // Confirms that the simulator itself cleared its counters, so the zeros read below come from
    // the implant and not from program state that was merely emptied.
    QVERIFY(sim.log_has("statistics counters cleared"));
    QCOMPARE(app.link.receive_threshold(), 46);
    QCOMPARE(read_statistics(app.c), StatResult::Done);
    QCOMPARE(app.st.cnt_pace, std::int64_t(0));
    QCOMPARE(app.st.cnt_sens_100_120, std::int64_t(0));
  }

  void plusResetClearsThePagesButNotTheTrend() {
    RunningSim sim(options_for(21), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 21);
    app.st.pm.ldmon_only_on = 1;
    app.box.answers = {1};
    QCOMPARE(reset_statistics(app.c), StatResult::Done);
    QCOMPARE(app.log.entries.back().plus, true);
    QCOMPARE(read_plus_statistics(app.c, 8), StatResult::Done);
    QCOMPARE(app.st.other_cnts, (std::array<std::int64_t, 5>{0, 0, 0, 0, 0}));
    QCOMPARE(read_plus_statistics(app.c, 4), StatResult::Done);
    // The first trend entry still equals the sample's value, while the counters read just before
    // are all zero.
    QCOMPARE(app.st.imp_a_trend[0], int(app.sample.trend[0].a));
  }

  void telemetryFailureAndSilenceAreReadErrors() {
    RunningSim sim(options_for(25), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 25);
    sim.command("wand off");
    // Waiting for the log line makes sure the command has taken effect before the read starts.
    QVERIFY(sim.log_has("control: wand off"));
    // Answer 2 declines to try again, so each failed read asks one question and the total below is
    // two.
    app.box.answers = {2};
    QCOMPARE(read_statistics(app.c), StatResult::NotDone);
    QCOMPARE(app.box.asked.back().text, std::string("Reading Statistics Error"));
    sim.command("wand on");
    // The wand goes back on so that the second failure has another cause: the implant stays
    // silent, where before the interface reported a telemetry failure.
    sim.command("implant off");
    QVERIFY(sim.log_has("control: implant off"));
    app.box.answers = {2};
    QCOMPARE(read_statistics(app.c), StatResult::NotDone);
    QCOMPARE(app.box.asked.size(), std::size_t(2));
    QCOMPARE(app.log.entries.size(), std::size_t(2));
    QVERIFY(app.log.entries[1].error);
    // The receive threshold ends at 46 after failures just as after a successful reset.
    QCOMPARE(app.link.receive_threshold(), 46);
  }

  void anotherImplantIsNotInterrogated() {
    RunningSim sim(options_for(12), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 12);
    const int shown = app.st.serial_no;
    // Flips one bit of the identity that is sent but leaves serial_no alone, so the message must
    // name the serial number on display.
    app.st.sn_lo ^= 1;  // the request names another implant than the one under the wand
    app.box.answers = {2};
    QCOMPARE(read_statistics(app.c), StatResult::NotDone);
    QCOMPARE(app.box.asked.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(app.box.asked[0].text),
             QStringLiteral("The pacemaker under the wand did not take the request for the one shown "
                            "(serial number %1): it may be another pacemaker.\nPacemaker is not "
                            "Interrogated, Interrogate?").arg(shown));
    // Unlike the read errors above, a refused identity leaves no entry in the log.
    QVERIFY(app.log.entries.empty());
  }
};

// No GUI application is needed, since the message box is scripted and no window is opened.
QTEST_GUILESS_MAIN(StatsEndToEnd)
#include "qtest_stats_e2e.moc"

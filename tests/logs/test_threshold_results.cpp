// A threshold test's result on the information panel and in the report's texts: a found
// threshold shows its value, a test that ran out without one says "not found", whatever its
// last step was, and one cut off keeps its last step's; a plus family's step names its chamber by the test mode its image carries when its
// text has no chamber letter.

#include <map>

#include "logs/pacer_info.h"
#include "logs/threshold_entries.h"
#include "writer_support.h"

namespace {

using ThresholdResults = WriterTest;

// The panel's line that starts with `head`, without its stamp line.
std::string line_of(const QString& panel, const QString& head) {
  const qsizetype at = panel.indexOf(head);
  if (at < 0) return "(no " + head.toStdString() + ")";
  const qsizetype end = panel.indexOf(QLatin1Char('\r'), at);
  return panel.mid(at, end < 0 ? -1 : end - at).toStdString();
}

struct Entry {
  const char* text;
  int kind;
};

// How the test ended, as its entries after the last step say.
struct EndingCase {
  const char* name;
  std::vector<Entry> after;  // entries after the test's steps
  bool found;
};

const std::vector<EndingCase> kEndings = {
    {"ended by End", {}, true},
    {"ended by End, then another command", {{"Interrogation OK", 1}}, true},
    {"automatic, found", {{"Threshold Found( 2.0 mV)", 0}}, true},
    {"end of limit", {{"End of Limit", 0}}, false},
    {"automatic, end of limit", {{"End of Limit,NO  Sens Threshold Found", 0}}, false},
    {"automatic, ended before a finding", {{"NO  Sens Threshold Found", 0}}, false},
    // A test cut off says nothing of its steps accepted before: the last one is the result.
    {"cut off: outcome unknown", {{"Threshold Test outcome unknown", 0}}, true},
    {"cut off after a refused step", {{"Threshold Error", 0}, {"Threshold Test outcome unknown", 0}}, true},
    {"not ended", {{"Threshold Test not ended", 0}, {"Threshold Test outcome unknown", 0}}, true},
    {"a refused step, then End", {{"Threshold Error", 0}}, true},
};

// The older families: the sensing and the pacing result of a single-chamber implant, and of the
// ventricle of a dual-chamber rate-responsive one.
TEST_F(ThresholdResults, OlderFamiliesSayNotFoundForATestThatFoundNone) {
  struct Family {
    int code, id;
    const char* sens_step;
    const char* amp_step;
    const char* sens_head;  // the panel's text before the value
    const char* amp_head;
  } families[] = {
      {2, 14, "Sens Threshold  OK", "Pace(Amplitude) Threshold  OK", "* Sensing Threshold ",
       "* Pacing Threshold "},
      {12, 12, "V Sens Threshold  OK", "V Pace(Amplitude) Threshold  OK", "* Sensing Threshold  V- ",
       "* Pacing Threshold  V- "},
  };
  int serial = 700;
  for (const Family& f : families) {
    for (const EndingCase& c : kEndings) {
      for (const bool sensing : {true, false}) {
        SCOPED_TRACE(std::to_string(f.code) + " " + c.name + (sensing ? " sensing" : " pacing"));
        implant(f.code, f.id, ++serial);
        st.param_buf[20] = 1;
        st.param_buf[21] = 9;
        st.param_buf[22] = 9;
        st.param_buf[23] = 64;
        st.param_buf[24] = 64;
        st.param_buf[27] = 0x33;
        log("Interrogation OK", 1);
        // Three accepted steps; the last one's values are what a found test shows.
        for (int step = 0; step < 3; ++step) log(sensing ? f.sens_step : f.amp_step, 8);
        for (const Entry& e : c.after) log(e.text, e.kind, e.kind == 0);
        const QString head = sensing ? f.sens_head : f.amp_head;
        const std::string line = line_of(panel.caption, head);
        const QString& report = sensing ? st.thr_sens_v_text : st.thr_amp_v_text;
        if (c.found) {
          EXPECT_EQ(line.find("not found"), std::string::npos) << line;
          EXPECT_FALSE(report.isEmpty());
          EXPECT_NE(report, "not found");
        } else {
          // The result's place in the line, as a value's (a blank after it, where the line has one).
          EXPECT_EQ(QString::fromStdString(line).trimmed(), head + "not found") << panel.caption.toStdString();
          EXPECT_EQ(report, "not found");
        }
      }
    }
  }
}

// A test that found none leaves an older result of another kind as it was: the entries after a
// step that tell its ending reach only up to the next step.
TEST_F(ThresholdResults, AnotherTestsEndingLeavesAnEarlierResult) {
  implant(12, 12, 800);
  st.param_buf[22] = 9;
  st.param_buf[27] = 0x33;
  log("V Pace(Amplitude) Threshold  OK", 8);
  log("V Pace(Amplitude) Threshold  OK", 8);
  log("Interrogation OK", 1);
  log("A Sens Threshold  OK", 8);
  log("End of Limit,NO  Sens Threshold Found", 0, true);
  EXPECT_EQ(line_of(panel.caption, "* Sensing Threshold "), "* Sensing Threshold  A- not found ");
  EXPECT_EQ(st.thr_sens_a_text, "not found");
  EXPECT_FALSE(st.thr_amp_v_text.isEmpty());
  EXPECT_NE(st.thr_amp_v_text, "not found");
  EXPECT_EQ(line_of(panel.caption, "* Pacing Threshold ").find("not found"), std::string::npos);
  // A later test of the same kind that ends well is a result again.
  log("A Sens Threshold  OK", 8);
  EXPECT_FALSE(st.thr_sens_a_text.isEmpty());
  EXPECT_NE(st.thr_sens_a_text, "not found");
}

// The plus families: the panel's newest step and the report's cells of each chamber. Without a
// chamber letter the step's image names the chamber by its test mode (element 19: AAI 20,
// VVI 84, DDD 124); a letter, where the test mode leaves the chamber open, names it.
TEST_F(ThresholdResults, PlusFamiliesNameTheChamberAndWhetherFound) {
  struct Case {
    int family;
    int mode_code;
    const char* text;
    const char* ending;  // nullptr: ended by End
    const char* cell;    // the report's cell that gets the result
    const char* shown;   // in that cell
  } cases[] = {
      {28, 20, "Pace(Amplitude) Threshold  OK", nullptr, "amp_a", " 2 v"},
      {28, 84, "Pace(Amplitude) Threshold  OK", nullptr, "amp_v", " 3.1 v"},
      {28, 20, "Sens Threshold  OK", nullptr, "sens_a", " 1.4 mv"},
      {28, 84, "Sens Threshold  OK", "End of Limit,NO  Sens Threshold Found", "sens_v", "not found"},
      {28, 124, "A Pace(Amplitude) Threshold  OK", nullptr, "amp_a", " 2 v"},
      {28, 124, "V Sens Threshold  OK", "Threshold Test outcome unknown", "sens_v", " 2.5 mv"},
      {21, 124, "V Pace(Amplitude) Threshold  OK", nullptr, "amp_v", " 3.1 v"},
      // One channel, kept in the ventricular fields: an atrial test is the atrium's result.
      {16, 20, "Pace(Amplitude) Threshold  OK", nullptr, "amp_a", " 3.1 v"},
      {19, 84, "Sens Threshold  OK", nullptr, "sens_v", " 2.5 mv"},
      {16, 20, "Pace(Amplitude) Threshold  OK", "End of Limit", "amp_a", "not found"},
  };
  int serial = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.family) + " " + std::to_string(c.mode_code) + " " + c.text);
    implant(c.family, c.family, ++serial);
    st.param_buf.fill(0);
    implant(c.family, c.family, serial);
    st.param_buf[19] = c.mode_code;
    st.param_buf[21] = 8;          // atrial amplitude 2 V
    st.param_buf[22] = 13;         // ventricular amplitude 3.1 V
    st.param_buf[27] = 16 * 3 + 2;  // sensitivities A 1.4 mV, V 2.5 mV
    log(c.text, 8);
    if (c.ending) log(c.ending, 0, true);
    const std::map<std::string, QString> cells = {{"amp_a", st.thr_amp_a_text},
                                                  {"amp_v", st.thr_amp_v_text},
                                                  {"sens_a", st.thr_sens_a_text},
                                                  {"sens_v", st.thr_sens_v_text}};
    for (const auto& [name, text] : cells)
      EXPECT_EQ(text.toStdString(), name == c.cell ? c.shown : "") << name;
    const QString head = QStringLiteral("* ") + QString(c.text).left(QString(c.text).indexOf("OK"));
    const std::string line = line_of(panel.caption, head);
    if (QString(c.shown) == "not found") {
      EXPECT_EQ(line, (head + " not found").toStdString());
    } else {
      // The panel writes the unit without the blank the report puts before it.
      const QString shown = c.shown;
      const qsizetype blank = shown.lastIndexOf(' ');
      EXPECT_EQ(line, (head + " Value is  " + shown.left(blank) + shown.mid(blank + 1)).toStdString());
    }
  }
}

// The kept entries of a long log give the panel of the whole log also where tests ended without
// a threshold: logs of steps, endings and other entries in every order.
TEST(ThresholdResultsSources, TheKeptEntriesTellEveryEndingAsTheWholeLog) {
  const Entry entries[] = {
      {"A Sens Threshold  OK", 8},        {"V Pace(Amplitude) Threshold  OK", 8},
      {"Sens Threshold  OK", 8},          {"Pace(Amplitude) Threshold  OK", 8},
      {"End of Limit", 0},                {"End of Limit,NO  Sens Threshold Found", 0},
      {"NO  Sens Threshold Found", 0},    {"Threshold Found( 2.0 mV)", 0},
      {"Threshold Test outcome unknown", 0}, {"Threshold Error", 0},
      {"Interrogation OK", 1},            {"Impedance 610ohms", 0},
  };
  std::uint32_t seed = 7;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (const int family : {12, 2, 28}) {
    const bool plus = family == 28;
    for (int round = 0; round < 60; ++round) {
      std::vector<LogEntry> all;
      PacerSources kept;
      const int n = 1 + int(next() % 50);
      for (int i = 0; i < n; ++i) {
        const Entry& pick = entries[next() % std::size(entries)];
        LogEntry e;
        e.text = (QString::fromLatin1(pick.text) + QStringLiteral(":\r03/03/21-2:5:%1 PM").arg(i % 60))
                     .left(60)
                     .leftJustified(60, ' ');
        e.kind = pick.kind;
        for (int b = 0; b < (plus ? 128 : 16); ++b) e.bytes.push_back(std::uint8_t(next() & 0x1F));
        if (plus) e.bytes[0] = (next() & 1) ? 20 : 84;  // AAI or VVI
        all.push_back(e);
        if (PacerSources::wanted(e.text)) kept.add(e);
      }
      ProgramState whole, part;
      whole.model_code = part.model_code = family;
      const QString a = build_pacer_info(whole, all, plus, "5 Yrs");
      const QString b = build_pacer_info(part, kept.entries(), plus, "5 Yrs");
      ASSERT_EQ(a, b) << family << " round " << round;
      for (const auto f : {&ProgramState::thr_amp_a_text, &ProgramState::thr_amp_v_text,
                           &ProgramState::thr_sens_a_text, &ProgramState::thr_sens_v_text})
        EXPECT_EQ(whole.*f, part.*f) << family << " round " << round;
      EXPECT_LE(kept.entries().size(), 24u);
    }
  }
}

}  // namespace

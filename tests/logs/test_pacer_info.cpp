#include "logs/pacer_info.h"
#include "logs/log_check.h"
#include "models/codecs.h"
#include "models/decode_dispatch.h"
#include "pickers/value_lists.h"
#include "models/nominal_sets.h"
#include "writer_support.h"

namespace {

using PacerInfo = WriterTest;

// A byte for image element `element` that the family's threshold decoder turns into a text
// other than `avoid`; with the text it gives.
struct ThrCode {
  int code = -1;
  QString text;
};
ThrCode thr_code(int model_code, int element, std::string CodecState::*field,
                 const QString& avoid = {}) {
  for (int code = 0; code < 256; ++code) {
    ProgramState s;
    s.model_code = model_code;
    s.param_buf[std::size_t(element)] = code;
    decode_para_thr(s);
    const QString t = QString::fromStdString(s.*field);
    if (!t.isEmpty() && t != avoid) return {code, t};
  }
  return {};
}

// The stamp line of an entry written at `t`, as the panel shows it: the stored field's whole
// date and time with its trailing blanks (the field keeps the stamp whole and as much of the
// message before it as the rest of its 60 characters holds).
QString stamp_of(const QString& msg, const QDateTime& t, bool plus) {
  const QString stamp = entry_stamp(t, plus);
  const QString text = (msg.left(60 - stamp.size()) + stamp).leftJustified(60, ' ');
  return text.mid(std::min(msg.size(), 60 - stamp.size()) + 2);
}

TEST_F(PacerInfo, InitialText) {
  EXPECT_EQ(initial_pacer_info(),
            "* Life (Approx) --- yrs\r\r* Impedance(Ohms) = ---\r\r* Threshold = ---");
  EXPECT_EQ(PacerInfoModel{}.caption, initial_pacer_info());
}

TEST_F(PacerInfo, LogWithoutMeasurements) {
  implant(5, 6, 10);
  log("Interrogation OK", 1);
  EXPECT_EQ(panel.caption,
            "* Life (Approx) 5 Yrs 4 Mon\r\r* Pacing Threshold \r     \r\r* Sensing Threshold "
            "\r     ");
  implant(28, 28, 10);
  log("Interrogation OK", 1);
  EXPECT_EQ(panel.caption, "* Life (Approx) 5 Yrs 4 Mon");
}

TEST_F(PacerInfo, NewestImpedanceEntryWithItsStamp) {
  implant(12, 12, 40);
  log("AImpedance 999ohms\rVImpedance 998ohms", 0);
  fx.clock = QDateTime(QDate(2022, 1, 2), QTime(8, 9, 10));
  const QString msg = "AImpedance 520ohms\rVImpedance 480ohms";
  log(msg, 0);
  fx.clock = QDateTime(QDate(2022, 1, 3), QTime(8, 9, 10));
  log("Marker On OK", 0);
  const QString stamp = stamp_of(msg, QDateTime(QDate(2022, 1, 2), QTime(8, 9, 10)), false);
  EXPECT_TRUE(stamp.startsWith("02/01/22-8:9:10 AM "));
  EXPECT_TRUE(panel.caption.contains("\r\r* Impedance(Ohms) A  520 V  480\r    " + stamp + "\r\r"))
      << panel.caption.toStdString();
}

TEST_F(PacerInfo, ImpedanceTextsOfOneChamberAndOfAnError) {
  struct Case {
    const char* msg;
    const char* shown;
  } cases[] = {
      {"Impedance 610ohms", "* Impedance(Ohms)  610\r    "},
      {"VImpedance<250 ohms", "* Impedance(Ohms) <250 \r    "},
      {"Impedance Error", "* Impedance(Ohms) ---\r    "},
      // "ohm" before "ce": no value can lie between them.
      {"ohm Impedance", "* Impedance(Ohms) A --- V ---\r    "},
  };
  int serial = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    implant(16, 16, ++serial);
    log(c.msg, 4);
    const QString stamp = stamp_of(c.msg, fx.clock, true);
    EXPECT_EQ(panel.caption, QString("* Life (Approx) 5 Yrs 4 Mon\r\r") + c.shown + stamp);
  }
}

// Every wording an impedance entry has, stored beside the longest stamp of its writer: the panel
// shows every value the entry holds and the whole date and time.
TEST_F(PacerInfo, ImpedanceEntriesOfEveryWordingBesideTheLongestStamp) {
  struct Case {
    int family;
    const char* msg;
    const char* shown;
  } cases[] = {
      {5, "AImpedance>1500ohm\rVImpedance>1500ohm", "* Impedance(Ohms) A >1500 V >1500\r    "},
      {5, "AImpedance 668ohm\rVImpedance 300ohm", "* Impedance(Ohms) A  668 V  300\r    "},
      {7, "AImpedance 484ohms\rVImpedance 300ohms", "* Impedance(Ohms) A  484 V  300\r    "},
      {28, "AImpedance>1500 ohms\rVImpedance>1500 ohms",
       "* Impedance(Ohms) A >1500  V >1500 \r    "},
      {28, "Impedance A>1500 V>1500 LV>1500 ohms",
       "* Impedance(Ohms)  A>1500 V>1500 LV>1500 \r    "},
      {21, "Impedance A 1499 V 1499 LV 1499 ohms", "* Impedance(Ohms)  A 1499 V 1499 LV 1499 \r    "},
  };
  int serial = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    const bool plus = is_plus_family(c.family);
    implant(c.family, c.family, ++serial);
    fx.clock = QDateTime(QDate(2026, 12, 13), plus ? QTime(23, 59, 59) : QTime(12, 59, 59));
    log(c.msg, plus ? 4 : 0);
    const QString stamp = entry_stamp(fx.clock, plus);
    ASSERT_LE(QString(c.msg).size() + stamp.size(), 60) << "the message fits beside the stamp";
    EXPECT_TRUE(panel.caption.contains(QString(c.shown) + stamp.mid(2)))
        << panel.caption.toStdString();
  }
}

// A message that holds a colon itself: the panel shows the entry's own date and time, the
// stamp the damage check reads too, never the rest of the message.
TEST_F(PacerInfo, StampOfAMessageThatHoldsAColon) {
  struct Case {
    int family;
    const char* msg;
    int kind;
    const char* shown;
  } cases[] = {
      {16, "Impedance 610ohms (lead: V)", 4, "* Impedance(Ohms)  610\r    "},
      {12, "AImpedance 520ohms (A:)\rVImpedance 480ohms", 0,
       "* Impedance(Ohms) A  520 V  480\r    "},
      {21, "Threshold  OK (step: 2)", 8, "* Threshold   Value is   2v\r     "},
  };
  int serial = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    implant(c.family, c.family, ++serial);
    st.param_buf[22] = 8;  // 2.0 V on the plus families
    fx.clock = QDateTime(QDate(2024, 7, 8), QTime(14, 5, 6));
    log(c.msg, c.kind);
    const QString stamp = stamp_of(c.msg, fx.clock, is_plus_family(c.family));
    EXPECT_TRUE(stamp.startsWith("08/07/24-")) << stamp.toStdString();
    EXPECT_TRUE(panel.caption.contains(QString(c.shown) + stamp)) << panel.caption.toStdString();
    EXPECT_FALSE(entry_fault(QString(c.msg) + entry_stamp(fx.clock, false), c.kind));
  }
}

TEST_F(PacerInfo, DualChamberThresholdsNewestFirstAndPulseWidthLeftOut) {
  implant(12, 12, 41);
  const ThrCode a = thr_code(12, 21, &CodecState::thr_amp_a);
  const ThrCode v = thr_code(12, 22, &CodecState::thr_amp_v, a.text);
  ASSERT_GE(a.code, 0);
  ASSERT_GE(v.code, 0);
  const QDateTime t_a(QDate(2023, 5, 6), QTime(10, 0, 1));
  fx.clock = t_a;
  st.param_buf[21] = a.code;
  log("A Pace(Amplitude) Threshold  OK", 8);
  fx.clock = QDateTime(QDate(2023, 5, 6), QTime(10, 0, 2));
  st.param_buf[21] = 0;
  log("A Pace(PW) Threshold  OK", 8);
  fx.clock = QDateTime(QDate(2023, 5, 6), QTime(10, 0, 3));
  st.param_buf[22] = v.code;
  st.param_buf[27] = 0x2B;  // atrial sensing 3 (1.4 mV) and ventricular 3 (3.5 mV)
  log("V Pace(Amplitude) Threshold  OK", 8);
  st.param_buf[27] = 0;
  fx.clock = QDateTime(QDate(2023, 5, 6), QTime(10, 0, 4));
  const std::array<int, 151> image = st.param_buf;
  log("V Sens Threshold  OK", 8);

  const QString sa = stamp_of("A Pace(Amplitude) Threshold  OK", t_a, false);
  const QString ss = stamp_of("V Sens Threshold  OK", fx.clock, false);
  const QString expected = "* Life (Approx) 5 Yrs 4 Mon\r\r* Pacing Threshold  V- " + v.text +
                           "v  A- " + a.text + "v \r     " + sa +
                           "\r\r* Sensing Threshold  V-  .5mv \r     " + ss;
  EXPECT_EQ(panel.caption, expected);
  EXPECT_EQ(st.thr_amp_a_text, a.text + " v");
  EXPECT_EQ(st.thr_amp_v_text, v.text + " v");
  EXPECT_EQ(st.thr_sens_v_text, " .5 mv");
  EXPECT_TRUE(st.thr_sens_a_text.isEmpty());
  // Reading the log leaves the implant's image as it was.
  EXPECT_EQ(st.param_buf, image);
}

TEST_F(PacerInfo, SingleChamberSensingOnly) {
  implant(1, 14, 500);
  const ThrCode s = thr_code(1, 23, &CodecState::thr_sens_v);
  ASSERT_GE(s.code, 0);
  st.param_buf[23] = s.code;
  log("Sens Threshold  OK", 8);
  const QString ss = stamp_of("Sens Threshold  OK", fx.clock, false);
  EXPECT_EQ(panel.caption, "* Life (Approx) 5 Yrs 4 Mon\r\r* Pacing Threshold \r     \r\r"
                           "* Sensing Threshold " + s.text + "mv \r     " + ss);
  EXPECT_EQ(st.thr_sens_v_text, s.text + " mv");
}

TEST_F(PacerInfo, PlusFamilyNewestAcceptedThreshold) {
  implant(21, 21, 9);
  st.param_buf[22] = 8;  // 2.0 V
  log("Threshold  OK", 8);
  const QString stamp = stamp_of("Threshold  OK", fx.clock, true);
  st.param_buf[22] = 0;
  fx.clock = fx.clock.addSecs(60);
  log("Threshold Error", 0, true);  // names the test but holds no result
  EXPECT_EQ(panel.caption,
            "* Life (Approx) 5 Yrs 4 Mon\r\r* Threshold   Value is   2v\r     " + stamp);
  EXPECT_EQ(st.param_buf[22], 0);
}

TEST_F(PacerInfo, PlusFamilyShowsTheValueOfTheKindAndChamberTested) {
  // Image of the entry: pulse widths A 0.3 / V 0.5 ms (element 20), amplitudes A 2 V (21),
  // V 3.1 V (22), sensitivities A 1.4 mV (bits 7..4 of 27) / V 2.5 mV (bits 3..0), LV pulse
  // width 1.2 ms (bits 7..4 of 41) and LV amplitude 1.6 V (42).
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"V Sens Threshold  OK", "* V Sens Threshold   Value is   2.5mv"},
      {"A Sens Threshold  OK", "* A Sens Threshold   Value is   1.4mv"},
      {"Sens Threshold  OK", "* Sens Threshold   Value is   2.5mv"},
      {"A Pace(Amplitude) Threshold  OK", "* A Pace(Amplitude) Threshold   Value is   2v"},
      {"V Pace(Amplitude) Threshold  OK", "* V Pace(Amplitude) Threshold   Value is   3.1v"},
      {"LV Pace(Amplitude) Threshold  OK", "* LV Pace(Amplitude) Threshold   Value is   1.6v"},
      {"A Pace(PW) Threshold  OK", "* A Pace(PW) Threshold   Value is  0.3ms"},
      {"V Pace(PW) Threshold  OK", "* V Pace(PW) Threshold   Value is  0.5ms"},
      {"LV Pace(PW) Threshold  OK", "* LV Pace(PW) Threshold   Value is   1.2ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    implant(28, 28, 9);
    st.param_buf[20] = 16 * 3 + 5;
    st.param_buf[21] = 8;
    st.param_buf[22] = 13;
    st.param_buf[27] = 16 * 3 + 2;
    st.param_buf[41] = 16 * 12;
    st.param_buf[42] = 6;
    log(c.text, 8);
    EXPECT_TRUE(panel.caption.contains(QString(c.shown) + "\r     ")) << panel.caption.toStdString();
  }
}

// The report prints a plus family's results in the cells of their chambers: the newest accepted
// amplitude and sensitivity of the atrium and of the ventricle, each as the panel showed it when
// it was the newest entry; pulse widths and the left ventricle have no cell.
TEST_F(PacerInfo, PlusFamilyThresholdTextsOfEachChamberForTheReport) {
  implant(28, 28, 19);
  struct Step {
    const char* text;
    int element, code;
  } steps[] = {
      {"A Pace(Amplitude) Threshold  OK", 21, 8},      // 2 V
      {"V Pace(Amplitude) Threshold  OK", 22, 6},      // older ventricular result
      {"A Sens Threshold  OK", 27, 16 * 3},            // 1.4 mV
      {"V Pace(Amplitude) Threshold  OK", 22, 13},     // 3.1 V, the newest ventricular one
      {"V Sens Threshold  OK", 27, 2},                 // 2.5 mV
      {"LV Pace(Amplitude) Threshold  OK", 42, 6},     // no cell of its own
      {"V Pace(PW) Threshold  OK", 20, 5},             // no cell either
  };
  std::map<QString, QString> shown;  // what the panel showed for each entry, newest of its kind
  for (const Step& step : steps) {
    st.param_buf.fill(0);
    implant(28, 28, 19);
    st.param_buf[std::size_t(step.element)] = step.code;
    fx.clock = fx.clock.addSecs(1);
    log(step.text, 8);
    const QString head = QStringLiteral("* ") + step.text;
    const qsizetype at = panel.caption.indexOf(QStringLiteral(" Value is  "));
    ASSERT_GE(at, 0) << panel.caption.toStdString();
    const qsizetype end = panel.caption.indexOf(QLatin1Char('\r'), at);
    shown[step.text] = panel.caption.mid(at + 11, end - at - 11);
  }
  EXPECT_EQ(st.thr_amp_a_text, " 2 v");
  EXPECT_EQ(st.thr_sens_a_text, " 1.4 mv");
  EXPECT_EQ(st.thr_amp_v_text, " 3.1 v");
  EXPECT_EQ(st.thr_sens_v_text, " 2.5 mv");
  // The same numbers as the panel gave.
  EXPECT_EQ(st.thr_amp_a_text, shown["A Pace(Amplitude) Threshold  OK"].chopped(1) + " v");
  EXPECT_EQ(st.thr_sens_v_text, shown["V Sens Threshold  OK"].chopped(2) + " mv");
}

// Entries of a test that carry no threshold (its outcome unknown, not ended, a refused step)
// leave the last accepted step the result, on the panel with that step's stamp and in the
// report's text; a log with no step at all shows none. An older and a plus family.
TEST_F(PacerInfo, EntriesWithoutAValueLeaveTheLastMeasuredThreshold) {
  const ThrCode older = thr_code(25, 21, &CodecState::thr_amp_v);
  const ThrCode last = thr_code(25, 21, &CodecState::thr_amp_v, older.text);
  ASSERT_GE(older.code, 0);
  ASSERT_GE(last.code, 0);
  struct Family {
    int code;
    const char* step;
    int older_code, last_code;  // image element 21 (25) or 22 (28)
    QString value;              // of the last step, as the report prints it
  } families[] = {
      {25, "Pace(Amplitude) Threshold  OK", older.code, last.code, last.text + " v"},
      {28, "V Pace(Amplitude) Threshold  OK", 8, 13, " 3.1 v"},  // 2 V, then 3.1 V
  };
  struct Case {
    const char* name;
    bool steps;          // the log holds an older test and a last step
    const char* after;   // the entry after them (nullptr: none)
  } cases[] = {
      {"a step", true, nullptr},
      {"a step, then outcome unknown", true, "Threshold Test outcome unknown"},
      {"a step, then not ended", true, "Threshold Test not ended"},
      {"a step, then an error", true, "Threshold Error"},
      {"only an unknown outcome", false, "Threshold Test outcome unknown"},
  };
  const QString life = QStringLiteral("* Life (Approx) 5 Yrs 4 Mon");
  int serial = 2460;
  for (const Family& f : families) {
    const bool plus = is_plus_family(f.code);
    const std::size_t element = plus ? 22 : 21;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(f.code) + " " + c.name);
      implant(f.code, f.code, ++serial);
      fx.clock = QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0));
      log("Interrogation OK", 1);
      const QDateTime step_time(QDate(2026, 12, 14), QTime(9, 10, 20));
      if (c.steps) {
        fx.clock = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 0));
        st.param_buf[element] = f.older_code;
        log(f.step, 8);
        log("Threshold End OK", 0);
        fx.clock = step_time;
        st.param_buf[element] = f.last_code;
        log(f.step, 8);
        st.param_buf[element] = 0;
      }
      if (c.after) {
        fx.clock = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 40));
        log(c.after, 0, true);
      }
      const QString stamp = stamp_of(f.step, step_time, plus);
      QString expected;
      if (!plus) {
        expected = life + "\r\r* Pacing Threshold " +
                   (c.steps ? last.text + "v\r     " + stamp : QString("\r     ")) +
                   "\r\r* Sensing Threshold \r     ";
      } else {
        expected = life + (c.steps ? "\r\r* V Pace(Amplitude) Threshold   Value is   3.1v\r     " + stamp
                                   : QString());
      }
      EXPECT_EQ(panel.caption, expected);
      EXPECT_EQ(st.thr_amp_v_text, c.steps ? f.value : QString());
    }
  }
}

// Family 11 keeps its amplitude in its own field: the result is the amplitude the family's
// parameter decoder reads from the same byte, never a unit without its number.
TEST_F(PacerInfo, Family11ThresholdCarriesItsNumber) {
  int checked = 0;
  for (int code = 0; code < 32; code += 3) {
    SCOPED_TRACE(code);
    ProgramState probe;
    probe.model_code = 11;
    probe.param_buf[21] = code;
    probe.par.amp_a_idx = 999;  // left so when the byte names no amplitude
    decode_qorvM(probe);
    if (probe.par.amp_a_idx == 999) continue;
    const auto caption = pickers::caption_text(pickers::List::Fam_sa, 11, probe.par.amp_a_idx);
    ASSERT_TRUE(caption);
    const QString value = QString::fromStdString(std::string(*caption));
    implant(11, 9, 300 + code);
    st.param_buf[21] = code;
    log("Pace(Amplitude) Threshold  OK", 8);
    EXPECT_TRUE(panel.caption.contains("* Pacing Threshold " + value + "v\r"))
        << panel.caption.toStdString();
    EXPECT_EQ(st.thr_amp_v_text, value + " v");
    ++checked;
  }
  EXPECT_GE(checked, 3);
}

// A result the entry's bytes do not decode reads "--", with no unit.
TEST_F(PacerInfo, UndecodedResultShowsDashesWithoutUnit) {
  int code = -1;
  for (int c = 0; c < 64 && code < 0; ++c) {
    ProgramState s;
    s.model_code = 1;
    s.param_buf[21] = c;
    decode_para_thr(s);
    if (s.thr_amp_v.empty()) code = c;
  }
  ASSERT_GE(code, 0);
  implant(1, 14, 501);
  st.param_buf[21] = code;
  log("Pace(Amplitude) Threshold  OK", 8);
  EXPECT_TRUE(panel.caption.contains("* Pacing Threshold --\r")) << panel.caption.toStdString();
  EXPECT_EQ(st.thr_amp_v_text, "--");
}

}  // namespace

namespace {

// The panel of a long log kept from the few entries it reads says, and leaves behind, what the
// panel built from the whole log says: logs of mixed entries of every kind the panel reads, on
// a dual-chamber rate-responsive, a single-chamber and a plus family.
TEST(PacerSourcesTest, TheKeptEntriesGiveThePanelOfTheWholeLog) {
  const char* texts[] = {"A Pace(Amplitude) Threshold  OK", "V Pace(Amplitude) Threshold  OK",
                         "A Sens Threshold  OK",           "V Sens Threshold  OK",
                         "Sens Threshold  OK",             "Threshold  OK",
                         "LV Pace(PW) Threshold  OK",      "Threshold Error",
                         "A Impedance 520 ohms V Impedance 480 ohms",
                         "Impedance Error",                "Program OK",
                         "Interrogation OK",               "A Pace(PW) Threshold  OK"};
  std::uint32_t seed = 21;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (const int family : {12, 2, 28}) {
    const bool plus = family == 28;
    // Images the family's threshold decoder reads whole: its nominal image, with amplitude codes
    // of its own list (an entry of codes no list holds is another test's matter).
    ProgramState nominal;
    nominal.model_code = family;
    ASSERT_TRUE(apply_family_nominal(nominal, family));
    std::vector<int> amp_codes;
    for (int code = 0; code < 64 && amp_codes.size() < 4; ++code) {
      ProgramState s = nominal;
      s.param_buf[21] = code;
      s.param_buf[22] = code;
      s.thr_amp_a.clear();
      s.thr_amp_v.clear();
      const bool read = !decode_para_thr(s).fault;
      if (read && (!s.thr_amp_a.empty() || !s.thr_amp_v.empty())) amp_codes.push_back(code);
    }
    if (!plus) {
      EXPECT_GE(amp_codes.size(), 2u) << family;
    }
    for (int round = 0; round < 40; ++round) {
      std::vector<LogEntry> all;
      PacerSources kept;
      const int n = 1 + int(next() % 60);
      for (int i = 0; i < n; ++i) {
        LogEntry e;
        e.text = (QString::fromLatin1(texts[next() % 13]) + QStringLiteral(":\r0%1/03/21-2:5:9 PM")
                                                                .arg(i % 10))
                     .left(60)
                     .leftJustified(60, ' ');
        for (int b = 0; b < (plus ? 128 : 16); ++b)
          e.bytes.push_back(std::uint8_t(nominal.param_buf[std::size_t(19 + b)]));
        if (!plus && !amp_codes.empty()) {
          e.bytes[2] = std::uint8_t(amp_codes[next() % amp_codes.size()]);
          e.bytes[3] = std::uint8_t(amp_codes[next() % amp_codes.size()]);
          e.bytes[8] = std::uint8_t(next() & 0x3F);
        }
        e.kind = 8;
        all.push_back(e);
        kept.add(e);
      }
      ProgramState whole, part;
      whole.model_code = part.model_code = family;
      const QString a = build_pacer_info(whole, all, plus, "5 Yrs");
      const QString b = build_pacer_info(part, kept.entries(), plus, "5 Yrs");
      ASSERT_EQ(a, b) << family << " round " << round;
      for (const auto f : {&ProgramState::thr_amp_a, &ProgramState::thr_amp_v,
                           &ProgramState::thr_sens_a, &ProgramState::thr_sens_v})
        EXPECT_EQ(whole.*f, part.*f) << family << " round " << round;
      for (const auto f : {&ProgramState::thr_amp_a_text, &ProgramState::thr_amp_v_text,
                           &ProgramState::thr_sens_a_text, &ProgramState::thr_sens_v_text})
        EXPECT_EQ(whole.*f, part.*f) << family << " round " << round;
      EXPECT_LE(kept.entries().size(), 9u);
    }
  }
}

}  // namespace

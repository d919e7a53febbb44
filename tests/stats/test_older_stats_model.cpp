// Rows, bars, grid clicks, replay and printout of the older families' statistics window.
#include <gtest/gtest.h>

#include "common/text_scramble.h"
#include "common/win1252.h"
#include "logs/command_log_format.h"
#include "stats/older_stats_model.h"
#include "stats/stat_log_entries.h"
#include "stats/stat_protocol.h"

namespace {

const QDateTime kNow(QDate(2023, 12, 25), QTime(15, 4, 5));

QByteArray record(const QString& text, const std::array<QString, 9>& counts, int kind) {
  QByteArray r = win1252::encode(scramble_text(text)).leftJustified(60, ' ');
  r += QByteArray(16, '\0');
  for (const QString& c : counts) r += win1252::encode(scramble_text(c)).leftJustified(8, ' ');
  r += char(kind);
  return r;
}

// A text field as the log holds it, laid out here: each character XOR 0xAD, padded with plain
// blanks to `width`.
QByteArray xored(const QByteArray& text, int width) {
  QByteArray t = text;
  for (char& c : t) c = char(quint8(c) ^ 0xAD);
  return t.leftJustified(width, ' ');
}

}  // namespace

TEST(OlderStats, SingleLayoutAllZeroRow) {
  ProgramState st;
  OlderStatsModel m(1);
  EXPECT_EQ(m.grid().cols(), 12);
  m.append_row(st, kNow);
  EXPECT_EQ(m.grid().rows(), 6);
  EXPECT_EQ(m.shown_row(), 3);
  EXPECT_EQ(m.grid().cell(3, 1), "25/12/23-03:04:05 PM");
  EXPECT_EQ(m.grid().cell(3, 2), "0");
  EXPECT_EQ(m.grid().cell(3, 3), " 0");
  EXPECT_EQ(m.grid().cell(3, 11), "0");  // extra systoles: the row keeps the whole read
  EXPECT_EQ(m.bar("Pace").label, "0%");
  EXPECT_EQ(m.bar("S80").label, " 0 %");
  EXPECT_EQ(m.bar("S100").label, " 0%");
  EXPECT_EQ(m.bar("Ncnt").label, "0");
  EXPECT_EQ(m.bar("Pace").top, 5415 - 375);
}

TEST(OlderStats, BarHeightsAndTheirReductionAbove650) {
  ProgramState st;
  OlderStatsModel m(13);
  st.cnt_pace = 1;
  st.cnt_sens_lt80 = 7;  // 1/8 = 12.5 %
  m.append_row(st, kNow);
  EXPECT_EQ(m.bar("Pace").height, 595);
  EXPECT_EQ(m.bar("Pace").label, "12.5%");
  EXPECT_EQ(m.bar("S80").label, " 87.5 %");
  EXPECT_EQ(m.bar("Sense").height, 4169);
  EXPECT_EQ(m.bar("Sense").top, 5415 - 375 - 4169);
  // 10 % stays below 12.5 %; 100 % keeps its label inside the frame.
  st.cnt_pace = 1;
  st.cnt_sens_lt80 = 9;
  m.append_row(st, kNow);
  EXPECT_EQ(m.bar("Pace").height, 476);
  st.cnt_pace = 5;
  st.cnt_sens_lt80 = 0;
  st.cnt_noise = 50;  // ten times the paced count
  m.append_row(st, kNow);
  EXPECT_EQ(m.bar("Pace").height, 4765);
  EXPECT_GE(m.bar("Pace").label_top, 0);
  EXPECT_GE(m.bar("Ncnt").label_top, 0);
  EXPECT_EQ(m.bar("Ncnt").label, "50");
  st.cnt_pace = 1;
  st.cnt_sens_lt80 = 399;  // .25 %
  st.cnt_noise = 0;
  m.append_row(st, kNow);
  EXPECT_EQ(m.bar("Pace").label, ".25%");
  EXPECT_EQ(m.grid().rows(), 9);
}

TEST(OlderStats, DualReadsWithoutAtrialOrVentricularCountsKeepTheirRowsAndBars) {
  ProgramState st;
  OlderStatsModel m(24);
  EXPECT_EQ(m.grid().cols(), 10);
  EXPECT_EQ(m.grid().cell(0, 8), " AT Count");
  EXPECT_EQ(m.grid().cell(0, 9), " AF Count");
  // A read with ventricular counts.
  st.cnt_sens_80_100 = 3;
  st.cnt_sens_100_120 = 1;
  st.cnt_pace = 50;
  st.cnt_sens_lt80 = 50;
  st.cnt_noise = 10;
  st.cnt_noise_pace = 5;
  m.append_row(st, kNow);
  EXPECT_EQ(m.grid().rows(), 6);
  EXPECT_EQ(m.bar("S80").label, "75%");
  EXPECT_EQ(m.bar("S120").label, "50%");
  EXPECT_EQ(m.bar("Ncnt").height, 1000);
  EXPECT_EQ(m.bar("Np").label, "10%");
  // Then a read with no ventricular (nor atrial) counts, as right after a reset: it gets its
  // own row, and its bars show its own 0 %, not the shares of the read before.
  static_cast<StatCounts&>(st) = StatCounts{};
  m.append_row(st, kNow.addSecs(60));
  EXPECT_EQ(m.grid().rows(), 7);
  EXPECT_EQ(m.shown_row(), 4);
  EXPECT_EQ(m.grid().cell(3, 4), "50");
  EXPECT_EQ(m.grid().cell(4, 1), "25/12/23-03:05:05 PM");
  EXPECT_EQ(m.grid().cell(4, 4), "0");
  for (const char* b : {"S80", "S100", "S120", "S140"}) {
    EXPECT_EQ(m.bar(b).label, "0%") << b;
    EXPECT_EQ(m.bar(b).height, 0) << b;
  }
  EXPECT_EQ(m.bar("Ncnt").label, "0");
  // The printout dates those 0 % with the zero read's own date.
  const auto d = m.printout(st, "12345", "Model 24", kNow);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->lines[9].texts[1].second, "25/12/23-03:05:05 PM");
  EXPECT_EQ(d->lines[12].texts[1].second, "0%");  // V Pace Count
  // A further read takes the next row.
  st.cnt_pace = 7;
  m.append_row(st, kNow.addSecs(120));
  EXPECT_EQ(m.grid().rows(), 8);
  EXPECT_EQ(m.grid().cell(5, 4), "7");
  EXPECT_EQ(OlderStatsModel(5).grid().cell(0, 8), "    ");
}

TEST(OlderStats, NineDigitCountsRoundTripThroughTheLog) {
  // Written as the statistics read stores them, read back as the replay reads them.
  ProgramState st;
  st.cnt_pace = 100'070'234;
  st.cnt_sens_lt80 = 123'456'789;
  st.cnt_noise = 99'999'999;
  st.cnt_sens_gt140 = 4'294'967'295;
  const std::array<QString, 9> fields = stat_counter_texts(st);
  QByteArray file(149, '\0');
  file += encode_entry("Statistics Read OK:\r01/02/23-9:5:3 AM", std::vector<std::uint8_t>(16, 0),
                       fields, 9, false);
  ASSERT_EQ(file.size(), 2 * 149);
  const auto entries = older_stat_entries(file);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].counts.cnt_pace, 100'070'234);
  EXPECT_EQ(entries[0].counts.cnt_sens_lt80, 123'456'789);
  EXPECT_EQ(entries[0].counts.cnt_noise, 99'999'999);
  EXPECT_EQ(entries[0].counts.cnt_sens_gt140, 4'294'967'295);
  ProgramState back;
  OlderStatsModel m(1);
  m.replay(back, file);
  EXPECT_EQ(m.grid().cell(3, 2), "100070234");
  EXPECT_EQ(m.grid().cell(3, 4), "123456789");
  EXPECT_EQ(m.grid().cell(3, 8), "4294967295");
  EXPECT_EQ(back.cnt_pace, 100'070'234);
}

TEST(OlderStats, ClickReadsTheRowBack) {
  ProgramState st;
  OlderStatsModel m(1);
  st.cnt_pace = 30;
  st.cnt_sens_lt80 = 10;
  st.cnt_noise = 4;
  st.cnt_extra_sys = 9;
  m.append_row(st, kNow);
  st.cnt_pace = 1;
  m.append_row(st, kNow);
  st.cnt_extra_sys = 2;
  m.append_row(st, kNow);
  m.click(st, 3);
  EXPECT_EQ(st.cnt_pace, 30);
  EXPECT_EQ(st.cnt_extra_sys, 9);  // the clicked read's, not the newest one's
  EXPECT_EQ(m.bar("Pace").label, " 75 %");
  EXPECT_EQ(m.shown_row(), 3);
  // The header rows and the two empty rows under the reads hold no read: a click there (or the
  // arrow keys) leaves the counters, the bars and the row shown as they were.
  const StatCounts shown = st;
  const double height = m.bar("Pace").height;
  for (int row : {0, 2, 6, 7, 8}) {
    m.click(st, row);
    EXPECT_EQ(static_cast<const StatCounts&>(st), shown) << row;
    EXPECT_EQ(m.bar("Pace").label, " 75 %") << row;
    EXPECT_EQ(m.bar("Pace").height, height) << row;
    EXPECT_EQ(m.shown_row(), 3) << row;
    EXPECT_FALSE(m.holds_read(row)) << row;
  }
  for (int row : {3, 4, 5}) EXPECT_TRUE(m.holds_read(row)) << row;
}

TEST(OlderStats, DualClickMakesEveryCounterTheRowsOwn) {
  ProgramState st;
  OlderStatsModel m(24);
  const StatCounts first{50, 1, 2, 3, 60, 10, 30, 0, 4};  // vp, noise, np, AT, vs, ap, as, -, AF
  static_cast<StatCounts&>(st) = first;
  m.append_row(st, kNow);
  static_cast<StatCounts&>(st) = StatCounts{20, 5, 6, 7, 80, 30, 10, 0, 8};
  m.append_row(st, kNow);
  m.click(st, 3);
  EXPECT_EQ(static_cast<const StatCounts&>(st), first);
  EXPECT_EQ(m.bar("S80").label, " 25 %");
}

TEST(OlderStats, ReplayAddsOneRowPerStatisticsEntry) {
  QByteArray file(149, '\0');
  file += record("Statistics Read OK:\r01/02/23-9:5:3 AM",
                 {"100", "1", "2", "3", "4", "5", "6", "7", "8"}, 9);
  file += record("Programming OK:\r01/02/23-9:6:0 AM", {}, 2);
  file += record("Statistics Read OK", {"7"}, 9);
  file += QByteArray(20, 'x');  // a record cut short is not read
  ProgramState st;
  OlderStatsModel m(1);
  m.replay(st, file);
  EXPECT_EQ(m.grid().rows(), 7);
  EXPECT_EQ(m.grid().cell(3, 1), "01/02/23-9:5:3 AM");
  EXPECT_EQ(m.grid().cell(3, 2), "100");
  EXPECT_EQ(m.grid().cell(3, 8), "8");
  EXPECT_EQ(m.grid().cell(4, 1), "");
  EXPECT_EQ(st.cnt_pace, 7);
  EXPECT_FALSE(st.is_stat_replay);
}

// A count field that holds no count (a sign, an exponent, letters, a blank inside it, a "#"
// without base-62 digits) is damaged: the replay shows it as damaged, never as a count (not the
// -5, 0 or -9223372036854775808 the text read as), and the shares that need it are no shares.
// Sound fields beside it keep their counts. The entry's bytes are laid out by this test.
TEST(OlderStats, DamagedCountFieldsReplayAsDamaged) {
  const struct {
    const char* field;
    const char* cell;  // what the grid shows for it
  } fields[] = {{"-5", "damaged"},       {"9E99", "damaged"},     {"1E+300", "damaged"},
                {"abc", "damaged"},      {"12abc", "damaged"},    {"1 2", "damaged"},
                {"#", "damaged"},        {"#-1", "damaged"},      {"+7", "damaged"},
                {"0x10", "damaged"},     {"99999999", "99999999"}, {"#zzzzzzz", "3521614606207"},
                {"", "0"},               {"00000042", "42"}};
  // Single layout (family 1): the paced count is field 1, column 2; dual layout (family 24): the
  // paced count shows in column 4.
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    const bool damaged = QByteArray(f.cell) == "damaged";
    // The paced count damaged or sound, the sensed <80 count 30 beside it.
    QByteArray entry = xored("Statistics Read OK:\r01/02/23-9:5:3 AM", 60) + QByteArray(16, '\0');
    for (const QByteArray& c : {QByteArray(f.field), QByteArray("1"), QByteArray("2"), QByteArray("3"),
                                QByteArray("30"), QByteArray("5"), QByteArray("6"), QByteArray("7"),
                                QByteArray("8")})
      entry += xored(c, 8);
    entry += char(9);
    ASSERT_EQ(entry.size(), 149);
    const QByteArray file = QByteArray(149, '\0') + entry;

    ProgramState st;
    OlderStatsModel single(1);
    single.replay(st, file);
    ASSERT_EQ(single.grid().rows(), 6);
    EXPECT_EQ(single.grid().cell(3, 1), "01/02/23-9:5:3 AM");
    EXPECT_EQ(single.grid().cell(3, 2), f.cell);
    EXPECT_EQ(single.grid().cell(3, 4), "30");
    for (const char* bar : {"Pace", "Sense", "S80", "Np"})
      EXPECT_EQ(single.bar(bar).label == "damaged", damaged) << bar;
    if (damaged) {
      EXPECT_EQ(single.bar("Pace").height, 0);
      // The printout of that read says so too.
      const auto page = single.printout(st, "70", "Model 1", kNow);
      ASSERT_TRUE(page.has_value());
      EXPECT_EQ(page->lines[10].texts[1].second, "damaged");  // Pacing Counts
    }
    // A click on the row shows it again as it was replayed.
    single.click(st, 3);
    EXPECT_EQ(single.bar("Pace").label == "damaged", damaged);

    ProgramState dual_st;
    OlderStatsModel dual(24);
    dual.replay(dual_st, file);
    EXPECT_EQ(dual.grid().cell(3, 4), f.cell);
    EXPECT_EQ(dual.grid().cell(3, 5), "30");
    EXPECT_EQ(dual.bar("S120").label == "damaged", damaged);
    for (int r = 0; r < dual.grid().rows(); ++r)
      for (int c = 0; c < dual.grid().cols(); ++c)
        EXPECT_FALSE(dual.grid().cell(r, c).startsWith('-')) << r << "," << c;
  }
}

// A damaged count in a field that draws no bar (the single layout's extra systoles) leaves the
// read's shares standing.
TEST(OlderStats, ADamagedExtraSystoleCountLeavesTheShares) {
  QByteArray entry = xored("Statistics Read OK:\r01/02/23-9:5:3 AM", 60) + QByteArray(16, '\0');
  for (const char* c : {"10", "0", "0", "-1", "10", "0", "0", "0", "0"}) entry += xored(c, 8);
  entry += char(9);
  ProgramState st;
  OlderStatsModel m(1);
  m.replay(st, QByteArray(149, '\0') + entry);
  EXPECT_EQ(m.grid().cell(3, 11), "damaged");
  EXPECT_EQ(m.bar("Pace").label, "50%");
}

TEST(OlderStats, PrintoutLines) {
  ProgramState st;
  OlderStatsModel m(12);
  EXPECT_FALSE(m.printout(st, "......", "x", kNow).has_value());
  EXPECT_TRUE(st.prn_to_printer);
  // No read yet: the empty first row is no page to print.
  EXPECT_FALSE(m.printout(st, "12345", "Model X", kNow).has_value());
  m.click(st, 3);
  EXPECT_FALSE(m.printout(st, "12345", "Model X", kNow).has_value());
  st.cnt_pace = 10;
  st.cnt_extra_sys = 4;
  m.append_row(st, kNow);
  const auto d = m.printout(st, "12345", "Model X", kNow);
  ASSERT_TRUE(d.has_value());
  EXPECT_FALSE(st.prn_to_printer);
  EXPECT_EQ(d->lines[2].texts[0].second,
            "   Korvani Medvolta Ltd, Pacemaker Statistics  25/12/23  15:4:5");
  EXPECT_EQ(d->lines[9].texts[1], (std::pair<int, QString>{26, "25/12/23-03:04:05 PM"}));
  // After a further read the page carries that read's date with its values.
  st.cnt_pace = 20;
  m.append_row(st, kNow.addSecs(60));
  EXPECT_EQ(m.printout(st, "12345", "Model X", kNow)->lines[9].texts[1].second,
            "25/12/23-03:05:05 PM");
  EXPECT_EQ(d->lines.back().texts[0].second, "        ");
  EXPECT_EQ(d->lines[d->lines.size() - 2].texts[1].second, "4");
}

TEST(OlderStats, PrintoutIsTheShownRowsRead) {
  ProgramState st;
  OlderStatsModel m(13);
  st.cnt_pace = 10;
  st.cnt_sens_lt80 = 30;
  st.cnt_extra_sys = 7;
  m.append_row(st, kNow);
  st.cnt_pace = 30;
  st.cnt_sens_lt80 = 10;
  st.cnt_extra_sys = 9;
  m.append_row(st, kNow.addSecs(60));
  m.click(st, 3);
  const auto d = m.printout(st, "12345", "Model X", kNow);
  ASSERT_TRUE(d.has_value());
  auto value = [&](const QString& caption) {
    for (const PrintLine& l : d->lines)
      if (!l.texts.empty() && l.texts[0].second == caption && l.texts.size() > 1)
        return l.texts[1].second;
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(value("Date"), "25/12/23-03:04:05 PM");
  EXPECT_EQ(value("Pacing Counts"), " 25 %");
  EXPECT_EQ(value("Exe Systoles"), "7");
}

TEST(OlderStats, DualNoisePacingLabelIsTheShareOfVentricularPacedBeats) {
  // Noise pacing over ventricular paced beats, the label read as the clinician reads it; the
  // bar drawn to the scale of its neighbours (100 % = frame height less 650) and kept inside.
  struct Case {
    std::int64_t vp, np;
    const char* label;
    double height;
  } const cases[] = {
      {50, 5, "10%", 476},        // an ordinary share
      {3, 1, "33.33%", 1588},     // rounded to two decimals
      {1, 50, "5000%", 4765},     // more noise pacing than paced beats: the true ratio
      {20, 1000, "5000%", 4765},  // the same above the bar's top
      {0, 0, "0%", 0},            // nothing paced, nothing to share
      {0, 50, "50", 4765},        // no paced beat: no share, the count itself
  };
  for (const Case& c : cases) {
    ProgramState st;
    OlderStatsModel m(12);
    st.cnt_pace = c.vp;
    st.cnt_sens_lt80 = 10;
    st.cnt_noise_pace = c.np;
    m.append_row(st, kNow);
    EXPECT_EQ(m.bar("Np").label, c.label) << c.vp << "/" << c.np;
    EXPECT_EQ(m.bar("Np").height, c.height) << c.vp << "/" << c.np;
    EXPECT_GE(m.bar("Np").label_top, 0) << c.vp << "/" << c.np;
    // A click on the row draws the same bar, and the printout prints the same text.
    m.click(st, 3);
    EXPECT_EQ(m.bar("Np").label, c.label) << "click " << c.vp << "/" << c.np;
    const auto d = m.printout(st, "12345", "Model 12", kNow);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->lines[15].texts[0].second, "Noise Pacing Counts");
    EXPECT_EQ(d->lines[15].texts[1].second, c.label);
  }
}

// An entry whose nine counter fields are all blank holds no read: each cell shows the field as
// holding nothing, on the single and the dual layout, never a read of zeros. One blank field
// beside counts stays the 0 it always read as.
TEST(OlderStats, AnEntryOfBlankCountersIsNoReadOfZeros) {
  const struct {
    const char* name;
    std::array<QString, 9> counts;
    bool damaged;
  } cases[] = {
      {"all blank", {"", "", "", "", "", "", "", "", ""}, true},
      {"all blanks typed", {"        ", " ", "  ", "", "", "", "", "", "   "}, true},
      {"one blank beside counts", {"", "1", "2", "3", "30", "5", "6", "7", "8"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = QByteArray(149, '\0') + record("Statistics Read OK:\r01/02/23-9:5:3 AM", c.counts, 9);
    const auto entries = older_stat_entries(file);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].any_damaged(), c.damaged);
    for (int layout : {1, 24}) {
      SCOPED_TRACE(layout);
      ProgramState st;
      OlderStatsModel model(layout);
      model.replay(st, file);
      const int pace_column = layout == 1 ? 2 : 4;
      EXPECT_EQ(model.grid().cell(3, pace_column), c.damaged ? QStringLiteral("damaged") : QStringLiteral("0"));
    }
  }
}

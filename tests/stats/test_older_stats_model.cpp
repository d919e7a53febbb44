// Rows, bars, grid clicks, replay and printout of the older families' statistics window.
#include <gtest/gtest.h>

#include "common/win1252.h"
#include "link/text_scramble.h"
#include "stats/older_stats_model.h"

namespace {

const QDateTime kNow(QDate(2023, 12, 25), QTime(15, 4, 5));

QByteArray record(const QString& text, const std::array<QString, 9>& counts, int kind) {
  QByteArray r = win1252::encode(scramble_text(text)).leftJustified(60, ' ');
  r += QByteArray(16, '\0');
  for (const QString& c : counts) r += win1252::encode(scramble_text(c)).leftJustified(8, ' ');
  r += char(kind);
  return r;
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
  EXPECT_EQ(m.grid().cell(3, 11), "");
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

TEST(OlderStats, DualRowWithoutVentricularCountsIsWrittenAgain) {
  ProgramState st;
  OlderStatsModel m(24);
  EXPECT_EQ(m.grid().cols(), 10);
  EXPECT_EQ(m.grid().cell(0, 8), " AT Count");
  EXPECT_EQ(m.grid().cell(0, 9), " AF Count");
  st.cnt_sens_80_100 = 3;
  st.cnt_sens_100_120 = 1;
  m.append_row(st, kNow);
  EXPECT_EQ(m.grid().rows(), 5);
  EXPECT_EQ(m.bar("S80").label, "75%");
  st.cnt_pace = 50;
  st.cnt_sens_lt80 = 50;
  st.cnt_noise = 10;
  st.cnt_noise_pace = 5;
  m.append_row(st, kNow);
  EXPECT_EQ(m.grid().rows(), 6);
  EXPECT_EQ(m.grid().cell(3, 4), "50");
  EXPECT_EQ(m.bar("Ncnt").height, 1000);
  EXPECT_EQ(m.bar("Np").label, "10%");
  EXPECT_EQ(OlderStatsModel(5).grid().cell(0, 8), "    ");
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
  m.click(st, 3);
  EXPECT_EQ(st.cnt_pace, 30);
  EXPECT_EQ(m.bar("Pace").label, " 75 %");
  m.click(st, 5);  // an empty row: every value 0
  EXPECT_EQ(st.cnt_pace, 0);
  EXPECT_EQ(st.cnt_noise, 0);
  EXPECT_EQ(st.cnt_extra_sys, 9);
  EXPECT_EQ(m.bar("Pace").height, 0);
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

TEST(OlderStats, PrintoutLines) {
  ProgramState st;
  OlderStatsModel m(12);
  EXPECT_FALSE(m.printout(st, "......", "x", kNow).has_value());
  EXPECT_TRUE(st.prn_to_printer);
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

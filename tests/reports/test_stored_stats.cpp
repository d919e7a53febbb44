// Loading the latest stored statistics entries of an implant's command log.

#include "common/win1252.h"
#include "link/text_scramble.h"
#include "logs/implant_file.h"
#include "logs/command_log_format.h"
#include "reports/stored_stats.h"
#include "report_test_support.h"

namespace {

QByteArray scrambled_field(const QString& text, int len) {
  return win1252::encode(scramble_text(text)).leftJustified(len, ' ', true);
}

QByteArray old_entry(int kind, const std::array<QString, 9>& counters) {
  QByteArray r(149, '\0');
  r.replace(0, 60, scrambled_field("Statistics", 60));
  for (int c = 0; c < 9; ++c) r.replace(76 + 8 * c, 8, scrambled_field(counters[std::size_t(c)], 8));
  r[148] = char(kind);
  return r;
}

QByteArray plus_entry(int kind, const QString& text, const QByteArray& data) {
  QByteArray r(189, '\0');
  r.replace(0, 60, scrambled_field(text, 60));
  r.replace(60, data.size(), data);
  r[188] = char(kind);
  return r;
}

class StoredStats : public ReportTreeTest {
 protected:
  void write_log(const QString& rel, const QList<QByteArray>& entries) {
    QByteArray all("\x10\x02\x00", 3);
    all = all.leftJustified(entries.isEmpty() ? 3 : entries[0].size(), '\0');
    for (const QByteArray& e : entries) all += e;
    put_bytes(log_root() + rel, all);
  }
  ProgramState st;
  ImplantFile file;
  ReportStats stats;
};

}  // namespace

TEST(LeadImpedance, RawByteToOhms) {
  struct Case { int raw, ohms; };
  for (const Case& c : {Case{0, 116}, Case{75, 116}, Case{100, 135}, Case{169, 2000},
                        Case{255, 2000}})
    EXPECT_EQ(lead_imp_ohms(c.raw), c.ohms) << c.raw;
}

TEST_F(StoredStats, OlderFamilyTakesTheLatestKind9Entry) {
  st.model_code = 1;
  st.serial_no = 70;
  std::array<QString, 9> first, last;
  for (int i = 0; i < 9; ++i) {
    first[std::size_t(i)] = "11";
    last[std::size_t(i)] = QString::number(100 + i);
  }
  last[0] = " 1234 ";
  last[1] = "abc";
  write_log("/Qorvane/70.iex", {old_entry(9, first), old_entry(1, first), old_entry(9, last),
                                old_entry(3, first)});
  ASSERT_TRUE(Load_Stat_Counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[ReportStats::Pace], 1234);
  EXPECT_EQ(stats.cnt[ReportStats::Noise], 0);
  EXPECT_EQ(stats.cnt[ReportStats::Gt140], 108);
  EXPECT_FALSE(file.is_open());
}

TEST_F(StoredStats, OlderFamilyCountsOfNineDigitsKeepEveryDigit) {
  st.model_code = 1;
  st.serial_no = 72;
  // As the statistics read stores them: beyond eight digits "#" and base-62 digits.
  std::array<QString, 9> counts;
  counts.fill(stat_counter_field(0));
  counts[0] = stat_counter_field(100'070'234);     // paced
  counts[8] = stat_counter_field(4'294'967'295);   // sensed above 140 bpm
  write_log("/Qorvane/72.iex", {old_entry(9, counts)});
  ASSERT_TRUE(Load_Stat_Counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[ReportStats::Pace], 100'070'234);
  EXPECT_EQ(stats.cnt[ReportStats::Gt140], 4'294'967'295.0);
}

TEST_F(StoredStats, HeaderOnlyOrTornLogChangesNothing) {
  st.model_code = 1;
  st.serial_no = 71;
  stats.cnt[0] = 5;
  put_bytes(log_root() + "/Qorvane/71.iex", QByteArray("\x10\x00\x47", 3));
  EXPECT_TRUE(Load_Stat_Counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[0], 5);
  // A kind-9 entry cut short at the end is not read.
  std::array<QString, 9> c;
  c.fill("9");
  QByteArray torn = QByteArray(149, '\0') + old_entry(9, c).left(100);
  put_bytes(log_root() + "/Qorvane/71.iex", torn);
  EXPECT_TRUE(Load_Stat_Counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[0], 5);
}

TEST_F(StoredStats, PlusFamilyTakesEachKindFromItsLatestEntry) {
  st.model_code = 28;
  st.serial_no = 512;
  QByteArray av_old(16, '\0');
  QByteArray av_new(16, '\0');
  av_new[1] = 1;
  av_new[3] = 2;  // 00 01 00 02
  av_new[12] = char(0xFF);
  av_new[13] = char(0xFF);
  av_new[14] = char(0xFF);
  av_new[15] = char(0xFF);  // a count beyond the signed 32-bit range
  QByteArray other(15, '\0');
  other[1] = 7;     // noise 7
  other[5] = 3;     // noise pacing 3
  other[8] = 9;     // PVC 9
  other[11] = 4;    // AT 4
  other[14] = 6;    // AF: not taken from the entry
  QByteArray imp(30, '\0');
  imp[0] = 5;
  imp[1] = 26;
  imp[2] = 100;
  imp[3] = 0;
  imp[4] = char(200);
  stats.hist_ap[0] = 77;
  write_log("/Marvik/K512.iex",
            {plus_entry(62, "Statistics:\r01/02/26-9:8:7", av_old),
             plus_entry(66, "No return", other), plus_entry(63, "Imp:\r", imp),
             plus_entry(9, "older kind", QByteArray(128, '\x01')),
             plus_entry(62, "Statistics:\r03/04/26-10:11:12", av_new)});
  ASSERT_TRUE(Load_Stat_Counts(st, file, false, stats));
  EXPECT_EQ(stats.av_cnts[0], 65538);
  EXPECT_EQ(stats.av_cnts[3], 4294967295LL);
  EXPECT_EQ(stats.av_stat_time_text, "03/04/26-10:11:12");
  EXPECT_EQ(stats.other_stat_time_text, " ");
  EXPECT_EQ(stats.other_cnts[0], 7);
  EXPECT_EQ(stats.other_cnts[1], 3);
  EXPECT_EQ(stats.other_cnts[2], 9);
  EXPECT_EQ(stats.other_cnts[3], 4);
  EXPECT_EQ(stats.other_cnts[4], 0);
  EXPECT_EQ(stats.imp_trend_month[0], 5);
  EXPECT_EQ(stats.imp_trend_year[0], 26);
  EXPECT_EQ(stats.imp_a_trend[0], 135);
  EXPECT_EQ(stats.imp_v_trend[0], 116);
  EXPECT_EQ(stats.imp_lv_trend[0], 2000);
  EXPECT_EQ(stats.hist_ap[0], 77);  // no kind-61 entry
}

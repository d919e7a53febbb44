// Loading the latest stored statistics entries of an implant's command log.

#include "common/text_scramble.h"
#include "common/win1252.h"
#include "logs/command_log_format.h"
#include "logs/implant_file.h"
#include "report_test_support.h"
#include "reports/stored_stats.h"

namespace {

// Each test sets the model code and serial number in st, writes a log for them and loads it into
// stats. The same file and stats objects serve every load within a test, so a count left over from
// an earlier log shows up as a failure.
class StoredStats : public ReportTreeTest {
 protected:
  ProgramState st;
  ImplantFile file;
  ReportStats stats;
};

}  // namespace

TEST(LeadImpedance, RawByteToOhms) {
  struct Case { int raw, ohms; };
  // The conversion is flat at both ends: 0 and 75 both give 116 ohms, 169 and 255 both give 2000.
  // Only 100, giving 135, lies between.
  for (const Case& c : {Case{0, 116}, Case{75, 116}, Case{100, 135}, Case{169, 2000},
                        Case{255, 2000}})
    EXPECT_EQ(lead_imp_ohms(c.raw), c.ohms) << c.raw;
}

// The loader must pick by kind as well as by position: the last entry in this log is of kind 3,
// and the earlier kind-9 entry holds 11 in every field.
TEST_F(StoredStats, OlderFamilyTakesTheLatestKind9Entry) {
  st.model_code = 1;
  st.serial_no = 70;
  std::array<QString, 9> first, last;
  for (int i = 0; i < 9; ++i) {
    first[std::size_t(i)] = "11";
    last[std::size_t(i)] = QString::number(100 + i);
  }
  // Blanks around a number are dropped, so this field reads 1234, while the field without digits
  // below reads 0.
  last[0] = " 1234 ";
  last[1] = "abc";
  write_log("/Qorvane/70.iex", {old_entry(9, first), old_entry(1, first), old_entry(9, last),
                                old_entry(3, first)});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[ReportStats::Pace], 1234);
  EXPECT_EQ(stats.cnt[ReportStats::Noise], 0);
  // Gt140 is the ninth field, index 8, so it holds 100 + 8 = 108.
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
  // This is 2^32 - 1, the largest unsigned 32-bit count. Reading it through a signed 32-bit
  // integer would lose it.
  counts[8] = stat_counter_field(4'294'967'295);   // sensed above 140 bpm
  write_log("/Qorvane/72.iex", {old_entry(9, counts)});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[ReportStats::Pace], 100'070'234);
  EXPECT_EQ(stats.cnt[ReportStats::Gt140], 4'294'967'295.0);
}

TEST_F(StoredStats, HeaderOnlyOrTornLogLoadsNothing) {
  st.model_code = 1;
  st.serial_no = 71;
  stats.cnt[0] = 5;  // left by an earlier read: never shown for this log
  // The explicit length is needed because the second byte is zero: built from a plain C string,
  // the array would end after the first byte. A log this short still counts as a successful load
  // with zero counts.
  put_bytes(log_root() + "/Qorvane/71.iex", QByteArray("\x10\x00\x47", 3));
  EXPECT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[0], 0);
  // A kind-9 entry cut short at the end is not read.
  std::array<QString, 9> c;
  c.fill("9");
  // Only the first 100 bytes of the kind-9 entry are kept. If the loader accepted the partial
  // record, its leading fields could put a 9 into the counts.
  QByteArray torn = QByteArray(149, '\0') + old_entry(9, c).left(100);
  put_bytes(log_root() + "/Qorvane/71.iex", torn);
  // The load above has already zeroed this count, so it is set again to prove that the second load
  // clears it too.
  stats.cnt[0] = 5;
  EXPECT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[0], 0);
}

TEST_F(StoredStats, ImplantAThenImplantBWithoutEntries) {
  // Implant A's counts, then implant B whose log holds none: B's report shows none of A's.
  std::array<QString, 9> a;
  a.fill("42");
  st.model_code = 1;
  st.serial_no = 1234;
  write_log("/Qorvane/1234.iex", {old_entry(9, a)});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_EQ(stats.cnt[ReportStats::Pace], 42);
  st.serial_no = 77;
  // The kind-1 entry carries the same 42s as implant A's entry, so a loader that ignored the kind
  // would fail here as well as one that kept old counts.
  write_log("/Qorvane/77.iex", {old_entry(1, a)});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  for (double c : stats.cnt) EXPECT_EQ(c, 0);
  // The same for the plus families' pages.
  QByteArray other(15, '\0');
  other[14] = 2;
  st.model_code = 28;
  st.serial_no = 1234;
  write_log("/Marvik/K1234.iex", {plus_entry(66, "Statistics:\r01/02/26", other)});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_EQ(stats.other_cnts[4], 2);
  st.serial_no = 77;
  write_log("/Marvik/K77.iex", {plus_entry(1, "Interrogation OK", QByteArray(128, '\0'))});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_EQ(stats.other_cnts[4], 0);
  // With no kind-66 entry the time text is empty, unlike the single blank given by an entry whose
  // text has no carriage return.
  EXPECT_EQ(stats.other_stat_time_text, "");
}

TEST_F(StoredStats, PlusFamilyTakesEachKindFromItsLatestEntry) {
  st.model_code = 28;
  st.serial_no = 512;
  QByteArray av_old(16, '\0');
  QByteArray av_new(16, '\0');
  // Counters on this page are four bytes, highest first: 00 01 00 02 is 1 x 65536 + 2 = 65538.
  av_new[1] = 1;
  av_new[3] = 2;  // 00 01 00 02
  av_new[12] = char(0xFF);
  av_new[13] = char(0xFF);
  av_new[14] = char(0xFF);
  av_new[15] = char(0xFF);  // a count beyond the signed 32-bit range
  QByteArray other(15, '\0');
  // Each byte set here is the lowest of its counter, so its value comes through unchanged: offsets
  // 1, 5, 8, 11 and 14 land in other_cnts 0 to 4.
  other[1] = 7;     // noise 7
  other[5] = 3;     // noise pacing 3
  other[8] = 9;     // PVC 9
  other[11] = 4;    // AT 4
  other[14] = 6;    // AF 6, beside AT
  QByteArray imp(30, '\0');
  // The first trend row is month 5, year 26, then raw impedances for A, V and LV. Through the ohms
  // conversion 100, 0 and 200 become 135, 116 and 2000.
  imp[0] = 5;
  imp[1] = 26;
  imp[2] = 100;
  imp[3] = 0;
  imp[4] = char(200);
  stats.hist_ap[0] = 77;
  // Kind 62 appears twice and its later entry wins, yet kinds 63 and 66 are still found further
  // back. The kind-9 entry belongs to the older layout and must not disturb any page.
  write_log("/Marvik/K512.iex",
            {plus_entry(62, "Statistics:\r01/02/26-9:8:7", av_old),
             plus_entry(66, "No return", other), plus_entry(63, "Imp:\r", imp),
             plus_entry(9, "older kind", QByteArray(128, '\x01')),
             plus_entry(62, "Statistics:\r03/04/26-10:11:12", av_new)});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_EQ(stats.av_cnts[0], 65538);
  EXPECT_EQ(stats.av_cnts[3], 4294967295LL);
  EXPECT_EQ(stats.av_stat_time_text, "03/04/26-10:11:12");
  EXPECT_EQ(stats.other_stat_time_text, " ");
  EXPECT_EQ(stats.other_cnts[0], 7);
  EXPECT_EQ(stats.other_cnts[1], 3);
  EXPECT_EQ(stats.other_cnts[2], 9);
  EXPECT_EQ(stats.other_cnts[3], 4);
  EXPECT_EQ(stats.other_cnts[4], 6);
  EXPECT_EQ(stats.imp_trend_month[0], 5);
  EXPECT_EQ(stats.imp_trend_year[0], 26);
  EXPECT_EQ(stats.imp_a_trend[0], 135);
  EXPECT_EQ(stats.imp_v_trend[0], 116);
  EXPECT_EQ(stats.imp_lv_trend[0], 2000);
  EXPECT_EQ(stats.hist_ap[0], 0);  // no kind-61 entry: nothing left from before
}

// The report takes a damaged count field as damaged, never as the number its text began with.
TEST_F(StoredStats, DamagedCountFieldsAreMarkedNotCounted) {
  st.model_code = 1;
  st.serial_no = 73;
  // The first four fields fail for a sign, an exponent, trailing letters and a "#" with no digits
  // after it. An empty field is not damage and reads 0.
  const std::array<QString, 9> counts = {"-5", "9E99", "12abc", "#", "40", "", "#zzzzzzz", "7", "8"};
  write_log("/Qorvane/73.iex", {old_entry(9, counts)});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  // Damage is kept per field: the read as a whole still counts, and the sound fields keep their
  // values.
  EXPECT_TRUE(stats.counts_read);
  const std::array<bool, 9> damaged = {true, true, true, true, false, false, false, false, false};
  EXPECT_EQ(stats.cnt_damaged, damaged);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(stats.cnt[k], 0) << k;
  EXPECT_EQ(stats.cnt[ReportStats::Lt80], 40);
  EXPECT_EQ(stats.cnt[ReportStats::R80_100], 0);
  // Seven base-62 digits of the highest value, 61, make 62^7 - 1 = 3521614606207.
  EXPECT_EQ(stats.cnt[ReportStats::R100_120], 3521614606207.0);
}

// A statistics reset after the latest read clears (or, of unknown outcome, may have cleared) the
// counts that read stored: the report prints none of them, and says why. A reset the implant
// refused clears nothing; a read after the reset counts again. The lead impedance trend is no
// counter: a reset leaves it.
namespace {
// Builds a 149-byte record whose only content is its scrambled text, so a reset can be recognised
// from the wording alone. The record keeps its length only if the scrambled field is exactly 60
// bytes.
QByteArray old_text_entry(const QString& text) {
  QByteArray r(149, '\0');
  r.replace(0, 60, scrambled_field(text, 60));
  return r;
}
}  // namespace

TEST_F(StoredStats, CountsReadBeforeAResetAreNotPrinted) {
  st.model_code = 1;
  std::array<QString, 9> first, second;
  // The two reads differ so that the pace count tells which one was used: 11 for the first, 3 for
  // the second.
  first.fill(QStringLiteral("11"));
  second.fill(QStringLiteral("3"));
  const QString stamp = QStringLiteral(":\r14/5/24-10:21:7 AM");
  struct Case {
    const char* name;
    QList<QByteArray> entries;
    bool counts_read;
    double pace;
    QString notice;
  };
  const Case cases[] = {
      {"read, then reset", {old_entry(9, first), old_text_entry("Statistics Reset OK" + stamp)}, false, 0,
       QStringLiteral("Counters reset 14/5/24-10:21:7 AM: not read since")},
      {"read, reset, read again",
       {old_entry(9, first), old_text_entry("Statistics Reset OK" + stamp), old_entry(9, second)}, true, 3, {}},
      {"read, then a reset of unknown outcome",
       {old_entry(9, first), old_text_entry("Statistics Reset outcome unknown" + stamp)}, false, 0,
       QStringLiteral("Counters may be reset 14/5/24-10:21:7 AM (reset outcome unknown): not read since")},
      {"read, then a reset refused", {old_entry(9, first), old_text_entry("Statistics Reset Error" + stamp)}, true,
       11, {}},
      {"a reset, never read", {old_text_entry("Statistics Reset OK" + stamp)}, false, 0,
       QStringLiteral("Counters reset 14/5/24-10:21:7 AM: not read since")},
  };
  int serial = 80;
  for (const Case& c : cases) {
    // Each case gets its own log, serials 81 to 85, but stats carries over. The third case
    // therefore expects 0 straight after the second has loaded 3, and the second must drop the
    // first one's notice.
    st.serial_no = ++serial;
    write_log(QStringLiteral("/Qorvane/%1.iex").arg(serial), c.entries);
    ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats)) << c.name;
    EXPECT_EQ(stats.counts_read, c.counts_read) << c.name;
    EXPECT_EQ(stats.cnt[ReportStats::Pace], c.pace) << c.name;
    EXPECT_EQ(stats.reset_notice, c.notice) << c.name;
    // The caller's wording is only a fallback: a reset notice takes its place when there is one.
    EXPECT_EQ(stats.missing_text(0, QStringLiteral("Statistics not read")),
              c.notice.isEmpty() ? QStringLiteral("Statistics not read") : c.notice)
        << c.name;
  }

  // The plus families, page by page.
  st.model_code = 28;
  st.serial_no = 513;
  QByteArray av(16, '\0');
  av[3] = 9;
  QByteArray imp(30, '\0');
  imp[0] = 5;
  imp[1] = 26;
  // The reset comes last, so it outdates the kind-62 counts, and the 9 stored there must read 0.
  // The kind-63 trend survives it.
  write_log("/Marvik/K513.iex",
            {plus_entry(62, "Statistics:\r01/02/26-9:8:7", av), plus_entry(63, "Imp:\r", imp),
             plus_entry(0, "Statistics Reset OK:\r03/04/26-10:11:12", QByteArray(128, '\0'))});
  ASSERT_TRUE(load_stored_stat_counts(st, file, false, stats));
  EXPECT_FALSE(stats.read_page(62));
  EXPECT_EQ(stats.av_cnts[0], 0);
  EXPECT_TRUE(stats.read_page(63));
  EXPECT_EQ(stats.imp_trend_month[0], 5);
  EXPECT_EQ(stats.missing_text(62, QStringLiteral("Statistics not read")),
            QStringLiteral("Counters reset 03/04/26-10:11:12: not read since"));
  // Page 61 has no entry in this log at all, yet the reset still explains its absence. Page 63
  // below keeps the caller's wording.
  EXPECT_EQ(stats.missing_text(61, QStringLiteral("Statistics not read")),
            QStringLiteral("Counters reset 03/04/26-10:11:12: not read since"));
  EXPECT_EQ(stats.missing_text(63, QStringLiteral("Statistics not read")), QStringLiteral("Statistics not read"));
}

/*
 * Checks the fixed-length records that marker and threshold logs consist of, and the functions
 * that keep them in a file by number. A record goes to bytes() and returns through from_bytes(),
 * which accepts the exact length alone; the file functions place record n at (n - 1) times its
 * length. The last test lets two writers share one file and then reads the raw bytes to prove that
 * nothing was lost. Files live in a QTemporaryDir, which is deleted when the test ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "ecg/ecg_records.h"
#include "ecg/record_file.h"

namespace {

TEST(EcgRecords, MarkerRecordBytesFieldByField) {
  MarkerLogRecord r;
  // The largest value is 32 * 7 = 224, which still fits a byte, and no two samples are equal, so a
  // shifted or swapped sample shows.
  for (int i = 0; i < 33; ++i) r.samples[std::size_t(i)] = std::uint8_t(i * 7);
  r.a_code = 3;
  r.a_pos = 2;
  r.v_code = 196;
  r.v_pos = 52;
  r.a_text = "600";
  r.v_text = "12345";
  const auto b = r.bytes();
  for (int i = 0; i < 33; ++i) EXPECT_EQ(b[std::size_t(i)], i * 7);
  EXPECT_EQ(b[33], 3);
  EXPECT_EQ(b[34], 2);
  EXPECT_EQ(b[35], 196);
  EXPECT_EQ(b[36], 52);
  // Each text has four bytes: "600" gets a blank on the right and "12345" loses its fifth
  // character. The padding stays when the record is read back, so a short text does not return as
  // it was given.
  EXPECT_EQ(std::string(b.begin() + 37, b.begin() + 45), "600 1234");
  const auto back = MarkerLogRecord::from_bytes(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples, r.samples);
  EXPECT_EQ(back->v_code, 196);
  EXPECT_EQ(back->a_text.toStdString(), "600 ");
  EXPECT_EQ(back->v_text.toStdString(), "1234");
}

TEST(EcgRecords, ThresholdRecordCarriesStepText) {
  ThresholdLogRecord r;
  r.v_code = 132;
  r.v_text = "STAR";
  r.step_text = "2.5 V";
  const auto b = r.bytes();
  EXPECT_EQ(b.size(), 51u);
  EXPECT_EQ(b[35], 132);
  // The atrial text was never set and still takes its four blanks, which keeps the later texts in
  // place. The step text has six bytes, so 37 + 4 + 4 + 6 gives the 51 of the whole record.
  EXPECT_EQ(std::string(b.begin() + 37, b.end()), "    STAR2.5 V ");
  const auto back = ThresholdLogRecord::from_bytes(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->step_text.toStdString(), "2.5 V ");
}

// Lengths one off either way: a marker record has 45 bytes and a threshold record 51.
TEST(EcgRecords, ShortOrLongBytesAreNoRecord) {
  std::vector<std::uint8_t> b(44);
  EXPECT_FALSE(MarkerLogRecord::from_bytes(b));
  b.resize(46);
  EXPECT_FALSE(MarkerLogRecord::from_bytes(b));
  b.resize(50);
  EXPECT_FALSE(ThresholdLogRecord::from_bytes(b));
}

TEST(EcgRecords, CountsAndNumbering) {
  // A trailing part of a record does not count: 100 bytes hold two records of 45 and 10 bytes left
  // over.
  EXPECT_EQ(whole_records(100, 45), 2);
  EXPECT_EQ(whole_records(0, 45), 0);
  EXPECT_EQ(whole_records(44, 45), 0);
  // The start number is never below 2, so record 1 is left alone even in an empty log; with five
  // records present it is the sixth.
  EXPECT_EQ(recording_start_number(0), 2);
  EXPECT_EQ(recording_start_number(1), 2);
  EXPECT_EQ(recording_start_number(5), 6);
}

TEST(RecordFile, WriteZeroFillsTheGapAndReadsBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("77.mex");
  MarkerLogRecord r;
  r.a_code = 1;
  // Record 3 goes into a file that does not exist yet: 3 * 45 = 135 bytes, of which the first 90
  // must read as zeros.
  ASSERT_TRUE(record_file::write_record(path, 3, kMarkerRecordLen, r.bytes()));
  EXPECT_EQ(*record_file::size(path), 135);
  const auto first = record_file::read_record(path, 1, kMarkerRecordLen);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, std::vector<std::uint8_t>(45, 0));
  const auto third = record_file::read_record(path, 3, kMarkerRecordLen);
  ASSERT_TRUE(third);
  EXPECT_EQ((*third)[33], 1);
  EXPECT_FALSE(record_file::read_record(path, 4, kMarkerRecordLen));
  // A file that does not exist has size 0, which differs from a size that could not be had.
  EXPECT_EQ(*record_file::size(dir.filePath("none.mex")), 0);
}

TEST(RecordFile, UnwritableFileIsReported) {
  QTemporaryDir dir;
  MarkerLogRecord r;
  // The folder "missing" does not exist and the write must not create it.
  EXPECT_FALSE(record_file::write_record(dir.filePath("missing/77.mex"), 1, 45, r.bytes()));
}

}  // namespace

namespace {

// Two programs recording one implant, each counting records from the file's length when it
// started: every record of both lands whole, none over another, each after the file's end.
TEST(RecordFile, TwoRecordersNeverWriteOverEachOther) {
  QTemporaryDir dir;
  const QString path = dir.filePath("77.mex");
  // Both writers start at 3 and neither is told of the other's records.
  long long a_next = recording_start_number(0) + 1, b_next = recording_start_number(0) + 1;
  std::vector<std::pair<long long, char>> written;
  for (int i = 0; i < 20; ++i) {
    for (auto [next, mark] : {std::pair<long long*, char>{&a_next, 'A'}, {&b_next, 'B'}}) {
      MarkerLogRecord r;
      r.samples.fill(std::uint8_t(mark));
      r.samples[0] = std::uint8_t(i);
      // The number passed in is only a wish: in the first round A gets 3, then B asks for 3 too
      // and gets 4. The next wish must therefore come from the number returned.
      const auto n = record_file::append_record(path, *next, kMarkerRecordLen, r.bytes());
      ASSERT_TRUE(n);
      written.emplace_back(*n, mark);
      *next = *n + 1;
    }
  }
  const QByteArray all = [&] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_EQ(all.size(), (2 + 40) * kMarkerRecordLen);  // two zero records, then 40 records
  std::set<long long> numbers;
  for (std::size_t k = 0; k < written.size(); ++k) {
    const auto [n, mark] = written[k];
    EXPECT_TRUE(numbers.insert(n).second) << n;
    const QByteArray rec = all.mid((n - 1) * kMarkerRecordLen, kMarkerRecordLen);
    // Writes alternate between A and B, so entries 2i and 2i + 1 both belong to round i.
    EXPECT_EQ(quint8(rec[0]), k / 2);
    EXPECT_EQ(rec.mid(1, 32), QByteArray(32, mark)) << n;
  }
}

}  // namespace

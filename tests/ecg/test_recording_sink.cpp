// A recording's hold on its file: a second recorder of the same file is told it is in use and
// writes nothing, so the first one's records follow each other whole; a file that cannot be
// written is told once per recording, and a new recording tries (and tells) again. The file is
// read back by the reader below, written from the record layout (45-byte records, record n at
// (n - 1) * 45).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../logs/file_size_limit.h"
#include "ecg/recording_sink.h"

namespace {

constexpr int kLen = 45;

std::vector<std::uint8_t> record_of(std::uint8_t mark) { return std::vector<std::uint8_t>(kLen, mark); }

// The file as 45-byte records: each one's first byte, 0 for a zero-filled record.
std::vector<int> marks_in(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  std::vector<int> marks;
  for (qint64 at = 0; at + kLen <= b.size(); at += kLen) marks.push_back(quint8(b[at]));
  if (b.size() % kLen) marks.push_back(-1);  // a partial record
  return marks;
}

TEST(RecordingSink, StartsPastTheRecordsTheFileHolds) {
  QTemporaryDir dir;
  const QString path = dir.filePath("77.mex");
  RecordingSink r(kLen);
  EXPECT_EQ(r.start(path), 2);  // a new file: records 1 and 2 stay zero-filled
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.append(3 + i, record_of(std::uint8_t(10 + i))), 3 + i);
  r.end();
  EXPECT_EQ(r.start(path), 6);  // 5 records: the next recording starts past a zero-filled gap
  EXPECT_EQ(r.append(7, record_of(20)), 7);
  r.end();
  EXPECT_EQ(marks_in(path), (std::vector<int>{0, 0, 10, 11, 12, 0, 20}));
}

// Two programs recording one implant: the second is told the file is in use and writes nothing
// while the first records; once the first has ended, the second's next recording is saved.
TEST(RecordingSink, ASecondRecorderIsToldTheFileIsInUse) {
  QTemporaryDir dir;
  const QString path = dir.filePath("77.mex");
  RecordingSink first(kLen), second(kLen);
  ASSERT_EQ(first.start(path), 2);
  EXPECT_FALSE(second.start(path));
  EXPECT_TRUE(second.running());
  EXPECT_FALSE(second.saving());
  EXPECT_TRUE(second.failure().contains(QStringLiteral("in use by another program")))
      << second.failure().toStdString();
  EXPECT_TRUE(second.failure().startsWith(path));
  long long a = 2, b = 2;
  for (int i = 0; i < 10; ++i) {
    a = first.append(a + 1, record_of(std::uint8_t(1 + i))).value_or(-1);
    EXPECT_FALSE(second.append(b + 1, record_of(200)));
  }
  EXPECT_EQ(marks_in(path), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(second.take_untold_failure(), second.failure());
  EXPECT_TRUE(second.take_untold_failure().isEmpty());  // told once

  first.end();
  second.end();
  ASSERT_EQ(second.start(path), 13);
  EXPECT_EQ(second.append(14, record_of(200)), 14);
  EXPECT_EQ(marks_in(path).back(), 200);
}

// What cannot be written, at the start or in the middle of a recording: nothing more is
// written, the reason is told once, and the next recording tries again and tells again.
TEST(RecordingSink, AFailureIsToldOncePerRecording) {
  struct Case {
    const char* name;
    bool folder_in_the_way;
    rlim_t size_limit;  // 0: none
    const char* reason;
    std::vector<int> marks;  // what the file holds after the first recording
  };
  const Case cases[] = {
      {"a folder at the file's path", true, 0, "is a folder", {}},
      {"the file size limit", false, 4 * kLen + 10, "file size limit", {0, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("77.mex");
    if (c.folder_in_the_way) {
      ASSERT_TRUE(QDir().mkdir(path));
    }
    std::unique_ptr<FileSizeLimit> limit;
    if (c.size_limit) limit = std::make_unique<FileSizeLimit>(c.size_limit);
    RecordingSink r(kLen);
    for (int recording = 0; recording < 2; ++recording) {
      std::optional<int> n = r.start(path);
      long long next = n.value_or(2) + 1;
      int written = 0;
      for (int i = 0; i < 6; ++i)
        if (const auto w = r.append(next, record_of(std::uint8_t(1 + i)))) {
          next = *w + 1;
          ++written;
        }
      EXPECT_FALSE(r.saving());
      EXPECT_TRUE(r.failure().contains(QString::fromLatin1(c.reason))) << r.failure().toStdString();
      const QString told = r.take_untold_failure();
      EXPECT_EQ(told, r.failure());
      EXPECT_TRUE(r.take_untold_failure().isEmpty());
      if (recording == 0) {
        EXPECT_EQ(marks_in(path), c.marks);
        EXPECT_EQ(written, c.folder_in_the_way ? 0 : 2);
      }
      r.end();
      EXPECT_TRUE(r.failure().isEmpty());
    }
  }
}

}  // namespace

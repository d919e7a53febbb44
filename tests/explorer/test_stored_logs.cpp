// The explorer's own reader of the data folder's command logs, on files written here byte by
// byte as the record layout has them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "stored_logs.h"

namespace {

// A command log: header, then entries of `len` bytes (60 text bytes XOR 0xAD, blank-padded).
QByteArray command_log(int id, int serial, int len, const std::vector<std::string>& texts) {
  // The header is as long as one entry, so entry n (from 0) starts at len * (n + 1); its bytes
  // past the first three stay zero.
  QByteArray b(len, '\0');
  b[0] = char(id);
  // High byte first: 4660 is 0x1234, stored as 0x12 then 0x34. A serial above 65535 would lose its
  // upper bits.
  b[1] = char(serial >> 8);
  b[2] = char(serial & 0xFF);
  for (const std::string& t : texts) {
    QByteArray e(len, '\0');
    // Only text bytes are XORed; the padding is a raw 0x20, while a blank inside the text becomes
    // 0x8D. Text past 60 bytes is cut, and bytes from 60 to len stay zero.
    for (int i = 0; i < 60; ++i) e[i] = i < int(t.size()) ? char(std::uint8_t(t[std::size_t(i)]) ^ 0xAD) : ' ';
    b += e;
  }
  return b;
}

// A failed ASSERT here returns from this helper only, so the calling test runs on. The file is
// closed when f goes out of scope, before the tree is read.
void put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.section('/', 0, -2));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(ExplorerStoredLogs, EntriesAreReadByTheImplantTheHeaderNames) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  put(dir.path() + "/Marvik/K4660.iex",
      command_log(28, 4660, 189, {"Interrogation OK:\r01/02/26-10:11:12", "Programming OK:\r01/02/26-10:12:00",
                                  "Programming outcome unknown:\r01/02/26-10:13:00"}));
  // Entries of 149 bytes here against 189 above: one fixed length for both files would misplace
  // the entries of one.
  put(dir.path() + "/Qorvane/100.iex", command_log(12, 100, 149, {"Urgent Programming OK:\r01/02/26-1:2:3 PM"}));
  const explorer::LogTree t = explorer::read_log_tree(dir.path());
  ASSERT_EQ(t.by_implant.size(), 2u);
  const explorer::ImplantEntries& a = t.by_implant.at(explorer::Identity(28, 4660));
  EXPECT_EQ(a.texts, QStringList({"Interrogation OK", "Programming OK", "Programming outcome unknown"}));
  EXPECT_EQ(a.starting("Programming OK"), 1);
  // Counts by prefix: "Programming OK" and "Programming outcome unknown" match, "Interrogation OK"
  // does not.
  EXPECT_EQ(a.starting("Programming"), 2);
  EXPECT_EQ(t.by_implant.at(explorer::Identity(12, 100)).starting("Urgent Programming OK"), 1);
  EXPECT_TRUE(t.misfiled.isEmpty()) << t.misfiled.join(", ").toStdString();
}

TEST(ExplorerStoredLogs, ALogInAnotherImplantsFileIsTold) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  put(dir.path() + "/Marvik/K4660.iex", command_log(28, 4661, 189, {"Programming OK"}));
  const explorer::LogTree t = explorer::read_log_tree(dir.path());
  ASSERT_EQ(t.misfiled.size(), 1);
  EXPECT_TRUE(t.misfiled[0].contains("K4660.iex")) << t.misfiled[0].toStdString();
  // The entry is kept under the header's serial, 4661, not the 4660 of the file name.
  EXPECT_EQ(t.by_implant.at(explorer::Identity(28, 4661)).starting("Programming OK"), 1);
}

TEST(ExplorerStoredLogs, APartEntryAndOtherFilesAreLeftOut) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray b = command_log(12, 100, 149, {"Programming OK"});
  // 40 bytes fall short of a 149-byte entry, so they must add no text.
  b += QByteArray(40, 'x');
  put(dir.path() + "/Qorvane/100.iex", b);
  put(dir.path() + "/Qorvane/100.mex", QByteArray(90, 'y'));
  const explorer::LogTree t = explorer::read_log_tree(dir.path());
  ASSERT_EQ(t.by_implant.size(), 1u);
  EXPECT_EQ(t.by_implant.at(explorer::Identity(12, 100)).texts, QStringList({"Programming OK"}));
}

}  // namespace

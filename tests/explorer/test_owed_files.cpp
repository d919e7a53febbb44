// The Owed folder's records by the explorer's own reader and writer, byte by byte as the layout
// comment of the program describes them: versions 3 and 4 read whole, versions 1 and 2 written as an
// earlier build of the program wrote them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "owed_files.h"

namespace {

using explorer::OwedFile;

QByteArray bytes(std::initializer_list<int> b) {
  QByteArray out;
  for (int v : b) out.append(char(v));
  return out;
}

// 28/4660 owes an End (values before the test 3, 7, -2, 300; the test may have left 1..2 in the
// first) and one urgent entry "Urgent Programming OK", an error, kind 2, at 1000 ms, named 28/0x12 0x34.
const QByteArray kVersion3 =
    "OWED" + bytes({3, 1, 28, 0x34, 0x12, 1,
                    3, 0, 0, 0, 7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x2C, 1, 0, 0,
                    1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                    1, 1, 0,
                    1, 2, 0xE8, 3, 0, 0, 0, 0, 0, 0, 1, 28, 0x12, 0x34, 21, 0}) +
    "Urgent Programming OK";

TEST(ExplorerOwedFiles, AVersion3RecordIsReadWhole) {
  const std::optional<OwedFile> f = explorer::read_owed(kVersion3);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->version, 3);
  EXPECT_TRUE(f->named);
  EXPECT_EQ(f->implant, explorer::Identity(28, 4660));
  EXPECT_TRUE(f->end);
  EXPECT_EQ(f->before, (std::array<int, 4>{3, 7, -2, 300}));
  EXPECT_EQ(f->left[0], std::make_pair(1, 2));
  EXPECT_EQ(f->left[1], std::make_pair(1, 0));
  EXPECT_TRUE(f->pacing);
  ASSERT_EQ(f->urgent.size(), 1u);
  EXPECT_TRUE(f->urgent[0].error);
  EXPECT_EQ(f->urgent[0].kind, 2);
  EXPECT_EQ(f->urgent[0].at, 1000);
  EXPECT_EQ(f->urgent[0].named_hi, 0x12);
  EXPECT_EQ(f->urgent[0].text, QStringLiteral("Urgent Programming OK"));
  EXPECT_EQ(explorer::write_owed(*f), kVersion3) << "written back as read";
  EXPECT_FALSE(explorer::read_owed(kVersion3 + "x")) << "a byte too many";
  EXPECT_FALSE(explorer::read_owed(kVersion3.left(kVersion3.size() - 1))) << "a byte short";
}

// Version 4: the urgent entry of a set no reply confirmed the taker of, owed by no implant (its
// byte of what it is after the error flag), and an End kept value by value over the whole set.
TEST(ExplorerOwedFiles, AVersion4RecordIsReadWhole) {
  const QByteArray unidentified =
      "OWED" + bytes({4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 3, 0x04, 0x30, 0x01, 0x80, 0xA2, 0x01, 0, 0, 0, 0, 0, 0, 21, 0}) +
      "Urgent Programming OK";
  const std::optional<OwedFile> u = explorer::read_owed(unidentified);
  ASSERT_TRUE(u);
  EXPECT_FALSE(u->named);
  EXPECT_FALSE(u->end);
  ASSERT_EQ(u->urgent.size(), 1u);
  EXPECT_EQ(u->urgent[0].what, 1);
  EXPECT_EQ(u->urgent[0].kind, 3);
  EXPECT_EQ(u->urgent[0].at, 0x01A280013004LL);
  EXPECT_EQ(u->urgent[0].text, QStringLiteral("Urgent Programming OK"));
  EXPECT_EQ(explorer::write_owed(*u), unidentified);

  OwedFile f;
  f.version = 4;
  f.named = true;
  f.implant = {5, 1234};
  f.end = true;
  f.values.resize(71);
  for (int k = 0; k < 71; ++k) f.values[std::size_t(k)].before = k;
  f.values[5].left = {2, 3};
  f.values[1].before = 7.5;
  const QByteArray written = explorer::write_owed(f);
  EXPECT_EQ(written.size(), 4 + 6 + 1 + 71 * 10 + 2 * 8 + 1 + 2);
  const std::optional<OwedFile> back = explorer::read_owed(written);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->before, (std::array<int, 4>{4, 6, 5, 7})) << "the four values of the older layouts";
  EXPECT_EQ(back->values[5].left, (std::vector<double>{2, 3}));
  EXPECT_EQ(back->values[1].before, 7.5);
  EXPECT_FALSE(explorer::read_owed(written.left(written.size() - 1)));
}

struct OldCase {
  int version;
  QByteArray expected;
};

// The same record as an earlier build wrote it: the values before the test in 2 bytes, nothing of
// what the test left; version 1 without the pacing byte.
TEST(ExplorerOwedFiles, OlderLayoutsAreWrittenAsTheirBuildsWroteThem) {
  const QByteArray entry = bytes({1, 2, 0xE8, 3, 0, 0, 0, 0, 0, 0, 1, 28, 0x12, 0x34, 21, 0}) + "Urgent Programming OK";
  const OldCase cases[] = {
      {2, "OWED" + bytes({2, 1, 28, 0x34, 0x12, 1, 3, 0, 7, 0, 0xFE, 0xFF, 0x2C, 1, 1, 1, 0}) + entry},
      {1, "OWED" + bytes({1, 1, 28, 0x34, 0x12, 1, 3, 0, 7, 0, 0xFE, 0xFF, 0x2C, 1, 1, 0}) + entry},
  };
  for (const OldCase& c : cases) {
    OwedFile f = *explorer::read_owed(kVersion3);
    f.version = c.version;
    EXPECT_EQ(explorer::write_owed(f), c.expected) << c.version;
    const std::optional<OwedFile> back = explorer::read_owed(c.expected);
    ASSERT_TRUE(back) << c.version;
    EXPECT_EQ(back->before, f.before) << c.version;
    EXPECT_EQ(back->pacing, c.version >= 2) << c.version;
  }
}

TEST(ExplorerOwedFiles, AFolderIsRewrittenInAnOlderLayout) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto put = [&](const QString& name, const QByteArray& b) {
    QFile f(dir.path() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  };
  OwedFile end_owed = *explorer::read_owed(kVersion3);
  end_owed.pacing = false;
  put("28-4660.owe", explorer::write_owed(end_owed));
  OwedFile pacing_only;
  pacing_only.named = true;
  pacing_only.implant = {12, 100};
  pacing_only.pacing = true;
  put("12-100.owe", explorer::write_owed(pacing_only));
  put("broken.owe", "OWED");
  // An earlier build kept no pacing: the record owing it stays as this build wrote it.
  EXPECT_EQ(explorer::rewrite_owed_folder(dir.path(), 1), QStringList{"28-4660.owe"});
  const auto records = explorer::read_owed_folder(dir.path());
  ASSERT_EQ(records.size(), 2u) << "the unreadable file is left out";
  EXPECT_EQ(records[0].first, QStringLiteral("12-100.owe"));
  EXPECT_EQ(records[0].second.version, 3);
  EXPECT_EQ(records[1].second.version, 1);
  EXPECT_EQ(explorer::rewrite_owed_folder(dir.path(), 2), (QStringList{"12-100.owe", "28-4660.owe"}));
}

// Where the four values of the earlier layouts (pulse widths, sensitivities) sit in each image;
// the test row's values (an AV delay, a rate, an LV pulse width) are none of them.
TEST(ExplorerOwedFiles, TheValuesAnEarlierLayoutKeepsOfAnEnd) {
  using Bits = std::vector<std::pair<int, int>>;
  const std::pair<int, std::optional<Bits>> cases[] = {
      {6, Bits{{22, 0xF0}, {22, 0x0F}, {23, 0x38}, {23, 0x07}}},
      {8, Bits{{22, 0xF0}, {22, 0x0F}, {23, 0x38}, {23, 0x07}}},
      {1, Bits{{20, 0xFF}, {23, 0xE0}}},
      {9, Bits{{20, 0xFF}, {23, 0xE0}}},
      {25, Bits{{20, 0xFF}, {24, 0xFF}}},
      {12, std::nullopt},
  };
  for (const auto& [family, bits] : cases) EXPECT_EQ(explorer::bits_of_old_layout_values(family), bits) << family;
}

}  // namespace

// Whose command log a header names, and so whose files are whose: two implants of one maker and
// serial number that differ by model (identification bytes 46 and 14 both name family 9 between
// serials 8000 and 9999, and so share one file name) never share one history. The files are read
// back by the reader below: a 3-byte header (identification byte, serial high, serial low), then
// 149-byte entries whose kind is the last byte.

#include "logs/implant_file.h"
#include "writer_support.h"

namespace {

struct ReadLog {
  int id = -1, serial = -1;
  std::vector<int> kinds;
};
ReadLog read_log(const QByteArray& b) {
  ReadLog r;
  if (b.size() < 3) return r;
  r.id = quint8(b[0]);
  r.serial = 256 * quint8(b[1]) + quint8(b[2]);
  for (qsizetype at = 149; at + 149 <= b.size(); at += 149) r.kinds.push_back(quint8(b[at + 148]));
  return r;
}

TEST(LogOwner, AHeaderNamesTheImplantByModelAndSerial) {
  const struct {
    int byte, serial;
    ImplantIdentity who;
    bool names;
    const char* why;
  } cases[] = {
      {46, 9020, {9, 46, 9020}, true, "its own identification byte"},
      {14, 9020, {9, 46, 9020}, false, "the other model that family 9 takes at this serial"},
      {46, 9020, {9, 14, 9020}, false, "the same, the other way round"},
      {14, 9021, {9, 14, 9020}, false, "another serial number"},
      {9, 9020, {9, 46, 9020}, true, "an older header holding the family code"},
      {9, 9020, {9, 14, 9020}, true, "an older family-code header names no model: either may take it"},
      {14, 5000, {2, 14, 5000}, true, "family 2's own byte"},
      {7, 100, {5, 6, 100}, false, "another family of the folder"},
      {16, 1234, {16, 16, 1234}, true, "a plus family's byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(header_names_implant(c.byte, c.serial, c.who), c.names);
  }
}

// Entries written in turn for both models, the first one back at the end: the first keeps the
// usual file, the other gets one beside it (the user told once), and their other files (patient
// data, recordings, threshold logs) follow the same base path.
using LogOwnerFiles = WriterTest;

TEST_F(LogOwnerFiles, TwoModelsOfOneFamilyAndSerialKeepTheirOwnFiles) {
  QStringList told;
  file.notice = [&](const QString& text) { told << text; };
  const struct {
    int first_id, other_id, serial;
  } cases[] = {{46, 14, 9020}, {14, 46, 9030}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    told.clear();
    const QString usual = root() + "/Qorvane/" + QString::number(c.serial);
    implant(9, c.first_id, c.serial);
    log("Interrogation OK", 1);
    log("Program OK", 2);
    implant(9, c.other_id, c.serial);
    log("Interrogation OK", 1);
    implant(9, c.first_id, c.serial);
    log("Program OK", 2);
    EXPECT_TRUE(fx.failures.isEmpty()) << fx.failures.join(" / ").toStdString();

    const ReadLog first = read_log(file_bytes(usual + ".iex"));
    EXPECT_EQ(first.id, c.first_id);
    EXPECT_EQ(first.serial, c.serial);
    EXPECT_EQ(first.kinds, (std::vector<int>{1, 2, 2}));
    const ReadLog other = read_log(file_bytes(usual + "-9.iex"));
    EXPECT_EQ(other.id, c.other_id);
    EXPECT_EQ(other.serial, c.serial);
    EXPECT_EQ(other.kinds, (std::vector<int>{1}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(usual + ".iex belongs to another pacemaker")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(usual + "-9.*")) << told[0].toStdString();

    EXPECT_EQ(file.own_files_of({9, c.first_id, c.serial}), usual);
    EXPECT_EQ(file.own_files_of({9, c.other_id, c.serial}), usual + "-9");
  }
}

}  // namespace

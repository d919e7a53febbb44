#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "log_test_support.h"
#include "common/message_box.h"
#include "logs/implant_file.h"

namespace {

namespace fs = std::filesystem;

// The permission bits of a path as the file system holds them (0700 style).
unsigned mode_of(const QString& path) {
  return unsigned(fs::status(path.toStdString()).permissions() & fs::perms::mask);
}

using LogPaths = LogTreeTest;

struct PathCase {
  int model_code;
  int serial;
  const char* relative;  // below the log root
  const char* name;
};

TEST_F(LogPaths, EachFamilyHasItsFolderLetterAndSuffix) {
  const PathCase cases[] = {
      {1, 1234, "Qorvane/1234", "1234"},     {2, 1234, "Qorvane/1234", "1234"},
      {3, 7, "Qorvane/7", "7"},              {9, 7, "Qorvane/7", "7"},
      {4, 500, "Belvoro/500", "500"},        {5, 77, "Marvik/77", "77"},
      {7, 77, "Marvik/77", "77"},            {12, 77, "Marvik/77", "77"},
      {24, 77, "Marvik/77", "77"},           {6, 41, "BiVent/41", "41"},
      {8, 3, "Ruvel/3", "3"},                {10, 3, "Ruvel/3", "3"},
      {11, 0, "DOVRA/0", "0"},               {13, 65535, "NimbrelR/65535AM", "65535AM"},
      {25, 3389, "QorvaneR/3389", "3389"},   {25, 3390, "QorvaneR/3390AM", "3390AM"},
      {27, 12, "Qorvane/12AM", "12AM"},      {29, 12, "Belvoro/12AM", "12AM"},
      {30, 12, "DOVRA/12AM", "12AM"},        {28, 1234, "Marvik/K1234", "K1234"},
      {28, 77, "Marvik/K77", "K77"},         {21, 9, "BiVent/W9", "W9"},
      {19, 9, "QorvaneR/R9", "R9"},          {16, 65535, "Qorvane/Q65535", "Q65535"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.model_code);
    const auto n = implant_log_name(c.model_code, c.serial);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->base_path, root() + "/" + c.relative);
    EXPECT_EQ(n->name, QString::fromLatin1(c.name));
  }
  for (int code : {0, 14, 15, 17, 26, 31, 46}) EXPECT_FALSE(implant_log_name(code, 5));
}

TEST_F(LogPaths, FoldersAndFilesAreOwnerOnly) {
  EXPECT_EQ(mode_of(root()), 0700u);
  QStringList folders = family_log_folders();
  folders.sort();
  EXPECT_EQ(folders, QStringList({"Belvoro", "BiVent", "DOVRA", "Marvik", "NimbrelR", "Qorvane",
                                  "QorvaneR", "Ruvel"}));
  for (const QString& f : family_log_folders()) {
    SCOPED_TRACE(f.toStdString());
    QFileInfo info(root() + "/" + f);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(mode_of(info.filePath()), 0700u);
  }
  // A folder removed later is made again by the next start.
  ASSERT_TRUE(QDir(root() + "/Marvik").removeRecursively());
  EXPECT_TRUE(create_family_folders().isEmpty());
  EXPECT_TRUE(QFileInfo(root() + "/Marvik").isDir());

  ProgramState st;
  st.model_code = 28;
  st.serial_no = 77;
  ImplantFile file;
  ASSERT_TRUE(file.open_log_file(st, ".iex", 189, false));
  file.close();
  EXPECT_EQ(mode_of(st.log_path), 0600u);
}

// What an earlier run, another program or a copy by hand left in the log tree with a looser
// mode is owner-only again after the next start; a link pointing out of the tree is not followed.
TEST_F(LogPaths, EveryStartRestrictsWhatIsAlreadyThere) {
  const fs::path r = root().toStdString();
  fs::create_directories(r / "Marvik" / "old");
  for (const char* f : {"Marvik/K77.iex", "Marvik/old/K1.mex", "Qorvane/.hidden"})
    put_bytes(root() + "/" + f, "x");
  const fs::path outside = fs::path(tmp_.path().toStdString()) / "outside.txt";
  put_bytes(QString::fromStdString(outside.string()), "y");
  fs::permissions(outside, fs::perms(0644));
  fs::create_symlink(outside, r / "Ruvel" / "link.iex");

  struct Case {
    const char* relative;  // "" is the root
    unsigned loose, tight;
  };
  const Case cases[] = {
      {"", 0755, 0700},           {"Marvik", 0777, 0700},         {"Marvik/old", 0750, 0700},
      {"Marvik/K77.iex", 0644, 0600}, {"Marvik/old/K1.mex", 0666, 0600}, {"Qorvane/.hidden", 0640, 0600},
      {"BiVent", 0711, 0700},
  };
  for (const Case& c : cases) fs::permissions(r / c.relative, fs::perms(c.loose));
  for (const Case& c : cases) ASSERT_EQ(mode_of(QString::fromStdString((r / c.relative).string())), c.loose);

  EXPECT_TRUE(create_family_folders().isEmpty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(mode_of(QString::fromStdString((r / c.relative).string())), c.tight);
  }
  EXPECT_EQ(mode_of(QString::fromStdString(outside.string())), 0644u);
  EXPECT_TRUE(fs::is_symlink(r / "Ruvel" / "link.iex"));
}

// A file that was there before with a looser mode is owner-only once the programmer opens it.
TEST_F(LogPaths, OpeningAnExistingFileRestrictsItsMode) {
  const QString path = root() + "/Marvik/K77.iex";
  put_bytes(path, QByteArray("\x1c\x00\x4d", 3) + QByteArray(186, '\0'));  // K77's header
  fs::permissions(path.toStdString(), fs::perms(0664));
  ProgramState st;
  st.model_code = 28;
  st.serial_no = 77;
  ImplantFile file;
  ASSERT_TRUE(file.open_log_file(st, ".iex", 189, false));
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(file.complete_records(), 1);
}

// Folders that cannot be made are told to the user, by name, not only to the diagnostics.
TEST_F(LogPaths, FoldersThatCannotBeMadeAreToldToTheUser) {
  ScriptedMessageBox box;
  set_message_box(&box);
  // A file where the Marvik folder should be: neither it nor anything in it can be made.
  ASSERT_TRUE(QDir(root() + "/Marvik").removeRecursively());
  put_bytes(root() + "/Marvik", "not a folder");
  const QStringList missing = prepare_log_folders();
  set_message_box(nullptr);
  EXPECT_EQ(missing, QStringList{root() + "/Marvik"});
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, folder_failure_text(missing).toStdString());
  EXPECT_NE(box.asked[0].text.find((root() + "/Marvik").toStdString()), std::string::npos);
  EXPECT_EQ(box.asked[0].icon, "excl");
  EXPECT_NE(box.asked[0].text.find("Marvik (a file is in its place)"), std::string::npos);
  EXPECT_EQ(box.asked[0].text.find("could not be created"), std::string::npos);

  // With every folder there, the start says nothing.
  ASSERT_TRUE(QFile::remove(root() + "/Marvik"));
  ScriptedMessageBox quiet;
  set_message_box(&quiet);
  EXPECT_TRUE(prepare_log_folders().isEmpty());
  set_message_box(nullptr);
  EXPECT_TRUE(quiet.asked.empty());
  EXPECT_TRUE(QFileInfo(root() + "/Marvik").isDir());
}

TEST_F(LogPaths, OpenKeepsThePathOfAPickedLogAndGivesAnUnknownCodeItsOwn) {
  ProgramState st;
  st.model_code = 28;
  st.serial_no = 77;
  ImplantFile file;
  ASSERT_TRUE(file.open_log_file(st, ".iex", 189, false));
  EXPECT_EQ(st.log_path, root() + "/Marvik/K77.iex");
  EXPECT_EQ(st.log_name, "K77");

  // A picked log stays in use whatever the family and serial say.
  st.model_code = 5;
  st.serial_no = 1;
  ASSERT_TRUE(file.open_log_file(st, ".mex", 45, true));
  EXPECT_EQ(st.log_path, root() + "/Marvik/K77.mex");
  EXPECT_EQ(st.log_base_path, root() + "/Marvik/K77");

  // A code without a family never takes the previous implant's files: the log root's file of
  // its serial number is its own, whichever family was in hand before.
  const struct {
    int code_before, serial_before, code, serial;
    const char* path;
  } unknown[] = {
      {28, 77, 0, 77, "/77.thx"},
      {5, 1, 0, 4660, "/4660.thx"},
      {25, 3390, 0, 65535, "/65535.thx"},
      {28, 77, 200, 12, "/12.thx"},
  };
  for (const auto& u : unknown) {
    st.model_code = u.code_before;
    st.serial_no = u.serial_before;
    ASSERT_TRUE(file.open_log_file(st, ".iex", 189, false));
    const QString before = st.log_path;
    st.model_code = u.code;
    st.serial_no = u.serial;
    ASSERT_TRUE(file.open_log_file(st, ".thx", 51, false)) << u.path;
    EXPECT_EQ(st.log_path, root() + u.path) << before.toStdString();
    EXPECT_EQ(st.log_name, QString::fromLatin1(u.path + 1).chopped(4));
  }
  file.close();
  st.model_code = 5;
  st.serial_no = 1;
  ASSERT_TRUE(file.open_log_file(st, ".iex", 149, false));
  EXPECT_EQ(st.log_path, root() + "/Marvik/1.iex");
  EXPECT_EQ(st.log_name, "1");
}

TEST_F(LogPaths, OnlyOneFileIsOpenAndRecordsStayInsideIt) {
  ProgramState st;
  st.model_code = 5;
  st.model_id = 6;  // the implant the header below names
  st.serial_no = 77;
  ImplantFile file;
  ASSERT_TRUE(file.open_log_file(st, ".iex", 3, false));
  ASSERT_TRUE(file.write_record(1, QByteArray("\x06\x00\x4d", 3)));
  // Opening the marker log closes the command log: a record write goes to the marker log.
  ASSERT_TRUE(file.open_log_file(st, ".mex", 45, false));
  ASSERT_TRUE(file.write_record(2, QByteArray(45, 'x')));
  file.close();
  EXPECT_EQ(file_bytes(root() + "/Marvik/77.iex"), QByteArray("\x06\x00\x4d", 3));
  const QByteArray mex = file_bytes(root() + "/Marvik/77.mex");
  ASSERT_EQ(mex.size(), 90);
  EXPECT_EQ(mex.left(45), QByteArray(45, '\0'));  // the gap before record 2 is zeros
  EXPECT_EQ(mex.mid(45), QByteArray(45, 'x'));

  ASSERT_TRUE(file.open_log_file(st, ".mex", 45, false));
  EXPECT_EQ(file.complete_records(), 2);
  EXPECT_EQ(file.read_record(2), QByteArray(45, 'x'));
  EXPECT_TRUE(file.read_record(3).isEmpty());  // beyond the end
  EXPECT_TRUE(file.read_record(0).isEmpty());
  EXPECT_FALSE(file.error().isEmpty());
  EXPECT_FALSE(file.write_record(3, QByteArray(44, 'y')));  // wrong length
  // A view of another length reads a record only when it lies wholly inside the file.
  ASSERT_TRUE(file.open_log_file(st, ".mex", 60, false));
  EXPECT_EQ(file.complete_records(), 1);
  EXPECT_EQ(file.read_record(1).size(), 60);
  EXPECT_TRUE(file.read_record(2).isEmpty());
}

TEST_F(LogPaths, AMissingFolderIsReportedNotIgnored) {
  ASSERT_TRUE(QDir(root() + "/Ruvel").removeRecursively());
  ProgramState st;
  st.model_code = 8;
  st.serial_no = 5;
  ImplantFile file;
  EXPECT_FALSE(file.open_log_file(st, ".iex", 149, false));
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(st.log_path, root() + "/Ruvel/5.iex");
  EXPECT_TRUE(file.error().contains("Ruvel/5.iex"));
  EXPECT_FALSE(file.write_record(1, QByteArray(149, ' ')));
}

TEST(LogPathText, PickedFileGivesBaseAndName) {
  EXPECT_EQ(base_path_of("/a/b.c/K1234.iex"), "/a/b.c/K1234");
  EXPECT_EQ(log_name_of("/a/b.c/K1234.iex"), "K1234");
  EXPECT_EQ(base_path_of("/a/b.c/K1234"), "/a/b.c/K1234");
  EXPECT_EQ(log_name_of("/x/77.AM.thx"), "77.AM");
}

}  // namespace

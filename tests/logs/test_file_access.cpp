// How per-implant files are reached at the system level, against the log tree of a test: two
// programs never write one file at once, a link, a folder or a place outside the tree is never
// written, and a write that does not fit (a file-size limit set in a child process) takes back
// what it added. Files are compared byte for byte with what was put there.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>

#include "logs/file_access.h"
#include "writer_support.h"

namespace {

using FileAccess = WriterTest;

TEST_F(FileAccess, ASecondWriterWaitsBoundedlyAndIsToldTheFileIsInUse) {
  implant(5, 6, 10);
  ImplantFile first, second;
  ASSERT_TRUE(first.open_log_file(st, ".iex", 149, false));
  ProgramState other = st;  // another program with the same implant in hand
  EXPECT_FALSE(second.open_log_file(other, ".iex", 149, false));
  EXPECT_TRUE(second.error().contains("is in use by another program")) << second.error().toStdString();
  EXPECT_TRUE(second.error().contains("Marvik/10.iex"));
  // Reading is never held up.
  EXPECT_TRUE(second.open_log_file(other, ".iex", 149, false, FileUse::read));
  first.close();
  EXPECT_TRUE(second.open_log_file(other, ".iex", 149, false));
}

TEST_F(FileAccess, LinksFoldersAndPlacesOutsideTheTreeAreNeverWritten) {
  const QString outside = tmp_.filePath("outside.iex");
  put_bytes(outside, "outside");
  ASSERT_TRUE(QFile::link(outside, root() + "/Marvik/link.iex"));
  ASSERT_TRUE(QDir().mkpath(root() + "/Marvik/folder.iex"));
  const struct {
    QString path;
    const char* said;
  } cases[] = {{root() + "/Marvik/link.iex", "is a symbolic link"},
               {root() + "/Marvik/folder.iex", "is a folder"},
               {outside, "lies outside the log folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const file_access::Opened o = file_access::open_write(c.path, true);
    EXPECT_FALSE(o.fd.valid());
    EXPECT_TRUE(o.error.contains(c.said)) << o.error.toStdString();
    EXPECT_TRUE(o.error.contains(c.path));
  }
  EXPECT_EQ(file_bytes(outside), QByteArray("outside"));
  EXPECT_TRUE(QFileInfo(root() + "/Marvik/link.iex").isSymLink());
  // Read-only opening of a picked file outside the tree is allowed, and changes nothing.
  EXPECT_TRUE(file_access::open_read(outside).fd.valid());
  EXPECT_EQ(file_bytes(outside), QByteArray("outside"));
}

// A folder where the implant's log should be: the entry goes to a log of the implant's own
// beside it, the user is told once, and the list shows what is stored.
TEST_F(FileAccess, AFolderInTheWayGetsTheLogBesideIt) {
  ASSERT_TRUE(QDir().mkpath(root() + "/Marvik/10.iex"));
  implant(5, 6, 10);
  QStringList told;
  logs.file.notice = [&](const QString& t) { told << t; };
  log("Interrogation OK", 1);
  log("Program OK", 2);
  EXPECT_TRUE(writer.last_ok());
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains(root() + "/Marvik/10.iex"));
  EXPECT_TRUE(told[0].contains(root() + "/Marvik/10-5"));
  const QByteArray b = file_bytes(root() + "/Marvik/10-5.iex");
  ASSERT_EQ(b.size(), 3 * 149);
  EXPECT_EQ(b.left(3), QByteArray("\x06\x00\x0a", 3));
  EXPECT_EQ(quint8(b[2 * 149 - 1]), 1);
  EXPECT_EQ(quint8(b[3 * 149 - 1]), 2);
  EXPECT_EQ(list.rows(), 2);
  EXPECT_TRUE(QFileInfo(root() + "/Marvik/10.iex").isDir());
}

// Under a file-size limit the write fails with its reason and the file keeps its length and
// bytes; the program is not ended by the signal.
TEST_F(FileAccess, AWriteBeyondTheSizeLimitTakesBackWhatItAdded) {
  const QString path = root() + "/Marvik/limit.mex";
  const QByteArray before(90, 'a');
  put_bytes(path, before);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    file_access::ignore_file_size_signal();
    rlimit l{100, 100};
    setrlimit(RLIMIT_FSIZE, &l);
    file_access::Opened o = file_access::open_write(path, false);
    if (!o.fd.valid()) _exit(2);
    QString error;
    // Record 3 of 45 bytes: a gap of 0 bytes and 45 bytes from byte 90, 35 beyond the limit.
    const bool ok = file_access::write_at(o.fd.get(), 90, QByteArray(45, 'b'), path, &error);
    if (ok) _exit(3);
    if (!error.contains("file size limit")) _exit(4);
    // A gap before the record is taken back too.
    if (file_access::write_at(o.fd.get(), 200, QByteArray(45, 'c'), path, &error)) _exit(5);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(file_bytes(path), before);
}

}  // namespace

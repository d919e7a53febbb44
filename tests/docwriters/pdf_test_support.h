#pragma once
// Shared helpers of the PDF writer tests: temporary folders, metric folders, file reading,
// running the command-line PDF tools, and a recording message box.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "docwriters/pdf_writer.h"
#include "docwriters/pdf_afm.h"
#include "docwriters/pdf_viewer.h"

namespace pdftest {

inline QByteArray read_file(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The lines of a file split at CR LF (the last, empty piece after the final CR LF dropped).
inline QList<QByteArray> crlf_lines(const QByteArray& bytes) {
  QList<QByteArray> lines = bytes.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  return lines;
}

struct ToolResult {
  int exit_code = -1;
  QByteArray out, err;
};

inline ToolResult run_tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  ToolResult r;
  if (!p.waitForStarted(10000)) return r;
  p.waitForFinished(60000);
  r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// A folder holding copies of the named metric files of the program's Fonts folder.
inline QString metric_folder(const QTemporaryDir& tmp, const QStringList& fonts) {
  const QString dir = tmp.path() + "/afm";
  QDir().mkpath(dir);
  for (const QString& f : fonts)
    QFile::copy(pdf_afm::default_folder() + "/" + f + ".afm", dir + "/" + f + ".afm");
  return dir;
}

// Every test runs with a recording message box and an opener that opens nothing.
class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    set_message_box(&box);
    pdf_viewer::set_opener([this](const QString& path) {
      opened << path;
      return true;
    });
  }
  void TearDown() override {
    set_message_box(nullptr);
    pdf_viewer::set_opener({});
  }
  QString path(const QString& name) const { return tmp.path() + "/" + name; }

  // The report windows' set-up: Letter portrait in points.
  void letter_points(PdfWriter& pdf, const QString& file) {
    pdf.set_title("PDF Document");
    pdf.set_file_name(file);
    pdf.set_layout_mode(1);
    pdf.set_unit(0);
    pdf.set_page_format(3);
    pdf.set_orientation(1);
    pdf.set_view(false);
  }

  QTemporaryDir tmp;
  ScriptedMessageBox box;
  QStringList opened;
};

}  // namespace pdftest

namespace pdftest {

// A JPEG file made by cjpeg from a generated picture (a colour gradient, or grey levels).
inline QByteArray make_jpeg(int width, int height, bool grey = false) {
  QByteArray pnm = (grey ? "P5\n" : "P6\n") + QByteArray::number(width) + " " + QByteArray::number(height) +
                   "\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (grey) {
        pnm += char((x * 255) / std::max(1, width - 1));
      } else {
        pnm += char((x * 255) / std::max(1, width - 1));
        pnm += char((y * 255) / std::max(1, height - 1));
        pnm += char(128);
      }
    }
  QProcess p;
  p.start("cjpeg", grey ? QStringList{"-grayscale", "-quality", "85"} : QStringList{"-quality", "85"});
  if (!p.waitForStarted(10000)) return {};
  p.write(pnm);
  p.closeWriteChannel();
  p.waitForFinished(30000);
  return p.readAllStandardOutput();
}

}  // namespace pdftest

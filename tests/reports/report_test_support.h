#pragma once
// A temporary log tree per test, small file helpers and a tool runner for the report tests.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "logs/log_paths.h"

// Runs a tool (the PDF checkers) and returns what it printed; rc gets its exit code, -1 when
// it crashed.
inline QByteArray run(const QString& prog, const QStringList& args, int* rc = nullptr) {
  QProcess p;
  p.start(prog, args);
  p.waitForFinished(30000);
  if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput();
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class ReportTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    qputenv("XDG_DATA_HOME", tmp_.path().toUtf8());
    ASSERT_TRUE(create_family_folders().isEmpty());
  }
  static QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void put_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QTemporaryDir tmp_;
};

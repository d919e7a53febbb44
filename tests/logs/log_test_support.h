#pragma once
// A temporary data folder for the log tree of each test, and small file helpers.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "logs/log_paths.h"

// Readable QString in test failures, with the carriage returns shown.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << QString(s).replace(QLatin1Char('\r'), QStringLiteral("\\r")).toStdString() << '"';
}

class LogTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    qputenv("XDG_DATA_HOME", tmp_.path().toUtf8());
    ASSERT_TRUE(create_family_folders().isEmpty());
  }
  QString root() const { return log_root(); }
  static QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }
  static void put_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }

  QTemporaryDir tmp_;
};

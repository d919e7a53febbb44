#pragma once
// A temporary log tree per test, small file helpers and a tool runner for the report tests.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <array>

#include "common/text_scramble.h"
#include "common/win1252.h"
#include "logs/log_paths.h"
#include "pdf_layout.h"

// Runs a tool (the PDF checkers) and returns what it printed; rc gets its exit code, -1 when
// it crashed.
inline QByteArray run(const QString& prog, const QStringList& args, int* rc = nullptr) {
  return pdf_tool(prog, args, rc);
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Command-log entries as the log layout stores them: scrambled texts filled with blanks, the
// kind byte last (149 bytes for the older families, 189 for the plus families).
inline QByteArray scrambled_field(const QString& text, int len) {
  return win1252::encode(scramble_text(text)).leftJustified(len, ' ', true);
}

inline QByteArray old_entry(int kind, const std::array<QString, 9>& counters) {
  QByteArray r(149, '\0');
  r.replace(0, 60, scrambled_field("Statistics", 60));
  for (int c = 0; c < 9; ++c) r.replace(76 + 8 * c, 8, scrambled_field(counters[std::size_t(c)], 8));
  r[148] = char(kind);
  return r;
}

inline QByteArray plus_entry(int kind, const QString& text, const QByteArray& data) {
  QByteArray r(189, '\0');
  r.replace(0, 60, scrambled_field(text, 60));
  r.replace(60, data.size(), data);
  r[188] = char(kind);
  return r;
}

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
  // A command log at rel below the log root: a header record, then the entries. The header
  // names the implant whose path rel is: the serial number of the file name and the family
  // its letter (or, without one, its folder) gives.
  static void write_log(const QString& rel, const QList<QByteArray>& entries) {
    const QString name = rel.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    const QString folder = rel.section(QLatin1Char('/'), -2, -2);
    const QString letters = QStringLiteral("KWRQ");
    const int letter = letters.indexOf(name.left(1));
    const int byte = letter >= 0 ? std::array<int, 4>{28, 21, 19, 16}[std::size_t(letter)]
                     : folder == QStringLiteral("BiVent") ? 26
                     : folder == QStringLiteral("Marvik") ? 12
                                                           : 1;
    const int serial = QString(name).remove(QRegularExpression(QStringLiteral("[^0-9]"))).toInt();
    QByteArray all;
    all += char(byte);
    all += char(serial / 256);
    all += char(serial % 256);
    all = all.leftJustified(entries.isEmpty() ? 3 : entries[0].size(), '\0');
    for (const QByteArray& e : entries) all += e;
    put_bytes(log_root() + rel, all);
  }
  QTemporaryDir tmp_;
};

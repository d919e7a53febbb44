/*
 * Finds the character table of a metric file by its text markers and turns its lines into array
 * entries. The first and last accepted codes then bound the result, so the table is expected in
 * ascending code order. default_folder only builds a path and does not check that it exists.
 */
#include "docwriters/pdf_afm.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "common/numbers.h"

namespace pdf_afm {
namespace {

// The second blank-separated word of a piece of a metric line ("C 32" -> "32").
QString second_word(const QString& piece) {
  const QStringList words = piece.trimmed().split(' ', Qt::SkipEmptyParts);
  return words.size() >= 2 ? words[1] : QString();
}

}  // namespace

std::optional<std::array<int, 256>> read_widths(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  std::array<int, 256> w{};
  bool in_table = false, have_lower = false;
  int lower = 0, upper = 0, last_code = 0;
  bool ended = false;
  while (!f.atEnd()) {
    const QString line = QString::fromLatin1(f.readLine());
    if (!in_table) {
      in_table = line.contains("StartCharMetrics");
      continue;
    }
    // A code of -1 marks a character outside the encoding; the first such line ends the table just
    // as the end marker does, and nothing after it is read.
    if (line.contains("EndCharMetrics") || line.contains("-1 ;")) {
      ended = true;
      break;
    }
    const QStringList pieces = line.split(';');
    if (pieces.size() < 2) continue;
    // "C 32 ; WX 278 ; N space ;" yields "32" and "278".
    const QString code_word = second_word(pieces[0]);
    const QString width_word = second_word(pieces[1]);
    if (code_word.isEmpty() || width_word.isEmpty()) continue;
    const long long code = num::Int(num::val(code_word.toStdString()));
    if (code < 0 || code > 255) continue;
    last_code = static_cast<int>(code);
    if (!have_lower) {
      lower = last_code;
      have_lower = true;
    }
    w[code] = static_cast<int>(num::Int(num::val(width_word.toStdString())));
  }
  // Without an end line upper is 0, so a table cut short gives 0 for every code.
  upper = ended ? last_code : 0;
  for (int c = 0; c < 256; ++c)
    if (c == 0 || c < lower || c > upper) w[c] = 0;
  return w;
}

QString default_folder() {
  QString dir;
  if (QCoreApplication::instance()) {
    dir = QCoreApplication::applicationDirPath();
  } else {
    // Tests without an application object: the folder of the running executable.
    dir = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
  }
  return dir + "/Fonts";
}

}  // namespace pdf_afm

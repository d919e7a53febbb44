/*
 * Builds the log text as a ladder of shorter and shorter wordings, going down only as far as the
 * given room demands. The notes are tried whole, then cut into single bracketed notes, in which
 * first the magnet wording and then the noise wording is shortened. The last wording is returned
 * without being measured, so room does not cap the result.
 */
#include "link/interrogation_entry.h"

#include <QStringList>

#include "common/lang_strings.h"

namespace {

constexpr int kTextMagnet = 136;         // "Magnet Switch On"
constexpr int kTextInterrogationOk = 160;
constexpr int kTextNoise = 186;          // "Noise"

// The notes one by one, brackets kept; empty when `notes` is not a row of bracketed notes.
QStringList split_notes(const QString& notes) {
  QStringList out;
  qsizetype at = 0;
  while (at < notes.size()) {
    // Text outside brackets fails the whole split, so the caller keeps the notes unshortened
    // instead of dropping part of them.
    if (notes[at] != QLatin1Char('(')) return {};
    const qsizetype end = notes.indexOf(QLatin1Char(')'), at);
    if (end < 0) return {};
    out << notes.mid(at, end - at + 1);
    at = end + 1;
  }
  return out;
}

}  // namespace

QString interrogation_entry(const LinkState& st, const QString& notes, int room) {
  const QString head = load_lang_string(st, kTextInterrogationOk);
  const QString whole = head + notes;
  if (whole.size() <= room) return whole;
  QStringList list = split_notes(notes);
  if (list.isEmpty()) return whole;

  const QString magnet = QStringLiteral("(") + load_lang_string(st, kTextMagnet) + QStringLiteral(")");
  const QString noise = load_lang_string(st, kTextNoise);
  for (QString& n : list)
    if (n == magnet) n = QStringLiteral("(Magnet On)");
  if ((head + list.join(QString())).size() <= room) return head + list.join(QString());

  // The channel of a noise note: "V", "A", or "" for a note that names none.
  const auto channel = [&](const QString& n, QString* letter) {
    // The tail includes the space: "(V Noise)" leaves "V", and "( Noise)" leaves an empty letter.
    const QString tail = QLatin1Char(' ') + noise + QLatin1Char(')');
    if (!n.endsWith(tail)) return false;
    *letter = n.mid(1, n.size() - 1 - tail.size());
    return true;
  };
  QStringList shorter, letters;
  qsizetype merged_at = -1;
  for (const QString& n : list) {
    QString letter;
    if (!channel(n, &letter)) {
      shorter << n;
    } else if (letter.isEmpty()) {
      shorter << QStringLiteral("(") + noise + QStringLiteral(")");
    } else {
      // The first lettered note reserves the merged note's place; the text is filled in after the
      // loop, once all letters are known.
      if (merged_at < 0) {
        merged_at = shorter.size();
        shorter << QString();
      }
      letters << letter;
    }
  }
  if (merged_at >= 0)
    shorter[merged_at] = QStringLiteral("(") + letters.join(QLatin1Char('+')) + QLatin1Char(' ') +
                         noise + QStringLiteral(")");
  return head + shorter.join(QString());
}

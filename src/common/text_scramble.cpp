/*
 * Text is trimmed of outer blanks, turned into Windows-1252 bytes, XORed byte by byte with one key
 * and decoded back to a string.
 */
#include "common/text_scramble.h"

#include "common/win1252.h"

std::uint8_t scramble_byte(std::uint8_t b) { return std::uint8_t(b ^ kScrambleKey); }

QString trim_blanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == QLatin1Char(' ')) ++first;
  while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
  // For text of blanks alone, first meets last and the result is empty.
  return text.mid(first, last - first);
}

QString scramble_text(const QString& text) {
  QByteArray bytes = win1252::encode(trim_blanks(text));
  for (char& c : bytes) c = char(scramble_byte(std::uint8_t(c)));
  return win1252::decode(bytes);
}

// XOR with the same key undoes itself, so one routine serves both directions.
QString unscramble_text(const QString& text) { return scramble_text(text); }

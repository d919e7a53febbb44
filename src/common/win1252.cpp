/*
 * Converts between text and Windows-1252 bytes through one table, kHigh, and tells which
 * characters have no byte. Outside 0x80..0x9F a byte and its code point are equal, so the table is
 * consulted for that range alone, by index when decoding and by search the other way.
 */
#include "common/win1252.h"

#include <QList>

namespace win1252 {
namespace {

// Code points of bytes 0x80..0x9F; the unassigned bytes keep their C1 code point.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t to_unicode(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : char16_t(b);
}

}  // namespace

QString decode(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  // Where char is signed, a byte from 0x80 up would be negative without the cast and miss the
  // table.
  for (char c : bytes) out.append(QChar(to_unicode(static_cast<unsigned char>(c))));
  return out;
}

bool holds(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return true;
  for (char16_t h : kHigh)
    if (h == u) return true;
  return false;
}

QString unencodable(const QString& text) {
  QString out;
  // Goes by code points, so a surrogate pair is reported as one character.
  for (char32_t u : text.toUcs4()) {
    if (holds(u)) continue;
    const QString ch = QString::fromUcs4(&u, 1);
    if (!out.contains(ch)) out += ch;
  }
  return out;
}

QByteArray encode(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar ch : text) {
    char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.append(static_cast<char>(u));
      continue;
    }
    char b = '?';
    // The index found gives the byte: U+2122 is entry 25, so 0x80 + 25 = 0x99. Without a match the
    // '?' stays.
    for (int i = 0; i < 32; ++i) {
      if (kHigh[i] == u) {
        b = static_cast<char>(0x80 + i);
        break;
      }
    }
    out.append(b);
  }
  return out;
}

}  // namespace win1252

#pragma once
// Single-byte text fields of stored records are Windows-1252; this is our own table,
// independent of the system's codecs.

#include <QString>
#include <QByteArray>

namespace win1252 {

// Bytes to text. Every byte maps to a character; the five unassigned bytes keep their
// C1 control code points, so a round trip never loses a byte.
QString decode(const QByteArray& bytes);

// Text to bytes; a character with no Windows-1252 byte becomes '?'.
QByteArray encode(const QString& text);

// True when the character (one code point) has a Windows-1252 byte of its own.
bool holds(char32_t code_point);

// The distinct characters of text that Windows-1252 cannot hold, in the order they first
// appear (empty when encode() would store the text unchanged). Input fields refuse these
// rather than have the record store '?' in their place.
QString unencodable(const QString& text);

}  // namespace win1252

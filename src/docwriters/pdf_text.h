#pragma once
// Text as it goes into a PDF file: one Windows-1252 byte per character, and string literals
// escaped so that no text can end the string early or spoil the file.

#include <QByteArray>
#include <QString>

namespace pdf_text {

// The text's bytes; a character outside Windows-1252 becomes '?'.
QByteArray bytes(const QString& text);

// The bytes of a text for a PDF string literal "(...)": backslash and both parentheses get a
// backslash, control bytes (below 32 and 127) are written as three-digit octal escapes.
QByteArray escaped(const QString& text);

}  // namespace pdf_text

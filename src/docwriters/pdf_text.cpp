/*
 * Encodes the text first and escapes single bytes afterwards, so the tests see the codes that
 * reach the file.
 */
#include "docwriters/pdf_text.h"

#include "common/win1252.h"

namespace pdf_text {

QByteArray bytes(const QString& text) { return win1252::encode(text); }

QByteArray escaped(const QString& text) {
  const QByteArray raw = bytes(text);
  QByteArray out;
  out.reserve(raw.size() + 8);
  for (char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '(' || c == ')') {
      out += '\\';
      out += ch;
    } else if (c < 32 || c == 127) {
      // Byte 10 becomes \012; all three digits are written so that a digit following in the text
      // is not taken into the escape.
      const char oct[] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)), char('0' + (c & 7))};
      out.append(oct, 4);
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace pdf_text

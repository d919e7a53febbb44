#include "reports/record_fields.h"

#include "common/text_scramble.h"
#include "common/win1252.h"

namespace record_fields {

void put(QByteArray& rec, int offset, int length, const QString& text) {
  const QByteArray stored = win1252::encode(scramble_text(text)).left(length);
  for (int i = 0; i < length && offset + i < rec.size(); ++i)
    rec[offset + i] = i < stored.size() ? stored[i] : ' ';
}

QString get(const QByteArray& rec, int offset, int length) {
  if (offset < 0 || offset >= rec.size()) return {};
  // Read as a save would keep it, so a damaged field does not change at every save: a stored
  // blank is padding, so the one character stored as a blank (0x8D, no printable character)
  // cannot come back, and the writer keeps no blanks at either end.
  QString text = unscramble_text(win1252::decode(rec.mid(offset, length)));
  text.remove(QChar(0x8D));
  return trim_blanks(text);
}

}  // namespace record_fields

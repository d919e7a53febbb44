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
  return unscramble_text(win1252::decode(rec.mid(offset, length)));
}

}  // namespace record_fields

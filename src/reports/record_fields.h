#pragma once
// Fixed-length text fields of the patient and follow-up records: the text without its outer
// blanks, scrambled, left-aligned and filled up with plain blanks; a longer text is cut.

#include <QByteArray>
#include <QString>

namespace record_fields {

// Writes text into rec[offset, offset + length) in its stored form.
void put(QByteArray& rec, int offset, int length, const QString& text);

// The text of a stored field (filling blanks dropped, scramble undone). Reads only bytes inside
// rec; a field reaching past its end gives the part that is there.
QString get(const QByteArray& rec, int offset, int length);

}  // namespace record_fields

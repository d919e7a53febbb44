#pragma once
// The implant values a saved document shows, read from its text as pdftotext lays it out (the
// report of every layout and the follow-up sheet): each known row label with the values after it
// on its line, and the panel controls that show the same values.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace explorer {

struct DocumentRow {
  QString label;       // as the document prints it, without "A " or a colon
  QStringList values;  // "0.4 ms", "5.0 V", ... in the order printed (atrium before ventricle)
  QString line;        // the whole line it stands on
};

std::vector<DocumentRow> document_rows(const QString& text);

// The panel controls a row's values stand for, in order: one value the chamber's own control,
// two the atrial and the ventricular one. Empty for a row no control shows.
QStringList controls_of(const DocumentRow& row);

// The number a value or caption begins with (".8 mV" is 0.8); none when it has none.
std::optional<double> leading_number(const QString& text);

}  // namespace explorer

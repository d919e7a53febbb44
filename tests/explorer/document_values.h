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
  // The chamber the label names in front ("A", "V", "LV"), empty when none: a value of one
  // chamber named in a sentence ("V Pulse Width 0.3 ms test") is that chamber's.
  QString chamber = {};
};

// The rows of the text. A value named in a sentence with its value before a test beside it
// ("V Pulse Width 0.3 ms test (before the test: 0.4 ms)", the notice of a test not ended, as
// pdftotext may break it over two lines) is one value, the test's: what stood before the test
// is no value of the row.
std::vector<DocumentRow> document_rows(const QString& text);

// The panel controls a row's values stand for, in order: one value the chamber's own control,
// two the atrial and the ventricular one. Empty for a row no control shows.
QStringList controls_of(const DocumentRow& row);

// The number a value or caption begins with (".8 mV" is 0.8); none when it has none.
std::optional<double> leading_number(const QString& text);

}  // namespace explorer

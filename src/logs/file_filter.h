#pragma once
// File-dialog filters as the openers state them ("Description|pattern|Description|pattern")
// in the form Qt's dialogs read ("Description (patterns);;..."). File names on Windows match
// without regard to case, so each pattern is offered in its lower- and upper-case forms too.

#include <QString>

QString qt_file_filter(const QString& filter);

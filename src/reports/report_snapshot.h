#pragma once
// The report window's snapshot as a JPEG file (baseline, quality 75, 4:2:0), written whole: aside
// first, then put in place of the chosen file (owner-only access).

#include <QImage>
#include <QString>
#include <optional>

// Writes the picture to path; false with the reason in error when it could not.
bool SaveFormImageToFile(const QImage& picture, const QString& path, QString* error = nullptr);

// The name a snapshot goes to: the wanted one when no file stands there, else the first free
// "stem_ n" + suffix beside it (n 1..255): the stem is the file name without its own ".jpg" or
// ".jpeg" suffix (any case, kept as written; ".jpg" when it has neither), blanks trimmed. An
// existing file is never written over: nullopt when all 255 numbers are taken.
std::optional<QString> free_snapshot_name(const QString& wanted);

#pragma once
// The report window's snapshot as a JPEG file (baseline, quality 75, 4:2:0), written whole: aside
// first, then put in place of the chosen file (owner-only access).

#include <QImage>
#include <QString>

// Writes the picture to path; false with the reason in error when it could not.
bool SaveFormImageToFile(const QImage& picture, const QString& path, QString* error = nullptr);

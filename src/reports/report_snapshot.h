#pragma once
// The report window's snapshot as a JPEG file (baseline, quality 75, 4:2:0), never written over
// an existing file: a taken name gives way to the first free numbered name.

#include <QImage>
#include <QString>
#include <optional>

// Writes the picture under the free name for wanted; the name used, or nullopt with the reason
// in error when no free name exists or the file cannot be written.
std::optional<QString> SaveFormImageToFile(const QImage& picture, const QString& wanted,
                                           QString* error = nullptr);

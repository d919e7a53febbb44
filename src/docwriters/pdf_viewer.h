#pragma once
// Opening a finished document with the desktop's viewer. One replaceable function, so tests
// never start anything.

#include <QString>

#include <functional>

namespace pdf_viewer {

using Opener = std::function<bool(const QString& path)>;

// Replaces the opener; an empty function restores the desktop one (QDesktopServices::openUrl).
void set_opener(Opener opener);

// Opens the file; false when no viewer took it.
bool open(const QString& path);

}  // namespace pdf_viewer

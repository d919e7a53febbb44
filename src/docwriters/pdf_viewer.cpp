/*
 * Keeps one process-wide opener in a function-local static, created on first use, which open tries
 * before falling back to the desktop.
 */
#include "docwriters/pdf_viewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace pdf_viewer {
namespace {
Opener& current() {
  static Opener opener;
  return opener;
}
}  // namespace

void set_opener(Opener opener) { current() = std::move(opener); }

bool open(const QString& path) {
  if (current()) return current()(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace pdf_viewer

/*
 * Puts a file dialog, a text printer and the desktop's viewer behind the log code's interfaces;
 * the printer lays lines out by its font's metrics and reports failure through its result.
 */
#include "logs/ui/log_ui_services.h"

#include "common/ui/file_name_dialog.h"
#include "common/ui/print_target.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QPainter>
#include <QUrl>

#include "logs/file_filter.h"

QString DialogFileChooser::open_file(const FileDialogRequest& request) {
  return open_file_name(parent_, request.title, request.folder, qt_file_filter(request.filter));
}

bool PrinterLinePrinter::print_lines(const QStringList& lines) {
  QPrinter chosen;
  if (!printer_ && !choose_printer(chosen, parent_)) return true;
  QPrinter& printer = printer_ ? *printer_ : chosen;
  QPainter p;
  if (!p.begin(&printer)) return false;
  const QFontMetrics fm(p.font());
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  int y = fm.ascent();
  for (const QString& line : lines) {
    // `y` is the text's baseline, so a line fits while its descent stays on the page: with height
    // 100, ascent 12, descent 3 and spacing 16, baselines 12 to 92 give six lines.
    if (y + fm.descent() > page.height()) {
      if (!printer.newPage()) return false;
      y = fm.ascent();
    }
    p.drawText(0, y, line);
    y += fm.lineSpacing();
  }
  const bool ended = p.end();
  keep_printed_file_private(printer);
  return ended;
}

bool DesktopDocumentOpener::open(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

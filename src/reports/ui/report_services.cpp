/*
 * Puts the desktop's save dialog and printer behind two replaceable pointers, which callers reach
 * through report_save_dialog() and report_printer(). Each pointer starts at a static desktop
 * object; its setter swaps in another or, given nullptr, goes back. The setters take no ownership,
 * so a replacement must outlive its use.
 */
#include "reports/ui/report_services.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "common/ui/file_name_dialog.h"
#include "common/ui/print_target.h"

std::optional<QString> QtReportSaveDialog::save_file(QWidget* parent, const QString& proposed,
                                                     const QString& filter) {
  const QString path = save_file_name(parent, QString(), proposed, filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtReportSaveDialog::save_file_keeping_existing(QWidget* parent,
                                                                     const QString& proposed,
                                                                     const QString& filter) {
  // With leave_to_caller the returned path may name an existing file, so the caller must check
  // before writing.
  const QString path =
      save_file_name(parent, QString(), proposed, filter, ExistingFile::leave_to_caller);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

bool QtReportPrinter::print_page(QWidget* parent, const QImage& picture, bool landscape,
                                 QString* error) {
  QPrinter printer(QPrinter::HighResolution);
  // Set before the dialog and before the painter begins, since the page layout fixes the drawing
  // area.
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!output_file.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output_file);
  } else {
    if (!choose_printer(printer, parent)) {
      if (error) *error = QStringLiteral("Printing was cancelled.");
      return false;
    }
    // The dialog may offer another orientation; the page is printed as asked.
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (error) *error = QStringLiteral("The printer could not be started.");
    return false;
  }
  // In printer pixels: width and height scale separately, so a picture of other proportions is
  // distorted.
  const QRect page = painter.viewport();
  painter.drawImage(page, picture);
  // Ending the painter finishes the job or PDF, so it comes before the file is dealt with.
  painter.end();
  keep_printed_file_private(printer);
  return true;
}

namespace {
QtReportSaveDialog g_desktop_dialog;
QtReportPrinter g_desktop_printer;
// Never null: both start at the desktop objects and the setters replace nullptr, so the getters
// dereference unchecked.
ReportSaveDialog* g_dialog = &g_desktop_dialog;
ReportPrinter* g_printer = &g_desktop_printer;
}  // namespace

ReportSaveDialog& report_save_dialog() { return *g_dialog; }
void set_report_save_dialog(ReportSaveDialog* d) { g_dialog = d ? d : &g_desktop_dialog; }
ReportPrinter& report_printer() { return *g_printer; }
void set_report_printer(ReportPrinter* p) { g_printer = p ? p : &g_desktop_printer; }

#include "common/ui/print_target.h"

#include <QFile>
#include <QPrintDialog>

#include "common/ui/blocking_windows.h"

bool choose_printer(QPrinter& printer, QWidget* parent) {
  // Without a printer the dialog still offers the PDF file; a printer object without a
  // printer name starts on it.
  if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
    printer.setOutputFormat(QPrinter::PdfFormat);
  QPrintDialog dialog(&printer, parent);
  // Blocking the rest by hand: the toolbar's Urgent still takes a click, and ends it as Cancel.
  return blocking::run(dialog, blocking::OnUrgent::cancels) == QDialog::Accepted;
}

void keep_printed_file_private(const QPrinter& printer) {
  const QString file = printer.outputFileName();
  if (file.isEmpty() || !QFile::exists(file)) return;
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

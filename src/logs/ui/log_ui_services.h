#pragma once
// The window-side services of the log subsystem: the open dialog, the printer of the log list
// and the desktop's viewer for stored reports.

#include <QPrinter>
#include <QWidget>

#include "logs/log_loader.h"
#include "logs/log_print.h"

class DialogFileChooser : public FileChooser {
 public:
  explicit DialogFileChooser(QWidget* parent) : parent_(parent) {}
  QString open_file(const FileDialogRequest& request) override;

 private:
  QWidget* parent_;
};

// Prints lines on a printer, one line per text line of the printer's font, new pages as needed.
class PrinterLinePrinter : public LinePrinter {
 public:
  // Without a printer given, the one chosen in the print dialog (owned by `parent`); a
  // cancelled dialog prints nothing and is no failure.
  explicit PrinterLinePrinter(QPrinter* printer = nullptr, QWidget* parent = nullptr)
      : printer_(printer), parent_(parent) {}
  bool print_lines(const QStringList& lines) override;

 private:
  QPrinter* printer_;
  QWidget* parent_;
};

class DesktopDocumentOpener : public DocumentOpener {
 public:
  bool open(const QString& path) override;
};

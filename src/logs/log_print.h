#pragma once
// Printing the log list and opening a stored report file, as far as they are logic: the
// printer, the file dialog and the viewer are small interfaces the windows provide.

#include <QString>
#include <QStringList>

#include "logs/log_loader.h"

// The printed lines of the log list: an empty line, "MODEL - " with the model name and
// "Sr No. - " with the serial label, the battery text, an empty line, then one line per row
// (trimmed; a carriage return becomes blanks so that a short entry's date ends 44 columns after
// its start). Every line that is not empty starts at print column 5.
QStringList log_print_lines(const QString& model, const QString& serial_text, const QString& battery_text,
                            const QStringList& rows);

class LinePrinter {
 public:
  virtual ~LinePrinter() = default;
  // Prints the lines as one document on the default printer; false when it could not.
  virtual bool print_lines(const QStringList& lines) = 0;
};

// prtlog.Click. A printer that fails is reported in the message box.
bool prtlog_click(LinePrinter& printer, const QString& model, const QString& serial_text,
                  const QString& battery_text, const QStringList& rows);

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // Opens the file with the viewer the desktop has for it; false when no program took it.
  virtual bool open(const QString& path) = 0;
};

// The files Opn.Click hands to the viewer for a chosen name that contains ".jpg" or ".pdf" (any
// case): the file once, even when its name holds both ("x.jpg.pdf"); none for a name with neither.
QStringList report_files_to_open(const QString& chosen);

// Opn.Click: the open dialog for a stored report, then the viewer. Returns the text that tells
// the clinician a chosen report no program could open (empty when it opened, or nothing was
// chosen): a report that silently fails to show would leave them waiting for it.
QString opn_click(FileChooser& chooser, DocumentOpener& opener);

#pragma once
// Every print goes through the print dialog, which always offers printing to a PDF file, also
// where no printer is installed; a file printed that way is the patient's and only its owner
// may read it, like every other file the program writes.

#include <QPrinter>
#include <QString>

class QWidget;

// Shows the print dialog for `printer`; false when it was cancelled (or ended by the toolbar's
// Urgent, as Cancel ends it, or not opened while an urgent call ran, which is told). Its file chooser and its question about an existing file are the
// program's own: the urgent call ends the chooser as Cancel and stacks above the question.
bool choose_printer(QPrinter& printer, QWidget* parent);

// The whole texts of the print dialog's boxes about the file it prints to.
namespace print_target_texts {
QString overwrite(const QString& file);
QString is_folder(const QString& file);
QString not_writable(const QString& file);
}  // namespace print_target_texts

// After printing: a PDF file the printer wrote is made readable and writable by its owner only.
void keep_printed_file_private(const QPrinter& printer);

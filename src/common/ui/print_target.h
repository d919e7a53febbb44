#pragma once
// Every print goes through the print dialog, which always offers printing to a PDF file, also
// where no printer is installed; a file printed that way is the patient's and only its owner
// may read it, like every other file the program writes.

#include <QPrinter>

class QWidget;

// Shows the print dialog for `printer`; false when it was cancelled (or ended by the toolbar's
// Urgent, as Cancel ends it).
bool choose_printer(QPrinter& printer, QWidget* parent);

// After printing: a PDF file the printer wrote is made readable and writable by its owner only.
void keep_printed_file_private(const QPrinter& printer);

#pragma once
// The toolkit's own file dialog (never the desktop's native one, which would block the whole
// program), blocking the rest of the program by hand (blocking_windows.h): the toolbar's Urgent
// still takes a click, and ends the dialog as Cancel. The dialog's own boxes (the question about
// replacing a file) work as they always do.

#include <QString>

class QWidget;

// The existing file picked; empty when the dialog ended otherwise.
QString open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                       const QString& filter);

// What the save dialog does when the name picked is an existing file.
enum class ExistingFile { ask_before_replacing, leave_to_caller };

// The file name to save to; empty when the dialog ended otherwise.
QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                       const QString& filter,
                       ExistingFile existing = ExistingFile::ask_before_replacing);

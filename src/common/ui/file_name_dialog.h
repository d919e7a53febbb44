#pragma once
// The toolkit's own file dialog (never the desktop's native one, which would block the whole
// program), blocking the rest of the program by hand (blocking_windows.h): the toolbar's Urgent
// still takes a click, and ends the dialog as Cancel. The question about replacing a file is the
// program's own box (a YES/NO question the urgent call stacks above and never answers); NO brings
// the dialog back for another name.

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

// The text of the question about replacing an existing file.
QString replace_question_text(const QString& file_name);

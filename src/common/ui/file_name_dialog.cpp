#include "common/ui/file_name_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "common/message_box.h"
#include "common/ui/blocking_windows.h"

namespace {

QString run_file_dialog(QFileDialog& dialog) {
  // Never inside an urgent call, which it would hold until it closed: as cancelled, and told.
  if (blocking::dialog_held_for_urgent(QStringLiteral("The file dialog"))) return QString();
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Files on this machine only, as the desktop's own dialog offered them.
  dialog.setSupportedSchemes({QStringLiteral("file")});
  if (blocking::run(dialog, blocking::OnUrgent::cancels) != QDialog::Accepted) return QString();
  return dialog.selectedFiles().value(0);
}

}  // namespace

QString open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                       const QString& filter) {
  QFileDialog dialog(parent, caption, folder, filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return run_file_dialog(dialog);
}

QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                       const QString& filter, ExistingFile existing) {
  QFileDialog dialog(parent, caption, proposed, filter);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The toolkit's own question about replacing a file would be a modal box of its own that the
  // toolbar's Urgent cannot pass: the program's own box asks instead.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  for (;;) {
    const QString picked = run_file_dialog(dialog);
    if (picked.isEmpty() || existing == ExistingFile::leave_to_caller) return picked;
    const QFileInfo file(picked);
    if (!file.exists() || file.isDir()) return picked;
    MessageRequest q;
    q.text = replace_question_text(file.fileName()).toStdString();
    q.button1 = "YES";
    q.button2 = "NO";
    q.icon = "excl";
    q.title = dialog.windowTitle().toStdString();
    // Enter replaces nothing, as with the toolkit's own question.
    q.enter_answers_second = true;
    if (message_box().ask(q) == 1) return picked;
    // Not replaced: the dialog comes back for another name, as the toolkit's question did.
  }
}

QString replace_question_text(const QString& file_name) {
  return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file_name);
}

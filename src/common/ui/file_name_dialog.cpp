#include "common/ui/file_name_dialog.h"

#include <QFileDialog>

#include "common/ui/blocking_windows.h"

namespace {

QString run_file_dialog(QFileDialog& dialog) {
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
  if (existing == ExistingFile::leave_to_caller)
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  return run_file_dialog(dialog);
}

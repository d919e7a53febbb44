#include "common/ui/print_target.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QToolButton>

#include "common/message_box.h"
#include "common/ui/blocking_windows.h"
#include "common/ui/file_name_dialog.h"

namespace {

// A box of the print dialog, with its title. Its question writes over a file: Enter answers No,
// as with the toolkit's own question.
int tell(QPrintDialog& dialog, const QString& text, bool yes_no) {
  MessageRequest r;
  r.text = text.toStdString();
  r.title = dialog.windowTitle().toStdString();
  r.icon = "excl";
  if (yes_no) {
    r.button1 = "Yes";
    r.button2 = "No";
    r.enter_answers_second = true;
  }
  return message_box().ask(r);
}

// Whether the file the dialog prints to may be written: a folder is none, a file that cannot be
// written is none, and an existing file is replaced only when the clinician says so. Asked before
// the toolkit writes anything.
bool file_target_accepted(QPrintDialog& dialog, const QLineEdit& name) {
  if (!name.isEnabled()) return true;  // a printer, not a file
  const QString file = name.text();
  const QFileInfo info(file);
  if (info.exists() && info.isDir()) {
    tell(dialog, print_target_texts::is_folder(file), false);
    return false;
  }
  if (info.exists() && !info.isWritable()) {
    tell(dialog, print_target_texts::not_writable(file), false);
    return false;
  }
  if (!info.exists()) {
    // The folder must take a new file: tried once, and nothing is left behind.
    QFile probe(file);
    if (!probe.open(QIODevice::WriteOnly)) {
      tell(dialog, print_target_texts::not_writable(file), false);
      return false;
    }
    probe.close();
    probe.remove();
    return true;
  }
  return tell(dialog, print_target_texts::overwrite(file), true) == 1;
}

// The print dialog's questions about its file are the program's own: its "..." opens the
// program's file dialog, and its OK asks about an existing file with the program's box, with the
// toolkit's own checks (and their modal boxes, which the toolbar's Urgent could not pass) left
// out. Where the toolkit's dialog is not laid out as expected, its own stay.
void own_the_file_questions(QPrintDialog& dialog) {
  auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
  if (!browse || !name || !printers || !buttons) return;
  QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
  QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, name, printers] {
    const QString picked = save_file_name(&dialog, QPrintDialog::tr("Print To File ..."), name->text(),
                                          QString(), ExistingFile::leave_to_caller);
    if (picked.isEmpty()) return;
    name->setText(picked);
    // The file's entry is the last of the list, as the toolkit's own chooser leaves it.
    printers->setCurrentIndex(printers->count() - 1);
  });
  QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, name] {
    if (file_target_accepted(dialog, *name)) dialog.accept();
  });
}

}  // namespace

namespace print_target_texts {

QString overwrite(const QString& file) {
  return QStringLiteral("%1 already exists.\nDo you want to overwrite it?").arg(file);
}
QString is_folder(const QString& file) {
  return QStringLiteral("%1 is a directory.\nPlease choose a different file name.").arg(file);
}
QString not_writable(const QString& file) {
  return QStringLiteral("File %1 is not writable.\nPlease choose a different file name.").arg(file);
}

}  // namespace print_target_texts

bool choose_printer(QPrinter& printer, QWidget* parent) {
  // Never inside an urgent call, which it would hold until it closed: as cancelled, and told.
  if (blocking::dialog_held_for_urgent(QStringLiteral("The print dialog"))) return false;
  // Without a printer the dialog still offers the PDF file; a printer object without a
  // printer name starts on it.
  if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
    printer.setOutputFormat(QPrinter::PdfFormat);
  QPrintDialog dialog(&printer, parent);
  own_the_file_questions(dialog);
  // Blocking the rest by hand: the toolbar's Urgent still takes a click, and ends it as Cancel.
  return blocking::run(dialog, blocking::OnUrgent::cancels) == QDialog::Accepted;
}

void keep_printed_file_private(const QPrinter& printer) {
  const QString file = printer.outputFileName();
  if (file.isEmpty() || !QFile::exists(file)) return;
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

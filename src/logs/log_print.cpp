/*
 * Lays out the command log as text lines for a printer and passes a chosen report to a viewer.
 * Both click functions work through interfaces given by the caller, and the layout and the choice
 * of files are separate functions without side effects. A print failure is told here in a box,
 * whereas a viewer failure is returned as text for the caller to show.
 */
#include "logs/log_print.h"

#include "common/message_box.h"
#include "common/text_scramble.h"
#include "logs/log_paths.h"

namespace {

// Print column 5: four blanks before the text.
const QString kIndent = QStringLiteral("    ");

}  // namespace

QStringList log_print_lines(const QString& model, const QString& serial_text, const QString& battery_text,
                            const QStringList& rows) {
  QStringList lines;
  lines << QString();
  QString head = kIndent + QStringLiteral("MODEL - ") + model;
  // Advance to print column (characters of the model name + 15).
  const int column = int(model.size()) + 15;
  // Columns count from 1, so the padding stops one short. A 4-letter model gives a head of 16
  // characters, padded to 18, and "Sr No. - " starts at column 19.
  if (head.size() < column - 1) head = head.leftJustified(column - 1, QLatin1Char(' '));
  lines << head + QStringLiteral("Sr No. - ") + serial_text;
  lines << kIndent + battery_text;
  lines << QString();
  for (const QString& row : rows) {
    QString t = trim_blanks(row);
    const qsizetype n = t.size();
    // n includes the carriage return: with one in a row of 20, 19 characters and 25 blanks make
    // 44. From 45 on, three blanks keep the parts separate.
    t.replace(QLatin1Char('\r'), n <= 44 ? QString(45 - n, QLatin1Char(' ')) : QStringLiteral("   "));
    lines << kIndent + t;
  }
  return lines;
}

bool prtlog_click(LinePrinter& printer, const QString& model, const QString& serial_text,
                  const QString& battery_text, const QStringList& rows) {
  if (printer.print_lines(log_print_lines(model, serial_text, battery_text, rows))) return true;
  MessageRequest r;
  r.text = "The command log could not be printed.";
  r.icon = "excl";
  message_box().ask(r);
  return false;
}

QStringList report_files_to_open(const QString& chosen) {
  QStringList files;
  // One document, one viewer: a name carrying both extensions is still one file.
  if (chosen.contains(QStringLiteral(".jpg"), Qt::CaseInsensitive) ||
      chosen.contains(QStringLiteral(".PDF"), Qt::CaseInsensitive))
    files << chosen;
  return files;
}

QString opn_click(FileChooser& chooser, DocumentOpener& opener) {
  const QString chosen = chooser.open_file(
      {QStringLiteral("Open Pacemaker Log File"), log_root(),
       QStringLiteral("PDF Files(*.PDF)|*.PDF|JPEG Files(*.Jpg)|*.jpg"), QString()});
  // A cancelled dialog gives an empty name, which yields no files, so the empty "no error" text is
  // returned.
  for (const QString& f : report_files_to_open(chosen))
    if (!opener.open(f))
      return QStringLiteral("The report %1 could not be opened: no program that shows this kind of file "
                            "was found on this computer.")
          .arg(f);
  return {};
}

#pragma once
// What the report windows ask of the desktop, behind small replaceable interfaces: the save
// dialog and the printer. Tests put scripted ones in place.

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

class ReportSaveDialog {
 public:
  virtual ~ReportSaveDialog() = default;
  // The chosen path, or nullopt on Cancel. The dialog asks before an existing file is replaced.
  virtual std::optional<QString> save_file(QWidget* parent, const QString& proposed,
                                           const QString& filter) = 0;
  // As save_file, without the dialog's own question about an existing file: the caller asks
  // it in words that say what will happen.
  virtual std::optional<QString> save_file_keeping_existing(QWidget* parent,
                                                            const QString& proposed,
                                                            const QString& filter) {
    return save_file(parent, proposed, filter);
  }
};

class QtReportSaveDialog : public ReportSaveDialog {
 public:
  std::optional<QString> save_file(QWidget* parent, const QString& proposed,
                                   const QString& filter) override;
  std::optional<QString> save_file_keeping_existing(QWidget* parent, const QString& proposed,
                                                    const QString& filter) override;
};

class ReportPrinter {
 public:
  virtual ~ReportPrinter() = default;
  // One page with the picture stretched over the printable area; landscape when asked. False
  // with the reason in error when nothing was printed (a cancelled print dialog included).
  virtual bool print_page(QWidget* parent, const QImage& picture, bool landscape,
                          QString* error) = 0;
};

// Through the print dialog to the chosen printer; with an output file set, straight into that
// PDF file without a dialog (tests).
class QtReportPrinter : public ReportPrinter {
 public:
  QString output_file;
  bool print_page(QWidget* parent, const QImage& picture, bool landscape,
                  QString* error) override;
};

// The services in use (the desktop ones unless replaced).
ReportSaveDialog& report_save_dialog();
void set_report_save_dialog(ReportSaveDialog* d);  // nullptr restores the desktop one
ReportPrinter& report_printer();
void set_report_printer(ReportPrinter* p);

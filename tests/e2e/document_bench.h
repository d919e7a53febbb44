#pragma once
// What an end-to-end test that writes documents holds for its whole run: its data folder, a
// folder for the documents it saves, and the save dialog the reports ask while it lives.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "app_on_sim.h"
#include "logs/log_paths.h"
#include "scripted_save_dialog.h"

namespace e2e {

struct DocumentBench {
  DataFolder data;
  QTemporaryDir out;
  ScriptedSaveDialog dialog;

  DocumentBench() { set_report_save_dialog(&dialog); }
  ~DocumentBench() { set_report_save_dialog(nullptr); }
  DocumentBench(const DocumentBench&) = delete;
  DocumentBench& operator=(const DocumentBench&) = delete;
  bool valid() const { return data.valid() && out.isValid(); }
};

// A log tree of its own for each test row: families of one folder share default serial numbers.
inline void fresh_log_tree() {
  QDir(log_root()).removeRecursively();
  create_family_folders();
}

// A saved PDF as pdftotext reads it, its layout kept (an independent reader of the document).
inline QString pdf_text(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace e2e

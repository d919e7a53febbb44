#pragma once
// The report's save dialog answered as a person would: each save takes the next name queued (none
// left: the dialog is cancelled), and the name the program proposed is kept for the test.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "reports/ui/report_services.h"

namespace e2e {

class ScriptedSaveDialog : public ReportSaveDialog {
 public:
  std::deque<QString> answers;
  QStringList proposed;
  std::optional<QString> save_file(QWidget*, const QString& name, const QString&) override {
    proposed << name;
    if (answers.empty()) return std::nullopt;
    const QString a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace e2e

#include "app_process.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace explorer {

namespace {
// How long a report may take: the program's own idle bound plus a start under the sanitizers on
// a loaded machine, with room to spare. Only a program that stopped answering reaches it.
constexpr int kReportMs = 180000;
}  // namespace

bool AppProcess::start(const QString& program, const QProcessEnvironment& env, const QString& stderr_path,
                       QJsonObject& report, QString& why) {
  stderr_path_ = stderr_path;
  buffer_.clear();
  proc_.setProcessEnvironment(env);
  proc_.setStandardErrorFile(stderr_path, QIODevice::Append);
  proc_.start(program, {"--child"});
  if (!proc_.waitForStarted(kReportMs)) {
    why = "the program did not start: " + proc_.errorString();
    return false;
  }
  return next_report(report, why);
}

bool AppProcess::next_report(QJsonObject& report, QString& why) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < kReportMs) {
    qsizetype nl;
    while ((nl = buffer_.indexOf('\n')) >= 0) {
      const QByteArray line = buffer_.left(nl);
      buffer_.remove(0, nl + 1);
      if (!line.startsWith("R ")) continue;
      report = QJsonDocument::fromJson(line.mid(2)).object();
      return true;
    }
    if (proc_.state() == QProcess::NotRunning) {
      why = QStringLiteral("the program ended (exit %1, %2)")
                .arg(proc_.exitCode())
                .arg(proc_.exitStatus() == QProcess::CrashExit ? "crashed" : "normal");
      return false;
    }
    proc_.waitForReadyRead(200);
    buffer_ += proc_.readAllStandardOutput();
  }
  why = QStringLiteral("the program gave no report in %1 s").arg(kReportMs / 1000);
  return false;
}

bool AppProcess::send(const QString& line) {
  if (proc_.state() != QProcess::Running) return false;
  proc_.write((line + "\n").toUtf8());
  return proc_.waitForBytesWritten(kReportMs);
}

bool AppProcess::event(const QString& line, QJsonObject& report, QString& why) {
  if (!send(line)) {
    why = QStringLiteral("the program is not running");
    return false;
  }
  return next_report(report, why);
}

QByteArray AppProcess::output_since_report() {
  // The pipe is read only on a wait (no event loop runs here): what is in it now, briefly.
  if (proc_.state() == QProcess::NotRunning) return buffer_;
  buffer_ += proc_.readAllStandardOutput();
  while (proc_.waitForReadyRead(50)) buffer_ += proc_.readAllStandardOutput();
  return buffer_;
}

void AppProcess::kill() {
  if (proc_.state() == QProcess::NotRunning) return;
  proc_.kill();
  proc_.waitForFinished(kReportMs);
}

int AppProcess::wait_end() {
  if (proc_.state() != QProcess::NotRunning && !proc_.waitForFinished(kReportMs)) {
    kill();
    return -1;
  }
  return proc_.exitStatus() == QProcess::CrashExit ? -1 : proc_.exitCode();
}

}  // namespace explorer

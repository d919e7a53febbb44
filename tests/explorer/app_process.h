#pragma once
// The program under exploration as a child process (this same executable with --child): events
// go to it one line at a time, and each brings back the report of what its window shows.

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace explorer {

class AppProcess {
 public:
  ~AppProcess() { kill(); }
  // Starts the program; `report` gets its first report. False when it did not start or sent
  // none in time (`why` says which).
  bool start(const QString& program, const QProcessEnvironment& env, const QString& stderr_path,
             QJsonObject& report, QString& why);
  // One event; false when no report came (`why`: the process ended, or it did not answer).
  bool event(const QString& line, QJsonObject& report, QString& why);
  // An event sent without waiting for its report (one inside the command of the one before).
  bool send(const QString& line);
  // The next report the program sends.
  bool next_report(QJsonObject& report, QString& why);
  // What the program wrote since the last report it sent (the actions it announced), read now.
  QByteArray output_since_report();
  // SIGKILL, as a process killed from outside.
  void kill();
  bool running() const { return proc_.state() != QProcess::NotRunning; }
  // Waits (bounded) for the process to end after the program closed itself; its exit code.
  int wait_end();
  QString stderr_path() const { return stderr_path_; }

 private:
  QProcess proc_;
  QString stderr_path_;
  QByteArray buffer_;
};

}  // namespace explorer

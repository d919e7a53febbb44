#pragma once
// interface-sim as a process of its own, one for a whole run (across the program's restarts):
// control lines on its standard input, what it prints on its standard output, its log (every
// frame it received, every control line it took) in a file read as it grows.

#include <QProcess>
#include <QString>
#include <string>

namespace explorer {

class SimProcess {
 public:
  ~SimProcess() { stop(); }
  // `link`: the fixed device name the program is given (it stays across "vanish", "reappear").
  bool start(const QString& program, const QString& folder, int family, int serial, const QString& link,
             QString& error);
  void stop();
  // A control line, waited for until the simulator logged it (bounded); false when it did not.
  bool control(const std::string& line);
  // A control line that prints one line (image, threshold, temp); empty when nothing came.
  std::string ask(const std::string& line);
  // The log so far (read from the file as it grows).
  const std::string& log();
  bool running() const { return proc_.state() == QProcess::Running; }

 private:
  QProcess proc_;
  QString log_path_;
  std::string log_;
  qint64 read_to_ = 0;
  QByteArray out_;
};

}  // namespace explorer

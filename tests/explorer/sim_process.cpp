#include "sim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace explorer {

namespace {
// Generous: a loaded two-core machine running the sanitizers may hold a process back for long.
constexpr int kAnswerMs = 30000;

int count_of(const std::string& text, const std::string& part, std::size_t from = 0) {
  int n = 0;
  for (std::size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
}  // namespace

bool SimProcess::start(const QString& program, const QString& folder, int family, int serial,
                       const QString& link, QString& error) {
  log_path_ = folder + "/interface-sim.log";
  QFile::remove(log_path_);
  proc_.setStandardErrorFile(log_path_);
  // A serial below 0: the family's own default serial number.
  QStringList args{"--family", QString::number(family), "--link", link, "--latency", "10-40"};
  if (serial >= 0) args << "--serial" << QString::number(serial);
  proc_.start(program, args);
  if (!proc_.waitForStarted(kAnswerMs)) {
    error = "interface-sim did not start: " + proc_.errorString();
    return false;
  }
  // Its first line names the device once it is open.
  QElapsedTimer t;
  t.start();
  while (!proc_.canReadLine() && t.elapsed() < kAnswerMs && proc_.state() == QProcess::Running)
    proc_.waitForReadyRead(500);
  if (!proc_.canReadLine()) {
    error = "interface-sim named no device";
    return false;
  }
  proc_.readLine();
  return true;
}

void SimProcess::stop() {
  if (proc_.state() == QProcess::NotRunning) return;
  proc_.write("quit\n");
  proc_.closeWriteChannel();
  if (!proc_.waitForFinished(kAnswerMs)) {
    proc_.kill();
    proc_.waitForFinished(kAnswerMs);
  }
}

const std::string& SimProcess::log() {
  QFile f(log_path_);
  if (f.open(QIODevice::ReadOnly) && f.size() > read_to_) {
    f.seek(read_to_);
    const QByteArray more = f.readAll();
    // Only whole lines: the rest is read next time.
    const qsizetype last = more.lastIndexOf('\n');
    if (last >= 0) {
      log_.append(more.constData(), std::size_t(last + 1));
      read_to_ += last + 1;
    }
  }
  return log_;
}

bool SimProcess::control(const std::string& line) {
  const std::string logged = "control: " + line + "\n";
  const std::size_t mark = log().size();
  proc_.write(QByteArray::fromStdString(line + "\n"));
  proc_.waitForBytesWritten(kAnswerMs);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < kAnswerMs) {
    const std::string& l = log();
    if (count_of(l, "control: " + line, mark) > 0) return l.find(logged, mark) != std::string::npos;
    if (proc_.state() != QProcess::Running) return false;
    // The simulator answers within milliseconds; this only yields the core meanwhile.
    QThread::msleep(2);
  }
  return false;
}

std::string SimProcess::ask(const std::string& line) {
  proc_.write(QByteArray::fromStdString(line + "\n"));
  proc_.waitForBytesWritten(kAnswerMs);
  QElapsedTimer t;
  t.start();
  while (!proc_.canReadLine() && t.elapsed() < kAnswerMs && proc_.state() == QProcess::Running)
    proc_.waitForReadyRead(200);
  return proc_.canReadLine() ? proc_.readLine().trimmed().toStdString() : std::string();
}

}  // namespace explorer

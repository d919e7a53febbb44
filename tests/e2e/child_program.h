// This test executable started again as a child program (--child FAMILY SERIAL): the real program
// in a process of its own, against the simulated interface and a data folder, that the test can
// kill outright. The child reports each stage as a line on its standard output.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>
#include <atomic>
#include <iostream>
#include <string>
#include <thread>

#include "../wait_bound.h"

// Starts the child for FAMILY/SERIAL on the simulator's DEVICE with DATA as its data folder;
// `scenario` (if any) goes before them.
inline bool start_child_program(QProcess& child, const std::string& device, const QString& data,
                                int family, int serial, const QStringList& scenario = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PROGRAMMER_PORT", QString::fromStdString(device));
  env.insert("XDG_DATA_HOME", data);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              QStringList{"--child"} + scenario + QStringList{QString::number(family), QString::number(serial)});
  return child.waitForStarted(kLoadedWaitMs);
}

// In the child: counts the lines `word` the test writes to its standard input, on a thread of its
// own (the child ends by returning from its main or by being killed).
inline void count_lines_from_stdin(std::string word, std::atomic<int>& count) {
  std::thread([word = std::move(word), &count] {
    std::string line;
    while (std::getline(std::cin, line))
      if (line == word) ++count;
  }).detach();
}

// The next line the child writes, within the loaded-machine bound; "" when none came.
inline QString next_line(QProcess& p) {
  QByteArray got;
  const bool came = QTest::qWaitFor(
      [&] {
        if (p.canReadLine()) {
          got = p.readLine().trimmed();
          return true;
        }
        p.waitForReadyRead(50);
        return p.state() == QProcess::NotRunning && !p.canReadLine();
      },
      kLoadedWaitMs);
  return came ? QString::fromUtf8(got) : QString();
}

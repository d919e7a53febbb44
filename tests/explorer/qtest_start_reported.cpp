// The driven program reports its start even when its start opens a box of its own loop before it
// returns: the log folders cannot be made (the log tree's place is taken by a plain file), and a
// statistics reset owed from before the last end cannot be filed in its log, each told in a box
// inside the start. The explorer
// waits for that first report before it sends anything, so one that never came hung the run.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include "app_process.h"
#include "common/owed_store.h"
#include "common/program_state.h"

class StartReported : public QObject {
  Q_OBJECT
 private slots:
  void box_inside_the_start_is_reported();
};

void StartReported::box_inside_the_start_is_reported() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString app_data = dir.path() + "/data/pacemaker-programmer";
  QVERIFY(QDir().mkpath(app_data));
  QVERIFY(QDir().mkpath(dir.path() + "/home"));
  // Where the log tree would go, a plain file: no log entry can be written.
  QFile blocker(app_data + "/LogFiles");
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  ProgramState st;
  OwedChange reset;
  reset.model_id = 0x14;
  reset.serial_no = 9020;
  reset.kind = OwedChange::Kind::statistics_reset;
  reset.at = QDateTime::currentDateTime();
  reset.id = 1;
  st.changes_owed.push_back(reset);
  set_owed_folder(app_data + "/Owed");
  QVERIFY(save_owed(st));
  set_owed_folder(QString());

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", dir.path() + "/data");
  env.insert("HOME", dir.path() + "/home");
  env.insert("EXPLORER_SCRATCH", dir.path() + "/home");
  env.insert("PROGRAMMER_PORT", dir.path() + "/no-device");  // no interface: the start's bound
  env.insert("EXPLORER_IDLE_BOUND_MS", "3000");

  explorer::AppProcess app;
  QJsonObject report;
  QString why;
  const bool reported = app.start(QCoreApplication::applicationDirPath() + "/clinic-explorer", env,
                                  dir.path() + "/program.err", report, why);
  app.kill();
  QVERIFY2(reported, qPrintable(why));
  // The box the start opened (the log folders that cannot be made come first) stands in it.
  QVERIFY2(!report["boxes"].toArray().isEmpty(), "the start's report shows the box the start opened");
}

QTEST_GUILESS_MAIN(StartReported)
#include "qtest_start_reported.moc"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("pacemaker-programmer");
  // The main window comes with its own module; until then start and leave cleanly.
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return app.exec();
}

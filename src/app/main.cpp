#include <QApplication>

#include "app/wiring/programmer_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("pacemaker-programmer");
  // The main window's exit ends the program; a closed message box or billboard does not.
  QApplication::setQuitOnLastWindowClosed(false);

  // The interface's port comes from PROGRAMMER_PORT when it is set (the simulated interface),
  // else from the USB descriptions.
  ProgrammerApp programmer;
  QObject::connect(&programmer.window(), &MainWindow::closed, &app, &QCoreApplication::quit);
  programmer.start();
  return app.exec();
}

#include <QApplication>

#include "common/program_state.h"
#include "mainwin/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("pacemaker-programmer");
  // The window's exit ends the program; a closed message box or billboard does not.
  QApplication::setQuitOnLastWindowClosed(false);

  ProgramState st;
  MainWindow main_window(st);
  QObject::connect(&main_window, &MainWindow::closed, &app, &QCoreApplication::quit);
  main_window.load();
  main_window.showMaximized();
  return app.exec();
}

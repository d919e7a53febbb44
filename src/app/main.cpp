#include <QApplication>
#include <exception>
#include <functional>

#include "app/wiring/programmer_app.h"
#include "common/lang_strings.h"

namespace {

// The last net under every window's handlers: an error that no handler reported itself still
// reaches the user and the command log.
class ProgrammerApplication : public QApplication {
 public:
  using QApplication::QApplication;
  std::function<void(const QString&)> on_error;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      if (on_error) on_error(QString::fromUtf8(e.what()));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  ProgrammerApplication app(argc, argv);
  QApplication::setApplicationName("pacemaker-programmer");
  // The main window's exit ends the program; a closed message box or billboard does not.
  QApplication::setQuitOnLastWindowClosed(false);

  // The interface's port comes from PROGRAMMER_PORT when it is set (the simulated interface),
  // else from the USB descriptions.
  ProgrammerApp programmer;
  app.on_error = [&programmer](const QString& what) {
    programmer.report_error(load_lang_string(programmer.state(), 130), what, false);
  };
  QObject::connect(&programmer.window(), &MainWindow::closed, &app, &QCoreApplication::quit);
  programmer.start();
  return app.exec();
}

#pragma once
// The start-up splash (Fautosplash): the picture "zel.bmp" from the program folder, borderless
// and on top. One second after it loads it makes the main window visible; it stays until the
// live strip starts or the interface search fails, and its unload runs a callback (the command
// states: general commands off, Interrogate on).

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidthTwips = 7815;
  static constexpr int kHeightTwips = 4695;
  static constexpr int kShowMainMs = 1000;

  // Loads the picture (a missing or unreadable file leaves the window plain) and starts Timer2.
  explicit SplashWindow(std::function<void()> show_main = {}, std::function<void()> on_unload = {},
                        const QString& picture = picture_path(), QWidget* parent = nullptr);

  static QString picture_path();  // "zel.bmp" beside the executable
  bool has_picture() const { return has_picture_; }
  bool timer2_active() const { return timer2_.isActive(); }

  // Shows it centred on the screen.
  void show_centred();
  // Closes it: it stops being on top, then the unload callback runs.
  void unload();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void on_timer2();

  QLabel* splash_;
  QTimer timer2_;
  std::function<void()> show_main_;
  std::function<void()> on_unload_;
  bool has_picture_ = false;
  bool unloaded_ = false;
};

/*
 * Shows a picture in a borderless window and runs two callbacks, one when a timer ends and one
 * when the window closes. The timer starts in the constructor, so the time counts from there and
 * not from show_centred. The first callback leaves the splash open; a close before the timeout
 * stops the timer, and show_main_ is then not called.
 */
#include "link/ui/splash_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

SplashWindow::SplashWindow(std::function<void()> show_main, std::function<void()> on_unload,
                           const QString& picture_file, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      show_main_(std::move(show_main)),
      on_unload_(std::move(on_unload)) {
  setObjectName(QStringLiteral("Fautosplash"));
  // At 15 twips to a pixel this is 521 by 313; the label stretches the picture to fill it.
  setFixedSize(kWidthTwips / 15, kHeightTwips / 15);
  splash_ = new QLabel(this);
  splash_->setObjectName(QStringLiteral("splash"));
  splash_->setScaledContents(true);
  splash_->setGeometry(rect());
  QPixmap picture(picture_file);
  has_picture_ = !picture.isNull();
  if (has_picture_) splash_->setPixmap(picture);

  timer2_.setSingleShot(true);
  timer2_.setInterval(kShowMainMs);
  connect(&timer2_, &QTimer::timeout, this, &SplashWindow::on_timer2);
  timer2_.start();
}

QString SplashWindow::picture_path() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/zel.bmp");
}

void SplashWindow::show_centred() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  show();
}

void SplashWindow::on_timer2() {
  timer2_.stop();
  if (show_main_) show_main_();
}

void SplashWindow::unload() { close(); }

void SplashWindow::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  if (unloaded_) return;
  // Set before the callback runs, so a further close, even from inside it, does not run it twice.
  unloaded_ = true;
  timer2_.stop();
  // No longer on top; changing the flag hides the window, which is closing anyway.
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  if (on_unload_) on_unload_();
}

#include "common/ui/keep_on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void keep_on_screen(QWidget& w) {
  const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  if (!screen || !w.isWindow()) return;
  const QRect room = screen->availableGeometry();
  const QRect frame = w.frameGeometry();
  QPoint at = frame.topLeft();
  // Back from the right and bottom edges first, then the left and top edges win.
  at.setX(std::max(room.left(), std::min(at.x(), room.left() + room.width() - frame.width())));
  at.setY(std::max(room.top(), std::min(at.y(), room.top() + room.height() - frame.height())));
  if (at != frame.topLeft()) w.move(at);
}

#include "mainwin/click_run.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

bool second_of_double_click(quint64 released_at, QPointF first_at, quint64 timestamp, QPointF at,
                            int interval_ms, int distance_px) {
  if (timestamp < released_at || timestamp - released_at > quint64(interval_ms)) return false;
  return (at - first_at).manhattanLength() <= distance_px;
}

ClickRun::ClickRun(QObject* button) : QObject(button) { button->installEventFilter(this); }

bool ClickRun::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* m = static_cast<QMouseEvent*>(event);
      const QStyleHints* hints = QGuiApplication::styleHints();
      // A double click's window system distance is a few pixels; the buttons are larger.
      continued_ = released_at_ &&
                   second_of_double_click(*released_at_, released_where_, m->timestamp(), m->globalPosition(),
                                          hints->mouseDoubleClickInterval(), 2 * hints->startDragDistance());
      break;
    }
    case QEvent::MouseButtonDblClick:
      // The window system's own word for the second click of a double click.
      continued_ = true;
      break;
    case QEvent::MouseButtonRelease: {
      const auto* m = static_cast<QMouseEvent*>(event);
      released_at_ = m->timestamp();
      released_where_ = m->globalPosition();
      break;
    }
    default: break;
  }
  return false;
}

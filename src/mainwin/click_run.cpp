#include "mainwin/click_run.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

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

OnePress::OnePress(QObject* button, std::function<bool()> busy) : ClickRun(button), busy_(std::move(busy)) {}

bool OnePress::eventFilter(QObject* watched, QEvent* event) {
  ClickRun::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    dropped_ = (busy_ && busy_()) || last_press_continued();
    ++presses_;
  }
  // The button's click comes within its release: a press released off the button leaves no mark
  // on a later click by key or by the program, unless another press has come meanwhile.
  if (event->type() == QEvent::MouseButtonRelease)
    QTimer::singleShot(0, this, [this, at = presses_] {
      if (presses_ == at) dropped_ = false;
    });
  return false;
}

#include "pickers/ui/second_click_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include "mainwin/click_run.h"

namespace pickers {

void SecondClickGuard::arm(quint64 timestamp, QPointF at) {
  released_at_ = timestamp;
  at_ = at;
  taking_release_ = false;
  if (!armed_ && qApp) qApp->installEventFilter(this);
  armed_ = true;
}

void SecondClickGuard::disarm() {
  if (armed_ && qApp) qApp->removeEventFilter(this);
  armed_ = false;
  taking_release_ = false;
}

bool SecondClickGuard::eventFilter(QObject* watched, QEvent* event) {
  // Only events that reach a widget: the window system's copy of the same click comes first.
  if (!watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* m = static_cast<QMouseEvent*>(event);
      const QStyleHints* hints = QGuiApplication::styleHints();
      // A double click's window system distance is a few pixels; the picker's buttons are larger.
      if (second_of_double_click(released_at_, at_, m->timestamp(), m->globalPosition(),
                                 hints->mouseDoubleClickInterval(), 2 * hints->startDragDistance())) {
        taking_release_ = true;
        return true;
      }
      disarm();
      return false;
    }
    case QEvent::MouseButtonRelease:
      if (taking_release_) {
        disarm();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace pickers

#include "mainwin/track_step_slider.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>

void TrackStepSlider::mousePressEvent(QMouseEvent* event) {
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton || handle.contains(at)) {
    QSlider::mousePressEvent(event);
    return;
  }
  // One step, no repeat while the button is held: each click is one step.
  const bool right = at.x() > handle.center().x();
  triggerAction(right != invertedAppearance() ? SliderPageStepAdd : SliderPageStepSub);
  event->accept();
}

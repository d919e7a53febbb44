#pragma once
// A slider a click on whose track, anywhere beside the handle, moves one step towards the click,
// as a page step does: the style steps only where the click lies nearer another position than
// the handle's, so a click on a short range's track often did nothing. The handle is dragged as
// ever, and the keys step as ever.

#include <QSlider>

class TrackStepSlider : public QSlider {
 public:
  explicit TrackStepSlider(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

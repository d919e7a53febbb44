#pragma once
// A picker closes on the click that chooses a value. When that click was the first of a double
// click, the second press would land on whatever lies beneath the closed picker (a parameter
// button, the Lead Monitor opener) and act there. The guard, armed at the choosing release,
// takes that second press, its double-click event and its release, and nothing else: any other
// mouse press, or one later than the double-click interval, disarms it and goes through.

#include <QObject>
#include <QPointF>

namespace pickers {

class SecondClickGuard : public QObject {
 public:
  // Armed for a release at `timestamp` (the event's own, ms) at the global point `at`.
  void arm(quint64 timestamp, QPointF at);
  bool armed() const { return armed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void disarm();

  bool armed_ = false;
  bool taking_release_ = false;
  quint64 released_at_ = 0;
  QPointF at_;
};

}  // namespace pickers

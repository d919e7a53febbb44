#pragma once
// The clicks of one double or triple click on a button are one press: the window system hands
// each of them over as a press of its own. A press that follows the release before it within the
// double-click interval and near the same point continues that run of clicks.

#include <QObject>
#include <QPointF>
#include <optional>

// Whether a press at `timestamp`, `at` is the next click of a double click whose click before
// ended at `released_at`, `first_at`: within the double-click interval and near the same point.
bool second_of_double_click(quint64 released_at, QPointF first_at, quint64 timestamp, QPointF at,
                            int interval_ms, int distance_px);

// Watches one button's presses and releases (the events' own times and global places).
class ClickRun : public QObject {
 public:
  explicit ClickRun(QObject* button);
  // Whether the last press on the button continued the run of clicks before it.
  bool last_press_continued() const { return continued_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<quint64> released_at_;
  QPointF released_where_;
  bool continued_ = false;
};

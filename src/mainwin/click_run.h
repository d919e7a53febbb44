#pragma once
// The clicks of one double or triple click on a button are one press: the window system hands
// each of them over as a press of its own. A press that follows the release before it within the
// double-click interval and near the same point continues that run of clicks.

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>
#include <utility>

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

// One press, one command, on a button that starts one: a press that continues a run of clicks,
// or that comes while `busy` says a command runs (its own first click's, or another's), starts
// nothing, also when it is released after that command has ended.
class OnePress : public ClickRun {
 public:
  OnePress(QObject* button, std::function<bool()> busy);
  // Whether the click ending now starts the button's command; asked once, by the click. A click
  // with no mouse press before it (a key, the program's own trigger) starts it.
  bool take() { return !std::exchange(dropped_, false); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool()> busy_;
  bool dropped_ = false;
  unsigned presses_ = 0;
};

/*
 * Queues boxes, dialogs and window closes that must not run yet, and lets them out from a 50 ms
 * timer once now_.free() allows. Each entry is stamped in add with the session and counters of
 * that moment; look takes the oldest, one per tick, and drops it if still_stands finds the stamps
 * outdated.
 */
#include "app/wiring/waiting_boxes.h"

#include <utility>

#include "common/diagnostics.h"

namespace {
// How often the boxes look whether they may come now.
constexpr int kWaitingLookMs = 50;
}  // namespace

WaitingBoxes::WaitingBoxes(Now now, QObject* parent) : QObject(parent), now_(std::move(now)) {
  look_.setInterval(kWaitingLookMs);
  connect(&look_, &QTimer::timeout, this, [this] { look(); });
}

void WaitingBoxes::put_off(std::function<void()> again) {
  qCInfo(lcCommands) << "a choice's box put off until the exchange has ended";
  Waiting w;
  w.again = std::move(again);
  add(std::move(w));
}

void WaitingBoxes::put_off_dialog(QObject* context, std::function<void()> again) {
  qCInfo(lcCommands) << "a dialog asked for while an urgent call runs: it opens once the call has ended";
  Waiting w;
  w.again = std::move(again);
  w.context = context;
  w.dialog = true;
  add(std::move(w));
}

void WaitingBoxes::put_off_close(QObject* window, std::function<void()> close) {
  qCInfo(lcCommands) << "a window's close put off until the urgent call has ended";
  Waiting w;
  w.again = std::move(close);
  w.context = window;
  w.close = true;
  add(std::move(w));
}

void WaitingBoxes::hold(const MessageRequest& request, bool rule_report) {
  qCInfo(lcCommands) << "a display update's box held until the exchange or urgent call has ended";
  Waiting w;
  w.report = request;
  w.rule_report = rule_report;
  add(std::move(w));
}

void WaitingBoxes::add(Waiting w) {
  w.session = now_.session();
  w.urgent_calls = now_.urgent_calls();
  w.under_urgent = now_.urgent_running();
  w.rule_checks = now_.rule_checks();
  waiting_.push_back(std::move(w));
  if (!look_.isActive()) look_.start();
}

bool WaitingBoxes::still_stands(const Waiting& w) const {
  // Tested before the session, so a put-off close survives a session change as long as its window
  // exists.
  if (w.close) return !w.context.isNull();
  if (now_.session() != w.session) return false;
  if (w.dialog) return !w.context.isNull();
  // A choice lapses if an urgent call was running when it was put off or the count has moved
  // since, say from 3 to 4.
  if (w.again && (w.under_urgent || now_.urgent_calls() != w.urgent_calls)) return false;
  if (w.rule_report && now_.rule_checks() != w.rule_checks) return false;
  return true;
}

void WaitingBoxes::look() {
  if (waiting_.empty()) {
    look_.stop();
    return;
  }
  if (!now_.free()) return;
  Waiting next = std::move(waiting_.front());
  waiting_.pop_front();
  // Stopped before the entry runs: if its code queues another, add finds the timer idle and starts
  // it again.
  if (waiting_.empty()) look_.stop();
  if (!still_stands(next)) {
    qCInfo(lcCommands) << "a box that waited for the exchange no longer stands: dropped";
    return;
  }
  // Only hold fills report, so the put_off functions need a non-empty callback.
  if (next.again)
    next.again();
  else
    message_box().ask(*next.report);
}

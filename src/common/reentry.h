#pragma once
// Counts the handlers of one object that are on the stack. An exchange waits in a nested event
// loop, so other events (a window closing, a timer) can reach the object while one of its
// handlers still runs; what must wait until none runs (deleting the object's window) is handed
// to when_idle and runs as the last handler returns.

#include <functional>
#include <utility>

class ReentryCount {
 public:
  class Scope {
   public:
    explicit Scope(ReentryCount& c) : c_(c) { ++c_.depth_; }
    ~Scope() {
      if (--c_.depth_ > 0 || !c_.when_idle_) return;
      const std::function<void()> action = std::move(c_.when_idle_);
      c_.when_idle_ = nullptr;
      action();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReentryCount& c_;
  };

  bool busy() const { return depth_ > 0; }
  // Runs `action` once no handler is on the stack (at once when none is).
  void when_idle(std::function<void()> action) {
    if (depth_ == 0) {
      action();
      return;
    }
    when_idle_ = std::move(action);
  }

 private:
  int depth_ = 0;
  std::function<void()> when_idle_;
};

#include "link/exchange_gate.h"

#include <QThread>

#include "common/diagnostics.h"

namespace {
struct EndListener {
  const CommandState* st = nullptr;
  std::function<void()> told;
};
EndListener& end_listener() {
  static EndListener listener;
  return listener;
}

// Nested event loops running on this thread just now (a modal dialog, a wait, a box).
int loop_level() { return QThread::currentThread()->loopLevel(); }
}  // namespace

CommandGuard::CommandGuard(CommandState& st, const char* what) : st_(st), what_(what) {
  if (!st_.command_running) {
    st_.command_running = true;
    st_.holder_loop_level = loop_level();
    role_ = Role::Owner;
    qCDebug(lcCommands) << what_ << "started";
  } else if (st_.exchange_waits == 0 && loop_level() <= st_.holder_loop_level) {
    // Called from the holder's own code, on its stack and at its loop level: a follow-up of the
    // holder's exchange (a marker toggle, an interrogation after a reset). Anything that arrives
    // through an event loop nested inside the holder, marked as a wait or not (a modal dialog),
    // is refused below.
    role_ = Role::Joined;
    qCDebug(lcCommands) << what_ << "started inside the running exchange";
  } else {
    role_ = Role::Refused;
    qCInfo(lcCommands) << what_ << "refused: another exchange waits for its reply";
  }
}

CommandGuard::~CommandGuard() {
  if (role_ == Role::Owner) {
    st_.command_running = false;
    // A wait left behind by an exception is over with the exchange.
    st_.exchange_waits = 0;
    const EndListener& l = end_listener();
    if (l.st == &st_ && l.told) l.told();
  }
  if (role_ != Role::Refused) qCDebug(lcCommands) << what_ << "ended";
}

ExchangeWait::ExchangeWait(CommandState* st) : st_(st) {
  if (st_) ++st_->exchange_waits;
}

ExchangeWait::~ExchangeWait() {
  if (st_ && st_->exchange_waits > 0) --st_->exchange_waits;
}

GateLentToUrgent::GateLentToUrgent(CommandState& st)
    : st_(st), running_(st.command_running), waits_(st.exchange_waits), level_(st.holder_loop_level) {
  ++st_.holder_below;
  st_.command_running = false;
  st_.exchange_waits = 0;
  qCInfo(lcCommands) << "the gate is lent to the urgent call above the holder's question";
}

GateLentToUrgent::~GateLentToUrgent() {
  st_.command_running = running_;
  st_.exchange_waits = waits_;
  st_.holder_loop_level = level_;
  --st_.holder_below;
}

void listen_for_exchange_end(const CommandState& st, std::function<void()> listener) {
  EndListener& l = end_listener();
  l.st = listener ? &st : nullptr;
  l.told = std::move(listener);
}

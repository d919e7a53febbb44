#include "link/exchange_gate.h"

#include "common/diagnostics.h"

CommandGuard::CommandGuard(CommandState& st, const char* what) : st_(st), what_(what) {
  if (!st_.command_running) {
    st_.command_running = true;
    role_ = Role::Owner;
    qCDebug(lcCommands) << what_ << "started";
  } else if (st_.exchange_waits == 0) {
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
  }
  if (role_ != Role::Refused) qCDebug(lcCommands) << what_ << "ended";
}

ExchangeWait::ExchangeWait(CommandState* st) : st_(st) {
  if (st_) ++st_->exchange_waits;
}

ExchangeWait::~ExchangeWait() {
  if (st_ && st_->exchange_waits > 0) --st_->exchange_waits;
}

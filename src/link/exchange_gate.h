#pragma once
// One exchange with the interface at a time. Whatever sends, clears or reads the port (implant
// commands, gain steps, version query, marker toggle, statistics, tools, threshold steps, the
// log loader's handshake, the interface search) runs inside a CommandGuard.
//
// Re-entry is decided here and nowhere else. While the holder waits in a nested event loop (a
// reply wait, a wait for the billboard, a message box), a slider, button, menu, wand key or
// timer that wants an exchange of its own is refused: it would clear or read the holder's
// reply. A guard taken while the holder is not waiting can only come from the holder's own
// code (a command that stops the marker stream, interrogates after a reset, searches again
// after the link was lost); it joins the holder's exchange.
//
// Every nested event loop inside an exchange is marked with an ExchangeWait (the serial link marks
// its waits, the application's message box marks its boxes); a loop that is not (a modal dialog
// a window opens) is still recognised by its nesting level, so nothing joins by chance.

#include <functional>

#include "common/state/command_state.h"

class CommandGuard {
 public:
  // `what` names the exchange in the diagnostics.
  explicit CommandGuard(CommandState& st, const char* what = "exchange");
  ~CommandGuard();
  CommandGuard(const CommandGuard&) = delete;
  CommandGuard& operator=(const CommandGuard&) = delete;

  // False when another exchange waits: the caller does nothing.
  bool acquired() const { return role_ != Role::Refused; }
  // Taken inside the holder's own exchange.
  bool joined() const { return role_ == Role::Joined; }

 private:
  enum class Role { Owner, Joined, Refused };
  CommandState& st_;
  const char* what_;
  Role role_;
};

// The exchange's holder yields to the event loop for as long as this lives. Null: no gate.
class ExchangeWait {
 public:
  explicit ExchangeWait(CommandState* st);
  ~ExchangeWait();
  ExchangeWait(const ExchangeWait&) = delete;
  ExchangeWait& operator=(const ExchangeWait&) = delete;

 private:
  CommandState* st_;
};

// The holder waits on a question only the clinician answers (no request of its own is out): the
// clinician's Urgent runs above it with the gate lent to it, and the holder takes the gate back,
// as it was, once the urgent call has ended; its own code then goes on from the question's answer.
// While lent, CommandState::holder_below tells that a holder's code is still on the stack.
class GateLentToUrgent {
 public:
  explicit GateLentToUrgent(CommandState& st);
  ~GateLentToUrgent();
  GateLentToUrgent(const GateLentToUrgent&) = delete;
  GateLentToUrgent& operator=(const GateLentToUrgent&) = delete;

 private:
  CommandState& st_;
  bool running_;
  int waits_;
  int level_;
};

// True while an exchange holds the gate and waits (what a timer or window event sees).
inline bool exchange_waiting(const CommandState& st) {
  return st.command_running && st.exchange_waits > 0;
}

// Told each time the holder's exchange on `st` has ended and the gate is free again (after the
// holder's guard has gone, before its caller's code goes on). One listener per state, the
// application's; an empty one removes it. It must not throw.
void listen_for_exchange_end(const CommandState& st, std::function<void()> listener);

#pragma once
// The message-box service: every modal question or notice of the logic layers goes through it,
// so commands and writers run headless and tests script the answers.

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct MessageRequest {
  std::string text;
  std::string button1 = "OK";
  std::string button2;  // empty: one button only
  std::string icon = "info";  // "info", "crit" or "excl"
  std::string title;
  // The question confirms an action that changes or erases what the implant holds: only a click
  // on the box's own first button confirms it. The wand's keys do not answer it, and its default
  // button (Enter) is the second, the one that changes nothing.
  bool confirms_change = false;
  // The first button (Retry) sends again a command that changes the implant, or the box tells to
  // interrogate after one: a wand key never presses it. The interrogate key closes the box as
  // Cancel does and interrogates once the command has ended.
  bool retry_changes_implant = false;
  // The question asks about closing the program: neither wand key answers it or closes it.
  bool about_closing = false;
  // Enter presses the second button: the first one destroys something (a file written over).
  bool enter_answers_second = false;
  // The box tells the clinician that an answer was not acted on (void after a set the implant
  // took): the read the interface's urgent set owes waits for its OK instead of closing it.
  bool waits_for_clinician = false;
  // The question belongs to what this tells is still there (the implant it was asked for still
  // in hand): once it no longer holds, the window's box ends as a box closed without an answer
  // (0). Empty: the question stands until it is answered.
  std::function<bool()> stands = {};
};

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Returns 1 or 2 for the button pressed, 0 when the box was closed otherwise.
  virtual int ask(const MessageRequest& request) = 0;
};

// The service in use; the application installs its window-backed one at start. The default,
// with none installed, answers every question as a box closed without an answer (0): no Retry,
// no Yes, nothing confirmed that nobody saw.
MessageBoxService& message_box();
void set_message_box(MessageBoxService* service);  // nullptr restores the default

// Test service: records every request and answers from a queue (`when_empty` once it is empty).
class ScriptedMessageBox : public MessageBoxService {
 public:
  int ask(const MessageRequest& request) override;
  std::deque<int> answers;
  std::vector<MessageRequest> asked;
  int when_empty = 1;
};

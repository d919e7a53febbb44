/*
 * Hands out the installed box service, or a scripted fallback that answers 0.
 */
#include "common/message_box.h"

namespace {
ScriptedMessageBox& fallback() {
  static ScriptedMessageBox box = [] {
    ScriptedMessageBox b;
    b.when_empty = 0;
    return b;
  }();
  return box;
}
MessageBoxService* current = nullptr;
}  // namespace

MessageBoxService& message_box() { return current ? *current : fallback(); }

// Not owned: the service must outlive its use here; null brings the fallback back.
void set_message_box(MessageBoxService* service) { current = service; }

int ScriptedMessageBox::ask(const MessageRequest& request) {
  asked.push_back(request);
  if (answers.empty()) return when_empty;
  int a = answers.front();
  answers.pop_front();
  return a;
}

#include "common/message_box.h"

namespace {
ScriptedMessageBox& fallback() {
  static ScriptedMessageBox box;
  return box;
}
MessageBoxService* current = nullptr;
}  // namespace

MessageBoxService& message_box() { return current ? *current : fallback(); }

void set_message_box(MessageBoxService* service) { current = service; }

int ScriptedMessageBox::ask(const MessageRequest& request) {
  asked.push_back(request);
  if (answers.empty()) return 1;
  int a = answers.front();
  answers.pop_front();
  return a;
}

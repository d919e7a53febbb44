#include "logs/stored_entry.h"

#include <vector>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "models/decode_dispatch.h"
#include "models/field_labels.h"

namespace {

// Holds the decoders' own boxes while a stored entry is decoded: they speak of the implant under
// the wand, and the caller reports the file instead.
class HeldBoxes : public MessageBoxService {
 public:
  HeldBoxes() : previous_(&message_box()) { set_message_box(this); }
  ~HeldBoxes() override { set_message_box(previous_); }
  HeldBoxes(const HeldBoxes&) = delete;
  HeldBoxes& operator=(const HeldBoxes&) = delete;
  int ask(const MessageRequest&) override { return 1; }

 private:
  MessageBoxService* previous_;
};

// Holds the status boxes of the family screens (magnet switch, noise, one chamber or both) and
// passes every other box on.
class HeldStatusBoxes : public MessageBoxService {
 public:
  explicit HeldStatusBoxes(const ProgramState& st) : previous_(&message_box()) {
    const QString magnet = load_lang_string(st, 136), noise = load_lang_string(st, 137);
    status_ = {magnet, noise, QStringLiteral("A ") + noise, QStringLiteral("V ") + noise};
    set_message_box(this);
  }
  ~HeldStatusBoxes() override { set_message_box(previous_); }
  HeldStatusBoxes(const HeldStatusBoxes&) = delete;
  HeldStatusBoxes& operator=(const HeldStatusBoxes&) = delete;
  int ask(const MessageRequest& r) override {
    const QString text = QString::fromStdString(r.text);
    if (r.button2.empty() && status_.contains(text)) {
      held << text;
      return 1;
    }
    return previous_->ask(r);
  }
  QStringList held;

 private:
  MessageBoxService* previous_;
  QStringList status_;
};

}  // namespace

QStringList show_stored_values(ProgramState& st, const std::function<void()>& update_screen) {
  const QString next_message = st.log_msg;
  HeldStatusBoxes boxes(st);
  update_screen();
  st.log_msg = next_message;
  // The status the decoder found is told; none of it is left for a later display update to show
  // as the implant's.
  st.batt_flags = 0;
  return boxes.held;
}

QString stored_status_text(const QStringList& status, const QString& log_file) {
  if (status.isEmpty()) return {};
  return QStringLiteral("The values of the command log %1 were stored with: %2. This is what the "
                        "pacemaker reported then, not its state now.")
      .arg(log_file, status.join(QStringLiteral(", ")));
}

std::optional<QString> decode_stored_entry(ProgramState& st, const LogEntry& entry, bool plus,
                                           const QString& log_file) {
  const std::size_t count = plus ? 25 : kLogParamCount;
  for (std::size_t i = 0; i < count && i < entry.bytes.size(); ++i)
    st.param_buf[19 + i] = entry.bytes[i];
  DecodeOutcome out;
  {
    HeldBoxes held;
    out = decode_params(st, ImageSource::log);
  }
  if (out.fault)
    return QStringLiteral("The command log %1 holds an entry that cannot be read (%2). "
                          "The values shown are not all from the log.")
        .arg(log_file, QString::fromStdString(*out.fault));
  if (!out.result.ok()) {
    // Named as the panel names them; they show "---" and are kept as stored.
    std::string names;
    for (const std::string& l : unread_labels(out.result, st.model_code)) names += (names.empty() ? "" : ", ") + l;
    // Codes the implant itself may hold: told as the interrogation tells them, not as damage.
    return QStringLiteral("Not readable in the command log %1: %2 (shown as ---). These are the "
                          "codes the log holds; a viewed log is only looked at, and nothing of it "
                          "is programmed.")
        .arg(log_file, QString::fromStdString(names));
  }
  return std::nullopt;
}

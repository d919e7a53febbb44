#include "logs/stored_entry.h"

#include <vector>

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

}  // namespace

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
  st.batt_flags = 0;
  if (out.fault)
    return QStringLiteral("The command log %1 holds an entry that cannot be read (%2). "
                          "The values shown are not all from the log.")
        .arg(log_file, QString::fromStdString(*out.fault));
  if (!out.result.ok()) {
    // Named as the panel names them; they show "---" and are kept as stored.
    std::string names;
    for (const std::string& l : unread_labels(out.result, st.model_code)) names += (names.empty() ? "" : ", ") + l;
    // Codes the implant itself may hold: told as the interrogation tells them, not as damage.
    return QStringLiteral("Not readable in the command log %1: %2 (shown as ---). They are kept "
                          "as read and programmed back unchanged until a new value is chosen.")
        .arg(log_file, QString::fromStdString(names));
  }
  return std::nullopt;
}

#include "link/interface_version.h"

#include <array>

#include "common/message_box.h"
#include "link/command_cycle.h"
#include "link/extract_data.h"
#include "link/frames.h"
#include "link/lang_strings.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"

namespace {

constexpr int kTextSerialNo = 1;
constexpr int kTextOk = 127;
constexpr int kTextInterfaceModel = 150;
constexpr int kTextVersion = 179;

constexpr std::uint8_t kVersionCode = 14;
constexpr std::uint8_t kVersionReplyLength = 5;
// Code 14, L 1, data 11.
constexpr std::array<std::uint8_t, 6> kVersionRequest = {0x0E, 0x01, 0x0B, 0xC7, 0x55, 0xFF};
// Last position of rx_buf a reply may start at.
constexpr std::size_t kLastReplyStart = 90;

}  // namespace

QString interface_version_text(const LinkState& st, int model, int version, int serial_hi,
                               int serial_lo) {
  return load_lang_string(st, kTextInterfaceModel) + "=" + QString::number(model) + QChar(13) +
         load_lang_string(st, kTextVersion) + "=" + QString::number(version) + "," +
         load_lang_string(st, kTextSerialNo) + QString::number(256 * serial_hi + serial_lo);
}

VersionQueryResult query_interface_version(ProgramState& st, PortIo& port, CommandLog& log) {
  port.set_receive_threshold(0);
  port.clear_input();
  if (!port.write(kVersionRequest)) {
    port.set_receive_threshold(kReceiveThreshold);
    return VersionQueryResult::LinkLost;
  }
  st.tx_str.clear();
  const bool answered = wait_for_reply(port, {kVersionCode}, kReplyWaitMs);
  st.rx_raw = port.read_all();
  st.n_rx = int(st.rx_raw.size());
  // A damaged answer is an answer: the interface is there, the reply just cannot be read.
  const bool damaged =
      !answered && find_damaged_reply(parse_frames(st.rx_raw).frames, kVersionCode) != nullptr;
  Extract_data(st);
  port.set_receive_threshold(kReceiveThreshold);
  if (!answered && !damaged) return VersionQueryResult::LinkLost;

  const auto& b = st.rx_buf;
  for (std::size_t i = 0; i <= kLastReplyStart && i + 6 < b.size(); ++i) {
    if (b[i] != kStatusAccepted || b[i + 1] != kVersionReplyLength || b[i + 2] != kVersionCode)
      continue;
    const QString text = interface_version_text(st, b[i + 3], b[i + 4], b[i + 5], b[i + 6]);
    write_log_entry(st, log, text, 0, true, st.model_code);
    MessageRequest box;
    box.text = text.toStdString();
    box.button1 = load_lang_string(st, kTextOk).toStdString();
    box.icon = "info";
    message_box().ask(box);
    return VersionQueryResult::Shown;
  }
  return VersionQueryResult::NotAccepted;
}

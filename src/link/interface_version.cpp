#include "link/interface_version.h"

#include <array>

#include "common/diagnostics.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "link/command_cycle.h"
#include "link/entry_room.h"
#include "link/extract_data.h"
#include "link/frames.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"

namespace {

constexpr int kTextSerialNo = 1;
constexpr int kTextModel = 3;
constexpr int kTextInterfaceVersion = 113;
constexpr int kTextOk = 127;
constexpr int kTextError = 130;
constexpr int kTextInterfaceModel = 150;
constexpr int kTextVersion = 179;

constexpr std::uint8_t kVersionCode = 14;
constexpr std::uint8_t kVersionReplyLength = 5;
// Code 14, L 1, data 11.
constexpr std::array<std::uint8_t, 6> kVersionRequest = {0x0E, 0x01, 0x0B, 0xC7, 0x55, 0xFF};

QString version_text(const LinkState& st, int model_text, int model, int version, int serial_hi,
                     int serial_lo) {
  return load_lang_string(st, model_text) + "=" + QString::number(model) + QChar(13) +
         load_lang_string(st, kTextVersion) + "=" + QString::number(version) + "," +
         load_lang_string(st, kTextSerialNo) + QString::number(256 * serial_hi + serial_lo);
}

}  // namespace

QString interface_version_text(const LinkState& st, int model, int version, int serial_hi,
                               int serial_lo) {
  return version_text(st, kTextInterfaceModel, model, version, serial_hi, serial_lo);
}

QString interface_version_entry(const LinkState& st, int model, int version, int serial_hi,
                                int serial_lo, int room) {
  const QString whole = interface_version_text(st, model, version, serial_hi, serial_lo);
  if (whole.size() <= room) return whole;
  // Every value keeps its label (a bare serial after the version reads as part of it): the
  // first line's "Interface Model" gives way to "Model", which the longest values fit beside
  // the stamp (37 characters).
  return version_text(st, kTextModel, model, version, serial_hi, serial_lo);
}

// The interface still streams: a whole ECG packet or marker frame came during the wait.
static bool stream_seen(const std::vector<Frame>& frames) {
  for (const Frame& f : frames)
    if (f.crc_ok && (f.code == kCodeEcgPacket || f.code == kCodeMarkerFrame)) return true;
  return false;
}

static void show(const ProgramState& st, const QString& text) {
  MessageRequest box;
  box.text = text.toStdString();
  box.button1 = load_lang_string(st, kTextOk).toStdString();
  box.icon = "info";
  message_box().ask(box);
}

VersionQueryResult query_interface_version(ProgramState& st, PortIo& port, CommandLog& log) {
  const CommandGuard guard(st, "version query");
  if (!guard.acquired()) return VersionQueryResult::Busy;
  port.set_receive_threshold(0);
  port.clear_input();
  if (!port.write(kVersionRequest)) {
    port.set_receive_threshold(kReceiveThreshold);
    return VersionQueryResult::LinkLost;
  }
  st.tx_str.clear();
  wait_for_reply(port, {kVersionCode}, kReplyWaitMs, {kStatusAccepted, kStatusRefused}, true);
  st.rx_raw = port.read_all();
  st.n_rx = int(st.rx_raw.size());
  const FrameSplit split = parse_frames(st.rx_raw);
  extract_frame(st);
  port.set_receive_threshold(kReceiveThreshold);

  // Only a whole reply is read: status 4, the echo, model, version and both serial bytes.
  const Frame* reply = find_reply(split.frames, kVersionCode);
  if (reply && reply->code == kStatusRefused) return VersionQueryResult::NotAccepted;
  if (reply && reply->length == kVersionReplyLength) {
    const auto& d = reply->data;
    const QString text = interface_version_text(st, d[1], d[2], d[3], d[4]);
    write_log_entry(st, log,
                    interface_version_entry(st, d[1], d[2], d[3], d[4],
                                            entry_message_room(st.model_code)),
                    0, true, st.model_code);
    show(st, text);
    return VersionQueryResult::Shown;
  }
  // Nothing readable came back. While the stream still arrives the interface is there and the
  // link stays; only a silent port is a lost link.
  if (!reply && !find_damaged_reply(split.frames, kVersionCode) && !stream_seen(split.frames))
    return VersionQueryResult::LinkLost;
  const QString text =
      load_lang_string(st, kTextInterfaceVersion) + " " + load_lang_string(st, kTextError);
  qCWarning(lcCommands).noquote() << "version query:" << (reply ? "reply of the wrong length"
                                                                  : "no readable reply");
  write_log_entry(st, log, text, 0, true, st.model_code);
  show(st, text);
  return VersionQueryResult::NoAnswer;
}

/*
 * Brings the link to the programming interface up from nothing, and repeats the whole attempt for
 * as long as the user presses Retry. An attempt goes from port discovery to opening, a look for
 * the ECG stream, the handshake and the gain steps; the first step that fails ends it. The failure
 * path then closes the port before the box is shown, so the next attempt starts from a closed
 * port. The receive event stays off until the handshake is over, because these steps read the
 * input themselves.
 */
#include "link/interface_search.h"

#include <array>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "link/exchange_gate.h"
#include "link/frames.h"
#include "link/gain_step.h"
#include "link/implant_requests.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"

namespace {

constexpr int kTextOrderInProgress = 148;
constexpr int kTextCancel = 128;
constexpr int kTextRetry = 129;
constexpr int kTextInterfaceNotFound = 198;

// Code 6, data 12 0 0; code 18, data 11.

// While the interface streams, this much arrives within each handshake wait; less means it went
// silent.
constexpr int kHandshakeBytes = 50;

// The header of a streamed ECG packet: a byte 6 followed by 34.
bool has_stream_header(const std::vector<std::uint8_t>& bytes) {
  // Comparing i + 1 with the size keeps the pair inside the buffer and copes with an empty one,
  // where size - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == kCodeEcgPacket && bytes[i + 1] == kEcgPacketLength) return true;
  return false;
}

}  // namespace

QString interface_in_use_text(const QString& port) {
  return QStringLiteral("The programming interface (%1) is in use by another program, perhaps "
                        "another copy of this program. Close it, then press Retry.")
      .arg(port);
}

bool InterfaceSearch::search_interface() {
  // Held across retries and while the box stands, so no other exchange can start between attempts.
  // The gain steps join this gate instead of being refused by it.
  const CommandGuard guard(st_, "interface search");
  if (!guard.acquired()) return false;
  for (;;) {
    fx_.show_billboard(load_lang_string(st_, kTextOrderInProgress));
    if (attempt()) {
      fx_.unload_billboard();
      ++st_.interface_found;
      return true;
    }
    failure_path();
    MessageRequest box;
    box.text = (held_elsewhere_ ? interface_in_use_text(tried_port_)
                                : load_lang_string(st_, kTextInterfaceNotFound))
                   .toStdString();
    box.button1 = load_lang_string(st_, kTextRetry).toStdString();
    box.button2 = load_lang_string(st_, kTextCancel).toStdString();
    box.icon = "info";
    // Anything but the first button counts as Cancel, including a box that returns no choice.
    if (message_box().ask(box) != 1) {
      fx_.unload_billboard();
      return false;
    }
  }
}

bool InterfaceSearch::attempt() {
  if (!st_.com_port.isEmpty()) {
    if (port_.is_open()) port_.close();
    st_.com_port.clear();
  }
  // Reset before discovery, so a port held during the last attempt does not word the box for this
  // one.
  held_elsewhere_ = false;
  const QString name = discover_interface_port(lister_);
  if (name.isEmpty()) return false;
  st_.com_port = name;
  // Kept apart from com_port, which the failure path clears before the box text is made.
  tried_port_ = name;
  if (!port_.open(name)) {
    held_elsewhere_ = port_.held_elsewhere();
    return false;
  }
  port_.set_receive_threshold(0);
  port_.clear_input();

  // The interface streams a pair every 100 ms; it counts as present once a packet header shows.
  const bool streaming =
      port_.wait_until([&] { return has_stream_header(port_.peek_input()); }, kFirstStreamWaitMs);
  port_.read_all();
  if (!streaming) return false;

  fx_.enable_parameter_panel();
  if (!handshake()) return false;

  // Handshake leftovers are dropped before the receive event is turned on, or it would be handed
  // them as fresh input.
  port_.clear_input();
  port_.set_receive_threshold(kReceiveThreshold);
  fx_.enable_ecg_recording();
  // The gain runs 0 to 2, so two steps down cover the whole range. A missing gain reply is
  // tolerated; only a failed write ends the attempt.
  for (int i = 0; i < 2; ++i)
    if (step_gain_down(st_, port_, fx_) == GainStepResult::PortError) return false;
  return true;
}

// The first step's acknowledgement decides whether the second step is sent; neither reply is
// required while the interface keeps streaming.
bool InterfaceSearch::handshake() {
  port_.clear_input();
  if (!port_.write(kHandshakeStep1Frame)) return false;
  st_.tx_str.clear();
  bool replied = wait_for_reply(port_, {kReqHandshake1}, kHandshakeWaitMs);
  st_.rx_raw = port_.read_all();
  st_.n_rx = int(st_.rx_raw.size());
  // With no acknowledgement, 50 bytes or more still count as a live interface: 60 bytes of plain
  // stream go on, 30 fail.
  if (!replied && st_.n_rx < kHandshakeBytes) return false;
  if (find_reply(parse_frames(st_.rx_raw).frames, kReqHandshake1, {kStatusAccepted}))
    st_.tx_str.assign(kHandshakeStep2Frame.begin(), kHandshakeStep2Frame.end());

  port_.clear_input();
  // tx_str doubles as the flag for step two: emptied after step one, it is filled again only by an
  // accepted reply.
  const bool sent = !st_.tx_str.empty();
  if (sent && !port_.write(st_.tx_str)) return false;
  st_.tx_str.clear();
  // If step two was sent, its reply ends the wait early; otherwise there is no reply to look for
  // and 50 bytes of stream end it.
  replied = port_.wait_until(
      [&] {
        return sent ? holds_reply(port_.peek_input(), {kReqHandshake2})
                    : port_.input_count() >= kHandshakeBytes;
      },
      kHandshakeWaitMs);
  st_.rx_raw = port_.read_all();
  st_.n_rx = int(st_.rx_raw.size());
  return replied || st_.n_rx >= kHandshakeBytes;
}

void InterfaceSearch::failure_path() {
  if (fx_.splash_visible()) fx_.unload_splash();
  if (port_.is_open()) port_.close();
  st_.com_port.clear();
}

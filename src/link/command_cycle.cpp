/*
 * Carries the shared steps of an exchange with an implant. begin_order quiets the marker stream,
 * the watchdog and the receive event; a send then clears the input and writes, wait_for_reply
 * waits for an answer, and read_reply moves it into rx_buf and lists its frames for find_frame.
 * release_port or restore_link must follow, or the receive event stays off. Request, reply and log
 * fields travel in the shared state, so each step builds on what the one before left there. A
 * refusal as another implant's also sets a flag and calls one listener held for the whole program.
 */
#include "link/command_cycle.h"

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "link/extract_data.h"
#include "link/frames.h"
#include "link/implant_requests.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"
#include "link/urgent_first.h"

QString text(const CommandContext& c, int n) { return load_lang_string(c.st, n); }

QString not_the_implant_shown_text(const ProgramState& st) {
  // With no implant in hand (serial number 65535) there is none shown to name.
  if (st.serial_no == 65535) return load_lang_string(st, 193);
  const QString serial = QString::fromLatin1(family_serial_letter(st.model_code)) +
                         QString::fromStdString(num::str(st.serial_no));
  return QStringLiteral("The pacemaker under the wand did not take the request for the one shown "
                        "(serial number %1): it may be another pacemaker.\n")
             .arg(serial.trimmed()) +
         load_lang_string(st, 193);
}

namespace {
// Builds the box for the three question forms below; they differ in the two flags, of which at
// most one is set.
int ask_box(const QString& body, const char* first, const char* second, const char* icon,
            bool confirms_change, bool retry_changes_implant = false) {
  MessageRequest box;
  box.text = body.toStdString();
  box.button1 = first;
  box.button2 = second;
  box.icon = icon;
  box.confirms_change = confirms_change;
  box.retry_changes_implant = retry_changes_implant;
  return message_box().ask(box);
}
}  // namespace

int ask(const QString& body, const char* first, const char* second, const char* icon) {
  return ask_box(body, first, second, icon, false);
}

int confirm_change(const QString& body, const char* first, const char* second, const char* icon) {
  return ask_box(body, first, second, icon, true);
}

int ask_retry_change(const QString& body, const char* icon) {
  // An urgent programming waits for this command to end: its change never goes out again.
  if (retry_dropped_for_urgent()) return 0;
  return ask_box(body, "Retry", "Cancel", icon, false, true);
}

void write_log_entry(ProgramState& st, CommandLog& log, const QString& msg, int kind, bool is_err,
                     int family) {
  // The writers take the entry from the state, so its fields are set before the call. The error
  // flag is written either way, so that an earlier entry's flag does not carry over.
  st.log_msg = msg;
  st.is_err_entry = is_err;
  if (is_plus_family(family)) {
    st.log_rec_type_n = kind;
    log.show_plus_log_entry(st);
  } else {
    st.log_rec_type = kind;
    log.show_log_entry(st);
  }
}

void write_log_entry(CommandContext& c, const QString& msg, int kind, bool is_err, int family) {
  write_log_entry(c.st, c.log, msg, kind, is_err, family);
}

// Nothing tells the caller that the bound passed: the order goes on even if the billboard is still
// up.
void wait_billboard_closed(PortIo& port, OrderEffects& fx) {
  if (!fx.billboard_visible()) return;
  port.wait_until([&] { return !fx.billboard_visible(); }, kBillboardWaitMs);
}

void wait_billboard_closed(CommandContext& c) { wait_billboard_closed(c.port, c.fx); }

bool stop_marker_stream(PortIo& port, OrderEffects& fx) {
  // The effect below is a toggle: without this check it would start a stream that was off.
  if (!fx.marker_stream_on()) return false;
  fx.toggle_marker_stream();
  wait_billboard_closed(port, fx);
  return true;
}

bool stop_marker_stream(CommandContext& c) { return stop_marker_stream(c.port, c.fx); }

void begin_order(ProgramState& st, PortIo& port, OrderEffects& fx, const QString& order) {
  fx.show_billboard(order);
  // Only ever set here, never cleared, so a pause noted by an earlier order survives one that
  // finds the stream already stopped.
  if (stop_marker_stream(port, fx)) st.marker_paused = true;
  fx.stop_watchdog();
  // Shown again because stopping the stream waits until the billboard is hidden.
  fx.show_billboard(order);
  port.set_receive_threshold(0);
}

bool send_fixed(CommandContext& c, std::span<const std::uint8_t> frame) {
  // Bytes left from before would otherwise be read as the answer to this frame.
  c.port.clear_input();
  return c.port.write(frame);
}

bool send_request(LinkState& st, PortIo& port) {
  // The request is taken out before the write, so tx_str is empty even when the port refuses it;
  // sending again means building the request again. An empty request returns before the input is
  // touched.
  const std::vector<std::uint8_t> out = std::move(st.tx_str);
  st.tx_str.clear();
  if (out.empty()) return false;
  port.clear_input();
  return port.write(out);
}

bool send_request(CommandContext& c) { return send_request(c.st, c.port); }

WaitOutcome wait_for_reply(CommandContext& c, std::initializer_list<std::uint8_t> codes,
                           int timeout_ms) {
  // Both statuses end the wait, so Reply does not mean accepted: read_reply and find_frame tell an
  // acceptance from a refusal or a damaged frame.
  return wait_for_reply(c.port, codes, timeout_ms, {kStatusAccepted, kStatusRefused}, true)
             ? WaitOutcome::Reply
             : WaitOutcome::Nothing;
}

bool interface_heard(const PortIo& port) {
  // Only peeks, so the bytes stay for a later read; a frame with a wrong CRC does not count.
  for (const Frame& f : parse_frames(port.peek_input()).frames)
    if (f.crc_ok) return true;
  return false;
}

int RxFrame::data(int k) const {
  // -1 cannot be mistaken for data, since a byte is 0 to 255.
  if (k < 0 || std::size_t(k) >= bytes.size()) return -1;
  return bytes[k];
}

ReadOutcome read_reply(CommandContext& c, bool last_index, int last_position) {
  return read_reply(c.st, c.port, last_index, last_position);
}

const RxFrame* find_frame(const ReadOutcome& r, std::uint8_t status, std::uint8_t echo) {
  // The pointer leads into r.frames, so the ReadOutcome must outlive it.
  for (const RxFrame& f : r.frames)
    if (f.status == status && f.echo == echo) return &f;
  return nullptr;
}

namespace {
std::function<void()>& refusal_listener() {
  // Built on first use, so it is ready even for a call made during static initialization.
  static std::function<void()> listener;
  return listener;
}
}  // namespace

void refused_as_another_implant(LinkState& st) {
  // Set before the listener runs, so that the listener already finds the flag in the state. An
  // empty listener is skipped, as calling it would throw.
  st.stream_of_another = true;
  if (refusal_listener()) refusal_listener()();
}

void implant_in_hand_named(LinkState& st) { st.stream_of_another = false; }

void listen_for_refusals_as_another(std::function<void()> listener) {
  refusal_listener() = std::move(listener);
}

ReadOutcome read_reply(LinkState& st, PortIo& port, bool last_index, int last_position) {
  st.rx_raw = port.read_all();
  const int count = int(st.rx_raw.size());
  // Eight bytes give 7 with last_index, 8 without; an empty input gives -1 or 0.
  st.n_rx = last_index ? count - 1 : count;
  const ExtractResult extracted = extract_frame(st);

  ReadOutcome out;
  // With no frame copied the CRC is not looked at, so what rx_buf holds cannot pass for a reply.
  // The result speaks for the first frame alone, not for later ones.
  out.crc_ok = extracted.copied > 0 && verify_crc(st.rx_buf, 0);
  // extract_frame copies whole frames only (code, L, data, CRC, terminator), so each one lies
  // inside rx_buf; the scan walks them frame by frame and never reads a data byte as a status.
  std::size_t pos = 0;
  for (int k = 0; k < extracted.copied; ++k) {
    const std::uint8_t length = st.rx_buf[pos + 1];
    // A frame that starts exactly at last_position is still kept.
    if (int(pos) > last_position) break;
    RxFrame f;
    f.pos = int(pos);
    f.status = st.rx_buf[pos];
    f.length = length;
    f.echo = st.rx_buf[pos + 2];
    // The length counts the echo, hence one data byte fewer; a length of 0 gives an empty span.
    // The span points into rx_buf and is no copy, so the frames must be used before the buffer is
    // filled again.
    f.bytes =
        std::span<const std::uint8_t>(st.rx_buf.data() + pos + 3, length > 0 ? length - 1 : 0);
    out.frames.push_back(f);
    // The 5 are code, length, two CRC bytes and terminator: a length of 3 makes a frame of 8
    // bytes.
    pos += std::size_t(length) + 5;
    // Even the shortest frame takes 5 bytes, so the next round cannot read past the buffer.
    if (pos + 5 > st.rx_buf.size()) break;
  }
  // A whole refusal as another implant's, whatever request it answers.
  if (out.crc_ok)
    for (const RxFrame& f : out.frames)
      if (f.status == kStatusRefused && f.data(0) == kRefusedNotIdentified) {
        refused_as_another_implant(st);
        // One report per read is enough, however many refusals it holds.
        break;
      }
  return out;
}

// Leaves the watchdog as it is, unlike restore_link, which starts it again. Neither restarts a
// paused marker stream.
void release_port(CommandContext& c) {
  c.port.clear_input();
  c.port.set_receive_threshold(kReceiveThreshold);
}

void restore_link(CommandContext& c) {
  release_port(c);
  c.fx.start_watchdog(kWatchdogCommandMs);
}

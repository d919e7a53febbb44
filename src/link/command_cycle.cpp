#include "link/command_cycle.h"

#include "common/message_box.h"
#include "link/extract_data.h"
#include "link/frames.h"
#include "common/lang_strings.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"

QString text(const CommandContext& c, int n) { return load_lang_string(c.st, n); }

int ask(const QString& body, const char* first, const char* second) {
  MessageRequest box;
  box.text = body.toStdString();
  box.button1 = first;
  box.button2 = second;
  box.icon = "info";
  return message_box().ask(box);
}

void write_log_entry(ProgramState& st, CommandLog& log, const QString& msg, int kind, bool is_err,
                     int family) {
  st.log_msg = msg;
  if (is_err) st.is_err_entry = true;
  if (uses_plus_log(family)) {
    st.log_rec_type_n = kind;
    log.listdisp_N(st);
  } else {
    st.log_rec_type = kind;
    log.listdisp(st);
  }
}

void write_log_entry(CommandContext& c, const QString& msg, int kind, bool is_err, int family) {
  write_log_entry(c.st, c.log, msg, kind, is_err, family);
}

void wait_billboard_closed(CommandContext& c) {
  if (!c.fx.billboard_visible()) return;
  c.port.wait_until([&] { return !c.fx.billboard_visible(); }, kBillboardWaitMs);
}

bool stop_marker_stream(CommandContext& c) {
  if (!c.fx.marker_stream_on()) return false;
  c.fx.toggle_marker_stream();
  wait_billboard_closed(c);
  return true;
}

bool send_fixed(CommandContext& c, std::span<const std::uint8_t> frame) {
  c.port.clear_input();
  return c.port.write(frame);
}

bool send_request(CommandContext& c) {
  const std::vector<std::uint8_t> out = std::move(c.st.tx_str);
  c.st.tx_str.clear();
  if (out.empty()) return false;
  return send_fixed(c, out);
}

WaitOutcome wait_for_reply(CommandContext& c, std::initializer_list<std::uint8_t> codes,
                           int timeout_ms) {
  return wait_for_reply(c.port, codes, timeout_ms, {kStatusAccepted, kStatusRefused}, true)
             ? WaitOutcome::Reply
             : WaitOutcome::Nothing;
}

bool interface_heard(const PortIo& port) {
  for (const Frame& f : parse_frames(port.peek_input()).frames)
    if (f.crc_ok) return true;
  return false;
}

int RxFrame::data(int k) const {
  if (k < 0 || std::size_t(k) >= bytes.size()) return -1;
  return bytes[k];
}

ReadOutcome read_reply(CommandContext& c, bool last_index, int last_position) {
  LinkState& st = c.st;
  st.rx_raw = c.port.read_all();
  const int count = int(st.rx_raw.size());
  st.n_rx = last_index ? count - 1 : count;
  const ExtractResult extracted = Extract_data(st);

  ReadOutcome out;
  out.crc_ok = extracted.copied > 0 && VARIFYCRC(st.rx_buf, 0);
  // Extract_data copies whole frames only (code, L, data, CRC, terminator), so each one lies
  // inside rx_buf; the scan walks them frame by frame and never reads a data byte as a status.
  std::size_t pos = 0;
  for (int k = 0; k < extracted.copied; ++k) {
    const std::uint8_t length = st.rx_buf[pos + 1];
    if (int(pos) > last_position) break;
    RxFrame f;
    f.pos = int(pos);
    f.status = st.rx_buf[pos];
    f.length = length;
    f.echo = st.rx_buf[pos + 2];
    f.bytes =
        std::span<const std::uint8_t>(st.rx_buf.data() + pos + 3, length > 0 ? length - 1 : 0);
    out.frames.push_back(f);
    pos += std::size_t(length) + 5;
    if (pos + 5 > st.rx_buf.size()) break;
  }
  return out;
}

void release_port(CommandContext& c) {
  c.port.clear_input();
  c.port.set_receive_threshold(kReceiveThreshold);
}

void restore_link(CommandContext& c) {
  release_port(c);
  c.fx.start_watchdog(kWatchdogCommandMs);
}

/*
 * Shared steps for exchanging a command with the device and reporting on it. A request leaves from
 * st.tx_str; a reply passes from st.rx_raw through Extract_data() to st.rx_buf, where it is
 * checked and find_block() can search it.
 */
#include "tools/command_io.h"

#include "common/message_box.h"
#include "link/extract_data.h"
#include "link/frames.h"
#include "common/lang_strings.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"

namespace tools {

bool send_request(ProgramState& st, PortIo& port) {
  if (!CRCCAL(st)) return false;
  // Drops bytes left from before, so they are not read as part of this reply.
  port.clear_input();
  const bool ok = port.write(st.tx_str);
  // Cleared even when the write failed, so a retry has to build the request again.
  st.tx_str.clear();
  return ok;
}

bool read_reply(ProgramState& st, PortIo& port) {
  st.rx_raw = port.read_all();
  st.n_rx = int(st.rx_raw.size());
  Extract_data(st);
  return VARIFYCRC(st.rx_buf, 0);
}

int find_block(const LinkState& st, int status, int echo, int last, int need) {
  const int size = int(st.rx_buf.size());
  // Both limits hold: with 10 entries, need 6 and last 5, the search stops after i = 3. need must
  // be at least 2 to keep i + 2 in range.
  for (int i = 0; i <= last && i + need < size; ++i)
    if (st.rx_buf[i] == status && st.rx_buf[i + 2] == echo) return i;
  return -1;
}

bool is_plus_family(int model_code) { return uses_plus_log(model_code); }

void write_log(ProgramState& st, CommandLog& log, const QString& text, int kind, bool error) {
  // The entry travels in st, so its fields must be set before the log call.
  st.log_msg = text;
  st.is_err_entry = error;
  if (is_plus_family(st.model_code)) {
    st.log_rec_type_n = kind;
    log.listdisp_N(st);
  } else {
    st.log_rec_type = kind;
    log.listdisp(st);
  }
}

QString T(const ProgramState& st, int n) { return load_lang_string(st, n); }

int ask(const QString& text, const QString& b1, const QString& b2, const std::string& icon) {
  MessageRequest r;
  r.text = text.toStdString();
  r.button1 = b1.toStdString();
  r.button2 = b2.toStdString();
  r.icon = icon;
  return message_box().ask(r);
}

void begin_order(ProgramState& st, PortIo& port, ToolEffects& fx, const QString& order) {
  fx.show_billboard(order);
  if (fx.marker_on()) {
    fx.toggle_marker();
    st.marker_paused = true;
    // Waits for the billboard to go after the marker is switched, but no longer than the limit; it
    // is then shown again below.
    port.wait_until([&] { return !fx.billboard_visible(); }, kBillboardWaitMs);
  }
  fx.stop_watchdog();
  fx.show_billboard(order);
  port.set_receive_threshold(0);
}

}  // namespace tools

#include "stats/stat_commands.h"

#include "common/message_box.h"
#include "link/extract_data.h"
#include "link/frames.h"
#include "link/lang_strings.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "stats/stat_protocol.h"

namespace {

constexpr int kTextOrderInProgress = 148;
constexpr int kTextReadOk = 165;
constexpr int kTextResetOk = 166;
constexpr int kTextConfirmReset = 176;
constexpr int kTextNotInterrogated = 193;
constexpr int kTextReadError = 209;
constexpr int kTextResetError = 210;

QString text(const ProgramState& st, int n) { return load_lang_string(st, n); }

int ask(const QString& t, const char* b1, const char* b2, const char* icon) {
  MessageRequest r;
  r.text = t.toStdString();
  r.button1 = b1;
  r.button2 = b2;
  r.icon = icon;
  return message_box().ask(r);
}

// True once the input holds `frames` reply frames to `code` (whole or damaged), or a refusal.
bool reply_complete(const std::vector<std::uint8_t>& input, std::uint8_t code, int frames) {
  int seen = 0;
  for (const Frame& f : parse_frames(input).frames) {
    if (f.code != kStatusReport && f.code != kStatusAccepted && f.code != kStatusRefused) continue;
    if (f.data.empty() || f.data[0] != code) continue;
    if (f.code == kStatusRefused && f.crc_ok) return true;
    if (++seen >= frames) return true;
  }
  return false;
}

// Switches a running marker stream off and waits (bounded) for its billboard to close.
void stop_marker_stream(PortIo& port, StatsEffects& fx) {
  if (!fx.marker_stream_on()) return;
  fx.toggle_marker_stream();
  port.wait_until([&] { return !fx.billboard_visible(); }, kBillboardWaitMs);
}

// Sends tx_buf and waits for the reply; the held bytes end in rx_raw and rx_buf. False when the
// request could not be written.
bool exchange(ProgramState& st, PortIo& port, std::uint8_t code, int frames) {
  if (!CRCCAL(st)) return false;
  port.clear_input();
  const bool written = port.write(st.tx_str);
  st.tx_str.clear();
  if (!written) return false;
  port.wait_until([&] { return reply_complete(port.peek_input(), code, frames); }, kReplyWaitMs);
  st.rx_raw = port.read_all();
  st.n_rx = int(st.rx_raw.size()) - 1;
  Extract_data(st);
  return true;
}

bool first_frame_ok(const ProgramState& st) { return VARIFYCRC(st.rx_buf, 0); }

void write_log(ProgramState& st, CommandLog& log, int kind) {
  if (uses_plus_log(st.model_code)) {
    st.log_rec_type_n = kind;
    log.listdisp_N(st);
  } else {
    st.log_rec_type = kind;
    log.listdisp(st);
  }
}

void error_entry(ProgramState& st, CommandLog& log, int text_no) {
  st.log_msg = text(st, text_no);
  st.is_err_entry = true;
  st.rec_cnt = {};
  write_log(st, log, 0);
}

void back_to_stream(PortIo& port) {
  port.clear_input();
  port.set_receive_threshold(kReceiveThreshold);
}

}  // namespace

StatResult read_statistics(ProgramState& st, PortIo& port, CommandLog& log, StatsEffects& fx) {
  const int frames = stat_set(st.model_code) == StatSet::Dual ? 1 : 3;
  for (;;) {
    fx.but_stat(false, false);
    fx.show_billboard(text(st, kTextOrderInProgress));
    stop_marker_stream(port, fx);
    fx.stop_watchdog();
    port.set_receive_threshold(0);
    build_stat_request(st);
    if (!exchange(st, port, kStatReadCode, frames)) return StatResult::LinkLost;

    StatRefusal refusal = StatRefusal::ReadError;
    if (first_frame_ok(st)) refusal = scan_stat_refusal(st.rx_buf);
    if (refusal == StatRefusal::NotInterrogated) {
      back_to_stream(port);
      if (ask(text(st, kTextNotInterrogated), "Yes", "No", "info") == 1) fx.interrogate();
      return StatResult::NotDone;
    }
    // A reply without the counters is no read: the counters would be logged again as new.
    if (refusal == StatRefusal::None) {
      StatCounts decoded = st;
      if (decode_stat_reply(st.rx_buf, st.model_code, decoded) == StatLayout::None)
        refusal = StatRefusal::ReadError;
      else
        static_cast<StatCounts&>(st) = decoded;
    }
    if (refusal == StatRefusal::ReadError) {
      back_to_stream(port);
      error_entry(st, log, kTextReadError);
      if (ask(text(st, kTextReadError), "Retry", "Cancel", "info") == 1) continue;
      return StatResult::NotDone;
    }

    st.log_msg = text(st, kTextReadOk);
    fx.show_billboard(st.log_msg);
    st.rec_cnt = stat_counter_texts(st);
    fx.but_stat(true, true);
    fx.start_billboard_close_timer();
    st.is_err_entry = false;
    st.log_rec_type = 9;
    log.listdisp(st);
    return StatResult::Done;
  }
}

StatResult read_stat_page(ProgramState& st, PortIo& port, CommandLog& log, StatsEffects& fx,
                          int page) {
  for (;;) {
    fx.but_stat(false, false);
    fx.show_billboard(text(st, kTextOrderInProgress));
    stop_marker_stream(port, fx);
    fx.stop_watchdog();
    port.set_receive_threshold(0);
    build_page_request(st, page);
    if (!exchange(st, port, kStatReadCode, 1)) return StatResult::LinkLost;

    StatRefusal refusal = StatRefusal::ReadError;
    if (first_frame_ok(st)) refusal = scan_stat_refusal(st.rx_buf);
    // A reply that does not hold the page's block has not read the page.
    if (refusal == StatRefusal::None && !find_page_block(st.rx_buf, page))
      refusal = StatRefusal::ReadError;
    if (refusal == StatRefusal::None) return StatResult::Done;
    back_to_stream(port);
    if (refusal == StatRefusal::NotInterrogated) {
      if (ask(text(st, kTextNotInterrogated), "Yes", "No", "info") == 1) fx.interrogate();
      return StatResult::NotDone;
    }
    st.log_msg = text(st, kTextReadError);
    st.is_err_entry = true;
    st.log_rec_type_n = 0;
    log.listdisp_N(st);
    if (ask(text(st, kTextReadError), "Retry", "Cancel", "info") == 1) continue;
    return StatResult::NotDone;
  }
}

namespace {

struct TabRead {
  std::vector<int> pages;
  int kind;
};

TabRead tab_read(int tab) {
  switch (tab) {
    case 0:
    case 1: return {{0, 1}, 61};
    case 2:
    case 3: return {{2}, 62};
    case 4:
    case 5: return {{3}, 63};
    case 6: return {{4, 5, 7, 8}, 64};
    case 7: return {{9, 10, 11, 12}, 65};
    case 8: return {{6}, 66};
  }
  return {{}, 0};
}

}  // namespace

StatResult read_statistics_N(ProgramState& st, PortIo& port, CommandLog& log, StatsEffects& fx,
                             int tab) {
  if ((tab == 4 || tab == 5) && st.par.ldmon_only_on == 0) return StatResult::NotDone;
  const TabRead tr = tab_read(tab);
  if (tr.pages.empty()) return StatResult::NotDone;

  for (int page : tr.pages) {
    const StatResult r = read_stat_page(st, port, log, fx, page);
    if (r == StatResult::LinkLost) return r;
    if (r != StatResult::Done) {
      // Values of the pages read before stay; no entry is written.
      port.set_receive_threshold(kReceiveThreshold);
      fx.but_stat(true, true);
      fx.start_watchdog(kWatchdogCommandMs);
      return StatResult::NotDone;
    }
    const std::size_t at = *find_page_block(st.rx_buf, page);
    const int n = stat_page(page).n;
    const std::span<const std::uint8_t> bytes(st.rx_buf.data() + at + 3, std::size_t(n));
    decode_page(bytes, page, st);
    // Staged where the log writer takes the entry's data bytes from.
    const int base = 19 + page_entry_offset(page);
    for (int d = 0; d < n; ++d) st.param_buf[std::size_t(base + d)] = bytes[std::size_t(d)];
  }

  fx.release_stat_button();
  st.log_msg = text(st, kTextReadOk);
  fx.show_billboard(st.log_msg);
  fx.but_stat(true, true);
  fx.start_billboard_close_timer();
  st.is_err_entry = false;
  st.log_rec_type_n = tr.kind;
  log.listdisp_N(st);
  port.clear_input();
  port.set_receive_threshold(kReceiveThreshold);
  fx.but_stat(true, true);
  fx.start_watchdog(kWatchdogCommandMs);
  return StatResult::Done;
}

StatResult reset_statistics(ProgramState& st, PortIo& port, CommandLog& log, StatsEffects& fx) {
  stop_marker_stream(port, fx);
  fx.stop_watchdog();
  if (ask(text(st, kTextConfirmReset) + "!!", "Yes", "NO", "crit") != 1) return StatResult::NotDone;

  StatResult result = StatResult::NotDone;
  for (;;) {
    fx.stop_watchdog();
    port.set_receive_threshold(0);
    fx.show_billboard(text(st, kTextOrderInProgress));
    build_reset_request(st);
    if (!exchange(st, port, kStatResetCode, 1)) return StatResult::LinkLost;

    enum class Block { None, Done, NotInterrogated, Refused } block = Block::None;
    if (!first_frame_ok(st)) {
      block = Block::Refused;
    } else {
      const auto& b = st.rx_buf;
      for (std::size_t i = 0; i <= 97 && block == Block::None; ++i) {
        if (b[i] == 4 && b[i + 2] == kStatResetCode)
          block = Block::Done;
        else if (b[i] == 5 && b[i + 2] == kStatResetCode)
          block = b[i + 3] == 79 ? Block::NotInterrogated : Block::Refused;
      }
    }
    if (block == Block::Done) {
      st.log_msg = text(st, kTextResetOk);
      fx.show_billboard(st.log_msg);
      fx.but_stat(true, true);
      fx.start_billboard_close_timer();
      st.is_err_entry = false;
      st.rec_cnt = {};
      write_log(st, log, 0);
      result = StatResult::Done;
    } else if (block == Block::NotInterrogated) {
      back_to_stream(port);
      if (ask(text(st, kTextNotInterrogated), "Yes", "No", "info") == 1) fx.interrogate();
    } else if (block == Block::Refused) {
      error_entry(st, log, kTextResetError);
      back_to_stream(port);
      if (ask(text(st, kTextResetError), "Retry", "Cancel", "info") == 1) continue;
    }
    break;
  }
  back_to_stream(port);
  fx.start_watchdog(kWatchdogCommandMs);
  return result;
}

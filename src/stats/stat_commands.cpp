#include "stats/stat_commands.h"

#include <algorithm>

#include "common/message_box.h"
#include "link/extract_data.h"
#include "link/frames.h"
#include "link/bound_question.h"
#include "link/command_cycle.h"
#include "link/interrogation.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/owed_changes.h"
#include "link/unknown_outcome.h"
#include "stats/stat_protocol.h"

namespace {

constexpr int kTextOrderInProgress = 148;
constexpr int kTextReadOk = 165;
constexpr int kTextResetOk = 166;
constexpr int kTextConfirmReset = 176;

constexpr int kTextReadError = 209;
constexpr int kTextResetError = 210;

const QString kResetName = owed_change_name(OwedChange::Kind::statistics_reset);

// True once the input holds `frames` reply frames to `code` (whole or damaged), a refusal, or
// the closing frame (status 4) after which no frame of the reply follows.
bool reply_complete(const std::vector<std::uint8_t>& input, std::uint8_t code, int frames) {
  int seen = 0;
  for (const Frame& f : parse_frames(input).frames) {
    if (f.code != kStatusReport && f.code != kStatusAccepted && f.code != kStatusRefused) continue;
    if (f.data.empty() || f.data[0] != code) continue;
    if (f.code == kStatusRefused && f.crc_ok) return true;
    if (++seen >= frames || f.code == kStatusAccepted) return true;
  }
  return false;
}

// Sends tx_buf and waits for the reply; the held bytes end in rx_raw and rx_buf. False when the
// request could not be written. Returns whether the first frame in rx_buf is whole.
bool exchange(CommandContext& c, std::uint8_t code, int frames, bool last_index, bool& crc_ok) {
  if (!complete_request_frame(c.st) || !send_request(c)) return false;
  c.port.wait_until([&] { return reply_complete(c.port.peek_input(), code, frames); },
                    kReplyWaitMs);
  crc_ok = read_reply(c, last_index, 90).crc_ok;
  return true;
}

// The implant under the wand refused the request as another implant's (what that ends, the reply's
// read has ended).
void ask_interrogation(CommandContext& c) {
  if (ask(not_the_implant_shown_text(c.st), "Yes", "No") == 1) run_interrogation(c);
}

// Each try of a read: the button held, the order shown, the stream and watchdog stopped, and
// the port set to collect the reply whole.
void begin_read(CommandContext& c) {
  c.fx.but_stat(false, false);
  c.fx.show_billboard(text(c, kTextOrderInProgress));
  stop_marker_stream(c);
  c.fx.stop_watchdog();
  c.port.set_receive_threshold(0);
}

StatResult lost(CommandContext& c) {
  c.fx.link_lost();
  return StatResult::LinkLost;
}

}  // namespace

StatResult read_statistics(CommandContext& c) {
  CommandGuard guard(c.st);
  if (!guard.acquired()) return StatResult::Busy;
  ProgramState& st = c.st;
  const int frames = stat_set(st.model_code) == StatSet::Dual ? 1 : 3;
  for (;;) {
    begin_read(c);
    build_stat_request(st);
    bool crc_ok = false;
    if (!exchange(c, kStatReadCode, frames, true, crc_ok) || !c.port.is_open()) return lost(c);

    StatRefusal refusal = crc_ok ? scan_stat_refusal(st.rx_buf) : StatRefusal::ReadError;
    if (refusal == StatRefusal::NotInterrogated) {
      release_port(c);
      ask_interrogation(c);
      return StatResult::NotDone;
    }
    // Every frame of the reply, whole and in order, or none of it is used.
    if (refusal == StatRefusal::None && !stat_reply_whole(st.rx_buf, st.model_code))
      refusal = StatRefusal::ReadError;
    // A reply without the counters is no read: the counters would be logged again as new.
    if (refusal == StatRefusal::None) {
      // Only what this reply holds: a counter the family's layout never sends is no count of
      // an earlier read (or replayed entry) carried into this read's entry.
      StatCounts decoded{};
      if (decode_stat_reply(st.rx_buf, st.model_code, decoded) == StatLayout::None)
        refusal = StatRefusal::ReadError;
      else
        static_cast<StatCounts&>(st) = decoded;
    }
    if (refusal == StatRefusal::ReadError) {
      release_port(c);
      st.rec_cnt = {};
      write_log_entry(c, text(c, kTextReadError), 0, true, st.model_code);
      if (ask(text(c, kTextReadError), "Retry", "Cancel") == 1) continue;
      return StatResult::NotDone;
    }

    c.fx.show_billboard(text(c, kTextReadOk));
    st.rec_cnt = stat_counter_texts(st);
    c.fx.but_stat(true, true);
    c.fx.start_billboard_close_timer();
    st.is_err_entry = false;
    write_log_entry(c, text(c, kTextReadOk), 9, false, st.model_code);
    st.rec_cnt = {};
    return StatResult::Done;
  }
}

StatResult read_stat_page(CommandContext& c, int page) {
  ProgramState& st = c.st;
  for (;;) {
    begin_read(c);
    build_page_request(st, page);
    bool crc_ok = false;
    if (!exchange(c, kStatReadCode, 1, true, crc_ok) || !c.port.is_open()) return lost(c);

    StatRefusal refusal = crc_ok ? scan_stat_refusal(st.rx_buf) : StatRefusal::ReadError;
    // A reply that does not hold the page's block has not read the page.
    if (refusal == StatRefusal::None && !find_page_block(st.rx_buf, page))
      refusal = StatRefusal::ReadError;
    if (refusal == StatRefusal::None) return StatResult::Done;
    release_port(c);
    if (refusal == StatRefusal::NotInterrogated) {
      ask_interrogation(c);
      return StatResult::NotDone;
    }
    write_log_entry(c, text(c, kTextReadError), 0, true, st.model_code);
    if (ask(text(c, kTextReadError), "Retry", "Cancel") == 1) continue;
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
    case 1:
      return {{0, 1}, 61};
    case 2:
    case 3:
      return {{2}, 62};
    case 4:
    case 5:
      return {{3}, 63};
    case 6:
      return {{4, 5, 7, 8}, 64};
    case 7:
      return {{9, 10, 11, 12}, 65};
    case 8:
      return {{6}, 66};
  }
  return {{}, 0};
}

void end_tab_read(CommandContext& c) {
  c.port.set_receive_threshold(kReceiveThreshold);
  c.fx.but_stat(true, true);
  c.fx.start_watchdog(kWatchdogCommandMs);
}

}  // namespace

StatResult read_plus_statistics(CommandContext& c, int tab) {
  ProgramState& st = c.st;
  if ((tab == 4 || tab == 5) && st.pm.ldmon_only_on == 0) return StatResult::NotDone;
  const TabRead tr = tab_read(tab);
  if (tr.pages.empty()) return StatResult::NotDone;
  CommandGuard guard(st);
  if (!guard.acquired()) return StatResult::Busy;

  // The entry's data bytes are staged apart: the parameter image stays the implant's (the
  // marker channel and every later entry read it).
  st.stat_entry_data.fill(0);
  // The pages' values are staged too and become the statistics only once every page of the
  // tab has been read: a read that stops part-way leaves nothing a window or report would show
  // as read (episodes with no end, counts of one page beside another read's).
  StatCounts_N staged = st;
  const int session = st.implant_session;
  for (int page : tr.pages) {
    // Urgent comes first: a read of several pages ends between two of them, as a read cut short
    // ends (no entry, the statistics as they were), and the urgent set goes out.
    if (st.urgent_waits) {
      st.stat_entry_data.fill(0);
      c.fx.start_billboard_close_timer();
      release_port(c);
      end_tab_read(c);
      return StatResult::NotDone;
    }
    const StatResult r = read_stat_page(c, page);
    if (r == StatResult::LinkLost) {
      st.stat_entry_data.fill(0);
      return r;
    }
    // Its "Interrogate?" read another implant: the commands are the ones its read set.
    if (st.implant_session != session) {
      st.stat_entry_data.fill(0);
      return StatResult::NotDone;
    }
    if (r != StatResult::Done) {
      // No entry is written, and the statistics stay as they were before the read.
      st.stat_entry_data.fill(0);
      end_tab_read(c);
      return StatResult::NotDone;
    }
    const std::size_t at = *find_page_block(st.rx_buf, page);
    const int n = stat_page(page).n;
    const std::span<const std::uint8_t> bytes(st.rx_buf.data() + at + 3, std::size_t(n));
    decode_page(bytes, page, staged);
    std::copy(bytes.begin(), bytes.end(),
              st.stat_entry_data.begin() + page_entry_offset(page));
  }
  static_cast<StatCounts_N&>(st) = staged;

  c.fx.show_billboard(text(c, kTextReadOk));
  c.fx.but_stat(true, true);
  c.fx.start_billboard_close_timer();
  st.is_err_entry = false;
  write_log_entry(c, text(c, kTextReadOk), tr.kind, false, st.model_code);
  st.stat_entry_data.fill(0);
  c.port.clear_input();
  end_tab_read(c);
  return StatResult::Done;
}

StatResult reset_statistics(CommandContext& c) {
  CommandGuard guard(c.st);
  if (!guard.acquired()) return StatResult::Busy;
  ProgramState& st = c.st;
  stop_marker_stream(c);
  c.fx.stop_watchdog();
  // The reset is built and addressed before it is asked for: Yes sends it to the implant it was
  // asked for, whatever was read above the question meanwhile, and another implant refuses it.
  build_reset_request(st);
  const auto request = st.tx_buf;
  MessageRequest confirm;
  confirm.text = (text(c, kTextConfirmReset) + "!!").toStdString();
  confirm.button1 = "Yes";
  confirm.button2 = "NO";
  confirm.icon = "crit";
  confirm.confirms_change = true;  // it erases the implant's counters
  if (ask_for_implant_in_hand(st, confirm, kResetName) != BoundAnswer::first) return StatResult::NotDone;

  StatResult result = StatResult::NotDone;
  // Whether the values were confirmed before this reset: only a doubt this reset raised itself
  // is taken back by its own confirmed outcome.
  const bool confirmed_before = !st.implant_unconfirmed;
  bool left_unknown = false;
  for (;;) {
    c.fx.stop_watchdog();
    c.port.set_receive_threshold(0);
    c.fx.show_billboard(text(c, kTextOrderInProgress));
    st.tx_buf = request;
    bool crc_ok = false;
    // Written before sent: from here the implant may have cleared its counters, until the answer
    // says what it did (or its outcome is filed as unknown).
    ChangeOnWire on_wire(st, OwedChange::Kind::statistics_reset);
    if (!exchange(c, kStatResetCode, 1, false, crc_ok)) return lost(c);
    if (!c.port.is_open()) {
      // The request went out and the port went: the counters may be erased or not.
      note_unknown_outcome(st, c.log, kResetName);
      on_wire.settle();
      return lost(c);
    }

    // Only a whole acceptance or a whole refusal tells what the implant did; a damaged answer,
    // or none, leaves it unknown.
    const ResetReply block = crc_ok ? scan_reset_reply(st.rx_buf) : ResetReply::None;
    if (block == ResetReply::None) {
      note_unknown_outcome(st, c.log, kResetName);
      on_wire.settle();
      left_unknown = true;
      release_port(c);
      if (ask_retry_change(
              unknown_outcome_text(text(c, kTextResetError), MayHaveHappened::CountersReset)) == 1)
        continue;
      c.fx.but_stat(false, true);
      break;
    }
    if (block == ResetReply::Done) {
      // The implant confirms the reset: what a lost answer of an earlier try left open is known.
      if (left_unknown && confirmed_before) st.implant_unconfirmed = false;
      c.fx.show_billboard(text(c, kTextResetOk));
      c.fx.but_stat(true, true);
      c.fx.start_billboard_close_timer();
      st.is_err_entry = false;
      st.rec_cnt = {};
      write_log_entry(c, text(c, kTextResetOk), 0, false, st.model_code);
      on_wire.settle();
      result = StatResult::Done;
    } else if (block == ResetReply::NotInterrogated) {
      on_wire.settle();
      release_port(c);
      ask_interrogation(c);
    } else if (block == ResetReply::Refused) {
      st.rec_cnt = {};
      write_log_entry(c, text(c, kTextResetError), 0, true, st.model_code);
      on_wire.settle();
      release_port(c);
      MessageRequest box;
      box.text = text(c, kTextResetError).toStdString();
      box.button1 = "Retry";
      box.button2 = "Cancel";
      box.retry_changes_implant = true;
      if (message_box().ask(box) == 1) continue;
    }
    break;
  }
  restore_link(c);
  return result;
}

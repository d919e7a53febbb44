#include "tools/implant_clock.h"

#include <algorithm>

#include "common/families.h"
#include "common/lang_strings.h"
#include "link/command_cycle.h"
#include "link/entry_room.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"
#include "link/unknown_outcome.h"

namespace tools {

namespace {
constexpr std::uint8_t kReadCode = 98, kSetCode = 97;
constexpr int kTextSetDateTime = 114, kTextOk = 127, kTextOrder = 148, kTextReading = 167;
constexpr int kTextNotInterrogated = 194;
constexpr int kTextReadError = 211, kTextSetError = 212;
constexpr std::uint8_t kClockReplyLength = 7;  // echo and six fields
constexpr std::uint8_t kSetAcceptLength = 1;   // the acceptance of a set carries the echo only
const QString kSetName = QStringLiteral("Date & Time Set");

std::vector<std::uint8_t> head(std::uint8_t code, const ModelState& st) {
  return {code,
          0,
          39,
          3,
          3,
          5,
          3,
          std::uint8_t(st.model_id_var),
          std::uint8_t(st.sn_hi),
          std::uint8_t(st.sn_lo),
          1,
          1,
          1,
          244};
}

void put(ProgramState& st, const std::vector<std::uint8_t>& req) {
  std::copy(req.begin(), req.end(), st.tx_buf.begin());
}

QString blank_num(int n) { return " " + QString::number(n); }

constexpr std::uint8_t kRefusedByAnother = 79;  // 'O': the implant under the wand is not the one addressed

// A read or set refused by another pacemaker than the one addressed: the box offers to read the
// one under the wand.
ClockOutcome refused_by_another(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log) {
  // The refusal confirms no implant: the one shown may not be under the wand, so neither this
  // entry nor any after it is filed under it until a read names who is there.
  st.answered_implant.reset();
  write_log_entry(st, log, load_lang_string(st, kTextNotInterrogated), 0, true, st.model_code);
  port.clear_input();
  port.set_receive_threshold(kReceiveThreshold);
  if (ask(not_the_implant_shown_text(st), "Yes", "No") == 1) fx.interrogate();
  return ClockOutcome::NotInterrogated;
}
}  // namespace

std::optional<int> clock_year_byte(int y) {
  if (y >= 1900 && y <= 1999) return y - 1900;
  if (y >= 2000 && y <= 2099) return y - 2000;
  if (y >= 3000 && y <= 3099) return y - 3000;
  return std::nullopt;
}

std::vector<std::uint8_t> clock_read_request(const ModelState& st) {
  auto b = head(kReadCode, st);
  b.insert(b.end(), {209, 2, 6});
  b[1] = std::uint8_t(b.size() - 2);
  return b;
}

std::optional<std::vector<std::uint8_t>> clock_set_request(const ModelState& st,
                                                           const QDateTime& now) {
  const QTime t = now.time();
  const QDate d = now.date();
  const auto year = clock_year_byte(d.year());
  if (!year) return std::nullopt;
  auto b = head(kSetCode, st);
  b.insert(b.end(), {210,
                     1,
                     6,
                     1,
                     244,
                     std::uint8_t(t.second()),
                     std::uint8_t(t.minute()),
                     std::uint8_t(t.hour()),
                     std::uint8_t(d.day()),
                     std::uint8_t(d.month()),
                     std::uint8_t(*year),
                     3,
                     6,
                     4,
                     17,
                     6,
                     1,
                     1,
                     1,
                     244,
                     54,
                     3,
                     1,
                     5,
                     1,
                     6});
  b[1] = std::uint8_t(b.size() - 2);
  return b;
}

QString implant_clock_text(const std::uint8_t* b) {
  return blank_num(b[3]) + "/" + blank_num(b[4]) + "/" + blank_num(b[5]) + "--" + blank_num(b[2]) +
         ":" + blank_num(b[1]) + ":" + blank_num(b[0]);
}

QString implant_clock_entry(const ProgramState& st, const std::uint8_t* b, int room) {
  const QString whole =
      "Date & Time  " + load_lang_string(st, kTextReading) + " OK(" + implant_clock_text(b) + ")";
  if (whole.size() <= room) return whole;
  const auto n = [](int v) { return QString::number(v); };
  return "Date & Time " + load_lang_string(st, kTextOk) + "(" + n(b[3]) + "/" + n(b[4]) + "/" +
         n(b[5]) + "--" + n(b[2]) + ":" + n(b[1]) + ":" + n(b[0]) + ")";
}

QString pc_clock_text(const QDateTime& now) {
  return now.toString("dd/MM/yy") + "--" + now.toString("HH:mm:ss");
}

ClockOutcome read_implant_clock(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                                QString& clock_text) {
  CommandGuard guard(st);
  if (!guard.acquired()) return ClockOutcome::Busy;
  ClockOutcome outcome = ClockOutcome::Done;
  for (;;) {
    stop_marker_stream(port, fx);
    fx.stop_watchdog();
    port.set_receive_threshold(0);
    st.tx_str.clear();
    if (!is_plus_family(st.model_code)) {
      // Only the plus families keep a clock: nothing is sent.
      port.set_receive_threshold(kReceiveThreshold);
      outcome = ClockOutcome::NotSent;
      break;
    }
    put(st, clock_read_request(st));
    if (!complete_request_frame(st) || !send_request(st, port)) {
      fx.link_lost();
      return ClockOutcome::LinkLost;
    }
    wait_for_reply(port, {kReadCode}, kReplyWaitMs);
    if (!port.is_open()) {
      fx.link_lost();
      return ClockOutcome::LinkLost;
    }
    // Reply frames are looked for from the start of rx_buf up to position 100.
    const ReadOutcome reply = read_reply(st, port, false, 100);
    if (!reply.crc_ok) {
      port.clear_input();
      port.set_receive_threshold(kReceiveThreshold);
      // Logged whatever the answer: a read given up is a failure too.
      write_log_entry(st, log, load_lang_string(st, kTextReadError), 0, true, st.model_code);
      if (ask(load_lang_string(st, kTextReadError), "Retry", "Cancel") == 1) continue;
      outcome = ClockOutcome::Failed;
      break;
    }
    const RxFrame* refused_frame = find_frame(reply, kStatusRefused, kReadCode);
    const RxFrame* accepted_frame = find_frame(reply, kStatusAccepted, kReadCode);
    const int refused = refused_frame ? refused_frame->pos : -1;
    const int accepted = accepted_frame ? accepted_frame->pos : -1;
    // The accepted reply is the echo and the six clock fields: a shorter or longer one is read
    // as the error a refusal is.
    const bool refusal = refused >= 0 && (accepted < 0 || refused < accepted);
    const bool not_whole =
        !refusal && accepted >= 0 && st.rx_buf[std::size_t(accepted) + 1] != kClockReplyLength;
    if (refusal && st.rx_buf[std::size_t(refused) + 3] == kRefusedByAnother) {
      outcome = refused_by_another(st, port, fx, log);
      break;
    }
    if (refusal || not_whole) {
      port.clear_input();
      port.set_receive_threshold(kReceiveThreshold);
      write_log_entry(st, log, load_lang_string(st, kTextReadError), 0, true, st.model_code);
      if (ask(load_lang_string(st, kTextReadError), "Retry", "Cancel") == 1) continue;
      outcome = refusal ? ClockOutcome::Refused : ClockOutcome::Failed;
      break;
    }
    port.clear_input();
    port.set_receive_threshold(kReceiveThreshold);
    if (accepted < 0) {
      // A whole frame that answers something else: the read failed, and says so.
      write_log_entry(st, log, load_lang_string(st, kTextReadError), 0, true, st.model_code);
      if (ask(load_lang_string(st, kTextReadError), "Retry", "Cancel") == 1) continue;
      outcome = ClockOutcome::Failed;
      break;
    }
    clock_text = implant_clock_text(&st.rx_buf[std::size_t(accepted) + 3]);
    write_log_entry(st, log,
                    implant_clock_entry(st, &st.rx_buf[std::size_t(accepted) + 3],
                                        entry_message_room(st.model_code)),
                    0, false, st.model_code);
    break;
  }
  fx.start_watchdog(kWatchdogCommandMs);
  return outcome;
}

ClockOutcome set_implant_clock(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                               const std::function<QDateTime()>& now) {
  CommandGuard guard(st);
  if (!guard.acquired()) return ClockOutcome::Busy;
  ClockOutcome outcome = ClockOutcome::Done;
  for (;;) {
    begin_order(st, port, fx, load_lang_string(st, kTextOrder));
    const auto req = clock_set_request(st, now());
    if (!req) {
      // A PC year without a two-digit year byte: refused before anything is sent.
      port.set_receive_threshold(kReceiveThreshold);
      ask(load_lang_string(st, kTextSetError), "OK");
      outcome = ClockOutcome::NotSent;
      break;
    }
    put(st, *req);
    if (!complete_request_frame(st) || !send_request(st, port)) {
      fx.link_lost();
      return ClockOutcome::LinkLost;
    }
    wait_for_reply(port, {kSetCode}, kReplyWaitMs);
    if (!port.is_open()) {
      // The request went out and the port went: the implant may hold the new time.
      note_unknown_outcome(st, log, kSetName);
      fx.link_lost();
      return ClockOutcome::LinkLost;
    }
    const ReadOutcome reply = read_reply(st, port, false, 98);
    const RxFrame* accepted_frame = find_frame(reply, kStatusAccepted, kSetCode);
    const RxFrame* refused_frame = find_frame(reply, kStatusRefused, kSetCode);
    const int accepted = accepted_frame ? accepted_frame->pos : -1;
    const int refused = refused_frame ? refused_frame->pos : -1;
    const bool refusal = refused >= 0 && (accepted < 0 || refused < accepted);
    if (!reply.crc_ok || (!refusal && (accepted < 0 || accepted_frame->length != kSetAcceptLength))) {
      // No whole answer, damaged, or an acceptance of another shape: the implant may hold the
      // new time or not.
      note_unknown_outcome(st, log, kSetName);
      port.clear_input();
      port.set_receive_threshold(kReceiveThreshold);
      if (ask_retry_change(unknown_outcome_text(load_lang_string(st, kTextSetError),
                                                MayHaveHappened::ClockSet)) == 1)
        continue;
      outcome = ClockOutcome::Failed;
      break;
    }
    if (!refusal) {
      const QString text = load_lang_string(st, kTextSetDateTime) + load_lang_string(st, kTextOk);
      fx.show_billboard(text);
      write_log_entry(st, log, text, 0, false, st.model_code);
      break;
    }
    st.marker_paused = false;
    if (st.rx_buf[std::size_t(refused) + 3] == kRefusedByAnother) {
      outcome = refused_by_another(st, port, fx, log);
      break;
    }
    write_log_entry(st, log, load_lang_string(st, kTextSetError), 0, true, st.model_code);
    port.clear_input();
    port.set_receive_threshold(kReceiveThreshold);
    if (ask_retry_change(load_lang_string(st, kTextSetError)) == 1) continue;
    outcome = ClockOutcome::Refused;
    break;
  }
  // After an unknown outcome only Interrogate and Urgent are offered (the window holds to that).
  fx.but_stat(true, true);
  fx.start_billboard_close_timer();
  port.clear_input();
  port.set_receive_threshold(kReceiveThreshold);
  fx.start_watchdog(kWatchdogCommandMs);
  return outcome;
}

}  // namespace tools

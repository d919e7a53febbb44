#include "tools/temp_pacing.h"

#include <algorithm>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/numbers.h"
#include "common/owed_temp_pacing.h"
#include "link/command_cycle.h"
#include "link/frames.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"
#include "link/unknown_outcome.h"

namespace tools {

namespace {
constexpr std::uint8_t kStartCode = 25;
constexpr int kToolbarTemporary = 8;
constexpr int kTextProgram = 102, kTextTemporary = 107, kTextEnd = 147, kTextOn = 174;
constexpr int kTextModeRefused = 175, kTextError = 208;
constexpr int kEndPauseMs = 500;

// A whole, CRC-valid block that echoes the start request, whatever its status, in the tail kept
// from the last read and what has come since.
bool has_start_block(const std::vector<std::uint8_t>& kept, const std::vector<std::uint8_t>& input) {
  std::vector<std::uint8_t> bytes = kept;
  bytes.insert(bytes.end(), input.begin(), input.end());
  for (const Frame& f : parse_frames(bytes).frames)
    if (f.crc_ok && !f.data.empty() && f.data[0] == kStartCode &&
        (f.code == 3 || f.code == 4 || f.code == 5))
      return true;
  return false;
}
}  // namespace

bool temp_rate_single_rr(int c) { return is_single_rr_family(c); }
int temp_rate_count(int) { return 45; }
bool temp_rate_offered(int c, int k) { return k >= 0 && k < temp_rate_count(c); }

ScreenTwips temp_rate_list_at(const TempRateListPlace& p) {
  ScreenTwips at;
  at.left = (p.button_left_px + p.panel_left_px) * p.twips_px_x + p.window_left_twips + p.mouse_x - 600;
  at.top = p.button_top_px + p.toolbar_height_px + p.panel_top_px + p.window_top_twips + p.mouse_y + 600;
  return at;
}

int temp_rate_bpm(int c, int k) {
  if (!temp_rate_single_rr(c)) return 80 + 5 * k;
  if (k <= 74) return 32 + 2 * k;
  if (k <= 87) return 180 + 5 * (k - 74);
  if (k <= 93) return 245 + 10 * (k - 87);
  return 305 + 15 * (k - 93);
}

int temp_rate_code_for(int c, int k) {
  if (temp_rate_single_rr(c)) return k;
  const double t = 60000.0 / (80 + 5 * k);
  if (is_dual_rr_family(c) || is_plus_family(c)) return 255 - int(num::Int(t / 7.8125));
  if (is_dual_family(c)) return int(num::Int(t / 15.625));
  return int(num::Int(t / 7.8125 - 3));
}

std::vector<std::uint8_t> temp_pacing_request(const ProgramState& st, bool atrium) {
  const auto rate = std::uint8_t(st.temp_rate_code);
  std::vector<std::uint8_t> b = {kStartCode,
                                 46,
                                 39,
                                 3,
                                 3,
                                 5,
                                 3,
                                 std::uint8_t(st.model_id_var),
                                 std::uint8_t(st.sn_hi),
                                 std::uint8_t(st.sn_lo),
                                 1,
                                 2,
                                 1,
                                 244,
                                 std::uint8_t(atrium && is_plus_family(st.model_code) ? 164 : 165),
                                 rate,
                                 3,
                                 1,
                                 5,
                                 1,
                                 rate,
                                 1,
                                 1,
                                 1,
                                 244,
                                 54,
                                 3,
                                 1,
                                 5,
                                 1,
                                 6,
                                 16,
                                 54,
                                 3,
                                 1,
                                 5,
                                 1,
                                 6,
                                 16,
                                 54,
                                 3,
                                 1,
                                 5,
                                 1,
                                 6,
                                 13,
                                 6,
                                 36};
  return b;
}

std::vector<std::uint8_t> temp_pacing_end_request(int c) {
  return {std::uint8_t(is_dual_family(c) ? 29 : 26), 3, 12, 0, 0};
}

bool temp_mode_refused(const ProgramState& st, const QString& mode_caption) {
  if (is_plus_family(st.model_code)) {
    const int m = st.par.mode_idx;
    return m == 2 || m == 3 || m == 6 || m == 7 || m == 12 || m >= 14;
  }
  static const char* const kRefused[] = {"OVO", "OAO", "AOOR", "AATR", "AAIR",
                                         "ODO", "AOO", "AAT",  "AAI"};
  return std::any_of(std::begin(kRefused), std::end(kRefused),
                     [&](const char* m) { return mode_caption == m; });
}

TempPacing::TempPacing(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                       TempPacingView& view)
    : st_(st), port_(port), fx_(fx), log_(log), view_(view) {}

namespace {
const QString kPacingName = QStringLiteral("Temporary Pacing");
}  // namespace

QString temp_pacing_program_key_text() {
  return QStringLiteral(
      "Temporary pacing is running: the wand's Program key is not taken. Press Cancel in the "
      "temporary pacing window to end pacing, then program.");
}

QString temp_rate_not_offered_text() {
  return QStringLiteral(
      "The temporary rate shown is not one this pacemaker offers: nothing was sent. "
      "Choose the rate again.");
}

QString temp_pacing_kept_text(bool refused) {
  // A refusal is an answer: the interface is there, and the end can be sent again at once.
  if (refused)
    return QStringLiteral(
        "Temporary pacing could not be ended: the end was refused, and the implant may still pace "
        "at the temporary rate. Put the wand over the pacemaker, open Temporary pacing and press "
        "Cancel to send the end again.");
  return QStringLiteral(
      "Temporary pacing could not be ended: the implant may still pace at the temporary rate. "
      "When the interface answers again, open Temporary pacing and press Cancel.");
}

void TempPacing::load() {
  end_pacing_caption = "Exit";
  op_atr_visible = op_vtr_visible = false;
  tempprg_enabled = !(st_.sn_hi == 255 && st_.sn_lo == 255);
  temprt_enabled = end_pacing_enabled = true;
  // An earlier end that did not get through can be sent again from here.
  if (st_.temp_end_outstanding) end_pacing_caption = "Cancel";
  const int c = st_.model_code;
  if (is_plus_family(c)) {
    op_atr = op_vtr = false;
    const int m = st_.par.mode_idx;
    if (m < 2 || m == 9) {
      op_vtr_visible = op_vtr = true;
    } else if (m == 4 || m == 5) {
      op_atr_visible = op_atr = true;
    } else if (m == 8 || m == 10 || m == 11 || m == 13) {
      op_atr_visible = op_vtr_visible = op_vtr = true;
    }
  }
  choose_rate(14);
}

void TempPacing::choose_rate(int k) {
  const int c = st_.model_code;
  if (!temp_rate_offered(c, k)) return;  // no such rate: the choice is refused
  chosen_ = k;
  st_.temp_rate_idx = k;
  st_.temp_rate_code = temp_rate_code_for(c, k);
  temprt_caption = QString::number(temp_rate_bpm(c, k)) + " BPM";
  view_.refresh();
}

void TempPacing::rate_picked() {
  const int k = st_.temp_rate_idx;
  if (temp_rate_offered(st_.model_code, k)) {
    choose_rate(k);
    return;
  }
  st_.temp_rate_idx = chosen_;
  st_.temp_rate_code = temp_rate_code_for(st_.model_code, chosen_);
  view_.refresh();
}

std::vector<Frame> TempPacing::take_frames(const std::vector<std::uint8_t>& batch) {
  carry_.insert(carry_.end(), batch.begin(), batch.end());
  FrameSplit split = parse_frames(carry_);
  carry_.erase(carry_.begin(), carry_.begin() + std::ptrdiff_t(split.consumed));
  if (carry_.size() > kLongestFrameCarry) carry_.clear();
  return std::move(split.frames);
}

TempPacing::Batch TempPacing::scan_batch(const std::vector<Frame>& frames, std::uint8_t& reason1,
                                         std::uint8_t& reason2) {
  // Only whole, CRC-valid blocks that echo the start request count. The interface reports
  // pacing with every stream pair: a stop read behind the reports of the pairs before it is the
  // news, and ends the run.
  Batch found = Batch::None;
  for (const Frame& f : frames) {
    if (!f.crc_ok || f.data.empty() || f.data[0] != kStartCode) continue;
    if (f.code == 5) {
      reason1 = f.data.size() > 1 ? f.data[1] : 0;
      reason2 = f.data.size() > 2 ? f.data[2] : 0;
      return Batch::Stop;
    }
    if (f.code == 3) found = Batch::Pacing;
  }
  return found;
}

void TempPacing::pass_wand_keys(const std::vector<Frame>& frames) {
  for (const Frame& f : frames) {
    const LinkEvent e = f.crc_ok ? classify_event(f) : LinkEvent::None;
    if (e == LinkEvent::InterrogateKey || e == LinkEvent::ProgramKey) fx_.wand_key_read(f);
  }
}

void TempPacing::end_run() {
  temprt_enabled = tempprg_enabled = true;
  end_pacing_enabled = true;
  end_pacing_caption = st_.temp_end_outstanding ? "Cancel" : "Exit";
  fx_.set_toolbar_pressed(kToolbarTemporary, false);
  fx_.but_stat(true, true);
  view_.bring_to_front();
  fx_.start_watchdog(kWatchdogCommandMs);
  port_.clear_input();
  port_.set_receive_threshold(kReceiveThreshold);
  running_ = false;
  view_.refresh();
}

void TempPacing::on_start_temp_pacing_clicked() {
  if (running_) return;  // one start at a time
  CommandGuard guard(st_);
  if (!guard.acquired()) return;
  ReentryCount::Scope busy(reentry_);
  view_.close_rate_picker();
  stop_marker_stream(port_, fx_);
  on_entry_ = false;
  ended_ = false;
  end_requested_ = false;
  for (;;) {
    carry_.clear();  // nothing read before this start belongs to its run
    fx_.stop_watchdog();
    port_.set_receive_threshold(0);
    // Only a rate of this family's list, with this family's code for it, reaches the implant.
    const int k = st_.temp_rate_idx;
    if (!temp_rate_offered(st_.model_code, k) ||
        st_.temp_rate_code != temp_rate_code_for(st_.model_code, k) ||
        temprt_caption != QString::number(temp_rate_bpm(st_.model_code, k)) + " BPM") {
      choose_rate(temp_rate_offered(st_.model_code, k) ? k : 14);
      ask(temp_rate_not_offered_text(), "OK", "", "excl");
      end_run();
      return;
    }
    if (temp_mode_refused(st_, fx_.mode_caption())) {
      ask(load_lang_string(st_, kTextModeRefused), "OK");
      end_run();
      return;
    }
    running_ = true;
    fx_.but_stat(false, false);
    fx_.set_toolbar_pressed(kToolbarTemporary, true);
    tempprg_enabled = temprt_enabled = end_pacing_enabled = false;
    view_.refresh();
    const auto req = temp_pacing_request(st_, op_atr);
    std::copy(req.begin(), req.end(), st_.tx_buf.begin());
    fx_.show_billboard(load_lang_string(st_, kTextOn));
    fx_.start_billboard_close_timer();
    if (!complete_request_frame(st_)) {
      running_ = false;
      fx_.link_lost();
      return;
    }
    // Written before sent: from here the interface may pace until it is told to stop, owed to this
    // implant, on disk.
    owe_temp_pacing(st_);
    if (!send_request(st_, port_)) {
      running_ = false;
      fx_.link_lost();
      return;
    }
    // The input was cleared before the request went out: what has come since may be its reply
    // already (a refusal among it), so nothing is dropped here.

    bool retry = false;
    for (;;) {
      port_.wait_until(
          [&] {
            return ended_ || end_requested_ || st_.urgent_waits || has_start_block(carry_, port_.peek_input());
          },
          kReplyWaitMs);
      // Urgent comes first: pacing ends as the clinician's Cancel ends it (its end logged), then
      // the urgent set goes out.
      if (st_.urgent_waits) end_requested_ = true;
      if (ended_ || end_requested_) break;  // Cancel or the window closed while this wait ran
      std::uint8_t r1 = 0, r2 = 0;
      const std::vector<Frame> frames = take_frames(port_.read_all());
      pass_wand_keys(frames);
      const Batch b = scan_batch(frames, r1, r2);
      if (b == Batch::Pacing) {
        st_.temp_reply_seen = true;
        if (!on_entry_) {
          on_entry_ = true;
          write_log_entry(st_, log_, load_lang_string(st_, kTextOn) + "(" + temprt_caption + ")",
                          is_plus_family(st_.model_code) ? 7 : 0, false, st_.model_code);
        }
        end_pacing_enabled = true;
        end_pacing_caption = "Cancel";
        view_.flash_caption();
        view_.bring_to_front();
        view_.refresh();
        st_.temp_reply_seen = false;
        continue;
      }
      if (b == Batch::Stop) {
        // The interface has stopped pacing itself.
        settle_temp_pacing(st_);
        st_.temp_reply_seen = false;
        tempprg_enabled = end_pacing_enabled = temprt_enabled = true;
        if (r1 == 79) {
          refused_as_another_implant(st_);
          port_.clear_input();
          port_.set_receive_threshold(kReceiveThreshold);
          if (ask(not_the_implant_shown_text(st_), "Yes", "No", "crit") == 1)
            fx_.interrogate();
        } else if (r2 == 36) {
          end_pacing_caption = "Exit";
          fx_.show_billboard(load_lang_string(st_, kTextEnd));
          fx_.start_billboard_close_timer();
        } else {
          write_log_entry(st_, log_, load_lang_string(st_, kTextError), 0, true, st_.model_code);
          port_.clear_input();
          port_.set_receive_threshold(kReceiveThreshold);
          if (ask_retry_change(load_lang_string(st_, kTextError), "crit") == 1) {
            end_pacing_caption = "Exit";
            retry = true;
          }
        }
      }
      break;
    }
    if (!retry || end_requested_) break;
  }
  // Neither a stop from the interface nor an accepted end: pacing state unknown (no reply, a
  // batch without a pacing block), or the user asked for the end: the implant is told to stop,
  // from here, inside this exchange.
  if (!ended_ && st_.temp_end_outstanding) send_end();
  end_run();
}

void TempPacing::end_temp_prog() {
  ReentryCount::Scope busy(reentry_);
  if (running_) {
    // The start waits in its own exchange: it sends the end as soon as its wait returns.
    end_requested_ = true;
    return;
  }
  fx_.but_stat(true, true);
  port_.clear_input();
  if (!running_ && end_pacing_caption == "Exit") {
    port_.set_receive_threshold(kReceiveThreshold);
    fx_.set_toolbar_pressed(kToolbarTemporary, false);
    view_.unload_window();
    return;
  }
  send_end();
}

void TempPacing::send_end() {
  ReentryCount::Scope busy(reentry_);
  // Inside a running start the start holds the gate and this joins it; otherwise this takes it.
  CommandGuard guard(st_);
  if (!guard.acquired()) return;
  const auto req = temp_pacing_end_request(st_.model_code);
  bool accepted = false;
  bool refused = false;
  for (;;) {
    // The receive event stays off until the end reply has been read, so the stream handler
    // cannot take it.
    port_.set_receive_threshold(0);
    fx_.stop_watchdog();
    const std::uint8_t alone = 255;
    port_.write(std::span(&alone, 1));
    port_.wait_until([] { return false; }, kEndPauseMs);
    temprt_enabled = tempprg_enabled = true;
    end_pacing_caption = "Exit";
    view_.refresh();
    std::copy(req.begin(), req.end(), st_.tx_buf.begin());
    if (!complete_request_frame(st_) || !send_request(st_, port_)) {
      ended_ = true;
      // The message names Cancel: the window shows it before the message is read.
      end_pacing_caption = "Cancel";
      view_.refresh();
      note_unknown_outcome(st_, log_, kPacingName);
      ask(temp_pacing_kept_text(), "OK", "", "crit");
      if (!st_.is_closing) fx_.link_lost();
      return;
    }
    // Not cleared again: a loaded machine may be held up here until after the reply has come.
    wait_for_reply(port_, {req[0]}, kReplyWaitMs, {kStatusAccepted, kStatusRefused});
    refused = false;
    for (const Frame& f : parse_frames(port_.read_all()).frames) {
      if (f.crc_ok && f.code == 5 && !f.data.empty() && f.data[0] == req[0]) refused = true;
      if (f.crc_ok && f.code == 4 && !f.data.empty() && f.data[0] == req[0]) {
        accepted = true;
        write_log_entry(st_, log_, load_lang_string(st_, kTextEnd), is_plus_family(st_.model_code) ? 7 : 0,
                        false, st_.model_code);
        fx_.show_billboard(load_lang_string(st_, kTextEnd));
        fx_.start_billboard_close_timer();
      }
    }
    if (accepted) break;
    // Refused, damaged or unanswered: the user may send it again.
    write_log_entry(st_, log_, load_lang_string(st_, kTextError), 0, true, st_.model_code);
    port_.set_receive_threshold(kReceiveThreshold);
    if (!port_.is_open()) break;  // the interface has gone: no Retry to offer
    if (ask_retry_change(load_lang_string(st_, kTextError), "crit") != 1) break;
  }
  ended_ = true;
  if (accepted) {
    settle_temp_pacing(st_);
  } else {
    end_pacing_caption = "Cancel";
    view_.refresh();
    // A refusal leaves the implant pacing; without a whole answer nobody knows.
    if (!refused) note_unknown_outcome(st_, log_, kPacingName);
    ask(temp_pacing_kept_text(refused), "OK", "", "crit");
    if (!port_.is_open() && !st_.is_closing) {
      fx_.link_lost();
      return;
    }
  }
  view_.refresh();
  port_.set_receive_threshold(kReceiveThreshold);
  fx_.start_watchdog(kWatchdogCommandMs);
}

void TempPacing::unload() {
  ReentryCount::Scope busy(reentry_);
  fx_.set_toolbar_pressed(kToolbarTemporary, false);
  if (running_)
    end_requested_ = true;  // the running start sends the end once its wait returns
  else if (end_pacing_caption != "Exit")
    send_end();
  fx_.but_stat(true, true);
  view_.close_rate_picker();
}

void TempPacing::end_owed() {
  ReentryCount::Scope busy(reentry_);
  if (running_ || !st_.temp_end_outstanding) return;
  send_end();
}

QString temp_window_caption(const ProgramState& st) {
  return load_lang_string(st, kTextTemporary) + " " + load_lang_string(st, kTextProgram);
}

}  // namespace tools

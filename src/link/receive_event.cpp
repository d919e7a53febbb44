#include "link/receive_event.h"

#include <exception>

#include "common/diagnostics.h"
#include "common/families.h"
#include "link/implant_history.h"
#include "link/owed_urgent_entries.h"
#include "link/urgent_reach.h"
#include "common/lang_strings.h"
#include "models/model_family.h"

namespace {

constexpr std::uint8_t kEventUrgent = 75;
constexpr std::uint8_t kEventKeyInterrogate = 6;
constexpr std::uint8_t kEventKeyInterrogateAlt = 13;
constexpr std::uint8_t kEventKeyProgram = 12;
constexpr std::uint8_t kEventStatus = 40;
constexpr std::uint8_t kStatusMarkerOff = 17;
constexpr std::uint8_t kStatusLinkTrouble = 27;
constexpr std::uint8_t kUrgentSucceeded = 16;

constexpr int kTextMarkerOffOk = 156;
constexpr int kTextUrgentOk = 159;
constexpr int kTextUrgentError = 202;

}  // namespace

void ReceiveEffects::report_error(const QString& what) {
  qCWarning(lcLink).noquote() << "receive event:" << what;
}

LinkEvent classify_event(const Frame& f) {
  if (!f.crc_ok || f.code != kCodeEvent || f.data.empty()) return LinkEvent::None;
  const std::uint8_t d0 = f.data[0];
  if (f.length == 2 && d0 == kEventUrgent) return LinkEvent::UrgentResult;
  if (f.length == 1 && (d0 == kEventKeyInterrogate || d0 == kEventKeyInterrogateAlt))
    return LinkEvent::InterrogateKey;
  if (f.length == 1 && d0 == kEventKeyProgram) return LinkEvent::ProgramKey;
  if (f.length >= 2 && d0 == kEventStatus) {
    if (f.data[1] == kStatusMarkerOff) return LinkEvent::MarkerOff;
    if (f.data[1] == kStatusLinkTrouble) return LinkEvent::LinkTrouble;
  }
  return LinkEvent::None;
}

bool urgent_result_taken(const Frame& f) {
  return classify_event(f) == LinkEvent::UrgentResult && f.data[1] == kUrgentSucceeded;
}

int owe_urgent_result(ProgramState& st, const Frame& f, bool next_read_files) {
  if (!urgent_result_taken(f)) {
    owe_urgent_entry(st, load_lang_string(st, kTextUrgentError), true, 3);
    return 0;
  }
  // In the history of whichever implant took it, from now: a question standing over it, or a set
  // planned before it, is judged again.
  note_set(st, urgent_command_name());
  return owe_unconfirmed_set(st, load_lang_string(st, kTextUrgentOk), false, 3, std::nullopt, next_read_files);
}

void ReceiveEvent::clear() { carry_.clear(); }

void ReceiveEvent::on_receive(std::span<const std::uint8_t> input) { receive(input, false); }

void ReceiveEvent::result_read_with_reply(std::span<const std::uint8_t> frame) { receive(frame, true); }

void ReceiveEvent::receive(std::span<const std::uint8_t> input, bool result_owed) {
  fx_.stop_watchdog();
  st_.link_seen = true;
  st_.link_trouble_pending = false;

  // A failing step is reported and skipped; the closing steps below always run.
  try {
    carry_.insert(carry_.end(), input.begin(), input.end());
    FrameSplit split = parse_frames(carry_);
    std::size_t done = split.consumed;
    // A packet whose marker frame has not arrived yet is kept for the next call, where it is
    // drawn together with it.
    if (!split.frames.empty()) {
      const Frame& last = split.frames.back();
      if (last.crc_ok && last.code == kCodeEcgPacket && last.length == kEcgPacketLength) {
        done = last.begin;
        split.frames.pop_back();
      }
    }
    carry_.erase(carry_.begin(), carry_.begin() + std::ptrdiff_t(done));
    if (carry_.size() > kLongestFrameCarry) carry_.clear();
    scan(split.frames, result_owed);
  } catch (const std::exception& e) {
    fx_.report_error(QString::fromUtf8(e.what()));
  } catch (...) {
    fx_.report_error(QStringLiteral("unknown error"));
  }

  fx_.set_receive_threshold(kReceiveThreshold);
  fx_.start_watchdog(kStreamWatchdogMs);
  if (st_.link_trouble_pending) {
    st_.link_trouble_pending = false;
    fx_.start_trouble_timer();
  }
  st_.rx_buf.fill(0);
}

void ReceiveEvent::scan(const std::vector<Frame>& frames, bool result_owed) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    if (!f.crc_ok) continue;
    const LinkEvent event = classify_event(f);
    if (event != LinkEvent::None) {
      handle_event(event, f, result_owed);
      // The scan ends at an event: what came behind it in this read is not drawn.
      if (i + 1 < frames.size()) fx_.stream_gap();
      return;
    }
    if (f.code != kCodeEcgPacket || f.length != kEcgPacketLength) continue;
    // A packet is drawn only together with the marker frame that directly follows it.
    if (i + 1 >= frames.size() || !frames[i + 1].crc_ok || frames[i + 1].code != kCodeMarkerFrame)
      continue;
    const Frame& marker = frames[i + 1];
    st_.marker_frame_len = marker.length;
    // Link trouble right after the pair: the pair is not drawn.
    if (i + 2 < frames.size() && classify_event(frames[i + 2]) == LinkEvent::LinkTrouble) {
      st_.link_trouble_pending = true;
      return;
    }
    fx_.draw_ecg(f, marker);
    fx_.feed_threshold_test();
    ++i;  // the marker frame is done with
  }
}

void ReceiveEvent::wand_key_read(const Frame& frame) {
  const LinkEvent event = frame.crc_ok ? classify_event(frame) : LinkEvent::None;
  if (event == LinkEvent::InterrogateKey || event == LinkEvent::ProgramKey) handle_event(event, frame);
}

void ReceiveEvent::handle_event(LinkEvent event, const Frame& f, bool result_owed) {
  switch (event) {
    case LinkEvent::UrgentResult: {
      const bool ok = urgent_result_taken(f);
      // Who took the set is known once a read identifies the implant under the wand: the entry,
      // stamped now, waits for the read it starts, which files it when it follows it with nothing
      // between (the urgent dispatch says whether it does). Otherwise, or when that read names
      // nobody, the set stays owed as not confirmed; a failure (no set taken) waits for the next
      // read that identifies an implant. Each is owed on disk as it is heard: one a command read
      // with its reply was owed then (the urgent dispatch), not again here.
      const int entry = result_owed ? 0 : owe_urgent_result(st_, f, true);
      if (ok) {
        // Whichever implant is under the wand may hold the interface's set now: no End gives back
        // a value of it.
        urgent_set_may_reach(st_, std::nullopt);
        // The implant in hand may be the one that took it: nothing from before is shown as its
        // values until the read has read them.
        if (!st_.no_implant()) st_.implant_unconfirmed = true;
      }
      // The read goes first of all: it waits for whatever holds the gate, never dropped.
      fx_.run_urgent_read(entry);
      break;
    }
    case LinkEvent::InterrogateKey:
      // A question (about closing the program, a change, YES/NO) is the clinician's to answer.
      if (fx_.message_box_visible() && fx_.message_box_question()) break;
      if (fx_.message_box_visible() && fx_.message_box_retry_changes_implant()) {
        // Never the Retry of a change: the box goes as Cancel takes it, and the key interrogates
        // once that command has ended, as such a box tells.
        fx_.close_message_box_unanswered();
        fx_.run_interrogate_after_command();
        break;
      }
      if (fx_.message_box_visible()) {
        fx_.press_message_box_first_button();
      } else if (!fx_.interrogate_enabled() && st_.thr_test_open) {
        // Perhaps another implant is under the wand now: the test is not ended on it by itself.
        fx_.interrogate_key_not_taken();
        break;
      } else if (!fx_.interrogate_enabled() && fx_.temp_pacing_runs()) {
        fx_.end_temp_pacing_and_interrogate();
        break;
      }
      if (fx_.interrogate_enabled()) fx_.run_interrogate();
      break;
    case LinkEvent::ProgramKey:
      if (fx_.message_box_visible() && fx_.message_box_question()) break;
      if (fx_.message_box_visible()) {
        // The box goes; the key is not lost with it: Program follows the command the box
        // belonged to.
        fx_.close_message_box_unanswered();
        fx_.run_program_after_command();
        break;
      } else if (!fx_.program_enabled() && fx_.log_view_shown()) {
        // The screen shows a viewed log, which is never programmed: the user is told why.
        fx_.program_key_in_view();
        break;
      } else if (!fx_.program_enabled() && st_.thr_test_open) {
        // As the Interrogate key: perhaps another implant is under the wand now.
        fx_.program_key_not_taken();
        break;
      } else if (!fx_.program_enabled() && fx_.temp_pacing_runs()) {
        fx_.program_key_during_pacing();
        break;
      }
      if (fx_.program_enabled()) fx_.run_program();
      break;
    case LinkEvent::MarkerOff: {
      fx_.marker_stopped_by_interface();
      const QString text = load_lang_string(st_, kTextMarkerOffOk);
      write_log(text, 5, false);
      fx_.show_billboard_result(text);
      break;
    }
    case LinkEvent::LinkTrouble:
      st_.link_trouble_pending = true;
      break;
    case LinkEvent::None:
      break;
  }
}

// The plus families write with show_plus_log_entry and their own kind byte; the others with
// show_log_entry and kind 0 (a text entry).
void ReceiveEvent::write_log(const QString& text, int plus_kind, bool is_err) {
  if (is_plus_family(st_.model_code))
    fx_.show_plus_log_entry(text, plus_kind, is_err);
  else
    fx_.show_log_entry(text, 0, is_err);
}

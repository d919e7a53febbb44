#include "ecg/marker_toggle.h"

#include "common/families.h"
#include "common/lang_strings.h"
#include "ecg/ecg_recording.h"
#include "ecg/ecg_records.h"
#include "link/command_cycle.h"
#include "link/frames.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"
#include "link/urgent_marker_off.h"

namespace {

constexpr int kModeOff = 25;
constexpr const char* kOffModeText = " This Operation can not be performed in current mode";
constexpr int kTextMarkerOffOk = 156;
constexpr int kTextMarkerOnOk = 157;
constexpr int kTextNotInterrogated = 193;
constexpr int kTextMarkerModeError = 195;
constexpr std::uint8_t kRefusalNotIdentified = 79;  // "O"
constexpr int kMarkerLogKind = 5;

// The first CRC-valid reply to either marker request.
const Frame* marker_reply(const std::vector<Frame>& frames) {
  for (const Frame& f : frames) {
    if (!f.crc_ok || f.data.empty()) continue;
    if ((f.code == kStatusAccepted || f.code == kStatusRefused) &&
        (f.data[0] == kMarkerOnCode || f.data[0] == kMarkerOffCode))
      return &f;
  }
  return nullptr;
}

class Toggle {
 public:
  Toggle(ProgramState& st, PortIo& port, CommandLog& log, MarkerEffects& fx, EcgFiles& files)
      : st_(st), port_(port), log_(log), fx_(fx), files_(files) {}

  MarkerToggleResult run() {
    if (st_.pm.mode_idx == kModeOff) {
      ask(kOffModeText, "OK", "");
      return MarkerToggleResult::Refused;
    }
    if (st_.ecg_rec_on) ecgrec_click(st_, log_, fx_, files_);
    if (st_.sn_hi == 255 && st_.sn_lo == 255) {
      if (ask(text(kTextNotInterrogated), "Yes", "No") == 1) fx_.run_interrogate();
      close();
      return MarkerToggleResult::Done;
    }
    want_on_ = !st_.marker_on;
    st_.marker_on = want_on_;
    const MarkerToggleResult r = exchange_until_settled();
    if (r == MarkerToggleResult::LinkLost) {
      end_recording();
      return r;
    }
    close();
    return r;
  }

 private:
  QString text(int n) const { return load_lang_string(st_, n); }

  // The marker log's recording starts with the switch-on request: past the records the file
  // holds, its file locked until the channel is off again. A file that cannot be written is
  // told here, once; the channel is switched on all the same.
  void start_recording() {
    const QString mex = files_.path_for(".mex");
    // A retry goes on with the recording this toggle started (unless an interrogation read
    // another implant, whose own file then takes it).
    if (started_for_ == mex && files_.marker_recording.running()) return;
    started_for_ = mex;
    if (const std::optional<int> n = files_.marker_recording.start(mex, files_.refusal(mex)))
      st_.ecg_rec_no = *n;
    const QString why = files_.marker_recording.take_untold_failure();
    if (!why.isEmpty()) fx_.report_file_error(why);
  }
  void end_recording() {
    if (!st_.marker_on && !st_.ecg_rec_on) files_.marker_recording.end();
  }

  // A retried exchange repeats the request that was refused or lost, for the implant in hand
  // now (an interrogation may have read another one).
  bool retry() {
    if (!want_on_) return true;
    if (st_.sn_hi == 255 && st_.sn_lo == 255) return false;
    if (st_.pm.mode_idx == kModeOff) {
      ask(kOffModeText, "OK", "");
      return false;
    }
    st_.marker_on = true;
    return true;
  }

  MarkerToggleResult exchange_until_settled() {
    for (;;) {
      // Before the exchange takes the port: a box told here lets the stream run meanwhile.
      if (st_.marker_on) start_recording();
      fx_.stop_watchdog();
      port_.set_receive_threshold(0);
      std::vector<std::uint8_t> frame;
      if (st_.marker_on) {
        fx_.press_marker_button(true);
        frame = build_frame(kMarkerOnCode, marker_on_request_data(st_));
      } else {
        frame = build_frame(kMarkerOffCode, marker_off_request_data());
        fx_.press_marker_button(false);
      }
      port_.clear_input();
      if (!port_.write(frame)) {
        st_.marker_on = false;
        fx_.press_marker_button(false);
        port_.set_receive_threshold(kReceiveThreshold);
        return MarkerToggleResult::LinkLost;
      }
      st_.tx_str.clear();
      wait_for_reply(port_, {kMarkerOnCode, kMarkerOffCode}, kReplyWaitMs,
                     {kStatusAccepted, kStatusRefused}, true);
      st_.rx_raw = port_.read_all();
      st_.n_rx = int(st_.rx_raw.size());
      const FrameSplit split = parse_frames(st_.rx_raw);
      const Frame* reply = marker_reply(split.frames);
      // No whole answer to this request (none, a damaged one, or a reply of another kind): the
      // interface may have switched or not; nothing counts as done.
      if (!reply || reply->data[0] != (want_on_ ? kMarkerOnCode : kMarkerOffCode)) {
        if (mode_error_retry(true) && retry()) continue;
        return MarkerToggleResult::Done;
      }
      const bool accepted = reply->code == kStatusAccepted;
      const bool on_echo = reply->data[0] == kMarkerOnCode;
      if (!accepted && on_echo) {
        st_.marker_on = false;
        fx_.press_marker_button(false);
        if (reply->data.size() >= 2 && reply->data[1] == kRefusalNotIdentified) {
          refused_as_another_implant(st_);
          port_.set_receive_threshold(kReceiveThreshold);
          // Refused as addressed to another implant: the one under the wand is not the one shown.
          if (ask(not_the_implant_shown_text(st_), "Yes", "No") == 1) {
            fx_.run_interrogate();
            if (retry()) continue;
          }
          return MarkerToggleResult::Done;
        }
        if (mode_error_retry() && retry()) continue;
        return MarkerToggleResult::Done;
      }
      if (!accepted) {  // switch-off refused: the channel is off all the same
        port_.set_receive_threshold(kReceiveThreshold);
        log_entry(text(kTextMarkerOffOk), kMarkerLogKind, false);
        fx_.show_billboard(text(kTextMarkerOffOk));
        fx_.start_billboard_close_timer();
        st_.marker_on = false;
        fx_.press_marker_button(false);
      } else if (on_echo) {
        fx_.show_billboard(text(kTextMarkerOnOk));
        log_entry(text(kTextMarkerOnOk), kMarkerLogKind, false);
        st_.marker_on = true;
      } else {
        log_entry(text(kTextMarkerOffOk), kMarkerLogKind, false);
        fx_.show_billboard(text(kTextMarkerOffOk));
        st_.marker_on = false;
      }
      return MarkerToggleResult::Done;
    }
  }

  // "Marker Mode Error": error entry, channel off, Retry or Cancel. True for Retry. The Marker
  // button shows the channel as the program holds it (off); after an answer that was lost or
  // damaged the box says the interface may still stream markers.
  bool mode_error_retry(bool unknown = false) {
    log_entry(text(kTextMarkerModeError), 0, true);
    port_.set_receive_threshold(kReceiveThreshold);
    st_.marker_on = false;
    fx_.press_marker_button(false);
    QString body = text(kTextMarkerModeError);
    if (unknown) body += QStringLiteral("\nNo whole answer came back: the interface may still send markers.");
    // Urgent switching the stream off: the urgent set goes next, whatever this answer was.
    if (UrgentMarkerOff::active()) return false;
    return ask(body, "Retry", "Cancel") == 1;
  }

  // The marker entries are text entries (kind 0) on the older families and kind 5 on the plus
  // families; an error entry is kind 0 on both.
  void log_entry(const QString& msg, int plus_kind, bool is_err) {
    write_log_entry(st_, log_, msg, is_plus_family(st_.model_code) ? plus_kind : 0, is_err,
                    st_.model_code);
  }

  void close() {
    end_recording();
    st_.atrial_interval_text = "0";
    st_.ventricular_interval_text = "0";
    st_.av_interval_text = "0";
    fx_.start_billboard_close_timer();
    port_.clear_input();
    port_.set_receive_threshold(kReceiveThreshold);
    fx_.start_watchdog(kWatchdogCommandMs);
  }

  bool want_on_ = false;  // the state the clinician asked for
  QString started_for_;   // the marker log whose recording this toggle started
  ProgramState& st_;
  PortIo& port_;
  CommandLog& log_;
  MarkerEffects& fx_;
  EcgFiles& files_;
};

}  // namespace

std::vector<std::uint8_t> marker_on_request_data(const ProgramState& st) {
  std::vector<std::uint8_t> d = {39,
                                 3,
                                 3,
                                 5,
                                 3,
                                 std::uint8_t(st.model_id_var),
                                 std::uint8_t(st.sn_hi),
                                 std::uint8_t(st.sn_lo)};
  if (is_single_rr_family(st.model_code)) {
    d.insert(d.end(), {40, 16, 60, 2, 1, 6, 9});
    return d;
  }
  d.insert(d.end(), {1, 1, 1, 244, 60, 7, 0, 10, 40, 8});
  d.push_back(is_dual_rr_or_plus_family(st.model_code) ? 4 : 3);
  d.insert(d.end(), {9, 1, 137, 6, 17});
  return d;
}

std::vector<std::uint8_t> marker_off_request_data() { return {12, 0, 0}; }

MarkerToggleResult tbmark_click(ProgramState& st, PortIo& port, CommandLog& log, MarkerEffects& fx,
                                EcgFiles& files) {
  const CommandGuard guard(st, "marker toggle");
  if (!guard.acquired()) return MarkerToggleResult::Busy;
  return Toggle(st, port, log, fx, files).run();
}

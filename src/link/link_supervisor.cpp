#include "link/link_supervisor.h"

#include "common/diagnostics.h"
#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "link/command_cycle.h"
#include "link/exchange_gate.h"
#include "link/gain_step.h"
#include "link/interface_search.h"
#include "link/interface_version.h"
#include "link/link_timeouts.h"
#include "link/owed_end_read.h"
#include "link/owed_urgent_entries.h"
#include "link/receive_event.h"

namespace {

constexpr int kTextCancel = 128;
constexpr int kTextRetry = 129;
constexpr int kTextConnectionLost = 196;
constexpr int kTextCommunicationLost = 197;
constexpr int kTextMarkerOffOk = 156;
constexpr int kTextEcgRecording = 112;
constexpr int kTextOff = 132;

MessageRequest retry_cancel(const ProgramState& st, int text, const char* icon) {
  MessageRequest box;
  box.text = load_lang_string(st, text).toStdString();
  box.button1 = load_lang_string(st, kTextRetry).toStdString();
  box.button2 = load_lang_string(st, kTextCancel).toStdString();
  box.icon = icon;
  return box;
}

}  // namespace

LinkSupervisor::LinkSupervisor(ProgramState& st, LinkPort& port, LinkEffects& fx, CommandLog& log,
                               PortLister lister, QObject* parent)
    : QObject(parent), st_(st), port_(port), fx_(fx), log_(log), lister_(std::move(lister)) {
  first_search_timer_.setSingleShot(true);
  first_search_timer_.setInterval(kFirstSearchDelayMs);
  watchdog_timer_.setInterval(kWatchdogCommandMs);
  trouble_timer_.setSingleShot(true);
  trouble_timer_.setInterval(kTroubleTimerMs);
  connect(&first_search_timer_, &QTimer::timeout, this, &LinkSupervisor::on_first_search_timer);
  connect(&watchdog_timer_, &QTimer::timeout, this, &LinkSupervisor::watchdog_fired);
  connect(&trouble_timer_, &QTimer::timeout, this, &LinkSupervisor::on_link_trouble_timer);
}

void LinkSupervisor::start_first_search() {
  first_search_timer_.setInterval(kFirstSearchDelayMs);
  first_search_timer_.start();
}

void LinkSupervisor::stop_watchdog() { watchdog_timer_.stop(); }

void LinkSupervisor::start_watchdog(int interval_ms) {
  watchdog_timer_.setInterval(interval_ms);
  watchdog_timer_.start();
}

void LinkSupervisor::start_trouble_timer() {
  trouble_timer_.setInterval(kTroubleTimerMs);
  trouble_timer_.start();
}

bool LinkSupervisor::search_interface() {
  InterfaceSearch search(st_, port_, fx_, lister_);
  return search.search_interface();
}

void LinkSupervisor::on_first_search_timer() {
  first_search_timer_.stop();
  stop_watchdog();
  if (search_interface()) {
    st_.link_seen = true;
    start_watchdog(kWatchdogCommandMs);
  }
}

void LinkSupervisor::watchdog_fired() {
  if (exchange_waiting(st_)) {
    qCDebug(lcLink) << "watchdog: an exchange waits, checked again later";
    start_watchdog(kStreamWatchdogMs);
    return;
  }
  qCWarning(lcLink) << "watchdog: no stream from the interface";
  stop_watchdog();
  // Past any open box; a stream that came back meanwhile armed the watchdog again.
  fx_.when_no_box([this] {
    if (!watchdog_timer_.isActive()) link_lost_exit();
  });
}

void LinkSupervisor::link_lost_exit() {
  qCWarning(lcLink) << "link lost";
  // What the interface named under the wand is not known to be there once the link is back.
  st_.unread_implant_named.reset();
  // A set the next read was to file is that read's no longer: the lost link (and the wand perhaps
  // moved meanwhile) stands between them; only the clinician's answer files it now.
  for (const OwedUrgentEntry& e : st_.owed_urgent_entries) read_not_right_after(st_, e.id);
  // With nobody to hear it, the interface's own urgent key may set the implant in hand while the
  // link is gone: what it holds is not known again until a read.
  if (!st_.no_implant()) st_.implant_unconfirmed = true;
  stop_watchdog();
  fx_.release_toolbar_buttons();
  if (fx_.threshold_window_loaded()) fx_.unload_threshold_window();
  if (st_.marker_on || st_.ecg_rec_on) log_recording_lost();
  fx_.clear_marker_on();
  fx_.commands_off_interrogate_on();
  fx_.disable_ecg_recording();
  fx_.clear_ecg_recording();
  fx_.end_recordings();
  if (port_.is_open()) port_.close();
  // The same key may put its urgent set into an implant that owes a threshold End (one the test
  // just unloaded too): as after a restart, no End gives back over it before a read says which
  // set the implant holds.
  note_urgent_sets(st_);
  fx_.stream_ended();
  MessageRequest box = retry_cancel(st_, kTextConnectionLost, "excl");
  // An urgent set's entry still waits for its read: the clinician learns it is not lost.
  if (urgent_entries_wait(st_)) box.text += urgent_entries_wait_text(st_).toStdString();
  // A search that succeeds leaves the watchdog to the first receive event.
  const bool found = message_box().ask(box) == 1 && search_interface();
  if (!fx_.main_window_visible()) fx_.show_main_window();
  if (found && found_again) found_again();
}

void LinkSupervisor::log_recording_lost() {
  // The log's last word on a recording is not left at "Marker On OK" or "ECG Recording ON": it
  // ends here, and whether the implant's channel went off is not known. An entry a command was
  // preparing when the link went is kept for it.
  const QString pending = st_.log_msg;
  const bool pending_err = st_.is_err_entry;
  const int kind = st_.log_rec_type, kind_n = st_.log_rec_type_n;
  const QString why = QStringLiteral(" (") + load_lang_string(st_, kTextCommunicationLost) +
                      QLatin1Char(')');
  const QString what = st_.marker_on ? load_lang_string(st_, kTextMarkerOffOk).chopped(3)
                                     : load_lang_string(st_, kTextEcgRecording) +
                                           QLatin1Char(' ') + load_lang_string(st_, kTextOff);
  if (!st_.marker_on && st_.ecg_rec_implant) {
    // An ECG recording's end goes into the log of the implant it records.
    st_.log_msg = what + why;
    st_.is_err_entry = true;
    const bool plus = is_plus_family(st_.ecg_rec_implant->model_code);
    (plus ? st_.log_rec_type_n : st_.log_rec_type) = 0;
    log_.file_for(st_, *st_.ecg_rec_implant, plus);
  } else {
    write_log_entry(st_, log_, what + why, 0, true, st_.model_code);
  }
  st_.log_msg = pending;
  st_.is_err_entry = pending_err;
  st_.log_rec_type = kind;
  st_.log_rec_type_n = kind_n;
}

void LinkSupervisor::on_link_trouble_timer() {
  trouble_timer_.stop();
  fx_.when_no_box([this] {
    // Never inside an exchange's wait: the box would hold that exchange (an urgent call above
    // all) until it was answered. Told once the exchange has ended.
    if (st_.command_running) {
      constexpr int kLookAgainMs = 50;
      trouble_timer_.start(kLookAgainMs);
      return;
    }
    link_trouble();
  });
}

void LinkSupervisor::link_trouble() {
  fx_.release_threshold_button();
  write_log_entry(st_, log_, load_lang_string(st_, kTextCommunicationLost), 0, true,
                  st_.model_code);
  // Retry takes the threshold test's step again: never a wand key's answer.
  MessageRequest box = retry_cancel(st_, kTextCommunicationLost, "crit");
  box.retry_changes_implant = true;
  const int answer = message_box().ask(box);
  start_watchdog(kWatchdogCommandMs);
  if (answer == 1)
    fx_.restart_threshold_test();
  else
    fx_.end_threshold_test();
  fx_.start_billboard_close_timer();
  st_.tx_str.clear();
}

void LinkSupervisor::on_gain_down_clicked() {
  if (step_gain_down(st_, port_, fx_) == GainStepResult::PortError) link_lost_exit();
}

void LinkSupervisor::on_interface_version_clicked() {
  const VersionQueryResult r = query_interface_version(st_, port_, log_);
  if (r == VersionQueryResult::LinkLost) link_lost_exit();
}

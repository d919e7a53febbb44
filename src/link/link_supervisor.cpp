#include "link/link_supervisor.h"

#include "common/diagnostics.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "link/command_cycle.h"
#include "link/exchange_gate.h"
#include "link/gain_step.h"
#include "link/interface_search.h"
#include "link/interface_version.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"

namespace {

constexpr int kTextCancel = 128;
constexpr int kTextRetry = 129;
constexpr int kTextConnectionLost = 196;
constexpr int kTextCommunicationLost = 197;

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
  timer4_.setSingleShot(true);
  timer4_.setInterval(kFirstSearchDelayMs);
  timer6_.setInterval(kWatchdogCommandMs);
  timer7_.setSingleShot(true);
  timer7_.setInterval(kTroubleTimerMs);
  connect(&timer4_, &QTimer::timeout, this, &LinkSupervisor::Timer4_Timer);
  connect(&timer6_, &QTimer::timeout, this, &LinkSupervisor::watchdog_fired);
  connect(&timer7_, &QTimer::timeout, this, &LinkSupervisor::Timer7_Timer);
}

void LinkSupervisor::start_first_search() {
  timer4_.setInterval(kFirstSearchDelayMs);
  timer4_.start();
}

void LinkSupervisor::stop_watchdog() { timer6_.stop(); }

void LinkSupervisor::start_watchdog(int interval_ms) {
  timer6_.setInterval(interval_ms);
  timer6_.start();
}

void LinkSupervisor::start_trouble_timer() {
  timer7_.setInterval(kTroubleTimerMs);
  timer7_.start();
}

bool LinkSupervisor::chk_Interface() {
  InterfaceSearch search(st_, port_, fx_, lister_);
  return search.chk_Interface();
}

void LinkSupervisor::Timer4_Timer() {
  timer4_.stop();
  stop_watchdog();
  if (chk_Interface()) {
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
  Timer6_Timer();
}

void LinkSupervisor::Timer6_Timer() {
  qCWarning(lcLink) << "link lost";
  stop_watchdog();
  fx_.release_toolbar_buttons();
  if (fx_.threshold_window_loaded()) fx_.unload_threshold_window();
  fx_.clear_marker_on();
  fx_.commands_off_interrogate_on();
  fx_.disable_ecg_recording();
  fx_.clear_ecg_recording();
  if (port_.is_open()) port_.close();
  if (message_box().ask(retry_cancel(st_, kTextConnectionLost, "excl")) == 1) {
    // A search that succeeds leaves the watchdog to the first receive event.
    chk_Interface();
  }
  if (!fx_.main_window_visible()) fx_.show_main_window();
}

void LinkSupervisor::Timer7_Timer() {
  timer7_.stop();
  fx_.release_threshold_button();
  write_log_entry(st_, log_, load_lang_string(st_, kTextCommunicationLost), 0, true,
                  st_.model_code);
  const int answer = message_box().ask(retry_cancel(st_, kTextCommunicationLost, "crit"));
  start_watchdog(kWatchdogCommandMs);
  if (answer == 1)
    fx_.restart_threshold_test();
  else
    fx_.end_threshold_test();
  fx_.start_billboard_close_timer();
  st_.tx_str.clear();
}

void LinkSupervisor::gndn_Click() {
  if (step_gain_down(st_, port_, fx_) == GainStepResult::PortError) Timer6_Timer();
}

void LinkSupervisor::iv_Click() {
  const VersionQueryResult r = query_interface_version(st_, port_, log_);
  if (r == VersionQueryResult::LinkLost) Timer6_Timer();
}

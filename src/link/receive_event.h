#pragma once
// The serial port's receive event while no command reads the port: the ECG stream pairs go to
// the strip drawer, the interface's events (wand keys, urgent result, marker off, link trouble)
// are acted on, and the link watchdog is re-armed. Everything the windows do for it goes
// through ReceiveEffects, so the logic runs headless.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "common/program_state.h"
#include "link/frames.h"

class ReceiveEffects {
 public:
  virtual ~ReceiveEffects() = default;

  // Link watchdog, receive threshold and the link-trouble timer.
  virtual void stop_watchdog() = 0;
  virtual void start_watchdog(int interval_ms) = 0;
  virtual void set_receive_threshold(int bytes) = 0;
  virtual void start_trouble_timer() = 0;

  // One ECG packet and the marker frame that follows it.
  virtual void draw_ecg(const Frame& packet, const Frame& marker) = 0;
  // Runs the automatic threshold step when the threshold test waits for one.
  virtual void feed_threshold_test() = 0;
  // Stream pairs of this read were not drawn: no interval may be counted across them.
  virtual void stream_gap() {}

  // The program's message box, when one is open.
  virtual bool message_box_visible() const = 0;
  virtual void press_message_box_first_button() = 0;   // result 1
  virtual void close_message_box_unanswered() = 0;     // result stays 0
  // The open box's first button sends again a command that changes the implant.
  virtual bool message_box_retry_changes_implant() const { return false; }
  // The open box asks about closing the program: a wand key neither answers nor closes it.
  virtual bool message_box_about_closing() const { return false; }
  // The open box is a question the clinician answers himself (closing the program, a change,
  // YES/NO): a wand key neither answers nor closes it.
  virtual bool message_box_question() const { return message_box_about_closing(); }

  virtual bool interrogate_enabled() const = 0;
  virtual void run_interrogate() = 0;
  // The read the interface's urgent result asks for: it files the urgent entry (`entry`, the set
  // owed, 0 for none) when it follows the result with nothing between, and it waits for whatever
  // holds the exchange rather than being dropped. By default as run_interrogate.
  virtual void run_urgent_read(int entry) {
    (void)entry;
    run_interrogate();
  }
  // Interrogate once the command that holds the exchange has ended (when Interrogate is offered
  // then).
  virtual void run_interrogate_after_command() { run_interrogate(); }
  // The wand's Interrogate key came while a threshold test holds the implant in hand (Interrogate
  // not offered): the user is told, after the receive event, that the key was not taken.
  virtual void interrogate_key_not_taken() {}
  // The same for the wand's program key (Program not offered while the test runs).
  virtual void program_key_not_taken() {}
  // Temporary pacing runs (from its Program until its run has ended): the main window's commands
  // are not offered meanwhile.
  virtual bool temp_pacing_runs() const { return false; }
  // The wand's Interrogate key during temporary pacing does what Interrogate does there: the
  // pacing ends and its window closes, then the implant is read.
  virtual void end_temp_pacing_and_interrogate() {}
  // The wand's program key during temporary pacing (Program not offered): the user is told.
  virtual void program_key_during_pacing() {}
  // The main window shows a viewed log (Program not offered): the wand's program key is told,
  // after the receive event, that nothing of a view is programmed.
  virtual bool log_view_shown() const { return false; }
  virtual void program_key_in_view() {}
  virtual bool program_enabled() const = 0;
  virtual void run_program() = 0;
  // The program key closed a box (a read's or a command's): Program runs once the command the
  // box belonged to has ended, when it is offered then. By default as run_program, if offered.
  virtual void run_program_after_command() {
    if (program_enabled()) run_program();
  }

  // The interface switched the marker stream off: clear marker_on, release the Marker button.
  virtual void marker_stopped_by_interface() = 0;
  // Result text on the billboard, shown with its 1 s closing timer.
  virtual void show_billboard_result(const QString& text) = 0;

  // Command-log writers of the older families and of the four plus families.
  virtual void show_log_entry(const QString& log_msg, int log_rec_type, bool is_err_entry) = 0;
  virtual void show_plus_log_entry(const QString& log_msg, int log_rec_type_n, bool is_err_entry) = 0;
  // A step of the receive event failed; the event went on with the next. The application
  // shows it and writes it to the command log; by default it goes to the link diagnostics.
  virtual void report_error(const QString& what);
};

// Interface events (code 8 frames), by their data bytes.
enum class LinkEvent { None, UrgentResult, InterrogateKey, ProgramKey, MarkerOff, LinkTrouble };
LinkEvent classify_event(const Frame& frame);
// Whether an urgent result frame reports the set taken by the implant.
bool urgent_result_taken(const Frame& frame);
// Owes the entry of an urgent result, on disk from the moment it is heard: a set taken, noted in
// the history and owed as not confirmed (`next_read_files`: the read that follows it with nothing
// between files it); a failure, for the next read that identifies an implant. Returns the set's
// id (0: a failure).
int owe_urgent_result(ProgramState& st, const Frame& frame, bool next_read_files);

inline constexpr int kReceiveThreshold = 46;
inline constexpr int kStreamWatchdogMs = 4500;

class ReceiveEvent {
 public:
  ReceiveEvent(ProgramState& st, ReceiveEffects& fx) : st_(st), fx_(fx) {}

  // MSComm1.OnComm: handles the bytes the port has just delivered. A frame cut off at the end is
  // kept and completed by the next call.
  void on_receive(std::span<const std::uint8_t> input);
  // An urgent result a command read with its reply, once the gate has freed: its entry was owed
  // when it was heard (owe_urgent_result), so only what follows it and its read run here.
  void result_read_with_reply(std::span<const std::uint8_t> frame);

  // Forgets a partly received frame (a command clears the port input before it sends).
  void clear();

  std::size_t pending_bytes() const { return carry_.size(); }

  // A wand key a command read off the port itself (the temporary pacing loop reads the port
  // while the receive event is off): acted on as the receive event acts on it.
  void wand_key_read(const Frame& frame);

 private:
  // `result_owed`: an urgent result among the bytes has its entry owed already.
  void receive(std::span<const std::uint8_t> input, bool result_owed);
  // Acts on one frame list; returns when an event ended the scan.
  void scan(const std::vector<Frame>& frames, bool result_owed);
  void handle_event(LinkEvent event, const Frame& frame, bool result_owed = false);
  void write_log(const QString& text, int plus_kind, bool is_err);

  ProgramState& st_;
  ReceiveEffects& fx_;
  std::vector<std::uint8_t> carry_;
};

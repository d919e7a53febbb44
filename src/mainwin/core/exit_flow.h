#pragma once
// The orderly exit of the main window: a running marker stream or temporary pacing is ended
// first (the close is postponed and the billboard's timer closes the window again), then the
// save question, the interface's closing frame and the port.

#include <cstdint>
#include <vector>

#include "common/program_state.h"
#include "mainwin/core/command_states.h"

class ExitEffects {
 public:
  virtual ~ExitEffects() = default;
  virtual bool marker_running() const = 0;
  // Switches the marker stream off and shows the result on the billboard with its closing
  // timer; false when the stream could not be switched off.
  virtual bool switch_marker_off() = 0;
  // Writes bytes to the port without waiting for a reply; false when they could not be written.
  virtual bool write_port(const std::vector<std::uint8_t>& bytes) = 0;
  virtual bool port_open() const = 0;
  virtual void close_port() = 0;
  // The billboard with this text, closing itself one second later.
  virtual void show_billboard_closing(const QString& text) = 0;
  // The patient report window (Yes to the save question).
  virtual void open_report() = 0;
  // Every secondary window, then the live strip's resources.
  virtual void unload_all() = 0;
  // Closes an open report, offering its typed data for saving first; false when the clinician
  // kept it open (the question closed without an answer).
  virtual bool close_report() { return true; }
  // Whether an open report holds typed data not yet saved: closing it asks about that data, and
  // the save question is not asked before it as well.
  virtual bool report_holds_typed_data() const { return false; }
  // Typed data kept for an implant's records since its report closed unanswered is asked about,
  // each with its implant named; false when the program is to stay open (a question closed
  // without an answer, a save that failed).
  virtual bool offer_kept_typed_data() { return true; }
  // A running threshold test or temporary pacing ends through its own window, with its end
  // exchange, while the port is still open; so does an end the implant in hand still owes.
  // False when that owed end was not taken and the program stays open (the user was told).
  virtual bool end_running_tests() { return true; }
};

enum class CloseOutcome {
  Postponed,  // waits for the billboard to close the window again
  Cancelled,  // the report window opened or kept open instead, or the stream could not be ended
  Close,      // the program ends
};

// The temporary-pacing end request of a family (code 26, or 29 on families 5 to 8 and 10), and
// the closing interface-control frame, both completed on the wire.
std::vector<std::uint8_t> temp_pacing_end_frame(int model_code);
std::vector<std::uint8_t> closing_frame();

// close_request then unload. A threshold test or temporary pacing is ended first; while
// an exchange is still on its way the close is postponed until it has returned. Temporary pacing
// is on while toolbar button 8 is pressed. A close postponed for a command that fails is not
// left pending: `exit_pending` is cleared so that no later billboard closes the window unasked.
// The save question ends the program on NO only: YES opens the report, and a question closed
// without an answer leaves the program as it was.
CloseOutcome close_main_window(ProgramState& st, CommandStates& cs, ExitEffects& fx);

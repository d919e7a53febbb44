#pragma once
// Temporary fast pacing: the rate list and codes, the start and end requests, and the headless
// model of the temporary pacing window (tfrm) with its start, keep-alive and end.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/program_state.h"
#include "common/reentry.h"
#include "link/command_log.h"
#include "link/port_io.h"
#include "tools/tool_effects.h"

namespace tools {

// Rate of rate-list entry k in bpm (the single-chamber rate-responsive families have their own
// list of 99), and the code sent for it.
int temp_rate_bpm(int model_code, int k);
int temp_rate_code_for(int model_code, int k);
int temp_rate_count(int model_code);  // 99 or 45
bool temp_rate_single_rr(int model_code);

// Code, L and data (no CRC) of the start request (25) and the end request (26 or 29).
std::vector<std::uint8_t> temp_pacing_request(const ProgramState& st, bool atrium);
std::vector<std::uint8_t> temp_pacing_end_request(int model_code);

// The window caption: "Temporary(Fast Rate)" and "Program".
QString temp_window_caption(const ProgramState& st);

// Whether the working mode refuses temporary pacing (mode index on the plus families, the mode
// button's caption on the others).
bool temp_mode_refused(const ProgramState& st, const QString& mode_caption);

// The window side of temporary pacing.
class TempPacingView {
 public:
  virtual ~TempPacingView() = default;
  virtual void close_rate_picker() {}
  virtual void flash_caption() {}
  virtual void bring_to_front() {}
  virtual void refresh() {}        // the buttons' states changed
  virtual void unload_window() {}  // hide and unload the window
};

class TempPacing {
 public:
  TempPacing(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
             TempPacingView& view);

  // The window's controls.
  QString temprt_caption;
  QString end_pacing_caption = "Exit";
  bool tempprg_enabled = true;
  bool temprt_enabled = true;
  bool end_pacing_enabled = true;
  bool op_atr_visible = false, op_vtr_visible = false;
  bool op_atr = false, op_vtr = false;

  void load();              // tfrm.Load
  void choose_rate(int k);  // a rate picked from the list (index k); others are refused
  // The main window's rate picker stored temp_rate_idx and temp_rate_code itself: only the
  // rate button's caption changes.
  void set_rate_caption(const QString& caption);
  // Start and keep-alive; returns when pacing has ended. Once the start request has gone out,
  // the run ends with the end exchange unless the interface itself reported a stop.
  void on_start_temp_pacing_clicked();
  void end_temp_prog();  // end_pacing_button.Click
  // tfrm.Unload: a running or starting pacing is ended first, with its end exchange.
  void unload();

  // From Program until the run has ended.
  bool running() const { return running_; }
  // One of this model's handlers is on the stack: the window must stay until it returns.
  bool busy() const { return reentry_.busy(); }
  // Runs `action` once no handler of this model is on the stack (at once when none is).
  void when_idle(std::function<void()> action) { reentry_.when_idle(std::move(action)); }

 private:
  enum class Batch { Pacing, Stop, None };
  Batch scan_batch(const std::vector<std::uint8_t>& batch, std::uint8_t& reason1,
                   std::uint8_t& reason2);
  void end_run();   // step 11
  void send_end();  // the end exchange, retried while the user asks for it

  ProgramState& st_;
  PortIo& port_;
  ToolEffects& fx_;
  CommandLog& log_;
  TempPacingView& view_;
  bool on_entry_ = false;
  bool running_ = false;
  bool ended_ = false;  // the end exchange ran while the keep-alive loop waited
  bool end_requested_ = false;  // Cancel or the window's close came while the start waited
  ReentryCount reentry_;
};

// What the user is told when the end of temporary pacing did not reach the implant.
QString temp_pacing_kept_text();

}  // namespace tools

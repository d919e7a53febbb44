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

// Rate of rate-list entry k in bpm (the single-chamber rate-responsive families caption 99
// buttons of their own), and the code sent for it.
int temp_rate_bpm(int model_code, int k);
int temp_rate_code_for(int model_code, int k);
// The rates offered: entries 0..44 on every family (80..300 bpm; 32..120 bpm on the
// single-chamber rate-responsive families, whose list window shows only its first five rows).
int temp_rate_count(int model_code);
bool temp_rate_offered(int model_code, int k);
bool temp_rate_single_rr(int model_code);

// Where the rate list opens: beside the click on the rate button. The positions of the rate
// button in its window and of the main window's parameter panel, and the toolbar height, are
// pixels; the window's place on the screen and the click point in the button are twips.
struct TempRateListPlace {
  double button_left_px = 0, button_top_px = 0;
  double panel_left_px = 0, panel_top_px = 0;
  double toolbar_height_px = 0;
  double window_left_twips = 0, window_top_twips = 0;
  double mouse_x = 0, mouse_y = 0;
  double twips_px_x = 15;
};
struct ScreenTwips {
  double left = 0, top = 0;
};
// The list 600 twips left of and 600 twips below that point; the vertical pixel terms are added
// unscaled, as the list has always been placed.
ScreenTwips temp_rate_list_at(const TempRateListPlace& p);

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
  // The main window's rate list stored temp_rate_idx and temp_rate_code: the rate button shows
  // the rate, and the code is this family's code for it. An index the list does not offer
  // brings the rate chosen before back.
  void rate_picked();
  // Start and keep-alive; returns when pacing has ended. Once the start request has gone out,
  // the run ends with the end exchange unless the interface itself reported a stop.
  void on_start_temp_pacing_clicked();
  void end_temp_prog();  // end_pacing_button.Click
  // tfrm.Unload: a running or starting pacing is ended first, with its end exchange.
  void unload();
  // Pacing the implant in hand may still run (started before, its end never taken): the end
  // exchange, as Cancel sends it. Nothing when none is owed or a start runs.
  void end_owed();

  // From Program until the run has ended.
  bool running() const { return running_; }
  // The interface paces and said so; the run waits only for the clinician's Cancel (or Urgent).
  bool pacing_until_cancel() const {
    return running_ && !ended_ && !end_requested_ && end_pacing_enabled && end_pacing_caption == "Cancel";
  }
  // One of this model's handlers is on the stack: the window must stay until it returns.
  bool busy() const { return reentry_.busy(); }
  // Runs `action` once no handler of this model is on the stack (at once when none is).
  void when_idle(std::function<void()> action) { reentry_.when_idle(std::move(action)); }

 private:
  enum class Batch { Pacing, Stop, None };
  // The whole frames of what was read, after the tail kept from the read before; a frame cut at
  // the end of this read is kept for the next.
  std::vector<Frame> take_frames(const std::vector<std::uint8_t>& batch);
  Batch scan_batch(const std::vector<Frame>& frames, std::uint8_t& reason1, std::uint8_t& reason2);
  // Hands the wand keys among the frames read to the receive event's handling.
  void pass_wand_keys(const std::vector<Frame>& frames);
  void end_run();   // step 11
  void send_end();  // the end exchange, retried while the user asks for it

  ProgramState& st_;
  PortIo& port_;
  ToolEffects& fx_;
  CommandLog& log_;
  TempPacingView& view_;
  bool on_entry_ = false;
  int chosen_ = 14;  // the rate last taken
  bool running_ = false;
  bool ended_ = false;  // the end exchange ran while the keep-alive loop waited
  bool end_requested_ = false;  // Cancel or the window's close came while the start waited
  ReentryCount reentry_;
  std::vector<std::uint8_t> carry_;  // a frame still arriving at the end of the last read
};

// What the user is told when the end of temporary pacing did not reach the implant (`refused`:
// the interface answered with a refusal).
QString temp_pacing_kept_text(bool refused = false);
// What the user is told when the wand's program key comes while temporary pacing runs.
QString temp_pacing_program_key_text();
// What the user is told when the rate shown is not this implant's to send.
QString temp_rate_not_offered_text();

}  // namespace tools

#pragma once
// What the interface search, the gain step, the watchdog and the trouble timer do to the
// windows. The main window implements it; tests record the calls.

#include <functional>

#include <QString>

// The windows the ECG gain step touches.
class GainEffects {
 public:
  virtual ~GainEffects() = default;
  // The billboard (modeless, owned by the main window) with this text.
  virtual void show_billboard(const QString& text) = 0;
  // The billboard closes itself one second later.
  virtual void start_billboard_close_timer() = 0;
  // A gain reply was handled: the gain label shows st.ecg_gain and the level slider is at 0.
  virtual void show_gain(int gain) = 0;
};

class LinkEffects : public GainEffects {
 public:
  virtual void unload_billboard() = 0;

  virtual bool splash_visible() const = 0;
  virtual void unload_splash() = 0;

  // The interface was found: the parameter panel (parameter_panel) becomes usable, and the ECG Recording
  // toolbar button (15) and menu entry (ecgrec) are enabled.
  virtual void enable_parameter_panel() = 0;
  virtual void enable_ecg_recording() = 0;

  // Runs `task` now when no box or dialog loop runs, else from the event loop once the last has
  // returned: a timer's session end never runs inside a box, where it could end the window or the
  // question the box stands in.
  virtual void when_no_box(std::function<void()> task) { task(); }

  // Link-lost exit, in its order.
  virtual void release_toolbar_buttons() = 0;          // buttons 3 to 15 unpressed
  virtual bool threshold_window_loaded() const = 0;
  virtual void unload_threshold_window() = 0;
  virtual void clear_marker_on() = 0;                  // marker_on := 0
  virtual void commands_off_interrogate_on() = 0;      // but_stat: general off, Interrogate on
  virtual void disable_ecg_recording() = 0;            // button 15 and ecgrec off, ecgrec unticked
  virtual void clear_ecg_recording() = 0;              // ecg_rec_on := false
  // The recordings the stream kept running (marker log, and the threshold log of the window
  // just unloaded) end: their files are closed and unlocked now, not at a packet that may never
  // come.
  virtual void end_recordings() = 0;
  // The port is closed and no packet follows: the readings taken from the stream (heart rate,
  // intervals) stop showing as if live.
  virtual void stream_ended() {}
  virtual bool main_window_visible() const = 0;
  virtual void show_main_window() = 0;

  // Link trouble during a threshold test.
  virtual void release_threshold_button() = 0;  // toolbar button 9
  // Clears the test-running flag (thr_state element 0) and runs on_start_step_clicked.
  virtual void restart_threshold_test() = 0;
  // Cancel: the test ends as by its End button, its end exchange included (the link still
  // answers; only the link-lost exit unloads the window as a link that is gone).
  virtual void end_threshold_test() = 0;
};

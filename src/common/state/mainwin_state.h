#pragma once
// State of the main window's life cycle.

struct MainWinState {
  bool activated_once = false;  // the first activation has run its set-up
  bool is_closing = false;      // the window was asked to close (never cleared again)
  bool exit_pending = false;    // the close waits for the marker stream or temporary pacing
  bool model_menu_set = false;  // the Models menu tick has been set
};

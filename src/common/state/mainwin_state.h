#pragma once
// State of the main window's life cycle and of the report question at exit.

struct MainWinState {
  bool activated_once = false;  // the first activation has run its set-up
  bool is_closing = false;      // the window was asked to close (never cleared again)
  bool exit_pending = false;    // the close waits for the marker stream or temporary pacing
  bool is_report_saved = false; // the report was saved since the parameters last changed
  bool model_menu_set = false;  // the Models menu tick has been set
};

#pragma once
// State of the threshold test that the strip drawer, the receive event, the rule check and the
// pickers read or write while the test window is open.

#include <QString>

struct ThresholdState {
  // A step of the test has been accepted and the test has not ended: the strip is recorded to
  // the threshold log, its labels carry thr_step_text, the rule check leaves the commands alone.
  bool thr_state = false;
  // Set by every step; the strip drawer writes "START" at the next event and clears it.
  bool thr_start_pending = false;
  // Caption of the main-window button of the value under test.
  QString thr_step_text;
  // Automatic stepping of the sensitivity test.
  bool thr_auto_on = false;
  // Marker events left before the next automatic step.
  int thr_auto_count = 3;
  // "NO", or the sensitivity caption at which the automatic test found the threshold.
  QString thr_found_txt;
  // show_thr_form has asked for the window; cleared by its unload.
  bool thr_test_open = false;
  // Dual-chamber families 5..8, 10: the values the test lowers, as they were at the set-up.
  int thr_saved_pw_a = 0;
  int thr_saved_sens_a = 0;
  int thr_saved_pw_v = 0;
  int thr_saved_sens_v = 0;
};

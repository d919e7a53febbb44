#pragma once
// State of the threshold window that other windows read; the test's running state, step text and
// automatic stepping live with the strip (EcgState::thr), which reads them on every packet.

#include <array>
#include <vector>

// The values a threshold test of 5..8 and 10 may have left in one of the values it lowers: every
// value from `low` to `high` (a step's value, taken or of unknown outcome); none when low > high.
struct ThresholdTestValues {
  int low = 1;
  int high = 0;
  bool any() const { return low <= high; }
  // Whether `v` is one of them, `before` (the value before the test) never.
  bool has(int v, int before) const { return any() && v != before && low <= v && v <= high; }
  void add(int v) {
    if (!any()) {
      low = high = v;
      return;
    }
    if (v < low) low = v;
    if (v > high) high = v;
  }
  bool operator==(const ThresholdTestValues&) const = default;
};

// An end that a threshold test still owes an implant, kept with that implant (its
// identification byte and serial number) until evidence settles it: the end it takes, or, on 5..8
// and 10, what it is known to hold (a read of it, a set it took) with no test value left in it.
// There the end programs back, in each value the test lowers that still holds a test value, the
// value the implant held before the test.
struct OwedThresholdEnd {
  int model_id = 0;
  int serial_no = 0;
  // Before the test.
  int pw_a = 0;
  int sens_a = 0;
  int pw_v = 0;
  int sens_v = 0;
  // What the test may have left in each, in the order above.
  std::array<ThresholdTestValues, 4> left{};
};

struct ThresholdState {
  // show_thr_form has asked for the window; cleared by its unload.
  bool thr_test_open = false;
  // Dual-chamber families 5..8, 10: the values the test lowers, as they were at the set-up.
  int thr_saved_pw_a = 0;
  int thr_saved_sens_a = 0;
  int thr_saved_pw_v = 0;
  int thr_saved_sens_v = 0;
  // A step was accepted and no end exchange has since confirmed that the implant is back on its
  // programmed values: the next threshold window's End sends the end even before a step.
  bool thr_end_outstanding = false;
  // A step or end of a threshold test ended without a whole answer and left the implant's values
  // unconfirmed; an end the interface accepts later (in any window) confirms them again.
  bool thr_left_unconfirmed = false;
  // Every implant met in this session that a test left on test values, with its start values;
  // the two flags above are the implant in hand's (owed_threshold_end.h).
  std::vector<OwedThresholdEnd> thr_ends_owed;
};

#pragma once
// State of the threshold window that other windows read; the test's running state, step text and
// automatic stepping live with the strip (EcgState::thr), which reads them on every packet.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/state/param_fields.h"

// The values a threshold test of 5..8 and 10 may have left in one value of the implant's set:
// each value a step sent there (taken, or of unknown outcome).
struct ThresholdTestValues {
  std::vector<double> values;  // in order, each once
  // What a record of a layout that kept no such values knows: any value on this side of the value
  // before the test (-1 below it, 1 above it) may be one; 0 none.
  int side = 0;
  // The value an urgent set may have written here since the test's steps (its taker not known, or
  // no program listening): held now, it is no evidence of the test. A step that sends it again
  // makes it one. Not kept on disk: a record read back at start learns it again.
  std::optional<double> urgent;
  bool any() const { return !values.empty() || side != 0; }
  // Whether `v` is one of them; `before` (the value before the test) never, nor a value the
  // implant could not read, nor the one an urgent set may have written.
  bool has(double v, double before) const {
    if (v == before || is_unread(v) || urgent == v) return false;
    if ((side < 0 && v < before) || (side > 0 && v > before)) return true;
    return std::binary_search(values.begin(), values.end(), v);
  }
  void add(double v) {
    if (urgent == v) urgent.reset();
    const auto at = std::lower_bound(values.begin(), values.end(), v);
    if (at == values.end() || *at != v) values.insert(at, v);
  }
  bool operator==(const ThresholdTestValues&) const = default;
};

// An end that a threshold test still owes an implant, kept with that implant (its
// identification byte and serial number) until evidence settles it: the end it takes, or, on 5..8
// and 10, what it is known to hold (a read of it, a set it took) with no test value left in it.
// There the end programs back, in each value a step changed that still holds a test value, the
// value the implant held before the test.
struct OwedThresholdEnd {
  int model_id = 0;
  int serial_no = 0;
  // The implant's whole set as the test began (its twins).
  ParamSet before{};
  // What the test may have left in each value, in for_each_param_field's order.
  std::array<ThresholdTestValues, kParamFieldCount> left{};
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

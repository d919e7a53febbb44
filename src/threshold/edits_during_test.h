#pragma once
// The clinician's own choices made while a threshold window is open, told apart from the values
// the test sets itself (its mode, the chamber's LV-only flag, the starting sensitivity, a lowered
// value). The end of a test gives the implant's values back; the choices made meanwhile are not
// the test's, and come back after it, still pending, as the edits made before it do.
//
// The test marks each of its own writes (before_test_writes, then test_wrote); whatever changed a
// value the test sets between two of its writes was the clinician. Every other value is only ever
// the clinician's: it is theirs where it differs from the set the test began with, unless a family
// screen changed it itself (a screen change, which the screens work out again).

#include <cstdint>
#include <vector>

#include "common/program_state.h"

class EditsDuringTest {
 public:
  // The test begins over `st`: the implant's values, the edits made before set aside.
  void begin(const ProgramState& st);
  // A handler of the test is about to write its own values, and has written them. Nested calls
  // count as one.
  void before_test_writes(const ProgramState& st);
  void test_wrote(const ProgramState& st);
  // Inside a handler: what it has written so far is the test's (before it waits on a reply).
  void test_wrote_so_far(const ProgramState& st);
  // The main window's Cancel has put the working set back to the implant's values: the
  // clinician's choices are gone, the values the test set come back into `st`.
  void cancelled(ProgramState& st);
  // The end begins: what the working set holds of the clinician's choices now.
  void ending(const ProgramState& st);
  // After the end gave the implant's values (and the edits from before) back: the choices made
  // during the test go back over `st`.
  void put_back(ProgramState& st) const;

 private:
  // Notes every value the test sets that differs from what the test last left: the clinician's.
  void note_choices(const ProgramState& st);
  bool chosen(std::size_t i) const { return (chosen_ >> i) & 1U; }

  ParamSet began_;     // the working set as the test began
  ParamSet left_;      // as the test last left it
  ParamSet at_write_;  // as it was when the test's current write began
  ParamSet ended_;     // as the clinician left it when the end began
  int began_rate_hyst_on_ = 0;
  int ended_rate_hyst_on_ = 0;
  std::uint32_t chosen_ = 0;  // the test's own values the clinician chose since, by index
  std::vector<int ParamSet::*> screen_changed_;  // values the screens had changed at the end
  bool screen_changed_hysteresis_ = false;       // and the hysteresis switch
  int depth_ = 0;
  bool ended_set_ = false;
};

#pragma once
// An end that a threshold test owes belongs to the implant it was owed to: kept by its
// identification byte and serial number (on disk too, common/owed_store.h), taken up again when
// that implant is read, and asked of no other implant. It is settled only by what that implant is
// known to have taken: the end itself, or, on 5..8 and 10 (whose steps program the implant), its
// values as a read of it shows them or as a set it took sent them, once none of the values the
// test changed holds a test value any more. A set sent elsewhere, refused, of unknown outcome or
// whose taker no read confirmed settles nothing.
//
// It is owed before the step that may leave it goes out (with the values that step sends), and
// dropped again only when the step is refused.

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "common/program_state.h"

// The end owed to the implant in hand, if any.
const OwedThresholdEnd* owed_threshold_end(const ProgramState& st);
// The end owed to that implant, if any.
const OwedThresholdEnd* owed_threshold_end_of(const ProgramState& st, int model_id, int serial_no);

// The implant in hand may be on test values: it owes an end. `before` holds its whole set (its
// twins) as this test began; a value an earlier end still owes keeps the value before that
// earlier test. `sent` (5..8 and 10, in the twins' form): the set a step sends, which the implant
// may hold from now on; every value in which it differs from `before` is a test value.
void owe_threshold_end(ProgramState& st, const ParamSet& before, const ParamSet* sent = nullptr);

// What the implant in hand owed just before a step went out, to be put back when the step is
// refused (the step left nothing in it).
struct OwedEndBeforeStep {
  std::optional<OwedThresholdEnd> owed;
  bool outstanding = false;
};
OwedEndBeforeStep owed_end_before_step(const ProgramState& st);
void put_back_owed_end(ProgramState& st, const OwedEndBeforeStep& was);

// The implant in hand took an end: it owes none.
void settle_threshold_end(ProgramState& st);
// The implant `model_id`, `serial_no` owes no end any more (it took a set that replaced its test
// values, or its end): true when it owed one.
bool settle_threshold_end_of(ProgramState& st, int model_id, int serial_no);
// Whether that implant owes an end.
bool owes_threshold_end(const ProgramState& st, int model_id, int serial_no);

// A reply has named the implant in hand: its own owed end, or none, is what the threshold test
// and the main window act on from here. Returns true when it owes one.
bool take_up_owed_threshold_end(ProgramState& st);

// A value of an owed end that still holds a test value: which value of the set (its number in
// for_each_param_field's order), what it held before the test, and now.
struct ValueOnTest {
  int field;
  double before;
  double now;
  // Its name in the code ("pw_v_idx"); models/field_labels.h gives the panel's name of it.
  std::string_view name() const;
};
// The values of `o` that hold a test value in `holds` (twins' form), in the set's order.
std::vector<ValueOnTest> values_on_test(const OwedThresholdEnd& o, const ParamSet& holds);

// What the end gives the implant that holds `holds`: `holds` with each value still on a test
// value back at its value before the test, and every other value as it holds it.
ParamSet end_values(const OwedThresholdEnd& o, const ParamSet& holds);

// The implant in hand, of family `family`, is known to hold `holds` now (twins' form): a read of
// it, or a set it accepted. On 5..8 and 10 each value of its owed end that holds no test value is
// settled (a set's value the clinician chose, one that differs from `twins_before`, is settled
// whatever it is), and once none is left the end is. Returns true when that settled the end.
bool settle_by_values_held(ProgramState& st, int family, const ParamSet& holds,
                           const ParamSet* twins_before = nullptr);

// An urgent set may have reached the implant `o` is owed by since the test's steps, and no
// evidence has named its taker (the interface's own key, a set whose answer was lost, a key
// pressed while no program listened): `held` is what an implant of its family holds after it
// (twins' form). A value equal to it is no evidence of the test from now on: the End never gives
// it back, and a read that finds it finds no test value there. A step that sends the same value
// later makes it a test value again.
void urgent_set_may_hold(OwedThresholdEnd& o, const ParamSet& held);

// A read found that the implant `o` is owed by does not hold its family's urgent set: whatever an
// urgent set may have written is gone from it, and every value the test left is evidence again.
void urgent_set_not_held(OwedThresholdEnd& o);
// Whether an urgent set may have reached it since its test's steps (urgent_set_may_hold).
bool urgent_set_may_be_held(const OwedThresholdEnd& o);

// Whether `o` was kept by a layout that knew nothing of what its test left.
bool kept_without_test_values(const OwedThresholdEnd& o);

// The log entries (each fits beside the entry's date and time): values held settled an end; an
// urgent set the implant took replaced its test (5..8, 10); the interface's test was ended before
// an urgent set (whatever became of the set); an end the implant refused; an end that never went
// out (the interface could not be reached, or no pacemaker answered under the wand).
QString test_values_gone_entry();
QString ended_for_urgent_entry();
QString ended_before_urgent_entry();
QString end_refused_entry();
QString end_not_sent_entry();

// Another implant than the one in hand (`model_id`, `serial_no`) took a step of the test: it owes
// an end too, from `before` (the set the test began from). `sent` (5..8 and 10, twins' form): the
// set the step sent, which it may hold now. One it owed already keeps what it has and gains the
// step's values.
void owe_threshold_end_to(ProgramState& st, int model_id, int serial_no, const ParamSet& before,
                          const ParamSet* sent = nullptr);
// The same with a whole owed end (as another implant owed it before): it owes it again.
void owe_threshold_end_again(ProgramState& st, const OwedThresholdEnd& o);

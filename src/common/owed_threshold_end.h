#pragma once
// An end that a threshold test owes belongs to the implant it was owed to: kept by its
// identification byte and serial number (on disk too, common/owed_store.h), taken up again when
// that implant is read, and asked of no other implant. It is settled only by what that implant is
// known to have taken: the end itself, or, on 5..8 and 10 (whose steps program the implant), its
// values as a read of it shows them or as a set it took sent them, once none of the values the
// test lowered holds a test value any more. A set sent elsewhere, refused or of unknown outcome
// settles nothing.

#include <QString>
#include <vector>

#include "common/program_state.h"

// The values a test of 5..8 and 10 lowers, in the order of OwedThresholdEnd::left.
enum class ThresholdChannel { PulseWidthA, SensitivityA, PulseWidthV, SensitivityV };
inline constexpr ThresholdChannel kThresholdChannels[] = {
    ThresholdChannel::PulseWidthA, ThresholdChannel::SensitivityA, ThresholdChannel::PulseWidthV,
    ThresholdChannel::SensitivityV};
int& channel_value(ParamSet& p, ThresholdChannel c);
int channel_value(const ParamSet& p, ThresholdChannel c);
// The value the implant held before the test.
int value_before(const OwedThresholdEnd& o, ThresholdChannel c);

// The end owed to the implant in hand, if any.
const OwedThresholdEnd* owed_threshold_end(const ProgramState& st);

// The implant in hand may be on test values: it owes an end. `start` holds its values as this
// test began; a value an earlier end still owes keeps the value before that earlier test. `sent`
// (5..8 and 10): the values a step sent, which the implant may hold now.
void owe_threshold_end(ProgramState& st, const OwedThresholdEnd& start, const ParamSet* sent = nullptr);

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

// A value of an owed end that still holds a test value: what it held before the test, and now.
struct ValueOnTest {
  ThresholdChannel channel;
  int before;
  int now;
};
// The values of `o` that hold a test value in `holds`.
std::vector<ValueOnTest> values_on_test(const OwedThresholdEnd& o, const ParamSet& holds);

// The implant in hand, of family `family`, is known to hold `holds` now: a read of it, or a set it
// accepted. On 5..8 and 10 each value of its owed end that holds no test value is settled (a set's
// value the clinician chose, one that differs from `twins_before`, is settled whatever it is), and
// once none is left the end is. Returns true when that settled the end.
bool settle_by_values_held(ProgramState& st, int family, const ParamSet& holds,
                           const ParamSet* twins_before = nullptr);

// The log entries (each fits beside the entry's date and time): values held settled an end; an
// urgent set the implant took replaced its test (5..8, 10); the interface's test was ended before
// an urgent set (whatever became of the set).
QString test_values_gone_entry();
QString ended_for_urgent_entry();
QString ended_before_urgent_entry();

// Another implant than the one in hand (`o` names it) took a step of the test: it owes an end too.
// `sent` (5..8 and 10): the values the step sent, which it may hold now.
void owe_threshold_end_to(ProgramState& st, const OwedThresholdEnd& o, const ParamSet* sent = nullptr);

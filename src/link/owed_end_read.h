#pragma once
// What a read tells of the End a threshold test owes the implant just read: on 5..8 and 10 each
// value the test lowered that still holds a test value, named with its value now and before the
// test; on the families whose test the interface runs, that the test was not ended.

#include <QString>
#include <QStringList>

#include "common/owed_threshold_end.h"
#include "link/command_cycle.h"

// The panel's name of a value still on a test value ("V Pulse Width", "Rate") on the family.
QString value_on_test_name(const ValueOnTest& v, int model_code);

// The values of the End the implant in hand owes that hold a test value in its twins, each as
// "<name> <value now> (before the test: <value before>)"; none on the families whose test the
// interface runs.
QStringList values_on_test_texts(CommandContext& c);

// The Ends read back at start: while no program listened, the interface's own key may have put
// its urgent set into any implant, so none takes a value of its family's urgent set for a test
// value (urgent_reach.h).
void note_urgent_sets(ProgramState& st);

// The box when an implant that owes a threshold test's end (serial number `serial`) is read;
// `on_test` as values_on_test_texts gives them.
QString owed_end_read_text(int serial, const QStringList& on_test = {});

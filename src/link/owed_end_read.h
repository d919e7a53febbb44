#pragma once
// What a read tells of the End a threshold test owes the implant just read: on 5..8 and 10 each
// value the test lowered that still holds a test value, named with its value now and before the
// test; on the families whose test the interface runs, that the test was not ended.

#include <QString>
#include <QStringList>

#include "link/command_cycle.h"

// The values of the End the implant in hand owes that hold a test value in its twins, each as
// "<name> <value now> (before the test: <value before>)"; none on the families whose test the
// interface runs.
QStringList values_on_test_texts(CommandContext& c);

// The box when an implant that owes a threshold test's end (serial number `serial`) is read;
// `on_test` as values_on_test_texts gives them.
QString owed_end_read_text(int serial, const QStringList& on_test = {});

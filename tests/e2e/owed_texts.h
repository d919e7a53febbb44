#pragma once
// The whole texts the program shows about what an implant is owed, as the tests expect them: the
// box of a read of an implant that owes a threshold test's End, and the box of an urgent call
// that did not settle the End of the implant in hand.

#include <QString>
#include <QStringList>

namespace e2e {

// What the main window's title adds while the implant in hand owes an End, and while its values
// are not confirmed.
inline const QString kEndOwedMark = QStringLiteral(" - threshold test not ended, press End");
inline const QString kNotConfirmedMark = QStringLiteral(" - values not confirmed, Interrogate");

// The read's box: on the families whose test the interface runs (`on_test` empty), that the test
// was not ended; on 5..8 and 10, each value still on a test value, as
// "<name> <value now> (before the test: <value before>)".
inline QString owed_end_read_box(int serial, const QStringList& on_test = {}) {
  const QString head =
      QStringLiteral("The threshold test of this pacemaker (serial number %1) was not ended").arg(serial);
  if (on_test.isEmpty())
    return head + QStringLiteral(": it may still run at its test value, and the values read may show "
                                 "it. Open the threshold test and press End to give it back the values "
                                 "it held before the test.");
  if (on_test.size() == 1)
    return head + QStringLiteral(": one of its values is still a test value:\n- ") + on_test[0] +
           QStringLiteral("\nOpen the threshold test and press End to give back the value it held "
                          "before the test.");
  return head + QStringLiteral(": %1 of its values are still test values:\n- ").arg(on_test.size()) +
         on_test.join(QStringLiteral("\n- ")) +
         QStringLiteral("\nOpen the threshold test and press End to give back the values they held "
                        "before the test.");
}

// A value still on test, as the read's box names it.
inline QString value_on_test(const QString& name, const QString& now, const QString& before) {
  return QStringLiteral("%1 %2 (before the test: %3)").arg(name, now.trimmed(), before.trimmed());
}

// The urgent call's box when the End of the implant in hand (`serial`) is still owed after it.
inline QString urgent_left_test_box(int serial, bool programmed_test) {
  return QStringLiteral(
             "The threshold test of the pacemaker with serial number %1 was not ended: %2, and it may "
             "still run at its test value. Put the wand over it and read it, then open the threshold "
             "test and press End.")
      .arg(serial)
      .arg(programmed_test ? QStringLiteral("nothing shows that the urgent set reached it")
                           : QStringLiteral("the end of its test did not reach it"));
}

}  // namespace e2e

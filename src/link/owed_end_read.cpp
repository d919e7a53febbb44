/*
 * Puts into words what a threshold test left behind in the implant in hand. values_on_test_texts
 * compares the owed end with the parameters in st.pm and gives one line for each value still on
 * test; owed_end_read_text builds the box from those lines. An empty list selects the wording that
 * the test may still be running.
 */
#include "link/owed_end_read.h"

#include "common/families.h"
#include "common/owed_threshold_end.h"
#include "link/urgent_reach.h"
#include "models/field_labels.h"

QString value_on_test_name(const ValueOnTest& v, int model_code) {
  return QString::fromStdString(field_label(v.name(), model_code));
}

QStringList values_on_test_texts(CommandContext& c) {
  QStringList out;
  const OwedThresholdEnd* owed = owed_threshold_end(c.st);
  if (!owed || !is_dual_family(c.st.model_code)) return out;
  // One arg call fills all three markers, so a percent sign inside a name or caption is not taken
  // for a marker.
  for (const ValueOnTest& v : values_on_test(*owed, c.st.pm))
    out << QStringLiteral("%1 %2 (before the test: %3)")
               .arg(value_on_test_name(v, c.st.model_code), c.fx.field_value_caption(v.field, v.now),
                    c.fx.field_value_caption(v.field, v.before));
  return out;
}

void note_urgent_sets(ProgramState& st) { urgent_set_may_reach(st, std::nullopt); }

QString owed_end_read_text(int serial, const QStringList& on_test) {
  const QString head =
      QStringLiteral("The threshold test of this pacemaker (serial number %1) was not ended").arg(serial);
  if (on_test.isEmpty())
    return head + QStringLiteral(
                      ": it may still run at its test value, and the values read may show it. Open "
                      "the threshold test and press End to give it back the values it held before "
                      "the test.");
  // The heading carries the first dash and the join adds the others: two values give "2 of its
  // values are still test values:" and two dashed lines.
  const bool one = on_test.size() == 1;
  return head +
         (one ? QStringLiteral(": one of its values is still a test value:\n- ")
              : QStringLiteral(": %1 of its values are still test values:\n- ").arg(on_test.size())) +
         on_test.join(QStringLiteral("\n- ")) +
         (one ? QStringLiteral("\nOpen the threshold test and press End to give back the value it "
                               "held before the test.")
              : QStringLiteral("\nOpen the threshold test and press End to give back the values "
                               "they held before the test."));
}

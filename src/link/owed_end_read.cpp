#include "link/owed_end_read.h"

#include "common/families.h"
#include "common/owed_threshold_end.h"
#include "models/field_labels.h"
#include "models/decode_dispatch.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

#include <memory>

QString value_on_test_name(const ValueOnTest& v, int model_code) {
  return QString::fromStdString(field_label(v.name(), model_code));
}

QStringList values_on_test_texts(CommandContext& c) {
  QStringList out;
  const OwedThresholdEnd* owed = owed_threshold_end(c.st);
  if (!owed || !is_dual_family(c.st.model_code)) return out;
  for (const ValueOnTest& v : values_on_test(*owed, c.st.pm))
    out << QStringLiteral("%1 %2 (before the test: %3)")
               .arg(value_on_test_name(v, c.st.model_code), c.fx.field_value_caption(v.field, v.now),
                    c.fx.field_value_caption(v.field, v.before));
  return out;
}

void note_urgent_sets(ProgramState& st) {
  for (OwedThresholdEnd& o : st.thr_ends_owed) {
    if (o.urgent_set || !kept_without_test_values(o)) continue;
    // What an implant of the family holds after an urgent set: its stored safe bytes, as a read
    // of them decodes them.
    auto own = std::make_unique<ProgramState>();
    const int family = family_of_id(o.model_id, o.serial_no);
    if (!apply_family_nominal(*own, family)) continue;
    own->model_code = family;
    if (!decode_params(*own, ImageSource::log, UnreadNotice::caller_asks).decoded) continue;
    save_para(*own);
    o.urgent_set = own->pm;
  }
}

QString owed_end_read_text(int serial, const QStringList& on_test) {
  const QString head =
      QStringLiteral("The threshold test of this pacemaker (serial number %1) was not ended").arg(serial);
  if (on_test.isEmpty())
    return head + QStringLiteral(
                      ": it may still run at its test value, and the values read may show it. Open "
                      "the threshold test and press End to give it back the values it held before "
                      "the test.");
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

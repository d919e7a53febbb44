#include "logs/threshold_entries.h"

#include "models/codec_groups.h"

namespace {

constexpr int kStepKind = 8;
constexpr int kModeAAI = 4;  // the test mode of an atrial test
const QString kNoneFound = QStringLiteral("  Sens Threshold Found");

}  // namespace

QString end_of_limit_text(const QString& limit_text, bool automatic, const QString& found_text) {
  return automatic ? limit_text + QStringLiteral(",") + found_text + kNoneFound : limit_text;
}

QString automatic_not_found_text(const QString& found_text) { return found_text + kNoneFound; }

ThresholdEntry threshold_entry(const LogEntry& e) {
  const QString& t = e.text;
  if (e.kind == kStepKind && t.contains(QStringLiteral("Threshold")) && t.contains(QStringLiteral("OK")))
    return ThresholdEntry::Step;
  // A test cut off ("outcome unknown", "not ended"), ended or refused says nothing of the steps
  // accepted before: only a test that ran out names its last step no result.
  if (t.startsWith(QStringLiteral("End of Limit")) || t.contains(QStringLiteral("NO") + kNoneFound))
    return ThresholdEntry::Unfound;
  return ThresholdEntry::Other;
}

bool threshold_step_found(const std::vector<LogEntry>& entries, std::size_t step) {
  for (std::size_t i = step + 1; i < entries.size(); ++i) {
    const ThresholdEntry r = threshold_entry(entries[i]);
    if (r == ThresholdEntry::Step) return true;
    if (r == ThresholdEntry::Unfound) return false;
  }
  return true;
}

PlusChamber plus_step_chamber(const LogEntry& e) {
  if (e.text.startsWith(QStringLiteral("LV "))) return PlusChamber::LeftVentricle;
  if (e.text.startsWith(QStringLiteral("A "))) return PlusChamber::Atrium;
  if (e.text.startsWith(QStringLiteral("V "))) return PlusChamber::Ventricle;
  // Image element 19: the mode the step ran in.
  const int mode = e.bytes.empty() ? -1 : (e.bytes[0] & 252);
  return mode == codec::kModeCodesDR[kModeAAI] ? PlusChamber::Atrium : PlusChamber::Ventricle;
}

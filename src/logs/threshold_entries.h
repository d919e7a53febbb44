#pragma once
// What a command log says of threshold tests. An accepted step writes an entry of kind 8 whose
// text names the test ("Sens Threshold  OK", "V Pace(Amplitude) Threshold  OK", ...) and whose
// image carries the values the step sent. The newest step of a kind is that kind's result; it
// is a threshold found unless its test ran out without one: an entry between it and the next
// step (of any test) says "End of Limit" or "NO  Sens Threshold Found". Entries that carry no
// value (the test's end, an error, a test cut off or not ended) leave the last step its result.

#include <QString>
#include <vector>

#include "logs/command_log_format.h"

enum class ThresholdEntry {
  Other,
  Step,     // an accepted step: a result
  Unfound,  // the test of the step before it found nothing
};
ThresholdEntry threshold_entry(const LogEntry& e);

// The texts the test writes when it ends without a threshold: text 182 (with the automatic
// test's tail, or alone), and an automatic test ended before it found one.
QString end_of_limit_text(const QString& limit_text, bool automatic, const QString& found_text);
QString automatic_not_found_text(const QString& found_text);

// Whether the step at `step` (an index into entries, oldest first) is a threshold found.
bool threshold_step_found(const std::vector<LogEntry>& entries, std::size_t step);

// The chamber a plus family's step tested: the letter its text starts with ("A ", "V ", "LV ",
// written where the test mode leaves the chamber open), else the test mode its image carries
// (AAI: the atrium, every other: the ventricle).
enum class PlusChamber { Atrium, Ventricle, LeftVentricle };
PlusChamber plus_step_chamber(const LogEntry& e);

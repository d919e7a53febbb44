/*
 * Turns the serial label and the read state into a refusal text, checking for a missing implant
 * first, so that message wins when both are missing.
 */
#include "stats/print_refusal.h"

bool names_no_implant(const QString& serial_text) {
  const QString s = serial_text.trimmed();
  // Trimmed first, so a label of blanks alone counts as empty.
  return s.isEmpty() || s.endsWith(QLatin1String("65535")) || s == QLatin1String("-----") ||
         s == QLatin1String("......");
}

QString nothing_to_print(const QString& serial_text, bool read_shown) {
  if (names_no_implant(serial_text))
    return QStringLiteral("No pacemaker has been identified: there are no statistics to print.");
  if (!read_shown)
    return QStringLiteral(
        "No statistics have been read or replayed from the log: there is nothing to print. "
        "Read the statistics first.");
  return {};
}

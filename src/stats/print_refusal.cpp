#include "stats/print_refusal.h"

QString nothing_to_print(const QString& serial_text, bool read_shown) {
  if (serial_text == QLatin1String("65535") || serial_text == QLatin1String("......"))
    return QStringLiteral("No pacemaker has been identified: there are no statistics to print.");
  if (!read_shown)
    return QStringLiteral(
        "No statistics have been read or replayed from the log: there is nothing to print. "
        "Read the statistics first.");
  return {};
}

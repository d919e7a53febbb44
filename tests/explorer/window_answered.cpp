#include "window_answered.h"

#include <QRegularExpression>

namespace explorer {

int window_answered(const std::string& event, const QString& did, const std::vector<int>& open_before) {
  // The driver names the window it chose as it chose it: the windows open may have changed since
  // the report before the event (the billboard closes itself a second after its result), and
  // counting them as that report stood would name another.
  static const QRegularExpression named(QStringLiteral("\\[window (\\d+)\\]"));
  int last = -1;
  for (auto it = named.globalMatch(did); it.hasNext();) last = it.next().captured(1).toInt();
  if (last >= 0) return last;
  if (open_before.empty()) return -1;
  const long long n = std::stoll(event.substr(4));
  // As the window counts it: modulo what is open, a negative number from the top.
  const long long c = (long long)open_before.size();
  return open_before[std::size_t(((n % c) + c) % c)];
}

}  // namespace explorer

#include "urgent_call_boxes.h"

#include <algorithm>

namespace explorer {

bool UrgentCallBoxes::ended_by_press(int box, const BoxesAround& e) const {
  return e.urgent_press && !e.before.empty() && e.before.back() == box && own_.count(box) > 0;
}

bool UrgentCallBoxes::taker_question_ended_by_press(const std::string& text, int box, const BoxesAround& e) {
  return e.urgent_press && !e.before.empty() && e.before.back() == box &&
         text.rfind("No read has confirmed which pacemaker took what was sent here", 0) == 0;
}

void UrgentCallBoxes::forget() {
  open_ = false;
  at_press_.clear();
  own_.clear();
}

void UrgentCallBoxes::take(const BoxesAround& e) {
  if (e.restarted) return forget();
  const auto stands_after = [&e](int n) { return std::find(e.after.begin(), e.after.end(), n) != e.after.end(); };
  if (e.urgent_press) {
    // A new call: what stands now (but the box the press ended) was there before it.
    forget();
    open_ = true;
    at_press_.insert(e.before.begin(), e.before.end());
  } else if (open_ && !e.before.empty() && !own_.count(e.before.back()) && !stands_after(e.before.back())) {
    // A box below the call's own went: the call no longer stood above it.
    return forget();
  }
  if (!open_) return;
  if (!e.command_runs) return forget();
  if (!e.set_since_press) return;
  const std::set<int> was(e.before.begin(), e.before.end());
  for (int n : e.after)
    if (!was.count(n) && !at_press_.count(n)) own_.insert(n);
}

}  // namespace explorer

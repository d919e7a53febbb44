#pragma once
// What a run reached, counted by what it is: commands started from the toolbar and the menus,
// threshold steps and Ends the implants took, temporary pacing started and ended, pages printed
// and documents saved (and checked against the implant), obligations written to the data folder
// and settled, confirmations answered, kills inside a command, images set, starts on an earlier
// build's records, panel checks made and skipped (by why), chains played. Printed at the end of a
// run, so that a run that never reached a part says so.

#include <QString>
#include <map>

namespace explorer {

class Coverage {
 public:
  void add(const QString& what, int n = 1) {
    if (n > 0) counts_[what] += n;
  }
  int count(const QString& what) const {
    const auto it = counts_.find(what);
    return it == counts_.end() ? 0 : it->second;
  }
  // One line a kind, "kind: n", in order; the kinds every run should reach and did not, as 0.
  QString lines() const;
  // The kinds a run of enough events is expected to reach.
  static const std::map<QString, QString>& expected();

 private:
  std::map<QString, int> counts_;
};

}  // namespace explorer

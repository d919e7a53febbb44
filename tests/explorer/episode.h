#pragma once
// A directed episode: one whole clinician task played event by event, with nothing else drawn in
// between (no fault, no other implant): the implant read first, then the task's own steps. A
// threshold test (Start, Next a few times, End or Cancel, its window closed), temporary pacing
// started and ended, the statistics read, printed and now and then reset, the report typed into,
// saved and printed, a real log or recording opened. Each step looks at what the window showed
// after the last event, so a box or a dialog on the way is answered and the step tried again;
// a budget of events ends an episode that cannot get on.

#include <random>
#include <string>
#include <vector>

#include "event_source.h"

namespace explorer {

class Episode {
 public:
  enum class Kind { threshold, pacing, statistics, report, log };
  Episode(Kind kind, std::mt19937_64& rng);
  // The next event of the task; empty once it is done or its budget is spent.
  std::string next(const Scene& scene);
  Kind kind() const { return kind_; }

 private:
  // What stands in the task's way (the interface's faults, a box, a picker, a window of another
  // task); empty when nothing does.
  std::string clear_the_way(const Scene& scene);
  std::string task(const Scene& scene);
  std::string threshold(const Scene& scene);
  std::string pacing(const Scene& scene);
  std::string statistics(const Scene& scene);
  std::string report(const Scene& scene);
  std::string log(const Scene& scene);
  // Pushes `caption` in the open window of class `cls` (and moves on), or opens it by `open`.
  std::string push_or_open(const Scene& scene, const std::vector<std::string>& classes, const std::string& caption,
                           const std::string& open);
  bool expects_dialog() const;
  // The toolkit's dialog of class `cls` answered onto a file (its question about a file that
  // exists first); empty when neither is open.
  std::string through_dialog(const Scene& scene, const std::string& cls);
  // The toolbar button (by place) that opens the task's window.
  int offered_by() const;
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  Kind kind_;
  std::mt19937_64& rng_;
  int budget_;
  int stage_ = 0;
  int nexts_ = 0;       // threshold: Next presses still to come
  bool cancel_ = false;  // threshold: ended by Cancel rather than End
  bool reset_ = false;   // statistics: reset after the print
  // threshold: the wand moved inside a step; pacing: the program killed while pacing, Urgent next
  bool disturbed_ = false;
  bool wand_moved_ = false;
  bool crashed_ = false;
  bool read_asked_ = false;
  int opens_ = 0;        // how often the task's window was asked for
  int swaps_ = 0;        // other implants taken for one the program does not know
  bool done_ = false;
};

}  // namespace explorer

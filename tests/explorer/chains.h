#pragma once
// Short chains of clinic events around the faults found so far, each one step away from a found
// fault: another request code or family, the other urgent path (the toolbar, the Tools menu, the
// interface's key), a kill instead of a lost reply, a box raised while Program, a read or Urgent
// is on the wire, Cancel during Program, a wand move and a lost read around one urgent set, an
// implant of an image no programming made, a data folder an earlier build wrote. Random search
// alone rarely draws them; a directed family now and then plays one whole, as an episode.
//
// A chain is a list of event lines, its randomness drawn when it starts. A line may be marked:
//   "!LINE"  boxes standing are answered first (OK, Yes, Retry, ...), then LINE;
//   "?LINE"  LINE only if what it pushes is open ("?push CLASS CAPTION");
// and "@..." lines are chosen from what is open when their turn comes: "@row" a row of the
// threshold window ("@timing-row" one showing a rate or a delay, "@amplitude-row" an amplitude),
// "@file" the file dialog given a name, "@open" given a real log of the run, "@input" an input box
// accepted, "@yes" and "@no" the top box answered so, "@stats CAPTION" a button of the statistics
// window; "@pk" in a line stands for the place of the open picker ("win @pk 7"), "@ow" for that
// of the options dialog.

#include <random>
#include <string>
#include <vector>

#include "event_source.h"

namespace explorer {

class Chain {
 public:
  // A chain of those homed in `family` (none: `empty()`), drawn with `rng`, for the implant
  // under the wand in `scene`.
  Chain(std::mt19937_64& rng, const std::string& family, const Scene& scene);
  bool empty() const { return steps_.empty(); }
  const std::string& name() const { return name_; }
  // The next event; empty once the chain is played or its budget spent.
  std::string next(const Scene& scene);
  // Every chain's name and the families it is homed in (for the tests and --help).
  static std::vector<std::pair<std::string, std::vector<std::string>>> catalogue();

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string resolve(const std::string& line, const Scene& scene);
  std::mt19937_64& rng_;
  std::string name_;
  std::vector<std::string> steps_;
  std::size_t at_ = 0;
  int clears_ = 0;  // boxes answered before the step at hand
  int budget_ = 40;
};

}  // namespace explorer

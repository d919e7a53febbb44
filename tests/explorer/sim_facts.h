#pragma once
// What the simulator's log tells, read line by line as it grows: which implant is under the wand
// at each point, which requests it accepted from which implant (programming, urgent sets,
// threshold steps), and the interface's state (device there, wand and implant on).

#include <map>
#include <string>

#include "stored_logs.h"

namespace explorer {

struct Accepted {
  int programming = 0;
  int urgent = 0;
  int steps = 0;
  int resets = 0;      // a reset confirmed: the power-on set
  int addressed_urgent = 0;  // urgent sets addressed to it by an identification
  int unheard_urgent = 0;    // the interface's urgent key whose result no program could hear
  int interrogations = 0;
};

struct SimImplant {
  int family = 0, model_id = 0, serial = 0;
  std::string image;  // hex, as the simulator prints it
};

class SimFacts {
 public:
  // Reads the log's lines from where the last call stopped.
  void take(const std::string& log);
  // A description as the simulator prints it ("family F model_id M serial S image HEX").
  static bool parse_implant(const std::string& text, SimImplant& out);
  void set_image(const SimImplant& im);

  std::map<Identity, Accepted> accepted;
  std::map<Identity, SimImplant> implants;  // the last image of every implant seen
  SimImplant under_wand;
  bool device = true;
  bool wand_on = true;
  bool implant_on = true;
  // Faults that may keep a request off the wire or its answer from the program.
  int faults_fired = 0;
  // Times another implant came under the wand (or the same one anew).
  int wand_changes = 0;
  // The implant that took the first step of the interface's threshold test now running.
  Identity interface_test_of{0, 0};
  bool interface_test_running = false;
  // What the interface did, counted: tests ended, temporary pacing started and ended, statistics
  // read and reset, and every request received by its code.
  int tests_ended = 0, pacing_started = 0, pacing_ended = 0, stats_read = 0, stats_reset = 0;
  std::map<int, int> requests;

 private:
  void line(const std::string& l);
  std::size_t read_ = 0;
};

}  // namespace explorer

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

 private:
  void line(const std::string& l);
  std::size_t read_ = 0;
};

}  // namespace explorer

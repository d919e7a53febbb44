// The explorer's events: a seed gives one sequence, every line is one the driver or the session
// performs, and a family list keeps the sequence to those families.
#include <gtest/gtest.h>

#include <regex>

#include "event_source.h"

namespace {

using explorer::EventSource;
using explorer::Scene;

// The same scene is given to each draw and no event is carried out on it, so what changes from
// line to line comes from the source alone. An empty set of families sets no limit.
std::vector<std::string> draw(std::uint64_t seed, std::set<std::string> families, int n, Scene scene = {}) {
  EventSource source(seed, std::move(families));
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(source.next(scene));
  return out;
}

// Every line a run may hold, as the driver and the session read them.
const std::string kSimLine =
    "sim (key (interrogate|program)|urgent-key|drop-reply|bad-crc|short-reply 2|vanish|reappear|"
    "vanish-after \\d+|delay \\d+ \\d+|refuse-next \\d+|wand (on|off)|implant (on|off)|stream (start|stop)|"
    "link-trouble|marker-off-event|swap-kept \\d+ \\d+|id-byte \\d+|drop-reply-to \\d+|element \\d+ \\d+|"
    "bits \\d+ \\d+ \\d+|temp-stop \\d+|when \\d+ (swap-kept \\d+ \\d+|drop-reply|bad-crc|"
    "urgent-key|key (program|interrogate)|vanish))";
const std::string kWindowLine =
    "look|urgent|kill|close-top|close-main|key (escape|enter)|(tool|menu|cmd|panel|box) \\d+|win \\d+ \\d+|"
    "(cmd|bar|tool) \\d+ [23]|bar \\d+|act [A-Za-z ]+|push [A-Za-z:]+ .+|shut [A-Za-z:]+|type [A-Za-z]+ \\d+ .+|"
    "ctl [a-z_]+(\\(\\d\\))?|restart-old [12]|logrow -?\\d+ [12]";
// The outer brackets let the anchors hold for every alternative. "kill held" is allowed just as
// the second half of a "during" line: "during 3 cmd 0 | kill held" matches, "kill held" alone does
// not. The two strings must stay defined above this one, since globals of one file are initialized
// in order.
const std::regex kKnownLine("^(" + kWindowLine + "|" + kSimLine + "|down " + kSimLine + "|during \\d+ (" + kWindowLine +
                            "|" + kSimLine + ") \\| (" + kWindowLine + "|" + kSimLine + "|kill|kill held))$");

// Each call builds a new source, so equal seeds must agree over all 500 lines; for different seeds
// one differing line is enough.
TEST(ExplorerEvents, ASeedGivesOneSequence) {
  EXPECT_EQ(draw(7, {}, 500), draw(7, {}, 500));
  EXPECT_NE(draw(7, {}, 500), draw(8, {}, 500));
}

// The second scene has windows, buttons, boxes and a picker open, giving the source something to
// name in lines such as push, shut and win.
TEST(ExplorerEvents, EveryLineIsOneTheRunPerforms) {
  Scene open;
  open.boxes = 2;
  open.pickers = 1;
  open.device = false;
  open.wand_on = false;
  open.read = true;
  open.bar = {3, 6, 8, 9};
  open.open = {{"MessageBoxDialog", {"Yes", "No"}}, {"ThresholdWindow", {"Start", "End", "0.4"}},
               {"FstatWindow", {"Read", "Print"}}, {"QPrintDialog", {"Print", "Cancel"}},
               {"ReportWindow", {"Save", "Print"}}, {"TempPacingWindow", {"Program", "End"}}};
  for (const Scene& scene : {Scene{}, open})
    for (const std::string& e : draw(3, {}, 3000, scene)) EXPECT_TRUE(std::regex_match(e, kKnownLine)) << e;
}

// The pattern binds lines drawn outside a chain; those inside one are skipped.
struct FamilyCase {
  const char* family;
  const char* every_line;  // what each line of the family alone matches
};

TEST(ExplorerEvents, AFamilyAloneGivesOnlyItsEvents) {
  const FamilyCase cases[] = {
      {"wand", "^sim (key (interrogate|program)|urgent-key)$"},
      {"urgent", "^urgent$"},
      {"life", "^(close-main|kill|restart-old [12])$"},
      {"implants", "^sim (swap-kept \\d+ \\d+|id-byte \\d+)$"},
      {"boxes", "^(key (escape|enter)|close-top|box \\d+)$"},
      {"pickers", "^(panel \\d+|win \\d+ \\d+)$"},
      {"faults", "^sim .*$"},
  };
  for (const FamilyCase& c : cases) {
    const std::regex only(c.every_line);
    // The source is kept here instead of calling draw, because in_chain has to be asked after each
    // line.
    EventSource source(11, {c.family});
    int own = 0;
    for (int i = 0; i < 300; ++i) {
      const std::string e = source.next(Scene{});
      // A chain homed in the family may hold events of others (a read first, a wand moved).
      if (source.in_chain()) continue;
      EXPECT_TRUE(std::regex_match(e, only)) << c.family << ": " << e;
      ++own;
    }
    // Guards the skip above: if nearly all 300 lines fell in chains, the loop would pass with
    // hardly anything matched.
    EXPECT_GT(own, 100) << c.family;
  }
}

TEST(ExplorerEvents, EveryFamilyComesInALongRun) {
  std::map<std::string, int> seen;
  for (const std::string& e : draw(5, {}, 3000)) {
    // Lines are counted by their form, whichever family or chain brought them. The narrower sim
    // prefixes must be tested before the bare one, or "sim key program" would count under faults
    // and not wand. Lines of other forms are not counted.
    if (e == "urgent") ++seen["urgent"];
    else if (e == "kill" || e == "close-main") ++seen["life"];
    else if (e.rfind("sim swap-kept", 0) == 0 || e.rfind("sim id-byte", 0) == 0) ++seen["implants"];
    else if (e.rfind("sim key", 0) == 0 || e == "sim urgent-key") ++seen["wand"];
    else if (e.rfind("sim ", 0) == 0) ++seen["faults"];
    else if (e.rfind("panel ", 0) == 0) ++seen["pickers"];
    else if (e.rfind("box ", 0) == 0) ++seen["boxes"];
    else if (e.rfind("tool ", 0) == 0 || e.rfind("menu ", 0) == 0) ++seen["ui"];
  }
  // A family never seen is created here with a count of zero, so it fails the check like a rare
  // one.
  for (const char* f : {"urgent", "life", "implants", "wand", "faults", "pickers", "boxes", "ui"})
    EXPECT_GT(seen[f], 10) << f;
}

}  // namespace

#include "event_source.h"

#include <algorithm>

#include "chains.h"
#include "episode.h"

namespace explorer {

const std::vector<std::string>& event_families() {
  static const std::vector<std::string> f{"ui",     "pickers", "boxes", "wand",   "urgent", "faults",
                                          "implants", "life",  "tests", "pacing", "stats",  "docs",
                                          "inside", "down",    "clicks", "image"};
  return f;
}

const std::vector<int>& implant_families() {
  static const std::vector<int> f{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30};
  return f;
}

EventSource::EventSource(std::uint64_t seed, std::set<std::string> families)
    : rng_(seed), episode_rng_(seed ^ 0x9e3779b97f4a7c15ULL) {
  for (const std::string& f : event_families())
    if (families.empty() || families.count(f)) families_.push_back(f);
}

EventSource::~EventSource() = default;

namespace {

bool is_toolkit_dialog(const std::string& cls) {
  return cls == "QPrintDialog" || cls == "QMessageBox" || cls == "QFileDialog";
}

}  // namespace

std::string EventSource::next(const Scene& scene) {
  chain_started_.clear();
  in_chain_ = true;
  // A chain under way goes on to its end, nothing else drawn in between.
  if (chain_) {
    std::string e = chain_->next(scene);
    if (!e.empty()) return e;
    chain_.reset();
  }
  std::string e = draw(scene);
  in_chain_ = !chain_started_.empty();
  return e;
}

std::string EventSource::draw(const Scene& scene) {
  // A task under way goes on to its end, nothing else drawn in between.
  if (episode_) {
    std::string e = episode_->next(scene);
    if (!e.empty()) return e;
    episode_.reset();
  }
  const auto has = [this](const char* family) {
    return std::find(families_.begin(), families_.end(), family) != families_.end();
  };
  // What is open draws the hand to it: a box is answered more often than not.
  if (scene.boxes > 0 && families_.size() > 1 && below(3) < 2 && has("boxes")) return of_family("boxes", scene);
  // The toolkit's own dialogs (a print dialog, its question, a file chooser) likewise.
  if (std::any_of(scene.open.begin(), scene.open.end(), [](const SceneWindow& w) { return is_toolkit_dialog(w.cls); }) &&
      (has("stats") || has("docs")) && below(2) == 0)
    return answer_toolkit(scene);
  if (scene.pickers > 0 && below(2) == 0) {
    for (const std::string& f : families_)
      if (f == "pickers") return of_family(f, scene);
  }
  // Weights: the window's own controls most, the program's life least.
  static const std::vector<std::pair<std::string, int>> weight{
      {"ui", 30},    {"pickers", 20}, {"boxes", 12}, {"wand", 8},  {"urgent", 5},  {"faults", 12}, {"implants", 6},
      {"life", 3},   {"tests", 14},   {"pacing", 5}, {"stats", 6}, {"docs", 6},    {"inside", 8},  {"down", 2},
      {"clicks", 3}, {"image", 3}};
  int total = 0;
  for (const auto& [f, w] : weight)
    for (const std::string& g : families_) total += f == g ? w : 0;
  int r = below(total);
  for (const auto& [f, w] : weight)
    for (const std::string& g : families_)
      if (f == g) {
        if (r < w) return of_family(f, scene);
        r -= w;
      }
  return "look";
}

std::string EventSource::of_family(const std::string& family, const Scene& scene) {
  const auto n = [this] { return std::to_string(below(1000)); };
  // Now and then a chain around a found fault, homed in this family (drawn from the episodes'
  // generator: the seed's other events stay as they were). A box is answered, not chained.
  if (family != "boxes" && std::uniform_int_distribution<int>(0, 15)(episode_rng_) == 0) {
    auto chain = std::make_unique<Chain>(episode_rng_, family, scene);
    if (!chain->empty()) {
      std::string e = chain->next(scene);
      if (!e.empty()) {
        chain_started_ = chain->name();
        chain_ = std::move(chain);
        return e;
      }
    }
  }
  if (family == "ui") {
    switch (below(8)) {
      case 0: case 1: return "tool " + n();
      case 2: case 3: return "menu " + n();
      case 4: return "cmd " + n();
      case 5: return "win " + n() + " " + n();
      case 6: return below(2) ? "key escape" : "key enter";
      default: return below(3) ? "cmd 0" : "cmd 1";  // Interrogate and Program, often
    }
  }
  if (family == "pickers") {
    if (scene.pickers > 0 && below(3)) return "win " + n() + " " + n();
    return "panel " + n();
  }
  if (family == "boxes") {
    switch (below(6)) {
      case 0: return "key escape";
      case 1: return "key enter";
      case 2: return "close-top";
      default: return "box " + n();
    }
  }
  if (family == "wand") {
    switch (below(5)) {
      case 0: case 1: return "sim key interrogate";
      case 2: case 3: return "sim key program";
      default: return "sim urgent-key";
    }
  }
  if (family == "urgent") return "urgent";
  if (family == "faults") {
    static const int codes[] = {1, 2, 4, 11, 27, 6, 17, 24, 7, 25};
    const std::string code = std::to_string(codes[below(10)]);
    switch (below(13)) {
      case 0: return "sim drop-reply";
      case 1: return "sim bad-crc";
      case 2: return "sim delay " + code + " " + std::to_string(below(2) ? 800 : 6000);
      case 3: return "sim delay " + code + " 0";
      case 4: return "sim refuse-next " + code;
      case 5: return "sim short-reply 2";
      case 6: return scene.device ? "sim vanish" : "sim reappear";
      case 7: return scene.device ? "sim vanish-after " + code : "sim reappear";
      case 8: return std::string("sim wand ") + (scene.wand_on ? "off" : "on");
      case 9: return std::string("sim implant ") + (scene.implant_on ? "off" : "on");
      case 10: return std::string("sim stream ") + (scene.streaming ? "stop" : "start");
      case 11: return "sim link-trouble";
      default: return "sim marker-off-event";
    }
  }
  if (family == "implants") {
    static const int serials[] = {4660, 100, 9020};
    const std::vector<int>& fam = implant_families();
    const std::string other_family = std::to_string(fam[std::size_t(below(int(fam.size())))]);
    switch (below(5)) {
      case 0: return "sim swap-kept " + std::to_string(scene.family) + " " + std::to_string(serials[below(3)]);
      case 1: return "sim swap-kept " + other_family + " " + std::to_string(serials[below(3)]);
      case 2: return "sim swap-kept " + other_family + " " + std::to_string(scene.serial);
      case 3: return "sim id-byte " + std::to_string(below(3) ? 0 : below(40));
      default: return "sim swap-kept " + std::to_string(scene.family) + " " + std::to_string(scene.serial);
    }
  }
  if (family == "life") {
    // Now and then the program starts on a data folder an earlier build wrote.
    if (below(6) == 0) return "restart-old " + std::to_string(1 + below(2));
    return below(2) ? "close-main" : "kill";
  }
  if (family == "down") {
    static const int serials[] = {4660, 100, 9020};
    switch (below(5)) {
      case 0: case 1: return "down sim urgent-key";
      case 2: return "down sim swap-kept " + std::to_string(scene.family) + " " + std::to_string(serials[below(3)]);
      case 3: return "restart-old " + std::to_string(1 + below(2));
      default: return "down sim key interrogate";
    }
  }
  if (family == "image") return image_event(scene);
  if (family == "clicks") {
    const std::string times = below(2) ? " 3" : " 2";
    switch (below(5)) {
      case 0: case 1: return "cmd 1" + times;
      case 2: return "bar 3" + times;
      case 3: return "bar 12" + times;
      default: return "cmd 0" + times;
    }
  }
  if (family == "inside") return inside(scene);
  if (std::uniform_int_distribution<int>(0, 4)(episode_rng_) == 0) return start_episode(family, scene);
  return directed(family, scene);
}

std::string EventSource::start_episode(const std::string& family, const Scene& scene) {
  Episode::Kind k = Episode::Kind::threshold;
  if (family == "pacing") k = Episode::Kind::pacing;
  if (family == "stats") k = Episode::Kind::statistics;
  if (family == "docs") k = episode_rng_() % 2 ? Episode::Kind::report : Episode::Kind::log;
  episode_ = std::make_unique<Episode>(k, episode_rng_);
  std::string e = episode_->next(scene);
  if (e.empty()) episode_.reset();
  return e.empty() ? "look" : e;
}

std::string EventSource::in_window(const Scene& scene, const std::string& cls, const std::vector<std::string>& favoured) {
  for (const SceneWindow& w : scene.open) {
    if (w.cls != cls || w.buttons.empty()) continue;
    const int r = below(20);
    if (r < 14) {
      std::vector<std::string> there;
      for (const std::string& f : favoured)
        if (std::find(w.buttons.begin(), w.buttons.end(), f) != w.buttons.end()) there.push_back(f);
      if (!there.empty()) return "push " + cls + " " + there[std::size_t(below(int(there.size())))];
    }
    if (r < 17) return "push " + cls + " " + w.buttons[std::size_t(below(int(w.buttons.size())))];
    return "shut " + cls;
  }
  return {};
}

std::string EventSource::directed(const std::string& family, const Scene& scene) {
  std::string e;
  if (family == "tests") {
    e = in_window(scene, "ThresholdWindow", {"Start", "Start", "Start", "Next", "Next", "Next", "End"});
    if (e.empty()) e = scene.read && scene.bar.count(9) ? "bar 9" : "cmd 0";
  } else if (family == "pacing") {
    // Now and then the interface stops pacing itself: a normal end, an error, another implant.
    for (const SceneWindow& w : scene.open)
      if (e.empty() && w.cls == "TempPacingWindow" &&
          std::find(w.buttons.begin(), w.buttons.end(), "Cancel") != w.buttons.end() && below(4) == 0) {
        static const int reasons[] = {36, 7, 79};
        e = "sim temp-stop " + std::to_string(reasons[below(3)]);
      }
    if (e.empty()) e = in_window(scene, "TempPacingWindow", {"Program", "End", "End Pacing"});
    if (e.empty()) e = scene.read && scene.bar.count(8) ? "bar 8" : "cmd 0";
  } else if (family == "stats") {
    e = in_window(scene, "FstatWindow", {"Print", "Read", "Reset", "Print"});
    if (e.empty()) e = in_window(scene, "FstatNWindow", {"Print", "Read", "Reset", "Print"});
    if (e.empty()) e = scene.read && scene.bar.count(6) ? "bar 6" : "cmd 0";
  } else if (family == "docs") {
    static const char* texts[] = {"Dr Lenz", "check again in 6 months", "42", "lead revised"};
    for (const char* cls : {"ReportWindow", "FollowupWindow"})
      for (const SceneWindow& w : scene.open)
        if (e.empty() && w.cls == cls && below(5) < 2)
          e = "type " + w.cls + " " + std::to_string(below(1000)) + " " + texts[below(4)];
    if (e.empty()) e = in_window(scene, "FollowupWindow", {"Save As PDF", "Save", "Print"});
    if (e.empty()) e = in_window(scene, "ReportWindow", {"Save As PDF", "Save As JPG", "Print", "Follow-Up"});
    if (e.empty()) e = in_window(scene, "EcgViewer", {"Print"});
    // Now and then a row of the log grid opened (of a viewed log: its entry shown).
    if (e.empty() && below(6) == 0) e = "logrow " + std::to_string(below(1000)) + " 2";
    if (e.empty()) {
      // The logs open from the log browser's menu (its entries are in no menu of the bar).
      static const char* opens[] = {"bar 17", "bar 18", "bar 15", "bar 20", "bar 20"};
      e = opens[below(5)];
    }
  }
  return e.empty() ? "look" : e;
}

// An image element of the implant under the wand set as no programming of this program set it:
// on the dual-chamber families a mode (VDD, DDD, a code no mode has), AV delay steps off the paced
// delay, a switch bit, an upper or dynamic rate code no list holds; on any family a byte or a bit
// of its parameter image.
std::string EventSource::image_event(const Scene& scene) {
  const auto n = [this](int k) { return std::to_string(below(k)); };
  const bool dual = scene.family >= 5 && scene.family <= 10 && scene.family != 9;
  if (dual && below(3)) {
    switch (below(8)) {
      case 0: return "sim bits 24 63 33";
      case 1: return "sim bits 24 63 48";
      case 2: return "sim bits 24 63 " + std::to_string(std::vector<int>{1, 50, 63, 12}[std::size_t(below(4))]);
      case 3: return "sim bits 20 255 " + n(256);    // the dynamic steps
      case 4: return "sim bits 19 15 " + n(16);      // the first sensed step beside the paced delay
      case 5: return "sim bits " + std::string(below(2) ? "24 " : "25 ") + std::to_string(128 >> below(2)) + " " + n(256);
      case 6: return "sim bits 26 63 " + n(25);      // an upper rate code below the list's
      default: return "sim bits " + std::to_string(27 + below(2)) + " 63 " + n(64);
    }
  }
  // Elements 19..30 hold every family's parameters (some more).
  const int element = 19 + below(12);
  if (below(2)) return "sim element " + std::to_string(element) + " " + n(256);
  const int bit = 1 << below(8);
  return "sim bits " + std::to_string(element) + " " + std::to_string(bit) + " " + std::to_string(below(2) ? bit : 0);
}

// The toolkit's dialog on top: the print dialog mostly accepted onto a file that exists, the
// file chooser given a real file, a question answered; and now and then Urgent over them.
std::string EventSource::answer_toolkit(const Scene& scene) {
  for (std::size_t i = scene.open.size(); i-- > 0;) {
    const std::string& cls = scene.open[i].cls;
    if (!is_toolkit_dialog(cls)) continue;
    if (below(4) == 0) return "urgent";
    const std::string at = "win " + std::to_string(i) + " ";
    if (cls == "QPrintDialog") return at + std::to_string(below(4) ? 1 + 3 * below(2) : 3 * below(3) + 2 * below(2));
    if (cls == "QFileDialog") return at + std::to_string(below(4) ? 2 : below(2));
    return at + std::to_string(below(1000));
  }
  return "look";
}

// A moment inside a command: a simulator line armed on a request code, or an event of the
// window once the simulator has received that request.
std::string EventSource::inside(const Scene& scene) {
  static const int codes[] = {2, 2, 4, 4, 1, 27, 11, 7, 25};
  const std::string code = std::to_string(codes[below(9)]);
  static const int serials[] = {4660, 100, 9020};
  const std::vector<int>& fam = implant_families();
  // Another implant of the same family, of any family, or of any family with the serial of the one
  // under the wand (a family sharing its identification byte takes what is addressed to it).
  const int other_family = fam[std::size_t(below(int(fam.size())))];
  const std::string swap = below(3) == 0 ? "swap-kept " + std::to_string(other_family) + " " + std::to_string(scene.serial)
                                         : "swap-kept " + std::to_string(below(2) ? scene.family : other_family) + " " +
                                               std::to_string(serials[below(3)]);
  static const char* lines[] = {"drop-reply", "urgent-key", "key program", "key interrogate", "vanish"};
  if (below(2)) return "sim when " + code + " " + (below(2) ? swap : std::string(lines[below(5)]));
  static const char* firsts[] = {"cmd 1", "cmd 0", "bar 3", "urgent", "push ThresholdWindow Start",
                                 "push ThresholdWindow Next", "push ThresholdWindow End", "push FstatNWindow Read",
                                 "push FstatWindow Read", "sim key program", "sim key interrogate"};
  // The program killed inside the command: as its request arrives (the implant has acted on it),
  // its reply now and then held back until after the kill.
  if (below(5) == 0) return "during " + code + " " + firsts[below(11)] + (below(2) ? " | kill" : " | kill held");
  std::string second;
  switch (below(8)) {
    case 0: second = "urgent"; break;
    case 1: second = "panel " + std::to_string(below(1000)); break;
    case 2: second = "sim urgent-key"; break;
    case 3: second = "sim " + swap; break;
    case 4: second = "cmd 1"; break;
    case 5: second = "key escape"; break;
    default:
      // A choice in what is open: a picker's value, the options dialog.
      second = scene.open.empty() ? "sim key program"
                                  : "win " + std::to_string(below(int(scene.open.size()))) + " " + std::to_string(below(1000));
  }
  return "during " + code + " " + firsts[below(11)] + " | " + second;
}

}  // namespace explorer

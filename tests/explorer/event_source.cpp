#include "event_source.h"

namespace explorer {

const std::vector<std::string>& event_families() {
  static const std::vector<std::string> f{"ui", "pickers", "boxes", "wand", "urgent", "faults", "implants", "life"};
  return f;
}

const std::vector<int>& implant_families() {
  static const std::vector<int> f{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30};
  return f;
}

EventSource::EventSource(std::uint64_t seed, std::set<std::string> families) : rng_(seed) {
  for (const std::string& f : event_families())
    if (families.empty() || families.count(f)) families_.push_back(f);
}

std::string EventSource::next(const Scene& scene) {
  // What is open draws the hand to it: a box is answered more often than not.
  if (scene.boxes > 0 && families_.size() > 1 && below(3) < 2) {
    for (const std::string& f : families_)
      if (f == "boxes") return of_family(f, scene);
  }
  if (scene.pickers > 0 && below(2) == 0) {
    for (const std::string& f : families_)
      if (f == "pickers") return of_family(f, scene);
  }
  // Weights: the window's own controls most, the program's life least.
  static const std::vector<std::pair<std::string, int>> weight{
      {"ui", 30}, {"pickers", 20}, {"boxes", 12}, {"wand", 8}, {"urgent", 5},
      {"faults", 12}, {"implants", 6}, {"life", 3}};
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
  if (family == "life") return below(2) ? "close-main" : "kill";
  return "look";
}

}  // namespace explorer

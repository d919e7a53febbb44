#pragma once
// What a chain of events is made of (chains.h): the draw it is made for (the implant under the
// wand and the random choices of its lines) and its kind (a name, the families it is homed in,
// its lines, its weight among them). The kinds live in chains.cpp and in files of their own,
// each adding its list.

#include <functional>
#include <string>
#include <vector>

namespace explorer {

// What a chain is drawn for: the implant under the wand and the random choices of its lines.
struct Draw {
  std::function<int(int)> below;
  int family = 28, serial = 4660;
  std::string f, s, other_serial, other_family;
  bool dual = false;     // a dual-chamber family of the programmed threshold test (5..8, 10)
  bool addressed = false;
  std::string pick(std::vector<std::string> v) { return v[std::size_t(below(int(v.size())))]; }
  std::string n(int k) { return std::to_string(below(k)); }
  // The toolbar's Urgent, the Tools menu's, the interface's own key.
  std::string urgent() { return pick({"urgent", "urgent", "act Urgent Programming", "sim urgent-key"}); }
  std::string clinician_urgent() { return pick({"urgent", "act Urgent Programming"}); }
  std::string step_code() const { return dual ? "4" : "27"; }
  std::string end_code() const { return dual ? "4" : "6"; }
  // Now and then (always with `must`) another implant of a family whose threshold test steps by
  // programming (5..8, 10) first, unless one is under the wand: what it needs is theirs.
  std::vector<std::string> to_dual(bool must = false) {
    if (dual || (!must && below(2))) return {};
    f = pick({"5", "6", "7", "8", "10"});
    family = std::stoi(f);
    s = other_serial;
    dual = true;
    return {"sim swap-kept " + f + " " + s};
  }
};

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using Steps = std::vector<std::string>;

struct ChainKind {
  const char* name;
  std::vector<std::string> families;
  std::function<Steps(Draw&)> steps;
  // Drawn this many times as often as a kind of weight 1 homed in the same family: a rare race
  // a seed should still reach.
  int weight = 1;
};

// The chains around one history per implant: the wand moved right after a set, the interface's
// key under a question or a box, documents left open across a change, a kill inside a reset
// (chains_history.cpp).
const std::vector<ChainKind>& history_chain_kinds();

}  // namespace explorer

#pragma once
// The explorer's events: one line each, so a sequence is a file that replays. The lines the
// program's window performs ("tool N", "panel N", "win N M", "box N", "key escape", ...), the
// simulator's controls ("sim LINE") and the program's life ("kill") are drawn from a seeded
// generator, family by family.

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace explorer {

// Every family of events, by name.
const std::vector<std::string>& event_families();

// An open window as the generator sees it: its class and its buttons' captions.
struct SceneWindow {
  std::string cls;
  std::vector<std::string> buttons;
};

// What the generator leans on: what the window showed after the last event.
struct Scene {
  int boxes = 0;
  int pickers = 0;
  int windows = 0;
  // Every open window, box and picker in the order "win N" counts them.
  std::vector<SceneWindow> open;
  bool read = false;  // an implant read by this start of the program is in hand
  std::set<int> bar;  // the toolbar's buttons that take a click, by place
  bool device = true;
  bool wand_on = true;
  bool implant_on = true;
  bool streaming = true;
  int family = 28;  // of the implant under the wand
  int serial = 4660;
  bool in_hand_under_wand = true;  // the implant in hand is the one under the wand
  std::set<int> delayed;  // request codes the simulator answers late
};

class Episode;
class Chain;

class EventSource {
 public:
  EventSource(std::uint64_t seed, std::set<std::string> families);
  ~EventSource();
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;
  std::string next(const Scene& scene);
  // The chain the last next() started (its name), empty when it started none.
  const std::string& chain_started() const { return chain_started_; }
  // Whether the last event came from a chain (which may hold events of other families).
  bool in_chain() const { return in_chain_; }

 private:
  std::string draw(const Scene& scene);
  std::string of_family(const std::string& family, const Scene& scene);
  // The directed families: a threshold test, temporary pacing, the statistics, the documents.
  std::string in_window(const Scene& scene, const std::string& cls, const std::vector<std::string>& favoured);
  std::string directed(const std::string& family, const Scene& scene);
  std::string inside(const Scene& scene);
  std::string image_event(const Scene& scene);
  std::string answer_toolkit(const Scene& scene);
  // Now and then a directed family plays a whole task (an episode) instead of one event.
  std::string start_episode(const std::string& family, const Scene& scene);
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::mt19937_64 rng_;
  // The episodes draw from a generator of their own: between them a seed's events stay as they were.
  std::mt19937_64 episode_rng_;
  std::vector<std::string> families_;
  std::unique_ptr<Episode> episode_;  // the task under way, if any
  std::unique_ptr<Chain> chain_;      // the chain of events under way, if any
  std::string chain_started_;
  bool in_chain_ = false;
};

// The implant families the simulator holds (a swap draws from them).
const std::vector<int>& implant_families();

}  // namespace explorer

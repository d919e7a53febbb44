#include "episode.h"

#include <algorithm>

namespace explorer {

namespace {

bool is_box(const SceneWindow& w) { return w.cls == "MessageBoxDialog"; }

bool is_toolkit(const SceneWindow& w) {
  return w.cls == "QPrintDialog" || w.cls == "QFileDialog" || w.cls == "QMessageBox";
}

bool has(const SceneWindow& w, const std::string& caption) {
  return std::find(w.buttons.begin(), w.buttons.end(), caption) != w.buttons.end();
}

// The open window of one of these classes, the top one; null when none is.
const SceneWindow* window_of(const Scene& s, const std::vector<std::string>& classes) {
  for (std::size_t i = s.open.size(); i-- > 0;)
    if (std::find(classes.begin(), classes.end(), s.open[i].cls) != classes.end()) return &s.open[i];
  return nullptr;
}

// The place of the top toolkit dialog of this class in the order "win N" counts; -1: none.
int toolkit_at(const Scene& s, const std::string& cls) {
  for (std::size_t i = s.open.size(); i-- > 0;)
    if (s.open[i].cls == cls) return int(i);
  return -1;
}

const std::vector<std::string>& kept_by(Episode::Kind k) {
  static const std::vector<std::string> threshold{"ThresholdWindow"}, pacing{"TempPacingWindow"},
      stats{"FstatWindow", "FstatNWindow"}, report{"ReportWindow", "FollowupWindow"}, none{};
  switch (k) {
    case Episode::Kind::threshold: return threshold;
    case Episode::Kind::pacing: return pacing;
    case Episode::Kind::statistics: return stats;
    case Episode::Kind::report: return report;
    default: return none;
  }
}

}  // namespace

Episode::Episode(Kind kind, std::mt19937_64& rng) : kind_(kind), rng_(rng) {
  budget_ = 30;
  nexts_ = 1 + below(4);
  cancel_ = below(4) == 0;
  reset_ = below(3) == 0;
  disturbed_ = below(5) == 0;
}

std::string Episode::next(const Scene& scene) {
  if (done_ || budget_-- <= 0) return {};
  if (crashed_) {
    // Urgent at once after the restart, before anything is read or answered.
    done_ = true;
    return "urgent";
  }
  std::string e = clear_the_way(scene);
  if (e.empty()) e = task(scene);
  return e;
}

bool Episode::expects_dialog() const {
  switch (kind_) {
    case Kind::statistics: return stage_ == 3;
    case Kind::report: return stage_ == 3 || stage_ == 5;
    case Kind::log: return stage_ == 1 || stage_ == 2;
    default: return false;
  }
}

std::string Episode::clear_the_way(const Scene& scene) {
  // The interface made whole: a clinician does not run a test through a faulty link.
  if (!scene.device) return "sim reappear";
  if (!scene.wand_on) return "sim wand on";
  if (!scene.implant_on) return "sim implant on";
  if (!scene.streaming) return "sim stream start";
  if (!scene.delayed.empty()) return "sim delay " + std::to_string(*scene.delayed.begin()) + " 0";
  for (std::size_t i = scene.open.size(); i-- > 0;) {
    const SceneWindow& w = scene.open[i];
    if (w.cls == "QMenu" && !expects_dialog()) return "key escape";
    if (is_box(w)) {
      // A box on the way (the top one): go on where it offers to, else close it.
      for (const char* c : {"Retry", "OK", "Yes", "Continue", "Cancel", "No"}) {
        const auto at = std::find(w.buttons.begin(), w.buttons.end(), c);
        if (at != w.buttons.end()) return "box " + std::to_string(at - w.buttons.begin());
      }
      return w.buttons.empty() ? "key escape" : "box 0";
    }
  }
  for (std::size_t i = scene.open.size(); i-- > 0;) {
    const SceneWindow& w = scene.open[i];
    if (is_toolkit(w)) {
      if (expects_dialog()) return {};
      // Another task's dialog: cancelled (a question of the toolkit answered anyhow).
      return "win " + std::to_string(i) + " " + std::to_string(w.cls == "QMessageBox" ? below(1000) : 0);
    }
  }
  // Read with nothing else open; then the task's own windows stay.
  static const std::vector<std::string> none;
  const std::vector<std::string>& kept = stage_ == 0 ? none : kept_by(kind_);
  for (std::size_t i = scene.open.size(); i-- > 0;) {
    const SceneWindow& w = scene.open[i];
    // The billboard tells what the program does; it goes by itself.
    if (w.cls != "Billboard" && w.cls != "QMenu" && std::find(kept.begin(), kept.end(), w.cls) == kept.end())
      return "shut " + w.cls;
  }
  return {};
}

int Episode::offered_by() const {
  switch (kind_) {
    case Kind::threshold: return 9;
    case Kind::pacing: return 8;
    case Kind::statistics: return 6;
    case Kind::report: return 17;
    default: return 0;
  }
}

std::string Episode::task(const Scene& scene) {
  // Every task begins with the implant under the wand read.
  if (stage_ == 0 && kind_ != Kind::log) {
    if (!read_asked_ || !scene.read || !scene.in_hand_under_wand) {
      read_asked_ = true;
      return "cmd 0";
    }
    // An implant the program does not know offers none of the tasks: the clinician takes another.
    if (!scene.bar.count(offered_by()) && swaps_++ < 2) {
      read_asked_ = false;
      std::vector<int> known;
      for (int f : implant_families())
        if (f != 1) known.push_back(f);
      static const int serials[] = {4660, 100, 9020};
      return "sim swap-kept " + std::to_string(known[std::size_t(below(int(known.size())))]) + " " +
             std::to_string(serials[below(3)]);
    }
    stage_ = 1;
  }
  switch (kind_) {
    case Kind::threshold: return threshold(scene);
    case Kind::pacing: return pacing(scene);
    case Kind::statistics: return statistics(scene);
    case Kind::report: return report(scene);
    case Kind::log: return log(scene);
  }
  return {};
}

std::string Episode::push_or_open(const Scene& scene, const std::vector<std::string>& classes,
                                  const std::string& caption, const std::string& open) {
  const SceneWindow* w = window_of(scene, classes);
  if (!w) {
    // Opened twice and still not there: the implant in hand does not offer it.
    if (++opens_ > 2) {
      done_ = true;
      return "look";
    }
    return scene.read ? open : "cmd 0";
  }
  if (!has(*w, caption)) return "look";
  ++stage_;
  return "push " + w->cls + " " + caption;
}

std::string Episode::threshold(const Scene& scene) {
  const std::vector<std::string> cls{"ThresholdWindow"};
  const SceneWindow* w = window_of(scene, cls);
  switch (stage_) {
    case 1: return push_or_open(scene, cls, "Start", "bar 9");
    case 2:
      if (!w) break;
      if (nexts_ > 0 && has(*w, "Next")) {
        if (disturbed_ && !wand_moved_) {
          // The wand slips to another implant of the family between the step's identification
          // and the step itself.
          wand_moved_ = true;
          std::vector<int> others;
          for (int serial : {4660, 100, 9020})
            if (serial != scene.serial) others.push_back(serial);
          return "sim when 2 swap-kept " + std::to_string(scene.family) + " " +
                 std::to_string(others[std::size_t(below(int(others.size())))]);
        }
        --nexts_;
        return "push ThresholdWindow Next";
      }
      ++stage_;
      return "push ThresholdWindow " + std::string(cancel_ && has(*w, "Cancel") ? "Cancel" : "End");
    case 3:
      ++stage_;
      if (w) return "shut ThresholdWindow";
      break;
  }
  done_ = true;
  return "look";
}

std::string Episode::pacing(const Scene& scene) {
  const std::vector<std::string> cls{"TempPacingWindow"};
  const SceneWindow* w = window_of(scene, cls);
  switch (stage_) {
    case 1: return push_or_open(scene, cls, "Program", "bar 8");
    case 2:
      // Ended by the window's other button (its caption says what it does now).
      if (!w) break;
      if (disturbed_ && has(*w, "Cancel")) {
        // The program dies while the interface paces; Urgent follows its restart.
        crashed_ = true;
        return "kill";
      }
      ++stage_;
      for (const char* c : {"End Pacing", "End", "Cancel", "Exit"})
        if (has(*w, c)) return "push TempPacingWindow " + std::string(c);
      [[fallthrough]];
    case 3:
      ++stage_;
      if (w) return "shut TempPacingWindow";
      break;
  }
  done_ = true;
  return "look";
}

std::string Episode::through_dialog(const Scene& scene, const std::string& cls) {
  const int ask = toolkit_at(scene, "QMessageBox");
  if (ask >= 0) return "win " + std::to_string(ask) + " " + std::to_string(below(1000));
  const int at = toolkit_at(scene, cls);
  if (at < 0) return {};
  // A print onto a PDF file that exists (either of the two the driver keeps); a file dialog given
  // a name in the scratch folder.
  return "win " + std::to_string(at) + " " + std::to_string(cls == "QPrintDialog" ? 1 + 3 * below(2) : 1);
}

std::string Episode::statistics(const Scene& scene) {
  const std::vector<std::string> cls{"FstatWindow", "FstatNWindow"};
  const SceneWindow* w = window_of(scene, cls);
  switch (stage_) {
    case 1: return push_or_open(scene, cls, "Read", "bar 6");
    case 2:
      if (!w) break;
      ++stage_;
      return "push " + w->cls + " Print";
    case 3:
      if (std::string e = through_dialog(scene, "QPrintDialog"); !e.empty()) return e;
      ++stage_;
      [[fallthrough]];
    case 4:
      if (!w) break;
      ++stage_;
      if (reset_ && has(*w, "Reset")) return "push " + w->cls + " Reset";
      [[fallthrough]];
    case 5:
      ++stage_;
      if (w) return "shut " + w->cls;
      break;
  }
  done_ = true;
  return "look";
}

std::string Episode::report(const Scene& scene) {
  static const char* texts[] = {"Dr Lenz", "check again in 6 months", "42", "lead revised"};
  const std::vector<std::string> cls{"ReportWindow", "FollowupWindow"};
  const SceneWindow* w = window_of(scene, cls);
  switch (stage_) {
    case 1:
      if (!w) {
        if (++opens_ > 2) break;
        return "bar 17";
      }
      ++stage_;
      return "type " + w->cls + " " + std::to_string(below(1000)) + " " + texts[below(4)];
    case 2:
      if (!w) break;
      ++stage_;
      if (has(*w, "Save As PDF")) return "push " + w->cls + " Save As PDF";
      if (has(*w, "Save")) return "push " + w->cls + " Save";
      [[fallthrough]];
    case 3:
      if (std::string e = through_dialog(scene, "QFileDialog"); !e.empty()) return e;
      stage_ = 4;
      [[fallthrough]];
    case 4:
      if (!w) break;
      ++stage_;
      if (has(*w, "Print")) return "push " + w->cls + " Print";
      [[fallthrough]];
    case 5:
      if (std::string e = through_dialog(scene, "QPrintDialog"); !e.empty()) return e;
      stage_ = 6;
      [[fallthrough]];
    case 6:
      ++stage_;
      if (w) return "shut " + w->cls;
      break;
  }
  done_ = true;
  return "look";
}

std::string Episode::log(const Scene& scene) {
  // The log browser's menu, an entry of it, and its file dialog given a real file of the run.
  const int menu = toolkit_at(scene, "QMenu");
  const int file = toolkit_at(scene, "QFileDialog");
  if (stage_ == 0) {
    stage_ = 1;
    return "bar 20";
  }
  if (stage_ == 1 && menu >= 0) {
    stage_ = 2;
    return "win " + std::to_string(menu) + " " + std::to_string(below(1000));
  }
  if (stage_ == 2 && file >= 0) {
    stage_ = 3;
    return "win " + std::to_string(file) + " 2";
  }
  done_ = true;
  return "look";
}

}  // namespace explorer

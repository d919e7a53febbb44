#pragma once
// The report of one rule check and the red marking: every broken rule appends one line
// (a carriage return, then its pieces with nothing between them) and paints its controls red.

#include <initializer_list>
#include <string>
#include <vector>

#include "common/program_state.h"
#include "mainwin/core/panel_model.h"

namespace rules {

// One piece of a rule's text: a string-table entry, a fixed literal, or the place where
// biventricular pacing puts "VVD+" inside the text.
struct Piece {
  int n = 0;
  const char* lit = nullptr;
  bool vvd = false;
};
inline Piece str(int n) { return {n, nullptr, false}; }
inline Piece lit(const char* s) { return {0, s, false}; }
inline Piece vvd_here() { return {0, nullptr, true}; }

class RuleReport {
 public:
  RuleReport(const ProgramState& st, PanelModel& panel) : st_(st), panel_(panel) {}

  // Appends a carriage return and the pieces; a vvd piece writes "VVD+" only when `biv`.
  void line(const std::vector<Piece>& pieces, bool biv = false);
  // Appends text with no carriage return before it (the amplitude-energy text, always first).
  void append_bare(const std::string& text) { rule_msgs += text; }
  void paint(Ctl c) { panel_[c].colour = PanelColour::Red; }
  void paint(std::initializer_list<Ctl> cs) {
    for (Ctl c : cs) paint(c);
  }
  void paint(const std::vector<Ctl>& cs) {
    for (Ctl c : cs) paint(c);
  }

  std::string text(const Piece& p) const;

  const ProgramState& state() const { return st_; }
  PanelModel& panel() { return panel_; }

  std::string rule_msgs;

 private:
  const ProgramState& st_;
  PanelModel& panel_;
};

}  // namespace rules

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
  // Takes the panel as the change marking left it: its blue controls are the pending edits.
  RuleReport(const ProgramState& st, PanelModel& panel);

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

  // A rule that met a value shown as "---" among `controls` (its controls): where a pending edit
  // is among them, that choice went unchecked, and is named with the unread value it pairs with.
  void not_judged(const std::vector<Ctl>& controls);

  const ProgramState& state() const { return st_; }
  PanelModel& panel() { return panel_; }

  std::string rule_msgs;
  // The choices no rule could check against a value shown as "---", one line each ("Upper Rate
  // (against Rate)"), each once, in the order of the rules.
  std::vector<std::string> unchecked;

 private:
  const ProgramState& st_;
  PanelModel& panel_;
  std::vector<Ctl> pending_;  // blue when the check began
};

}  // namespace rules

#pragma once
// A pending set as the panel shows it: working values in ProgramState, captions in the panel
// model, a scripted message box. Each rule-set test starts from a set that breaks no rule.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/message_box.h"
#include "common/program_state.h"
#include "mainwin/core/panel_model.h"
#include "rules/rule_check.h"

using Lines = std::vector<std::string>;
using Reds = std::set<Ctl>;

// One row of a rule-table test: the pacing mode (index or caption), the change to the base set,
// the report's lines and the buttons painted red.
template <class Set, class Mode = int>
struct RuleCase {
  const char* name;
  Mode mode;
  Set set;
  Lines lines;
  Reds reds;
};

class RuleFixture : public ::testing::Test {
 public:
  void SetUp() override {
    set_message_box(&box);
    implant(12345);
    // Output pairs as a family screen leaves them; the LV pair's frames are hidden.
    cap(Ctl::amplitude_button, "2.5 V");
    cap(Ctl::pulse_width_button, "0.4 ms");
    cap(Ctl::ventricular_amplitude_button, "2.5 V");
    cap(Ctl::ventricular_pulse_width_button, "0.4 ms");
    panel[Ctl::lv_amplitude_frame].visible = false;
    panel[Ctl::lv_pulse_width_frame].visible = false;
  }
  void TearDown() override { set_message_box(nullptr); }

  void cap(Ctl c, const char* text) { panel[c].caption = QString::fromUtf8(text); }
  // The serial label as the display update writes it (letter on the plus families, one blank).
  void implant(int serial, const char* letter = "") {
    st.serial_no = serial;
    panel[Ctl::serial_label].caption = QString::fromUtf8(letter) + " " + QString::number(serial);
  }

  rules::RuleCheckResult check(bool threshold_running = false) {
    for (Ctl c : PanelModel::all()) panel[c].colour = PanelColour::Black;  // change marking
    box.asked.clear();
    return rules::check_rules(st, panel, threshold_running);
  }

  // The report's lines, without the carriage returns that start them.
  static std::vector<std::string> lines(const std::string& report) {
    std::vector<std::string> out;
    std::string cur;
    bool started = false;
    for (char ch : report) {
      if (ch == '\r') {
        if (started) out.push_back(cur);
        cur.clear();
        started = true;
      } else {
        cur += ch;
        started = true;
      }
    }
    if (started) out.push_back(cur);
    return out;
  }
  std::vector<std::string> lines() { return lines(check().rule_msgs); }

  std::set<Ctl> red() const {
    std::set<Ctl> out;
    for (Ctl c : PanelModel::all())
      if (panel[c].colour == PanelColour::Red) out.insert(c);
    return out;
  }

  // DDDR at 60 bpm, upper and target upper rate 120 bpm, AVD 140, SAVD 125, refractory periods
  // and PVARP 250 ms, blanking 36 ms, anti-tachy rate 160 bpm, on the index scales the
  // dual-chamber rate-responsive and the plus families share.
  void dual_rr_base_set() {
    ParamSet& p = st.par;
    p.mode_idx = 14;
    p.rate_idx = 15;
    p.urate_idx = 20;
    p.rr_urate_idx = 20;
    p.pavi_idx = 8;
    p.savi_idx = 7;
    p.refr_a_idx = 2;
    p.refr_v_idx = 2;
    p.pvarp_idx = 2;
    p.blank_idx = 1;
    p.at_rate_idx = 40;
  }

  // Checks the set and compares the report's lines and the red buttons with a row's.
  void expect_report(const Lines& want_lines, const Reds& want_reds) {
    const auto r = check();
    EXPECT_EQ(lines(r.rule_msgs), want_lines);
    EXPECT_EQ(red(), want_reds);
  }

  ScriptedMessageBox box;
  ProgramState st;
  PanelModel panel;
};

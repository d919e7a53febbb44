#include "chains.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "chain_kinds.h"

namespace explorer {

namespace {

const std::vector<ChainKind>& found_kinds() {
  static const std::vector<ChainKind> k{
      // An urgent set and its read around a move of the wand: the read after it lost.
      {"urgent, the wand moved, its read lost",
       {"urgent", "wand", "implants"},
       [](Draw& d) -> Steps {
         if (d.below(2))
           return {"!cmd 0", "sim when 2 swap-kept " + d.f + " " + d.other_serial, "sim drop-reply-to 1",
                   d.clinician_urgent(), "!look", "!cmd 0"};
         return {"!cmd 0", "sim swap-kept " + d.f + " " + d.other_serial, "sim drop-reply-to 1", "sim urgent-key",
                 "!look", "sim swap-kept " + d.f + " " + d.s, "!cmd 0"};
       }},
      // The identification lost, the set's answer spoiled, the wand moved, Urgent again.
      {"urgent unidentified, its answer spoiled, the wand moved",
       {"urgent", "faults"},
       [](Draw& d) -> Steps {
         return {"!cmd 0", "sim drop-reply-to 2", "sim when 11 bad-crc", d.clinician_urgent(), "!look",
                 "sim swap-kept " + d.pick({d.f, d.other_family}) + " " + d.other_serial, d.urgent(), "!look",
                 "!cmd 0"};
       }},
      // The program killed inside the urgent call: its set, its read.
      {"killed inside the urgent call",
       {"urgent", "life", "inside"},
       [](Draw& d) -> Steps {
         const std::string inside = d.pick({"during 1 " + d.clinician_urgent() + " | kill",
                                            "during 1 " + d.clinician_urgent() + " | kill held",
                                            "during 11 " + d.clinician_urgent() + " | kill held",
                                            "during 1 sim urgent-key | kill"});
         return {"!cmd 0", inside, "!look", "!cmd 0"};
       }},
      // The program killed inside a test step, the implant having taken it.
      {"killed inside a threshold step",
       {"tests", "inside"},
       [](Draw& d) -> Steps {
         const std::string which = d.pick({"Start", "Next"});
         Steps s = d.to_dual() + Steps{"!cmd 0", "bar 9"};
         if (which == "Next") s.push_back("?push ThresholdWindow Start");
         s.push_back("during " + d.step_code() + " push ThresholdWindow " + which + d.pick({" | kill held", " | kill"}));
         s.insert(s.end(), {"!cmd 0", "!look", "!bar 9", "?push ThresholdWindow End", "!shut ThresholdWindow"});
         return s;
       }},
      // A row value changed for the test, then the End refused, a kill or a close; read and End.
      {"a test's row value, its End refused or never sent",
       {"tests"},
       [](Draw& d) -> Steps {
         Steps s = d.to_dual() + Steps{"!cmd 0", "bar 9", "@row", "win @pk " + d.n(1000), "?push ThresholdWindow Start",
                                       "?push ThresholdWindow Next"};
         switch (d.below(4)) {
           case 0: s.insert(s.end(), {"sim refuse-next " + d.end_code(), "?push ThresholdWindow End"}); break;
           case 1: s.push_back("kill"); break;
           case 2: s.push_back("shut ThresholdWindow"); break;
           default: s.push_back("close-main"); break;
         }
         s.insert(s.end(), {"!look", "!cmd 0", "!bar 9", "?push ThresholdWindow End", "!shut ThresholdWindow"});
         return s;
       }},
      // An End owed in a record an earlier build wrote; an urgent set; the End given after a read.
      {"an End owed in an old record",
       {"tests", "down", "life"},
       [](Draw& d) -> Steps {
         // A value programmed before the test that the emergency set does not hold.
         return d.to_dual(true) + Steps{"!cmd 0",
                 d.pick({"ctl pulse_width_button", "ctl ventricular_pulse_width_button", "ctl sensitivity_button"}),
                 "win @pk " + d.n(1000),
                 "!cmd 1",
                 "bar 9",
                 "?push ThresholdWindow Start",
                 "?push ThresholdWindow Next",
                 "restart-old " + std::to_string(1 + d.below(2)),
                 d.pick({"down sim urgent-key", "sim urgent-key", "urgent"}),
                 "!look",
                 "!cmd 0",
                 "!bar 9",
                 "?push ThresholdWindow End",
                 "!shut ThresholdWindow"};
       }},
      // Killed while pacing; an urgent set after the restart.
      {"killed while pacing, then urgent",
       {"pacing", "life"},
       [](Draw& d) -> Steps {
         return {"!cmd 0", "bar 8", "?push TempPacingWindow Program", "kill", d.urgent(), "!look", "!cmd 0"};
       }},
      // A set the implant took whose read fails.
      {"a set taken, its read lost",
       {"urgent", "faults"},
       [](Draw& d) -> Steps {
         // A value programmed first, so that the set changes what the implant holds.
         return {"!cmd 0", "panel " + d.n(1000), "win @pk " + d.n(1000), "!cmd 1", "sim drop-reply-to 1",
                 d.pick({"urgent", "act Urgent Programming", "sim urgent-key", "act Reset"}), "@yes", "@no", "look",
                 d.pick({"cmd 2", "look", "key escape"})};
       }},
      // A confirmation asked for one implant, another under the wand and Urgent, then Yes.
      {"a reset confirmed after another implant came",
       {"stats", "urgent"},
       [](Draw& d) -> Steps {
         const std::string swap = "sim swap-kept " + d.pick({d.f, d.other_family}) + " " + d.other_serial;
         if (d.below(2))
           return {"!cmd 0", "bar 6", "@stats Read", "@stats Reset", swap, d.urgent(), "@yes", "!look"};
         return {"!cmd 0", "act Reset", swap, d.urgent(), "@yes", "!look"};
       }},
      // An End owed after a read: the report and the sheet saved.
      {"documents while an End is owed",
       {"docs", "tests"},
       [](Draw& d) -> Steps {
         Steps s = d.to_dual() + Steps{"!cmd 0", "bar 9", "?push ThresholdWindow Start", "?push ThresholdWindow Next"};
         switch (d.below(3)) {
           case 0: s.insert(s.end(), {"sim refuse-next " + d.end_code(), "?push ThresholdWindow End"}); break;
           case 1: s.push_back("kill"); break;
           default: s.push_back("shut ThresholdWindow"); break;
         }
         s.insert(s.end(), {"!look", "!cmd 0", "!shut ThresholdWindow", "bar 17", "?push ReportWindow Save As PDF",
                            "@file", "?push ReportWindow Follow-Up", "?push FollowupWindow Save As PDF", "@file",
                            "!shut FollowupWindow", "!shut ReportWindow"});
         return s;
       }},
      // Dynamic AV delay switched in VDD (or steps set off the paced delay), Program, a read.
      {"dynamic AV delay in VDD",
       {"image", "pickers"},
       [](Draw& d) -> Steps {
         Steps s;
         if (d.family != 5 && d.family != 7 && d.family != 8 && d.family != 10)
           s.push_back("sim swap-kept " + d.pick({"5", "7", "8", "10"}) + " " + d.other_serial);
         s.push_back("sim bits 24 63 " + d.pick({"33", "33", "48"}));
         // Dynamic AV delay on as the image holds it: sensed steps that differ.
         if (d.below(4)) s.push_back("sim bits 20 255 " + d.pick({"52", "67", "35"}) );
         else s.push_back("sim bits 20 255 " + d.n(256));
         s.push_back("!cmd 0");
         // The switch, or the steps made equal (or not) while it is on.
         if (d.below(2)) {
           s.insert(s.end(), {"ctl dynamic_av_delay_button", "@yes"});
         } else {
           // The three sensed steps made equal (a state the image cannot hold with the switch on),
           // or each its own.
           const std::string same = d.n(15);
           for (const char* step : {"ctl dynamic_av_delay(0)", "ctl dynamic_av_delay(1)", "ctl dynamic_av_delay(2)"})
             s.insert(s.end(), {step, "win @pk " + (d.below(4) ? same : d.n(15))});
         }
         s.insert(s.end(), {d.pick({"cmd 1", "bar 3"}), "!look", "!cmd 0"});
         return s;
       }},
      // A choice that raises a box while Program, a read or Urgent is on the wire.
      {"a choice while a command is on the wire",
       {"inside", "pickers"},
       [](Draw& d) -> Steps {
         const std::string on_wire =
             d.pick({"during 4 cmd 1 | ", "during 4 bar 3 | ", "during 1 cmd 0 | ", "during 11 urgent | "});
         return {"!cmd 0", "panel " + d.n(1000), "win @pk " + d.n(1000), "panel " + d.n(1000),
                 on_wire + "win @pk " + d.n(1000), "!look"};
       }},
      // An edit a rule refuses, another implant under the wand, Urgent.
      {"a refused edit, another implant, urgent",
       {"urgent", "boxes"},
       [](Draw& d) -> Steps {
         return {"!cmd 0",
                 "panel " + d.n(1000),
                 "win @pk " + d.n(1000),
                 "panel " + d.n(1000),
                 "win @pk " + d.n(1000),
                 "sim swap-kept " + d.pick({d.other_family, d.f}) + " " + d.pick({d.s, d.other_serial}),
                 d.clinician_urgent(),
                 "!look"};
       }},
      // The interface's key during a test with another implant under the wand, then Urgent.
      {"the interface's key during a test, then urgent",
       {"tests", "wand"},
       [](Draw& d) -> Steps {
         return {"!cmd 0", "bar 9", "?push ThresholdWindow Start", "sim swap-kept " + d.f + " " + d.other_serial,
                 "sim urgent-key", d.clinician_urgent(), "!look"};
       }},
      // Cancel while Program is on the wire.
      {"Cancel during Program",
       {"inside", "pickers"},
       [](Draw& d) -> Steps {
         return {"!cmd 0", "panel " + d.n(1000), "win @pk " + d.n(1000), "during 4 cmd 1 | cmd 2", "!look"};
       }},
      // The threshold window open, an edit on the main window, the wand's Program key.
      {"the test window open, an edit, the wand's Program",
       {"tests", "wand"},
       [](Draw& d) -> Steps {
         return {"!cmd 0", "bar 9", "panel " + d.n(1000), "win @pk " + d.n(1000),
                 d.pick({"sim key program", "cmd 1"}), "!look", "!shut ThresholdWindow"};
       }},
      // A value no list holds (shown "---"), a paired value chosen, Program.
      {"an unread value and a choice a rule pairs with it",
       {"image", "pickers"},
       [](Draw& d) -> Steps {
         Steps s;
         if (d.dual) s.push_back("sim bits " + d.pick({"26 63 " + d.n(25), "21 15 15", "19 240 240"}));
         else s.push_back("sim element " + std::to_string(19 + d.below(12)) + " " + d.n(256));
         s.insert(s.end(), {"!cmd 0", "!panel " + d.n(1000), "win @pk " + d.n(1000), d.pick({"cmd 1", "bar 3"}),
                            "!look"});
         return s;
       }},
      // A recording running, another implant refuses a request as another's.
      {"a recording while another implant refuses",
       {"docs", "wand"},
       [](Draw& d) -> Steps {
         return {"!cmd 0",
                 "bar 15",
                 "@input",
                 "sim swap-kept " + d.f + " " + d.other_serial,
                 d.pick({"cmd 1", "act Implant Data", "bar 6"}),
                 "@stats Read",
                 "look",
                 "look",
                 "@no",
                 "look",
                 "look"};
       }},
      // Patient data typed, the report closed by Escape, the program closed.
      {"typed data, Escape, the close",
       {"docs", "life"},
       [](Draw& d) -> Steps {
         // The boxes of the read answered first, so that the report opens; the report left by Escape
         // on its question, or on the question of another implant read.
         Steps s{"!cmd 0", "!bar 17", "type ReportWindow " + d.n(1000) + " Dr Lenz"};
         if (d.below(4)) s.insert(s.end(), {"sim swap-kept " + d.f + " " + d.other_serial, "sim key interrogate"});
         else s.push_back("key escape");
         s.insert(s.end(), {"key escape", "close-main", d.pick({"@no", "@no", "@no", "@yes"})});
         return s;
       }},
      // The report saved, an urgent set replaces the values, the program closed.
      {"the report saved, then urgent, then the close",
       {"docs", "urgent"},
       [](Draw& d) -> Steps {
         return {"!cmd 0", "!bar 17", "push ReportWindow Save As PDF", "@file", "!shut ReportWindow", d.urgent(),
                 "!look", "close-main"};
       }},
      // What a command sends and a measurement uses beside the values shown: a value no list
      // holds, then a programming of another value, a mode change, or a test and its End.
      {"a value not read, then another value, a mode or a test",
       {"image", "tests", "pickers"},
       [](Draw& d) -> Steps {
         Steps s = d.to_dual(true);
         // The rate's count (one no rate of the list is within 5 ms of, in most modes), the upper
         // rate, a dynamic rate, a pulse width.
         s.push_back("sim bits " + d.pick({"25 127 " + std::to_string(100 + d.below(28)), "26 63 " + d.n(25),
                                           "28 63 " + d.n(25), "27 63 " + d.n(25), "22 15 15"}));
         s.push_back("!cmd 0");
         switch (d.below(3)) {
           case 0:
             s.insert(s.end(), {"!ctl " + d.pick({"paced_av_delay_button", "ventricular_pulse_width_button",
                                                  "upper_rate_mode_button", "sensitivity_button"}),
                                "win @pk " + d.n(1000), d.pick({"cmd 1", "bar 3"}), "@yes", "!look"});
             break;
           case 1:
             s.insert(s.end(), {"!ctl mode_button", "win @pk " + d.n(1000), d.pick({"cmd 1", "bar 3"}), "@yes", "!look"});
             break;
           default:
             s.insert(s.end(), {"!bar 9", "?push ThresholdWindow Start", "?push ThresholdWindow Next",
                                "?push ThresholdWindow End", "!shut ThresholdWindow"});
             break;
         }
         s.push_back("!cmd 0");
         return s;
       }},
      // A threshold test whose row shows another amplitude than the implant holds, one of them
      // 3.5 V (a switch beside the amplitude's index).
      {"a threshold row at 3.5 V",
       {"tests", "pickers"},
       [](Draw& d) -> Steps {
         Steps s;
         if (d.family != 7 && d.family != 8) s.push_back("sim swap-kept " + d.pick({"7", "8"}) + " " + d.other_serial);
         // The amplitude picker of 7 and 8 offers 2.5, 3.5 and 5.0 V: 3.5 V programmed and another
         // in the row, or the other way round.
         const std::string amplitude = "ctl ventricular_amplitude_button";
         const bool programmed_35 = d.below(2);
         const std::string other = d.pick({"0", "2"});
         // (Opening the test window drops an edit of the main window: the row takes its own.)
         s.insert(s.end(), {"!cmd 0", "!" + amplitude, "win @pk " + (programmed_35 ? std::string("1") : other), "cmd 1",
                            "@yes", "!look", "!bar 9", "@amplitude-row", "win @pk " + (programmed_35 ? other : std::string("1"))});
         s.insert(s.end(), {"?push ThresholdWindow Start", "?push ThresholdWindow Next", "?push ThresholdWindow End",
                            "!shut ThresholdWindow", "!cmd 0"});
         return s;
       }},
      // An amplitude chosen and not programmed, then the lead impedance measured.
      {"a pending amplitude, then the impedance",
       {"pickers", "ui"},
       [](Draw& d) -> Steps {
         Steps s;
         // Mostly a family whose impedance depends on the amplitude (the 3.5 V switch of 7 and 8).
         if (d.below(4) && d.family != 7 && d.family != 8)
           s.push_back("sim swap-kept " + d.pick({"7", "8"}) + " " + d.other_serial);
         // The measurement's box offers Retry and Cancel: Cancel ends it.
         s.insert(s.end(), {"!cmd 0", "!ctl " + d.pick({"ventricular_amplitude_button", "amplitude_button"}),
                            "win @pk " + d.n(1000), "bar 7", "@no", "!look", "cmd 2", "bar 7", "@no"});
         return s;
       }},
      // The hysteresis (or another switch of the panel) programmed, then its picker opened again
      // and its tick changed.
      {"a value programmed, then its picker again",
       {"pickers", "boxes"},
       [](Draw& d) -> Steps {
         Steps s;
         if (d.below(2)) s.push_back("sim swap-kept " + d.pick({"13", "25", "27", "29", "30", "21", "24"}) + " " + d.other_serial);
         const std::string control =
             "ctl " + d.pick({"hysteresis_button", "hysteresis_button", "auto_measure_button", "dynamic_av_delay_button",
                              "upper_rate_mode_button", "night_rate_button"});
         s.push_back("!cmd 0");
         // The CRT family's V-V delay shows while it paces both ventricles.
         if (d.below(3) == 0) s.insert(s.end(), {"!ctl bivent_box", "cmd 1", "@yes", "!look"});
         // A picker's value, or an options dialog's tick and OK.
         s.insert(s.end(), {"!" + control, "win @pk " + d.n(1000), "win @ow " + d.n(3), "?push pickers::OptionsWindow OK",
                            d.pick({"cmd 1", "bar 3"}), "@yes", "!look", control, "look", "ctl hysteresis_search_box",
                            "look", "win @pk " + d.n(1000), "win @ow " + d.n(3), "?push pickers::OptionsWindow OK",
                            "!look"});
         return s;
       }},
      // A test's timing value (its rate, an AV delay, its upper rate: no test lowers them) changed
      // in its row, a step, the End refused or never sent; a read; the End. What the owed End
      // gives back is every value a step changed, not the tested channels alone.
      {"a test's timing row, its End refused, a read",
       {"tests"},
       [](Draw& d) -> Steps {
         Steps s = d.to_dual(true) + Steps{"!cmd 0", "bar 9", "@timing-row", "win @pk " + d.n(1000),
                                           "?push ThresholdWindow Start"};
         if (d.below(2)) s.push_back("?push ThresholdWindow Next");
         if (d.below(3)) s.insert(s.end(), {"sim refuse-next 4", "?push ThresholdWindow End", "@no", "!look"});
         else s.push_back(d.pick({"kill", "during 4 push ThresholdWindow Next | kill"}));
         s.insert(s.end(), {"!look", "!cmd 0", "!look", d.pick({"!bar 9", "!cmd 0"}), "?push ThresholdWindow End",
                            "!shut ThresholdWindow"});
         return s;
       },
       3},
      // An identification byte no family has, then the wand's Interrogate key inside a command
      // (around a reply taken for a lost link on a single-chamber rate-responsive implant).
      {"an unknown identification byte, the wand's key inside a command",
       {"implants", "inside", "wand"},
       [](Draw& d) -> Steps {
         Steps s;
         if (d.family != 13 && d.family != 25 && d.family != 27 && d.family != 29 && d.family != 30)
           s.push_back("sim swap-kept " + d.pick({"13", "25", "27", "29", "30"}) + " " + d.other_serial);
         s.insert(s.end(), {"!cmd 0", "sim id-byte " + std::to_string(40 + d.below(200))});
         const std::string code = d.pick({"1", "2", "4", "7", "27"});
         s.push_back("during " + code + " " + d.pick({"cmd 0", "cmd 1", "bar 6", "bar 9", "urgent"}) +
                     " | sim key interrogate");
         s.insert(s.end(), {"!look", "look", "sim id-byte 0", "!cmd 0", "!look"});
         return s;
       },
       2},
      // A value no list holds, then a choice the upper-rate behaviour's or the energy rule pairs
      // with it, programmed.
      {"a value not read, a choice its rule pairs with it",
       {"image", "pickers"},
       [](Draw& d) -> Steps {
         Steps s;
         if (d.dual) {
           // The upper rate not read (its behaviour now and then OFF), the rate too, the dynamic AV
           // delay now and then on (its rates' rules read the behaviour).
           s.push_back("sim bits " + d.pick({"26 63 ", "26 255 "}) + d.n(25));
           if (d.below(2)) s.push_back("sim bits 25 127 " + std::to_string(100 + d.below(28)));
           if (d.below(2)) s.push_back("sim bits 20 255 " + d.pick({"52", "67", "35"}));
           s.insert(s.end(), {"!cmd 0", "!ctl upper_rate_mode_button"});
         } else {
           // The dual-chamber rate-responsive families keep the ventricle's amplitude code in
           // element 22; elsewhere any element.
           if ((d.family == 12 || d.family == 24) && d.below(2)) s.push_back("sim bits 22 63 " + d.n(64));
           else s.push_back("sim element " + std::to_string(19 + d.below(12)) + " " + d.n(256));
           s.insert(s.end(), {"!cmd 0", "!ctl " + d.pick({"pulse_width_button", "ventricular_pulse_width_button",
                                                          "amplitude_button", "ventricular_amplitude_button"})});
         }
         s.insert(s.end(), {"win @pk " + d.n(1000), d.pick({"cmd 1", "bar 3"}), "!look"});
         return s;
       }},
  };
  return k;
}

// Every kind: those around the faults found before, then those of one history per implant.
const std::vector<ChainKind>& kinds() {
  static const std::vector<ChainKind> k = [] {
    std::vector<ChainKind> all = found_kinds();
    const std::vector<ChainKind>& more = history_chain_kinds();
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }();
  return k;
}

bool has(const SceneWindow& w, const std::string& caption) {
  return std::find(w.buttons.begin(), w.buttons.end(), caption) != w.buttons.end();
}

// The place of the top window of a class (by its name's end), -1: none.
int place_of(const Scene& s, const std::string& cls) {
  for (std::size_t i = s.open.size(); i-- > 0;) {
    const std::string& c = s.open[i].cls;
    if (c.size() >= cls.size() && c.compare(c.size() - cls.size(), cls.size(), cls) == 0) return int(i);
  }
  return -1;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::string>>> Chain::catalogue() {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const ChainKind& k : kinds()) out.emplace_back(k.name, k.families);
  return out;
}

Chain::Chain(std::mt19937_64& rng, const std::string& family, const Scene& scene) : rng_(rng) {
  std::vector<const ChainKind*> homed;
  for (const ChainKind& k : kinds())
    if (std::find(k.families.begin(), k.families.end(), family) != k.families.end())
      for (int w = 0; w < k.weight; ++w) homed.push_back(&k);
  if (homed.empty()) return;
  const ChainKind& k = *homed[std::size_t(below(int(homed.size())))];
  Draw d;
  d.below = [this](int n) { return below(n); };
  d.family = scene.family;
  d.serial = scene.serial;
  d.f = std::to_string(scene.family);
  d.s = std::to_string(scene.serial);
  std::vector<int> others;
  for (int serial : {4660, 100, 9020})
    if (serial != scene.serial) others.push_back(serial);
  d.other_serial = std::to_string(others[std::size_t(below(int(others.size())))]);
  std::vector<int> families;
  for (int f : implant_families())
    if (f != scene.family && f != 1) families.push_back(f);
  d.other_family = std::to_string(families[std::size_t(below(int(families.size())))]);
  d.dual = scene.family >= 5 && scene.family <= 10 && scene.family != 9;
  name_ = k.name;
  steps_ = k.steps(d);
}

std::string Chain::resolve(const std::string& line, const Scene& scene) {
  // "during CODE A | B": each of A and B resolved as a line of its own ("@yes" the box's Yes).
  if (line.rfind("during ", 0) == 0 && line.find('@') != std::string::npos) {
    const std::size_t code_end = line.find(' ', 7);
    const std::size_t bar = line.find(" | ");
    if (code_end == std::string::npos || bar == std::string::npos) return {};
    const std::string a = resolve(line.substr(code_end + 1, bar - code_end - 1), scene);
    const std::string b = resolve(line.substr(bar + 3), scene);
    if (a.empty() || b.empty()) return {};
    return line.substr(0, code_end + 1) + a + " | " + b;
  }
  const auto top_box = [&]() -> const SceneWindow* {
    for (std::size_t i = scene.open.size(); i-- > 0;)
      if (scene.open[i].cls == "MessageBoxDialog") return &scene.open[i];
    return nullptr;
  };
  const auto answer = [&](const std::vector<std::string>& order) -> std::string {
    const SceneWindow* b = top_box();
    if (!b) return {};
    for (const std::string& c : order) {
      const auto at = std::find(b->buttons.begin(), b->buttons.end(), c);
      if (at != b->buttons.end()) return "box " + std::to_string(at - b->buttons.begin());
    }
    return {};
  };
  if (line == "@yes") return answer({"Yes", "OK", "Ok"});
  if (line == "@no") return answer({"No", "Cancel"});
  if (line == "@file" || line == "@input") {
    const int at = place_of(scene, line == "@file" ? "QFileDialog" : "QInputDialog");
    return at < 0 ? std::string() : "win " + std::to_string(at) + " 1";
  }
  // An entry of the toolbar button's menu open (the log browser's), by its place.
  if (line.rfind("@menu ", 0) == 0) {
    const int at = place_of(scene, "QMenu");
    return at < 0 ? std::string() : "win " + std::to_string(at) + " " + line.substr(6);
  }
  // The file dialog given a real log or recording of the run's data folder.
  if (line == "@open") {
    const int at = place_of(scene, "QFileDialog");
    return at < 0 ? std::string() : "win " + std::to_string(at) + " 2";
  }
  if (line.rfind("@stats ", 0) == 0) {
    const std::string caption = line.substr(7);
    for (const SceneWindow& w : scene.open)
      if ((w.cls == "FstatWindow" || w.cls == "FstatNWindow") && has(w, caption)) return "push " + w.cls + " " + caption;
    return {};
  }
  if (line == "@row" || line == "@timing-row" || line == "@amplitude-row") {
    static const std::vector<std::string> not_rows{"Start", "Next", "End", "Cancel", "Exit", "Pulse Width",
                                                   "Sensitivity", "Amplitude", ""};
    // "@timing-row": a row no test lowers, by its caption: a rate ("60 BPM") or a delay of 20 ms
    // or more (a pulse width is shorter).
    const auto timing = [](const std::string& b) {
      if (b.find("PM") != std::string::npos || b.find("pm") != std::string::npos) return true;
      const std::size_t ms = b.find("ms");
      return ms != std::string::npos && std::atof(b.c_str()) >= 20;
    };
    // "@amplitude-row": the row of an amplitude ("3.5 V"; a sensitivity is in mV).
    const auto amplitude = [](const std::string& b) { return b.size() > 2 && b.compare(b.size() - 2, 2, " V") == 0; };
    const auto wanted = [&](const std::string& b) {
      return line == "@row" || (line == "@timing-row" ? timing(b) : amplitude(b));
    };
    for (const SceneWindow& w : scene.open) {
      if (w.cls != "ThresholdWindow") continue;
      std::vector<std::string> rows;
      for (const std::string& b : w.buttons)
        if (std::find(not_rows.begin(), not_rows.end(), b) == not_rows.end() && wanted(b))
          rows.push_back(b);
      if (!rows.empty()) return "push ThresholdWindow " + rows[std::size_t(below(int(rows.size())))];
    }
    return {};
  }
  if (line.rfind("?push ", 0) == 0) {
    const std::string rest = line.substr(6);
    const std::string cls = rest.substr(0, rest.find(' '));
    const std::string caption = rest.substr(rest.find(' ') + 1);
    for (const SceneWindow& w : scene.open)
      if (w.cls == cls && has(w, caption)) return line.substr(1);
    return {};
  }
  if (const std::size_t at = line.find("@ow"); at != std::string::npos) {
    const int options = place_of(scene, "OptionsWindow");
    if (options < 0) return {};
    return line.substr(0, at) + std::to_string(options) + line.substr(at + 3);
  }
  if (const std::size_t at = line.find("@pk"); at != std::string::npos) {
    const int picker = place_of(scene, "PickerWindow");
    if (picker < 0) return {};
    return line.substr(0, at) + std::to_string(picker) + line.substr(at + 3);
  }
  return line;
}

std::string Chain::next(const Scene& scene) {
  while (at_ < steps_.size() && budget_-- > 0) {
    std::string line = steps_[at_];
    if (line[0] == '!') {
      // Boxes in the way answered first (a few at most), as a clinician clears them.
      if (scene.boxes > 0 && clears_ < 3) {
        ++clears_;
        for (std::size_t i = scene.open.size(); i-- > 0;) {
          const SceneWindow& w = scene.open[i];
          if (w.cls != "MessageBoxDialog") continue;
          for (const char* c : {"OK", "Ok", "Yes", "Retry", "Continue", "Cancel", "No"}) {
            const auto b = std::find(w.buttons.begin(), w.buttons.end(), c);
            if (b != w.buttons.end()) return "box " + std::to_string(b - w.buttons.begin());
          }
          return "key escape";
        }
      }
      line = line.substr(1);
    }
    clears_ = 0;
    ++at_;
    const std::string e = resolve(line, scene);
    if (!e.empty()) return e;
  }
  return {};
}

}  // namespace explorer

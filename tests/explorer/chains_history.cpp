// The chains around one history per implant: a set and the wand moved right after it, the
// interface's urgent key under a question standing or an earlier read's box left open (and the
// question answered after it), a document left open across a test, an urgent set or a reset, a
// test value equal to the emergency value, a kill inside a reset, two implants of an unknown model,
// a recording while another implant is found under the wand.
#include "chain_kinds.h"

namespace explorer {

namespace {

// The families whose threshold test the interface runs itself (not stepped by programming).
std::string interface_test_family(Draw& d) { return d.pick({"24", "28", "12", "25"}); }

// A question (or an earlier read's box) left standing: its lines, from a clear way.
Steps question_standing(Draw& d) {
  switch (d.below(6)) {
    case 0:
      // The close's "Do you want to save parameters ?".
      return {"!cmd 0", "close-main"};
    case 1:
      // Program's "Interrogate?" after another implant refused the programming as another's.
      return {"!cmd 0", "panel " + d.n(1000), "win @pk " + d.n(1000), "sim swap-kept " + d.f + " " + d.other_serial,
              d.pick({"cmd 1", "bar 3"})};
    case 2: {
      // "Program anyway?": an upper rate choice a rule pairs with a mode no list holds.
      Steps s = d.to_dual(true);
      s.insert(s.end(), {"sim bits 24 63 50", "!cmd 0", "!key enter", "ctl upper_rate_button", "win @pk " + d.n(1000),
                         d.pick({"cmd 1", "bar 3"})});
      return s;
    }
    case 3:
      // The taker question: a set no reply confirmed the taker of, then a read of another.
      return {"!cmd 0", "sim drop-reply-to 2", "sim when 11 bad-crc", d.clinician_urgent(), "!look", "@no",
              "sim swap-kept " + d.pick({d.f, d.other_family}) + " " + d.other_serial, d.pick({"cmd 0", "urgent"})};
    case 4: {
      // An earlier read's box: the test not ended, read after a kill.
      Steps s = d.to_dual();
      s.insert(s.end(), {"!cmd 0", "bar 9", "?push ThresholdWindow Start", "kill", "cmd 0"});
      return s;
    }
    default:
      // A reset's question.
      return {"!cmd 0", "bar 6", "@stats Read", "@stats Reset"};
  }
}

}  // namespace

const std::vector<ChainKind>& history_chain_kinds() {
  static const std::vector<ChainKind> k{
      // An urgent set aimed at the implant under the wand, the wand moved right after it took it
      // (before its reply): the identification after the set names the next implant.
      {"urgent, the wand moved right after its set",
       {"urgent", "wand", "implants"},
       [](Draw& d) -> Steps {
         const std::string move = "sim when 11 swap-kept " + d.pick({d.f, d.other_family}) + " " + d.other_serial;
         if (d.below(3) == 0) {
           // With a threshold test owed: its End must not be settled by the next implant.
           Steps s = d.to_dual(true);
           // The toolbar's Urgent: the menus are held while the test runs.
           s.insert(s.end(), {"!cmd 0", "bar 9", "?push ThresholdWindow Start", "?push ThresholdWindow Next", move,
                              "urgent", "!look", "!shut ThresholdWindow", "!cmd 0"});
           return s;
         }
         if (d.below(3) == 0)
           // The interface's key: the wand moves right after the read that follows it began.
           return {"!cmd 0", "sim when 2 swap-kept " + d.pick({d.f, d.other_family}) + " " + d.other_serial,
                   "sim urgent-key", "!look", "!cmd 0"};
         return {"!cmd 0", move, d.clinician_urgent(), "!look", "!cmd 0"};
       },
       3},
      // The interface's key pressed while a question or an earlier read's box stands; the wand
      // now and then moved while the key's read waits; the question answered after the key (Yes,
      // No, Enter, Urgent).
      {"the interface's key under a question standing",
       {"urgent", "wand", "boxes", "implants"},
       [](Draw& d) -> Steps {
         Steps s = question_standing(d);
         s.push_back(d.pick({"sim urgent-key", "sim urgent-key", "during 11 urgent | sim urgent-key"}));
         if (d.below(2)) s.push_back("sim swap-kept " + d.pick({d.f, d.other_family}) + " " + d.other_serial);
         s.push_back(d.pick({"@yes", "@yes", "@no", "key enter", "urgent", "urgent"}));
         // Urgent again while the key's read may still ask (three clicks went out as none).
         s.insert(s.end(), {"look", d.pick({"urgent", "look"}), "@yes", "!look", "!cmd 0"});
         return s;
       },
       4},
      // The report (or the sheet) opened, left open while a test steps the implant, an End, an
      // urgent set or a reset changes it; saved and printed then.
      {"a report left open across a test",
       {"docs", "tests"},
       [](Draw& d) -> Steps {
         Steps s = d.to_dual();
         // The close's Yes opens the report beside the main window (the toolbar's holds it).
         if (d.below(4)) s.insert(s.end(), {"!cmd 0", "close-main", "@yes"});
         else s.insert(s.end(), {"!cmd 0", "!bar 17"});
         if (d.below(2)) s.push_back("?push ReportWindow Follow-Up");
         switch (d.below(4)) {
           case 0: s.insert(s.end(), {"bar 9", "?push ThresholdWindow Start", "?push ThresholdWindow Next"}); break;
           case 1:
             s.insert(s.end(), {"bar 9", "?push ThresholdWindow Start", "?push ThresholdWindow Next",
                                "?push ThresholdWindow End"});
             break;
           case 2: s.push_back(d.urgent()); break;
           default: s.insert(s.end(), {"act Reset", "@yes", "@yes"}); break;
         }
         s.insert(s.end(), {"!look", "?push FollowupWindow Save As PDF", "@file", "?push ReportWindow Save As PDF", "@file",
                            "!shut ThresholdWindow", "!shut FollowupWindow", "!shut ReportWindow"});
         return s;
       },
       3},
      // A test on a value equal to the emergency value (the row's amplitude 5.0 V, the rate 60),
      // the programmed value below it; an urgent set by either path during the test, or while the
      // program is down; the End then.
      {"a test value equal to the emergency value",
       {"tests", "urgent"},
       [](Draw& d) -> Steps {
         Steps s = d.to_dual(true);
         if (d.below(3)) {
           // The amplitude programmed at the list's lower value (2.5 V), its row set to the upper
           // (5.0 V, the emergency amplitude) for the test.
           const std::string chamber = d.pick({"ventricular_amplitude_button", "amplitude_button"});
           s.insert(s.end(), {"!cmd 0", "ctl " + chamber, "win @pk 0", "!cmd 1", "bar 9", "push ThresholdWindow 2.5 V",
                              "win @pk 1", "?push ThresholdWindow Start"});
         } else {
           s.insert(s.end(), {"!cmd 0", d.pick({"ctl ventricular_amplitude_button", "ctl rate_bpm_button"}),
                              "win @pk " + d.n(1000), "!cmd 1", "bar 9", "@row", "win @pk " + d.n(1000),
                              "?push ThresholdWindow Start"});
         }
         s.push_back(d.pick({"sim urgent-key", "down sim urgent-key", "urgent", "kill"}));
         s.insert(s.end(), {"!look", "!cmd 0", "!bar 9", "?push ThresholdWindow End", "!shut ThresholdWindow", "!cmd 0"});
         return s;
       },
       2},
      // The interface's own threshold test (a family that does not step it by programming), the
      // program started on an Owed record of an earlier layout during it, the interface's key.
      {"an old record during the interface's test, then the key",
       {"tests", "down", "urgent"},
       [](Draw& d) -> Steps {
         Steps s;
         if (d.dual) s.push_back("sim swap-kept " + interface_test_family(d) + " " + d.other_serial);
         s.insert(s.end(), {"!cmd 0", "bar 9", "?push ThresholdWindow Start", "restart-old " + std::to_string(1 + d.below(2)),
                            d.pick({"sim urgent-key", "down sim urgent-key"}), "!look", "!cmd 0"});
         return s;
       },
       2},
      // The program killed inside a reset: the statistics reset, the pacemaker reset's
      // confirmation, the implant having acted on it.
      {"killed inside a reset",
       {"stats", "life", "inside"},
       [](Draw& d) -> Steps {
         const std::string kill = d.pick({" | kill held", " | kill"});
         if (d.below(2))
           return {"!cmd 0", "bar 6", "@stats Read", "@stats Reset", "during 8 @yes" + kill, "!look", "!cmd 0"};
         return {"!cmd 0", "act Reset", "look", "during 9 @yes" + kill, "!look", "!cmd 0"};
       },
       2},
      // Two implants of an unknown model (their identification bytes no list holds), of one
      // serial or two: patient data typed and saved (or kept by Escape) for the first.
      {"two implants of an unknown model",
       {"docs", "implants"},
       [](Draw& d) -> Steps {
         const std::string serial = d.pick({d.s, d.s, d.other_serial});
         Steps s{"sim id-byte " + std::to_string(35 + d.below(4)), "!cmd 0", "!bar 17",
                 "type ReportWindow 0 " + d.pick({"Dr Lenz", "lead revised"})};
         if (d.below(2)) s.insert(s.end(), {"?push ReportWindow Save As PDF", "@file", "!shut ReportWindow"});
         else s.insert(s.end(), {"key escape", "@no"});
         s.insert(s.end(), {"sim swap-kept " + d.pick({d.f, d.other_family}) + " " + serial,
                            "sim id-byte " + std::to_string(40 + d.below(4)), "!cmd 0", "!look", "!bar 17",
                            "?push ReportWindow Save As PDF", "@file", "!shut ReportWindow"});
         return s;
       },
       2},
      // A recording running (the ECG's, the markers', the threshold test's), another implant under
      // the wand, a request it refuses or a step the program holds back.
      {"a recording while another implant is found",
       {"docs", "wand", "tests"},
       [](Draw& d) -> Steps {
         if (d.below(2))
           return {"!cmd 0", "bar 9", "?push ThresholdWindow Start", "sim swap-kept " + d.f + " " + d.other_serial,
                   "?push ThresholdWindow Next", "look", "look", "@no", "look", "!shut ThresholdWindow"};
         return {"!cmd 0", d.pick({"bar 15", "bar 5"}), "@input", "sim swap-kept " + d.f + " " + d.other_serial,
                 d.pick({"bar 7", "act Set Date/time", "act Implant Data", "bar 6", "cmd 1"}), "@stats Read", "look",
                 "@no", "look", "look"};
       },
       2},
      // The statistics read (an entry in the log), now and then another implant read after it
      // (the first one's log then another patient's), the log opened from the log browser's menu
      // (toolbar button 20, its first entry) as a viewed log, its rows opened.
      {"a viewed log's rows opened",
       {"docs", "stats"},
       [](Draw& d) -> Steps {
         Steps s{"!cmd 0", "bar 6", "@stats Read", "!shut FstatWindow", "!shut FstatNWindow"};
         if (d.below(2)) s.insert(s.end(), {"sim swap-kept " + d.other_family + " " + d.other_serial, "!cmd 0"});
         s.insert(s.end(), {"!bar 20", "@menu 0", "@open", "logrow " + d.n(1000) + " 2", "!look",
                            "logrow " + d.n(1000) + " 2", "!look", "logrow -1 2", "!look", "logrow -2 2", "!look", "!cmd 0"});
         return s;
       }},
      // Print on the statistics window while Urgent waits for its reply; Urgent again.
      {"print inside the urgent call",
       {"stats", "urgent"},
       [](Draw&) -> Steps {
         return {"!cmd 0", "bar 6", "@stats Read", "during 11 urgent | @stats Print", "urgent", "look", "!look", "!cmd 0"};
       }},
  };
  return k;
}

}  // namespace explorer

// The rules of one history per implant as the explorer holds the program to them: the close asks
// about the implant in hand, an answer given over a later set, a record for every reset, patient
// data of one implant.
#include <gtest/gtest.h>

#include "history_rules.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using explorer::Identity;

const Identity kA{28, 4660}, kB{12, 100};

// A request the simulator logged: who it reached, on which log line, and what the implant did.
explorer::SimRequest request(const Identity& who, std::size_t line, const char* note) {
  explorer::SimRequest r;
  r.who = who;
  r.line = line;
  r.note = note;
  return r;
}

// The close asks about the implant in hand alone: an implant read before it, its report never
// saved, is no longer the session's (the first row broke invariant 11 when every implant read
// since the start was asked about).
TEST(ExplorerHistoryRules, TheCloseAsksAboutTheImplantInHandOnly) {
  struct Case {
    const char* name;
    std::set<Identity> read_now;
    Identity in_hand;
    std::map<Identity, explorer::SavedReport> saved;
    std::map<Identity, explorer::ImplantNow> now;
    std::size_t unsaved;
  };
  const Case cases[] = {
      {"another read before, its report never saved", {kA, kB}, kB, {{kB, {0, "01"}}},
       {{kB, {0, "01", std::nullopt}}}, 0},
      {"the implant in hand never saved", {kA, kB}, kA, {{kB, {0, "01"}}}, {}, 1},
      {"saved, then an urgent set changed it", {kA}, kA, {{kA, {0, "01"}}},
       {{kA, {1, std::string("02"), std::nullopt}}}, 1},
      {"saved, then an urgent set that left it as it was", {kA}, kA, {{kA, {0, "01"}}},
       {{kA, {1, std::string("01"), std::nullopt}}}, 0},
      {"in hand, not read by this start", {kB}, kA, {}, {}, 0},
      // Seed 96010: the urgent set left the image as saved; bits set from outside afterwards,
      // never read, are no urgent set or reset.
      {"saved, an urgent set that left it as it was, then bits set from outside", {kA}, kA, {{kA, {0, "01"}}},
       {{kA, {1, std::string("03"), std::string("01")}}}, 0},
      {"saved, then an urgent set changed it, then bits set from outside", {kA}, kA, {{kA, {0, "01"}}},
       {{kA, {1, std::string("03"), std::string("02")}}}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(explorer::unsaved_at_close(c.read_now, c.in_hand, c.saved, c.now).size(), c.unsaved) << c.name;
}

// A set sent on an answer breaks only when its implant took an urgent set or a reset after the
// question stood and before the answer.
TEST(ExplorerHistoryRules, AnAnswerGivenOverALaterSetSendsNothing) {
  const std::vector<explorer::AskedQuestion> asked{{7, QStringLiteral("Program anyway?"), 100}};
  struct Case {
    const char* name;
    std::vector<explorer::TakenSet> taken, sent;
    std::size_t answer_line;
    bool breaks;
  };
  const Case cases[] = {
      {"the interface's key while it stood, then Yes sent the programming",
       {{kA, 120, "the interface's urgent set"}}, {{kA, 140, "a programming"}}, 130, true},
      {"the urgent set before the question", {{kA, 90, "an urgent set"}}, {{kA, 140, "a programming"}}, 130, false},
      {"another implant took it", {{kB, 120, "an urgent set"}}, {{kA, 140, "a programming"}}, 130, false},
      {"after the answer, in the same event", {{kA, 135, "an urgent set"}}, {{kA, 140, "a programming"}}, 130, false},
      {"nothing sent on the answer", {{kA, 120, "a statistics reset"}}, {}, 130, false},
      {"a reset since, then Yes sent a reset", {{kA, 120, "a pacemaker reset"}}, {{kA, 131, "a statistics reset"}}, 130,
       true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!explorer::sent_over_later_sets(asked, c.taken, c.sent, c.answer_line).empty(), c.breaks) << c.name;
}

// A question whose Yes would send, ended unanswered after the interface's urgent key put a set in
// while it stood, is no break when a box says its act was not sent (sequences 223, 225 and 226
// broke invariant 4 on it: the program voids such a question at once and tells it); without the
// set since, or without the telling, it is one.
TEST(ExplorerHistoryRules, AQuestionEndedByALaterSetIsToldAtOnce) {
  const explorer::AskedQuestion asked{7, QStringLiteral("Please confirm to reset internal counters!!"), 100};
  const QString told = QStringLiteral(
      "Statistics Reset not sent: Urgent Programming reached the pacemaker under the wand after the question was "
      "asked, so the answer was given over values it may no longer hold. Read the pacemaker to see what it holds "
      "now, then choose again.");
  const QString moved = QStringLiteral("Statistics Reset not sent: it was asked for the pacemaker with serial number "
                                       "9020, and that pacemaker is no longer the one in hand.");
  struct Case {
    const char* name;
    std::vector<explorer::TakenSet> taken;
    QStringList boxes;
    bool allowed;
  };
  const Case cases[] = {
      {"the interface's key while it stood, told", {{kA, 120, "the interface's urgent set"}}, {told}, true},
      {"another implant took it, told", {{kB, 120, "the interface's urgent set"}}, {told}, true},
      {"the key while it stood, nothing told", {{kA, 120, "the interface's urgent set"}}, {}, false},
      {"the key while it stood, another box told", {{kA, 120, "the interface's urgent set"}}, {moved}, false},
      {"told, but the set came before the question", {{kA, 90, "an urgent set"}}, {told}, false},
      {"told, no set at all", {}, {told}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(explorer::ended_by_later_set(asked, c.taken, c.boxes), c.allowed) << c.name;
}

// Every reset taken has an entry (OK or outcome unknown) in its own log or a record owed on disk.
TEST(ExplorerHistoryRules, EveryResetTakenHasARecord) {
  struct Case {
    const char* name;
    explorer::ResetsTaken taken;
    QStringList log, owed, unnamed;
    std::size_t breaks;
  };
  const Case cases[] = {
      {"a statistics reset logged", {1, 0}, {"Statistics Reset OK"}, {}, {}, 0},
      {"its answer lost", {1, 0}, {"Statistics Reset outcome unknown"}, {}, {}, 0},
      // Killed before its answer: nothing in the log, nothing owed.
      {"killed inside it", {1, 0}, {"Statistics Read OK"}, {}, {}, 1},
      {"owed on disk", {1, 0}, {}, {"Statistics Reset outcome unknown"}, {}, 0},
      {"owed with no implant named", {1, 0}, {}, {}, {"Statistics Reset outcome unknown"}, 0},
      {"a refusal is no record of a reset taken", {1, 0}, {"Statistics Reset Error"}, {}, {}, 1},
      {"a pacemaker reset logged", {0, 1}, {"pacemaker reset OK"}, {}, {}, 0},
      {"a pacemaker reset and a statistics reset, one logged", {1, 1}, {"pacemaker reset OK"}, {}, {}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(explorer::resets_without_record({{kA, c.taken}}, {{kA, c.log}}, {{kA, c.owed}}, c.unnamed).size(),
              c.breaks)
        << c.name;
}

// Patient data typed for one implant shows for no other: two unknown models of one serial are
// two implants (their identification bytes as read).
TEST(ExplorerHistoryRules, PatientDataTypedForOneImplantShowsForNoOther) {
  const Identity unknown_37{37, 4660}, unknown_38{38, 4660};
  explorer::TypedPatientData typed;
  typed.typed(unknown_37, 1, QStringLiteral("Dr Lenz"));
  typed.typed(unknown_38, 2, QStringLiteral("lead revised"));
  typed.typed(unknown_37, 1, QStringLiteral("42"));       // no letter: told apart by nothing
  typed.typed({0, 0}, 3, QStringLiteral("check again"));  // no implant in hand
  EXPECT_EQ(typed.others_shown(unknown_38, QStringLiteral("Unknown Model - Dr Lenz")).size(), 1);
  EXPECT_TRUE(typed.others_shown(unknown_37, QStringLiteral("Unknown Model - Dr Lenz")).isEmpty());
  EXPECT_TRUE(typed.others_shown(unknown_38, QStringLiteral("Unknown Model - lead revised, age 42")).isEmpty());
  EXPECT_TRUE(typed.others_shown(unknown_38, QStringLiteral("check again in 6 months")).isEmpty());
  // A field may cut the text: its first characters tell it.
  typed.typed(kB, 4, QStringLiteral("check again in 6 months"));
  EXPECT_EQ(typed.others_shown(kA, QStringLiteral("Remarks: check again in")).size(), 1);
  // Typed for both: shown for either.
  typed.typed(unknown_38, 2, QStringLiteral("Dr Lenz"));
  EXPECT_TRUE(typed.others_shown(unknown_38, QStringLiteral("Unknown Model - Dr Lenz")).isEmpty());
}

// A document opened with no implant in hand (a family chosen from the Models menu: serial 65535)
// keeps no patient, yet prints what was typed into it. Seed 98025: "lead revised" typed into the
// report of 25/65535 and saved as PDF, the same text typed before for 7/9020, 25/4660 and 37/100:
// counted as their patient data shown (a false break of 24). Text typed into a document is that
// document's own; shown by another window, it still counts as the other implants'.
TEST(ExplorerHistoryRules, TextTypedIntoADocumentWithNoImplantInHandIsThatDocumentsOwn) {
  const Identity no_implant{25, 65535};
  explorer::TypedPatientData typed;
  typed.typed({7, 9020}, 1, QStringLiteral("lead revised"));
  typed.typed({25, 4660}, 2, QStringLiteral("lead revised"));
  typed.typed(no_implant, 5, QStringLiteral("lead revised"));
  const QString pdf = QStringLiteral("Patient name: lead revised");
  struct Case {
    const char* name;
    int window;
    qsizetype breaks;
  };
  const Case cases[] = {
      {"the document it was typed into", 5, 0},
      {"another no-implant document, never typed into", 6, 1},
      {"no document named (the title)", 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(typed.others_shown(no_implant, pdf, c.window).size(), c.breaks) << c.name;
  // Closed, its number free again (a restart numbers windows anew): a later window 5 owns nothing.
  typed.windows_open({6});
  EXPECT_EQ(typed.others_shown(no_implant, pdf, 5).size(), 1);
}

// The title is judged once it is the implant in hand's. Seed 92103: a read named 38/9020 (a byte
// no family takes) and its display update stopped at its own box, "Unknown Pacemaker", with the
// title still the implant before's ("... - Dr Lenz", typed for 24/4660): a false break of 24.
// Once the box is answered the title is redrawn for the implant read, and judged.
TEST(ExplorerHistoryRules, TheTitleIsJudgedOnceNoBoxOrCommandStandsOverIt) {
  explorer::TypedPatientData typed;
  typed.typed({24, 4660}, 1, QStringLiteral("Dr Lenz"));
  const auto report = [](const QString& title, bool box, bool busy) {
    QJsonObject r{{"model_id", 38}, {"serial", 9020}, {"title", title}, {"busy", busy}};
    QJsonArray boxes;
    if (box) boxes.append(QJsonObject{{"n", 1}, {"text", "Unknown Pacemaker"}});
    r["boxes"] = boxes;
    return r;
  };
  const QString before = QStringLiteral("Marvik-DR Dual Chamber Rate Responsive Pacemaker  * - Dr Lenz");
  EXPECT_TRUE(typed.others_in_title(report(before, true, false)).isEmpty());
  EXPECT_TRUE(typed.others_in_title(report(before, false, true)).isEmpty());
  // The same title with nothing over it names another implant's patient for 38/9020.
  EXPECT_EQ(typed.others_in_title(report(before, false, false)).size(), 1);
  EXPECT_EQ(typed.others_in_title(report(QStringLiteral("Unknown Model - Dr Lenz"), false, false)).size(), 1);
  EXPECT_TRUE(typed.others_in_title(report(QStringLiteral("Unknown Model"), false, false)).isEmpty());
  // Typed for 38/9020 itself: its own.
  typed.typed({38, 9020}, 2, QStringLiteral("Dr Lenz"));
  EXPECT_TRUE(typed.others_in_title(report(before, false, false)).isEmpty());
}

// A reset's question ended unanswered once another implant came in hand is told by a box, once
// the urgent call's own box above it is answered: not a break while that box stands (it broke
// invariant 4 when the telling was looked for in the same event), a break once the program is
// idle with no box and nothing told.
TEST(ExplorerHistoryRules, AQuestionEndedForAnotherImplantIsToldOnceTheBoxesAboveGo) {
  const QString reset = QStringLiteral("Please confirm to reset internal counters!!");
  const QString moved = QStringLiteral("The pacemaker under the wand changed while the urgent set went out: ...");
  const QString told = QStringLiteral("Statistics Reset not sent: it was asked for the pacemaker with serial number "
                                      "9020, and that pacemaker is no longer the one in hand.");
  {
    explorer::EndedQuestions q;
    EXPECT_TRUE(q.may_be_told_later(reset, kA, kB, 1, false));
    EXPECT_TRUE(q.untold({moved}, false, true, false).empty());
    EXPECT_TRUE(q.untold({told}, false, true, false).empty());
    EXPECT_TRUE(q.untold({}, false, true, false).empty());
  }
  {
    explorer::EndedQuestions q;
    EXPECT_TRUE(q.may_be_told_later(reset, kA, kB, 1, false));
    EXPECT_TRUE(q.untold({moved}, false, true, false).empty());
    EXPECT_EQ(q.untold({}, false, true, false).size(), 1u);  // the box answered, nothing told
  }
  explorer::EndedQuestions q;
  EXPECT_FALSE(q.may_be_told_later(reset, kA, kA, 1, false));  // the implant asked for still in hand
  EXPECT_FALSE(q.may_be_told_later(reset, kA, kB, 0, false));  // nothing above it: told now or never
  EXPECT_FALSE(q.may_be_told_later(QStringLiteral("Program anyway?"), kA, kB, 1, false));
}

// Only text typed into a box a record keeps must be saved or asked about at the close: the report
// rebuilds its lead measurements, waves and remark at every opening, and the follow-up sheet its
// grid and comments (seed 98018: "Dr Lenz" in a report's sensing threshold box of 26/9020, the
// report closed by the read of 26/4660 without a question, counted as patient data dropped).
TEST(ExplorerHistoryRules, OnlyTextTypedIntoAKeptBoxIsPatientDataToAskAbout) {
  const struct {
    const char* cls;
    const char* field;
    bool kept;
  } rows[] = {
      {"ReportWindow", "patient_name_line", true},   {"ReportWindow", "sponsor_box", true},
      {"ReportWindow", "rv_lead_serial", true},      {"ReportWindow", "implant_date_box", true},
      {"ReportWindow", "ra_sensing_threshold", false}, {"ReportWindow", "ventricular_impedance", false},
      {"ReportWindow", "p_wave_box", false},         {"ReportWindow", "remark_box", false},
      {"ReportWindow", "replacement_date_box", false}, {"FollowupWindow", "cell_phone_box", true},
      {"FollowupWindow", "patient_id_box", true},    {"FollowupWindow", "comments_box", false},
      {"ImplantDataWindow", "anything", true},
  };
  for (const auto& r : rows)
    EXPECT_EQ(explorer::typed_into_kept_box(QString::fromLatin1(r.cls), QString::fromLatin1(r.field)), r.kept)
        << r.cls << " " << r.field;
}

// The implant the last addressed urgent set went to stays out of hand until the implant in hand
// is read after it: the order is the interface's, not the implants' (28/4660's set, then a read of
// 12/100 in hand, broke invariant 2 when the implants were gone through in their own order). A
// request the log took after an event's report, before the next event began, is judged once, in
// the next event's check: a read of the implant in hand there takes it back in hand, a set there
// takes it out.
TEST(ExplorerHistoryRules, AReadAfterTheUrgentSetTakesTheImplantInHandBack) {
  const char* kSet = "urgent programming: 25 bytes stored";
  const char* kUnaddressed = "urgent programming (unaddressed): power-on set";
  struct Case {
    const char* name;
    Identity was;
    std::vector<explorer::SimRequest> log;
    explorer::EventLines lines;  // judged from `from`; the event began at `first`
    Identity out;
  };
  const Case cases[] = {
      {"the set, then a read of the one in hand", {0, 0}, {request(kA, 10, kSet), request(kB, 12, "interrogation")},
       {1, 1}, {0, 0}},
      {"a read, then the set", {0, 0}, {request(kB, 10, "interrogation"), request(kA, 12, kSet)}, {1, 1}, kA},
      {"an unaddressed set names no implant", {0, 0}, {request(kA, 10, kUnaddressed)}, {1, 1}, {0, 0}},
      {"a request an earlier check judged is not judged again", kA,
       {request(kB, 8, "interrogation"), request(kA, 10, kSet)}, {11, 11}, kA},
      {"the read of the one in hand after the last report", kA,
       {request(kA, 10, kSet), request(kB, 14, "interrogation")}, {12, 16}, {0, 0}},
      {"a set to another after the last report", {0, 0}, {request(kA, 14, kSet)}, {12, 16}, kA},
      {"a read of another after the last report", kA, {request(kA, 14, "interrogation")}, {12, 16}, kA},
  };
  for (const Case& c : cases) EXPECT_EQ(explorer::urgent_out_of_hand(c.was, c.log, c.lines, kB), c.out) << c.name;
}

// 14: a reset reaches only the implant in hand when its question was asked. A reset the log took
// after the report of the event that answered, before the next event began, is judged with that
// answer, once; one an earlier check judged is not judged again, and never by a question answered
// after it.
TEST(ExplorerHistoryRules, AResetReachesOnlyTheImplantItsQuestionWasAskedWith) {
  const auto reset = [](const Identity& who, std::size_t line, bool statistics) {
    explorer::SimRequest r;
    r.who = who;
    r.line = line;
    r.code = statistics ? 8 : 9;
    r.note = statistics ? "statistics counters cleared" : "reset confirmed: power-on set";
    return r;
  };
  const Identity kNone{0, 0};
  struct Case {
    const char* name;
    Identity confirmed_for;
    std::optional<Identity> answered;
    std::vector<explorer::SimRequest> log;
    explorer::EventLines lines;
    std::size_t breaks;
    Identity confirmed_after;
  };
  const Case cases[] = {
      {"answered, its implant took it", kNone, kA, {reset(kA, 14, true)}, {12, 12}, 0, kNone},
      {"answered, another took it", kNone, kA, {reset(kB, 14, true)}, {12, 12}, 1, kNone},
      {"answered, nothing taken yet", kNone, kA, {}, {12, 12}, 0, kA},
      {"answered before, another took it after that report", kA, std::nullopt, {reset(kB, 13, false)}, {12, 15}, 1,
       kNone},
      {"answered before, taken after that report, then a reset no question confirmed", kA, std::nullopt,
       {reset(kA, 13, true), reset(kB, 16, true)}, {12, 15}, 0, kNone},
      {"answered before, taken after that report, then another answered", kA, kB, {reset(kA, 13, true)}, {12, 15},
       0, kB},
      {"answered before, taken after that report, another answered and taken", kA, kB,
       {reset(kA, 13, true), reset(kB, 16, false)}, {12, 15}, 0, kNone},
      {"a reset an earlier check judged", kA, std::nullopt, {reset(kB, 10, true)}, {12, 12}, 0, kA},
  };
  for (const Case& c : cases) {
    Identity confirmed = c.confirmed_for;
    EXPECT_EQ(explorer::resets_of_others(confirmed, c.answered, c.log, c.lines).size(), c.breaks) << c.name;
    EXPECT_EQ(confirmed, c.confirmed_after) << c.name;
  }
}

// 22 across events: what the answer sent may reach the log after the report of the event that
// answered; it is judged with that answer in the next check. A set in the next event is that
// event's own.
TEST(ExplorerHistoryRules, WhatAnAnswerSentAfterItsReportIsJudgedWithIt) {
  // The question stood by line 10; the implant took an urgent set at 11; the answer came in the
  // event that began at line 12, judged with the log taken to line 14.
  const explorer::AskedQuestion question{3, "Program the changes?", 10};
  const std::vector<explorer::TakenSet> urgent{{kA, 11, "an urgent set"}};
  struct Event {
    explorer::EventLines lines;
    std::size_t taken;  // the log's last line when its checks ran
    bool answers;
  };
  const std::vector<Event> events{{{12, 12}, 14, true}, {{15, 18}, 20, false}};
  struct Case {
    const char* name;
    std::vector<explorer::TakenSet> taken;
    std::vector<explorer::SimRequest> log;
    std::vector<std::size_t> breaks;  // after each event
  };
  const Case cases[] = {
      {"sent in the answering event", urgent, {request(kA, 13, "programming: 11 bytes stored")}, {1, 0}},
      {"sent after its report", urgent, {request(kA, 16, "programming: 11 bytes stored")}, {0, 1}},
      {"a reset sent after its report", urgent, {request(kA, 17, "statistics counters cleared")}, {0, 1}},
      {"a programming in the next event", urgent, {request(kA, 19, "programming: 11 bytes stored")}, {0, 0}},
      {"sent to another after its report", urgent, {request(kB, 16, "programming: 11 bytes stored")}, {0, 0}},
      {"no set since the question", {}, {request(kA, 16, "programming: 11 bytes stored")}, {0, 0}},
  };
  for (const Case& c : cases) {
    explorer::AnswerSends sends;
    std::vector<std::size_t> breaks;
    for (const Event& e : events) {
      std::vector<explorer::SimRequest> log;
      for (const explorer::SimRequest& r : c.log)
        if (r.line <= e.taken) log.push_back(r);
      std::vector<explorer::AskedQuestion> answered;
      if (e.answers) answered.push_back(question);
      breaks.push_back(sends.after_event(answered, c.taken, log, e.lines).size());
    }
    EXPECT_EQ(breaks, c.breaks) << c.name;
  }
}

// 17: the recordings are watched from a refusal as another implant's (or another one named under
// the wand), its reply gone out whole, until a whole read, or until the implant in hand is shown
// under the wand again. Seed 96013 broke the invariant when 26/100 in hand, back under the wand,
// took the test's next step (a programming addressed to it) and its threshold recording went on:
// the watch then lasted until a read. Seed 99003 broke it on a refusal whose reply was dropped:
// the program heard only a telemetry error, and recorded on.
TEST(ExplorerHistoryRules, TheRecordingsAreWatchedUntilTheImplantInHandIsShownAgain) {
  const Identity in_hand{26, 100}, other{26, 9020};
  const auto request = [](const Identity& who, std::size_t line, const char* note, bool out = true) {
    explorer::SimRequest r;
    r.who = who;
    r.line = line;
    r.note = note;
    r.replied = true;
    r.out = out;
    return r;
  };
  const auto refused = request(other, 10, "programming addressed to another implant");
  const auto named_other = request(other, 11, "identification");
  const auto named_in_hand = request(in_hand, 12, "identification");
  const auto step_taken = request(in_hand, 12, "programming: 11 bytes stored");
  // Seed 99003: the refusal's reply dropped on request; the program saw only a telemetry error.
  auto refusal_dropped = request(other, 10, "interrogation addressed to another implant", false);
  refusal_dropped.whole = false;
  refusal_dropped.dropped = true;
  struct Case {
    const char* name;
    bool watching;
    std::vector<explorer::SimRequest> received;
    std::size_t first_line;
    bool watching_after, began;
  };
  const Case cases[] = {
      {"a refusal as another's begins it", false, {refused}, 1, true, true},
      {"an identification naming another begins it", false, {named_other}, 1, true, true},
      {"a second refusal while watched keeps the sizes taken", true, {refused}, 1, true, false},
      {"a refusal before the event is not this event's", false, {refused}, 11, false, false},
      {"a refusal whose reply was dropped: the program never heard it", false, {refusal_dropped}, 1, false, false},
      {"a refusal whose reply has not gone out yet", false,
       {request(other, 10, "programming addressed to another implant", false)}, 1, false, false},
      {"a whole read of any implant ends it", true, {request(other, 12, "interrogation")}, 1, false, false},
      {"the implant in hand takes a programming addressed to it", true, {step_taken}, 1, false, false},
      {"the implant in hand takes the test's first step", true,
       {request(in_hand, 12, "threshold test started with 8 bytes")}, 1, false, false},
      {"an identification names the implant in hand", true, {named_in_hand}, 1, false, false},
      {"refused, another named, then the step taken, in one event", false, {refused, named_other, step_taken}, 1,
       false, false},
      {"the step taken, its reply never out: the program cannot know", true,
       {request(in_hand, 12, "programming: 11 bytes stored", false)}, 1, true, false},
      {"the implant in hand named, then another refuses", false,
       {named_in_hand, request(other, 13, "programming addressed to another implant")}, 1, true, true},
      {"a follow-up step names no implant", true, {request(in_hand, 12, "threshold step 2: register 3")}, 1, true,
       false},
  };
  for (const Case& c : cases) {
    const explorer::RecordingWatch w = explorer::watch_recordings(c.watching, c.received, c.first_line, in_hand);
    EXPECT_EQ(w.watching, c.watching_after) << c.name;
    EXPECT_EQ(w.began, c.began) << c.name;
  }
}

}  // namespace

namespace {

// 17, what grew while the watch stands: a file larger than when it began, or one made since that
// holds anything; the threshold window's recording made empty as the window shows is no growth
// (seed 94609 broke on "100AM.thx grew from 0 to 0 bytes" when the window opened).
TEST(ExplorerHistoryRules, ARecordingMadeEmptyIsNoGrowth) {
  const QString ecg = "LogFiles/100/100AM.mex", test = "LogFiles/100/100AM.thx";
  struct Case {
    const char* name;
    std::map<QString, qint64> at_watch, now;
    std::vector<std::pair<qint64, qint64>> grown;  // was, now
  };
  const Case cases[] = {
      {"a file made empty since", {{ecg, 40}}, {{ecg, 40}, {test, 0}}, {}},
      {"a file made since with data", {{ecg, 40}}, {{ecg, 40}, {test, 12}}, {{0, 12}}},
      {"a file grown", {{ecg, 40}}, {{ecg, 52}}, {{40, 52}}},
      {"nothing grown", {{ecg, 40}, {test, 0}}, {{ecg, 40}, {test, 0}}, {}},
      {"a file made empty that grows later", {{test, 0}}, {{test, 8}}, {{0, 8}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<qint64, qint64>> got;
    for (const explorer::GrownRecording& g : explorer::grown_recordings(c.at_watch, c.now)) got.push_back({g.was, g.now});
    EXPECT_EQ(got, c.grown) << c.name;
  }
}

// 17 across events: requests the log took between two events (the program going on by itself
// after the report: a read on an identification, a periodic request) are judged as well. Seed
// 95039's replay once broke the invariant: a refusal as another's, then that implant named and
// read whole; the read came after the event's report, so the watch went on, and the threshold
// window then opened for the implant just read made its empty file "grow".
TEST(ExplorerHistoryRules, TheRecordingsWatchTakesEveryRequestOnceAcrossEvents) {
  const Identity in_hand{21, 100}, other{25, 100};
  const auto request = [](const Identity& who, std::size_t line, const char* note) {
    explorer::SimRequest r;
    r.who = who;
    r.line = line;
    r.note = note;
    r.replied = true;
    r.out = true;
    return r;
  };
  const auto refused = request(other, 10, "interrogation addressed to another implant");
  const auto named_other = request(other, 12, "identification");
  const auto read_other = request(other, 16, "interrogation");
  // Each event is judged with the log taken up to a line; the next event begins a few lines past
  // that (what the log took meanwhile, at its start), which is where a request may fall.
  struct Case {
    const char* name;
    std::vector<explorer::SimRequest> log;
    std::vector<std::size_t> events;  // the lines taken when each event is judged
    std::vector<bool> began;  // after each event
    bool watching_after;
  };
  const Case cases[] = {
      {"refused, named, read whole, in one event", {refused, named_other, read_other}, {20}, {false}, false},
      {"the read whole came after the event's report", {refused, named_other, read_other}, {14, 20},
       {true, false}, false},
      {"the refusal came after the event's report", {request(other, 12, "interrogation addressed to another implant")},
       {11, 16}, {false, true}, true},
      {"a refusal judged in one event begins no second watch", {refused}, {11, 14}, {true, false}, true},
      {"the read after a report, judged in the next event, then the watch again", {refused, read_other,
       request(other, 22, "programming addressed to another implant")}, {11, 24}, {true, true}, true},
  };
  for (const Case& c : cases) {
    explorer::RecordingWatcher watch;
    std::vector<bool> began;
    for (const std::size_t lines_taken : c.events) {
      std::vector<explorer::SimRequest> taken;
      for (const explorer::SimRequest& r : c.log)
        if (r.line <= lines_taken) taken.push_back(r);
      began.push_back(watch.after_event(taken, lines_taken, in_hand));
    }
    EXPECT_EQ(began, c.began) << c.name;
    EXPECT_EQ(watch.watching(), c.watching_after) << c.name;
  }
}

}  // namespace

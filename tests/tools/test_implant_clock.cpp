// The implant clock: request bytes, year bytes, clock texts and the read and set paths.
#include <gtest/gtest.h>

#include "tool_test_fixture.h"
#include "tools/implant_clock.h"

#include <algorithm>

using namespace tools;
using fake::Bytes;

namespace {
ProgramState plus28() {
  ProgramState st;
  st.model_code = 28;
  st.model_id_var = 60;
  st.sn_hi = 0x12;
  st.sn_lo = 0x34;
  st.serial_no = 0x1234;
  return st;
}
class Clock : public ToolTest {};
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 12, 7));
}  // namespace

TEST(ClockBytes, RequestsAndYearBytes) {
  ProgramState st = plus28();
  EXPECT_EQ(clock_read_request(st),
            (Bytes{98, 15, 39, 3, 3, 5, 3, 60, 0x12, 0x34, 1, 1, 1, 244, 209, 2, 6}));
  auto set = clock_set_request(st, kNow);
  ASSERT_TRUE(set);
  EXPECT_EQ(*set,
            (Bytes{97, 38, 39, 3, 3,  5, 3, 60, 0x12, 0x34, 1, 1, 1, 244, 210, 1, 6, 1, 244, 7,
                   12, 14, 5,  3, 26, 3, 6, 4,  17,   6,    1, 1, 1, 244, 54,  3, 1, 5, 1,   6}));
  struct Case {
    int year;
    int byte;
  };
  for (auto c : {Case{1999, 99}, {2026, 26}, {2099, 99}, {1900, 0}, {3005, 5}})
    EXPECT_EQ(clock_year_byte(c.year), c.byte) << c.year;
  for (int y : {1899, 2100, 2999, 3100}) EXPECT_FALSE(clock_year_byte(y)) << y;
  EXPECT_FALSE(clock_set_request(st, QDateTime(QDate(2100, 1, 1), QTime(0, 0))));

  const std::uint8_t reply[6] = {7, 12, 14, 5, 3, 26};
  EXPECT_EQ(implant_clock_text(reply), " 5/ 3/ 26-- 14: 12: 7");
  EXPECT_EQ(pc_clock_text(kNow), "05/03/26--14:12:07");
}

// The entry of a read in the room its entry keeps beside the stamp: whole where it fits, else
// the shorter wording, every field whole, with the longest fields too.
TEST(ClockEntry, EveryFieldFitsBesideTheStamp) {
  ProgramState st;
  st.model_code = 28;
  struct Case {
    std::uint8_t six[6];
    int room;
    const char* meant;
  };
  const Case cases[] = {
      {{7, 2, 1, 5, 3, 6}, 60, "Date & Time  Reading OK( 5/ 3/ 6-- 1: 2: 7)"},
      {{7, 2, 1, 5, 3, 6}, 41, "Date & Time OK(5/3/6--1:2:7)"},
      {{59, 59, 23, 31, 12, 26}, 41, "Date & Time OK(31/12/26--23:59:59)"},
      {{255, 255, 255, 255, 255, 255}, 41, "Date & Time OK(255/255/255--255:255:255)"},
  };
  for (const Case& c : cases) {
    const QString entry = implant_clock_entry(st, c.six, c.room);
    EXPECT_EQ(entry, c.meant);
    EXPECT_LE(entry.size(), c.room);
  }
}

TEST_F(Clock, ReadShowsAndLogsTheImplantClock) {
  ProgramState st = plus28();
  port.answers[98] = {fake::wire(4, {98, 7, 12, 14, 5, 3, 26})};
  QString text;
  EXPECT_EQ(read_implant_clock(st, port, fx, log, text), ClockOutcome::Done);
  EXPECT_EQ(text, " 5/ 3/ 26-- 14: 12: 7");
  ASSERT_EQ(log.entries.size(), 1u);
  // The whole wording would pass the 41 characters beside the stamp: the shorter one keeps
  // every field.
  EXPECT_EQ(log.entries[0].text, "Date & Time OK(5/3/26--14:12:7)");
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(port.threshold, 46);
  EXPECT_EQ(fx.calls.back(), "watchdog 10000");
}

// A whole frame that answers another request is no clock: the read says so, in its box and as
// an error entry.
TEST_F(Clock, AReplyWithAnotherEchoIsAReadErrorShownAndLogged) {
  ProgramState st = plus28();
  port.answers[98] = {fake::wire(4, {97})};
  box.answers = {2};
  QString text;
  EXPECT_EQ(read_implant_clock(st, port, fx, log, text), ClockOutcome::Failed);
  EXPECT_TRUE(text.isEmpty());
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Date & Time Read Error");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Date & Time Read Error");
  EXPECT_TRUE(log.entries[0].error);
}

// No answer at all, then Cancel: the read given up is logged as the error it is.
TEST_F(Clock, AnUnansweredReadGivenUpIsAnErrorEntry) {
  ProgramState st = plus28();
  box.answers = {2};
  QString text;
  EXPECT_EQ(read_implant_clock(st, port, fx, log, text), ClockOutcome::Failed);
  EXPECT_TRUE(text.isEmpty());
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Date & Time Read Error");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Date & Time Read Error");
  EXPECT_TRUE(log.entries[0].error);
}

TEST_F(Clock, ReadOnAFamilyWithoutClockSendsNothing) {
  ProgramState st = plus28();
  st.model_code = 12;
  QString text;
  EXPECT_EQ(read_implant_clock(st, port, fx, log, text), ClockOutcome::NotSent);
  EXPECT_TRUE(port.written.empty());
}

TEST_F(Clock, SetRefusalsOfferInterrogationOrRetry) {
  ProgramState st = plus28();
  port.answers[97] = {fake::wire(5, {97, 79})};
  box.answers = {2};
  EXPECT_EQ(set_implant_clock(st, port, fx, log, [] { return kNow; }),
            ClockOutcome::NotInterrogated);
  EXPECT_EQ(box.asked.back().text,
            "The pacemaker under the wand did not take the request for the one shown (serial "
            "number K 4660): it may be another pacemaker.\nPacemaker is not Interrogated, "
            "Interrogate?");
  EXPECT_EQ(log.entries.back().text, "Pacemaker is not Interrogated");
  EXPECT_TRUE(log.entries.back().error);  // a failure is an error entry

  port.answers[97] = {fake::wire(5, {97, 1}), fake::wire(4, {97})};
  box.answers = {1};
  EXPECT_EQ(set_implant_clock(st, port, fx, log, [] { return kNow; }), ClockOutcome::Done);
  EXPECT_EQ(box.asked.back().text, "Setting Date and Time Error");
  ASSERT_GE(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[log.entries.size() - 2].text, "Setting Date and Time Error");
  EXPECT_TRUE(log.entries[log.entries.size() - 2].error);
  EXPECT_EQ(log.entries.back().text, "Set Date/timeOK");
  EXPECT_FALSE(log.entries.back().error);
  EXPECT_EQ(port.written.size(), 3u);
}

TEST_F(Clock, SetWithAYearWithoutByteSendsNothing) {
  ProgramState st = plus28();
  EXPECT_EQ(set_implant_clock(st, port, fx, log,
                              [] { return QDateTime(QDate(2150, 1, 1), QTime(1, 2, 3)); }),
            ClockOutcome::NotSent);
  EXPECT_TRUE(port.written.empty());
  EXPECT_EQ(port.threshold, 46);
}

// Read and Set refused by another pacemaker under the wand: each says so the same way, in its
// box and as the implant in hand's error entry, and Yes reads the pacemaker under the wand.
TEST_F(Clock, ReadAndSetRefusedByAnotherPacemakerOfferInterrogation) {
  struct Case {
    const char* command;
    std::uint8_t code;
    int answer;
    bool interrogates;
  };
  const Case cases[] = {
      {"read", 98, 1, true}, {"read", 98, 2, false}, {"set", 97, 1, true}, {"set", 97, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.answer == 1 ? ", Yes" : ", No"));
    ProgramState st = plus28();
    fake::Port p;
    fake::Effects f;
    fake::Log l;
    ScriptedMessageBox b;
    set_message_box(&b);
    p.answers[c.code] = {fake::wire(5, {c.code, 79})};
    b.answers = {c.answer};
    QString text;
    const ClockOutcome outcome = c.code == 98
                                     ? read_implant_clock(st, p, f, l, text)
                                     : set_implant_clock(st, p, f, l, [] { return kNow; });
    EXPECT_EQ(outcome, ClockOutcome::NotInterrogated);
    EXPECT_TRUE(text.isEmpty());
    ASSERT_EQ(b.asked.size(), 1u);
    EXPECT_EQ(b.asked[0].text,
              "The pacemaker under the wand did not take the request for the one shown (serial "
              "number K 4660): it may be another pacemaker.\nPacemaker is not Interrogated, "
              "Interrogate?");
    ASSERT_EQ(l.entries.size(), 1u);
    EXPECT_EQ(l.entries[0].text, "Pacemaker is not Interrogated");
    EXPECT_TRUE(l.entries[0].error);
    EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "interrogate"), c.interrogates ? 1 : 0);
    EXPECT_EQ(p.written.size(), 1u);  // never sent again
    set_message_box(&box);
  }
}

// The exchange gate: one holder; a guard taken while the holder waits is refused, one taken by
// the holder's own code (not waiting) joins; the gate opens when the holder ends, also through
// an exception.
#include "link/exchange_gate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(ExchangeGate, OneHolderThenFree) {
  CommandState st;
  {
    const CommandGuard first(st, "first");
    EXPECT_TRUE(first.acquired());
    EXPECT_FALSE(first.joined());
    EXPECT_TRUE(st.command_running);
  }
  EXPECT_FALSE(st.command_running);
  const CommandGuard again(st, "again");
  EXPECT_TRUE(again.acquired());
}

struct WhileHeldCase {
  const char* name;
  int waits;  // nested event loops the holder is in
  bool acquired;
  bool joined;
};

class GuardWhileHeld : public testing::TestWithParam<WhileHeldCase> {};

TEST_P(GuardWhileHeld, JoinsTheHoldersOwnCodeAndRefusesWhatComesWhileItWaits) {
  CommandState st;
  const CommandGuard holder(st, "holder");
  std::vector<std::unique_ptr<ExchangeWait>> waits;
  for (int k = 0; k < GetParam().waits; ++k) waits.push_back(std::make_unique<ExchangeWait>(&st));
  EXPECT_EQ(exchange_waiting(st), GetParam().waits > 0);
  {
    const CommandGuard second(st, "second");
    EXPECT_EQ(second.acquired(), GetParam().acquired);
    EXPECT_EQ(second.joined(), GetParam().joined);
  }
  EXPECT_TRUE(st.command_running) << "the holder keeps the gate";
  waits.clear();
  EXPECT_EQ(st.exchange_waits, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardWhileHeld,
                         testing::Values(WhileHeldCase{"holder_not_waiting", 0, true, true},
                                         WhileHeldCase{"holder_in_a_reply_wait", 1, false, false},
                                         WhileHeldCase{"holder_in_a_box_in_a_wait", 2, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExchangeGate, AnExceptionOpensTheGate) {
  CommandState st;
  try {
    const CommandGuard holder(st, "holder");
    const ExchangeWait waiting(&st);
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(st.command_running);
  EXPECT_EQ(st.exchange_waits, 0);
  const CommandGuard next(st, "next");
  EXPECT_TRUE(next.acquired());
  EXPECT_FALSE(next.joined());
}

TEST(ExchangeGate, AWaitWithoutAGateMarksNothing) {
  const ExchangeWait nothing(nullptr);
  CommandState st;
  EXPECT_FALSE(exchange_waiting(st));
}

// A guard asked for from an event loop nested inside the holder (a modal dialog the holder's code
// opened, marked as a wait or not) comes from an event: it is refused. The same request from the
// holder's own code after the loop has ended joins.
TEST(ExchangeGate, AnUnmarkedNestedLoopIsNoWayIn) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  CommandState st;
  const CommandGuard holder(st, "holder");
  bool acquired_inside = true;
  bool joined_inside = true;
  QEventLoop dialog;  // not marked: no ExchangeWait
  QTimer::singleShot(0, &dialog, [&] {
    const CommandGuard event(st, "timer inside the dialog");
    acquired_inside = event.acquired();
    joined_inside = event.joined();
    dialog.quit();
  });
  dialog.exec();
  EXPECT_FALSE(acquired_inside);
  EXPECT_FALSE(joined_inside);
  const CommandGuard own(st, "the holder's follow-up");
  EXPECT_TRUE(own.acquired());
  EXPECT_TRUE(own.joined());
}

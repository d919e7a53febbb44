// The orderly exit: postponed closes, the save question and the closing frame.

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "mainwin/core/exit_flow.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class FakeExit : public ExitEffects {
 public:
  bool marker_running() const override { return marker; }
  bool switch_marker_off() override {
    calls.push_back("marker off");
    return marker_stops;
  }
  bool write_port(const Bytes& bytes) override {
    written.push_back(bytes);
    return port;
  }
  bool port_open() const override { return port; }
  void close_port() override {
    calls.push_back("close port");
    port = false;
  }
  void show_billboard_closing(const QString& text) override {
    calls.push_back("billboard " + text.toStdString());
  }
  void open_report() override { calls.push_back("report"); }
  void unload_all() override { calls.push_back("unload"); }
  bool close_report() override {
    ++report_closes;
    return !report_kept;
  }
  bool report_holds_typed_data() const override { return typed; }

  bool typed = false;        // the open report holds typed data not yet saved
  bool marker = false;
  bool report_kept = false;  // the clinician keeps the report open (its question unanswered)
  int report_closes = 0;
  bool marker_stops = true;
  bool port = true;
  std::vector<std::string> calls;
  std::vector<Bytes> written;
};

class Exit : public ::testing::Test {
 protected:
  void SetUp() override {
    set_message_box(&box);
    st.is_report_saved = true;
    st.link_seen = true;
  }
  void TearDown() override { set_message_box(nullptr); }
  ProgramState st;
  CommandStates cs;
  FakeExit fx;
  ScriptedMessageBox box;
};

TEST(ExitFrames, WireBytes) {
  EXPECT_EQ(closing_frame(), (Bytes{0x06, 0x03, 0x0C, 0x00, 0x00, 0x34, 0x32, 0xFF}));
  const Bytes end26 = {0x1A, 0x03, 0x0C, 0x00, 0x00, 0x45, 0xBD, 0xFF};
  const Bytes end29 = {0x1D, 0x03, 0x0C, 0x00, 0x00, 0x91, 0xDA, 0xFF};
  for (int f : {1, 2, 3, 4, 9, 11, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30})
    EXPECT_EQ(temp_pacing_end_frame(f), end26) << f;
  for (int f : {5, 6, 7, 8, 10}) EXPECT_EQ(temp_pacing_end_frame(f), end29) << f;
}

TEST_F(Exit, NormalCloseSendsTheClosingFrameAndClosesThePort) {
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Close);
  EXPECT_TRUE(st.is_closing);
  ASSERT_EQ(fx.written.size(), 1u);
  EXPECT_EQ(fx.written[0], closing_frame());
  EXPECT_TRUE(st.tx_str.empty());
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"close port", "unload"}));
  EXPECT_EQ(fx.report_closes, 1);
  EXPECT_TRUE(box.asked.empty());
}

// The open report's typed data is offered before anything of the program ends; kept open, the
// program goes on as it was: no closing frame, the port open, nothing unloaded.
TEST_F(Exit, AReportKeptOpenHoldsTheExitBack) {
  fx.report_kept = true;
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Cancelled);
  EXPECT_FALSE(st.is_closing);
  EXPECT_TRUE(fx.written.empty());
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_EQ(fx.report_closes, 1);
}

TEST_F(Exit, NoClosingFrameWhenTheInterfaceWasNeverFound) {
  st.link_seen = false;
  fx.port = false;
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Close);
  EXPECT_TRUE(fx.written.empty());
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"unload"}));
}

TEST_F(Exit, SaveQuestionYesOpensTheReportNoCloses) {
  st.params_changed = 1;
  box.answers = {1};
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Cancelled);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Do you want to save parameters ?");
  EXPECT_EQ(box.asked[0].button1, "YES");
  EXPECT_EQ(box.asked[0].button2, "NO");
  EXPECT_TRUE(box.asked[0].about_closing);  // no wand key answers it
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"report"}));
  EXPECT_TRUE(fx.written.empty());
  // The program keeps running with the report open: nothing of it is closing.
  EXPECT_FALSE(st.is_closing);

  // Unsaved report alone asks too; "NO" goes on to the close.
  st.params_changed = 0;
  st.is_report_saved = false;
  box.answers = {2};
  fx.calls.clear();
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Close);
  EXPECT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(fx.written.size(), 1u);
}

// Each answer to the save question, as the clinician gives it: only NO ends the program; the
// question closed without an answer (its close button, Escape) leaves everything as it was.
TEST_F(Exit, OnlyNoToTheSaveQuestionEndsTheProgram) {
  struct Case {
    int answer;
    CloseOutcome outcome;
    std::vector<std::string> calls;
    std::size_t frames;
  };
  const Case cases[] = {
      {1, CloseOutcome::Cancelled, {"report"}, 0},
      {2, CloseOutcome::Close, {"close port", "unload"}, 1},
      {0, CloseOutcome::Cancelled, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FakeExit fresh;
    ProgramState s;
    s.link_seen = true;
    s.is_report_saved = false;
    box.answers = {c.answer};
    EXPECT_EQ(close_main_window(s, cs, fresh), c.outcome);
    EXPECT_EQ(fresh.calls, c.calls);
    EXPECT_EQ(fresh.written.size(), c.frames);
    EXPECT_EQ(s.is_closing, c.outcome == CloseOutcome::Close);
    EXPECT_TRUE(fresh.port == (c.outcome != CloseOutcome::Close));
  }
}

// A saved report counts only while the implant holds the values it documents: once a set the
// implant took (an urgent set read back) replaced them, or they are no longer confirmed, the close
// asks the save question again.
TEST_F(Exit, ASavedReportCountsOnlyForTheValuesItDocuments) {
  struct Case {
    const char* name;
    bool values_replaced, unconfirmed, asked;
  };
  const Case cases[] = {{"values as saved", false, false, false},
                        {"values replaced since", true, false, true},
                        {"values not confirmed since", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState s;
    s.link_seen = true;
    s.pm.rate_idx = 15;
    s.is_report_saved = true;
    s.report_saved_twins = s.pm;
    if (c.values_replaced) s.pm.rate_idx = 20;
    s.implant_unconfirmed = c.unconfirmed;
    FakeExit fresh;
    box.asked.clear();
    box.answers = {2};
    EXPECT_EQ(close_main_window(s, cs, fresh), CloseOutcome::Close);
    EXPECT_EQ(box.asked.size(), c.asked ? 1u : 0u);
  }
}

// An open report with typed data not yet saved asks about that data as it closes: the save
// question is not asked before it about the same data, whatever the report and edits are.
TEST_F(Exit, TypedDataInTheOpenReportIsAskedAboutOnce) {
  for (const auto& [saved, changed] : {std::pair{false, 0}, {true, 1}, {false, 1}}) {
    st.is_report_saved = saved;
    st.params_changed = changed;
    box.asked.clear();
    fx.calls.clear();
    fx.written.clear();
    fx.port = true;
    fx.report_closes = 0;
    fx.typed = true;
    EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Close);
    EXPECT_TRUE(box.asked.empty());
    EXPECT_EQ(fx.report_closes, 1);
    EXPECT_EQ(fx.calls, (std::vector<std::string>{"close port", "unload"}));
  }
}

TEST_F(Exit, MarkerStreamIsStoppedFirstAndTheCloseWaits) {
  fx.marker = true;
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Postponed);
  EXPECT_TRUE(st.exit_pending);
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"marker off"}));
  EXPECT_TRUE(fx.written.empty());
}

TEST_F(Exit, PendingCloseIsClearedWhenTheMarkerStreamCannotBeStopped) {
  fx.marker = true;
  fx.marker_stops = false;
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Cancelled);
  EXPECT_FALSE(st.exit_pending);
}

TEST_F(Exit, TemporaryPacingIsEndedFirstWithTheFamilysFrame) {
  st.model_code = 6;
  cs[CommandStates::toolbar(8)].pressed = true;
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Postponed);
  EXPECT_TRUE(st.exit_pending);
  EXPECT_FALSE(cs[CommandStates::toolbar(8)].pressed);
  ASSERT_EQ(fx.written.size(), 1u);
  EXPECT_EQ(fx.written[0], temp_pacing_end_frame(6));
  EXPECT_TRUE(st.tx_str.empty());
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"billboard Temporary Programming End"}));

  // The billboard closes the window again: now the normal close runs.
  st.exit_pending = false;
  fx.calls.clear();
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Close);
  EXPECT_EQ(fx.written.back(), closing_frame());
}

TEST_F(Exit, TemporaryPacingEndThatCannotBeWrittenEndsTheExitWithoutAPendingClose) {
  cs[CommandStates::toolbar(8)].pressed = true;
  fx.port = false;
  EXPECT_EQ(close_main_window(st, cs, fx), CloseOutcome::Close);
  EXPECT_FALSE(st.exit_pending);
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"unload"}));
}

}  // namespace

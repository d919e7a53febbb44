// How a threshold test's ending is written to the command log, so that the information panel
// and the report can tell a threshold found from a test that found none; and the entry the
// test leaves when the interface is gone while the implant is still in its test.

#include "common/lang_strings.h"
#include "threshold_fixture.h"

namespace {

std::string txt(const ProgramState& st, int n) { return load_lang_string(st, n).toStdString(); }

std::vector<std::string> texts(const RecordingLog& log) {
  std::vector<std::string> out;
  for (const RecordedEntry& e : log.entries) out.push_back(e.text);
  return out;
}

// Each ending of a single-chamber sensitivity test, manual or automatic: the entries after the
// test's two accepted steps.
TEST_F(ThresholdTest, EachEndingLeavesTheEntryThatSaysWhetherAThresholdWasFound) {
  enum class How { End, EndOfLimit, Found };
  struct Case {
    const char* name;
    bool automatic;
    How how;
    std::vector<std::string> after;  // entries after the two steps
  } cases[] = {
      {"manual, End", false, How::End, {}},
      {"manual, end of limit", false, How::EndOfLimit, {"End of Limit"}},
      {"automatic, found", true, How::Found, {"Threshold Found(x 2.0 mV)"}},
      {"automatic, End before a finding", true, How::End, {"NO  Sens Threshold Found"}},
      {"automatic, end of limit", true, How::EndOfLimit, {"End of Limit,NO  Sens Threshold Found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    implant(2);
    log.entries.clear();
    box.asked.clear();
    ThresholdRun& r = reopen();
    r.option_clicked(ThrOption::Sensitivity);
    if (c.automatic) r.auto_clicked(true);
    port.replies = {accepted(27)};
    ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    port.replies = {accepted(6), accepted(27)};
    ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    ASSERT_EQ(log.entries.size(), 2u);
    port.replies = {accepted(6)};  // the end
    switch (c.how) {
      case How::End:
        r.on_end_test_clicked();
        break;
      case How::EndOfLimit:
        st.par.sens_a_idx = 0;
        ASSERT_EQ(r.on_start_step_clicked(), StepEnd::EndOfLimit);
        break;
      case How::Found:
        // What the strip does when the implant senses at the step's value.
        st.thr.found_txt = QStringLiteral("x 2.0 mV");
        st.thr.auto_on = false;
        r.on_end_test_clicked();
        break;
    }
    std::vector<std::string> want = {"Sens Threshold  OK", "Sens Threshold  OK"};
    want.insert(want.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(texts(log), want);
    for (std::size_t i = 2; i < log.entries.size(); ++i) EXPECT_EQ(log.entries[i].kind, 0);
    if (c.how == How::EndOfLimit) {
      // The box says what the log says.
      ASSERT_FALSE(box.asked.empty());
      EXPECT_EQ(box.asked.back().text, c.after.back());
      EXPECT_EQ(c.after.back().rfind(txt(st, 182), 0), 0u);
    }
    EXPECT_FALSE(st.thr_end_outstanding);
  }
}

// The interface gone while the implant is still in its test: the end cannot be sent. The log
// says the end was not sent (once: the implant was not given it, which is known), the values are
// marked as not confirmed, and the user is told the implant may keep test values.
TEST_F(ThresholdTest, TheInterfaceGoneDuringATestLeavesTheEndNotSent) {
  struct Case {
    const char* name;
    bool during_a_step;  // the port closed with the second step's request, before its answer
  } cases[] = {{"between steps", false}, {"with a step", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    implant(2);
    log.entries.clear();
    box.asked.clear();
    st.implant_unconfirmed = false;
    port.open = true;
    ThresholdRun& r = reopen();
    port.replies = {accepted(27)};
    ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    // The link-lost exit closes the window.
    fx.on_link_lost = [&] {
      r.link_gone();
      host.close_window();
    };
    if (c.during_a_step) {
      port.replies = {accepted(6), Bytes{}};
      port.on_wait = [&] {
        if (port.writes.size() == 3) port.open = false;
      };
      EXPECT_EQ(r.on_start_step_clicked(), StepEnd::LinkLost);
    } else {
      port.open = false;
      fx.link_lost();
    }
    port.on_wait = nullptr;
    fx.on_link_lost = nullptr;
    EXPECT_FALSE(host.window_open);
    const std::vector<std::string> t = texts(log);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), "Pace(Amplitude) Threshold  OK");
    EXPECT_EQ(t.back(), "Threshold End not sent");
    EXPECT_EQ(std::count(t.begin(), t.end(), std::string("Threshold End not sent")), 1);
    EXPECT_TRUE(log.entries.back().error);
    EXPECT_TRUE(st.implant_unconfirmed);
    EXPECT_TRUE(st.thr_end_outstanding);
    ASSERT_FALSE(box.asked.empty());
    EXPECT_EQ(QString::fromStdString(box.asked.back().text), test_values_kept_text());
  }
}

}  // namespace

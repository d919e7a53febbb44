// Link trouble during a threshold test: the link's trouble timer asks, and Retry starts a new
// first step, Cancel ends the test (and restores the implant's values).

#include "link/link_supervisor.h"
#include "threshold_fixture.h"

namespace {

// The scripted port, as the link supervisor takes it.
class ForwardingLinkPort : public LinkPort {
 public:
  // Holds a reference and takes no ownership, so the FakePort must outlive this adapter. Calls
  // that matter to a step go straight through, which lets the run and the supervisor share one
  // script of replies and one list of writes.
  explicit ForwardingLinkPort(FakePort& p) : p_(p) {}
  // Reports success without touching the scripted port, and close() leaves it alone too; whether
  // the link is open is the FakePort's answer only.
  bool open(const QString&) override { return true; }
  void close() override {}
  bool is_open() const override { return p_.is_open(); }
  bool write(std::span<const std::uint8_t> b) override { return p_.write(b); }
  int input_count() const override { return p_.input_count(); }
  std::vector<std::uint8_t> peek_input() const override { return p_.peek_input(); }
  std::vector<std::uint8_t> read_all() override { return p_.read_all(); }
  void clear_input() override { p_.clear_input(); }
  void clear_output() override { p_.clear_output(); }
  void set_receive_threshold(int n) override { p_.set_receive_threshold(n); }
  int receive_threshold() const override { return p_.receive_threshold(); }
  bool wait_until(const std::function<bool()>& done, int ms) override {
    return p_.wait_until(done, ms);
  }

 private:
  FakePort& p_;
};

// The main window's link effects, as far as the threshold test is concerned.
class TroubleEffects : public LinkEffects {
 public:
  // Both pointers stay null until the fixture's SetUp fills them, and the overrides below use them
  // unchecked.
  ThresholdRun* run = nullptr;
  FakeHost* host = nullptr;
  std::vector<std::string> calls;
  void show_billboard(const QString&) override {}
  void start_billboard_close_timer() override {}
  void show_gain(int) override {}
  void unload_billboard() override {}
  bool splash_visible() const override { return false; }
  void unload_splash() override {}
  void enable_parameter_panel() override {}
  void enable_ecg_recording() override {}
  void release_toolbar_buttons() override {}
  bool threshold_window_loaded() const override { return host->window_open; }
  void unload_threshold_window() override { host->close_window(); }
  void clear_marker_on() override {}
  void commands_off_interrogate_on() override {}
  void disable_ecg_recording() override {}
  void clear_ecg_recording() override {}
  bool main_window_visible() const override { return true; }
  void show_main_window() override {}
  void release_threshold_button() override { calls.push_back("button 9 up"); }
  // Retry comes back into the run through this call.
  void restart_threshold_test() override { run->restart_after_link_trouble(); }
};

class LinkTroubleTest : public ThresholdTest {
 protected:
  // The base set-up runs first; the effects are then pointed at the fixture's own run and host.
  void SetUp() override {
    ThresholdTest::SetUp();
    trouble.run = &run;
    trouble.host = &host;
  }
  // Declared before the supervisor because members are built in this order and the supervisor's
  // constructor takes both.
  ForwardingLinkPort link{port};
  TroubleEffects trouble;
  LinkSupervisor supervisor{st, link, trouble, log};
};

// The writes add up to four: one for the first step, two for the second (its replies are 6, then
// 27) and one for the retry. The length byte tells the forms apart: on family 12 a follow-up step
// has 27, the opening form 57.
TEST_F(LinkTroubleTest, RetryStartsANewFirstStep) {
  implant(12);
  open();
  port.replies = {accepted(27)};
  ASSERT_EQ(run.thrstart_Click(), StepEnd::Accepted);
  port.replies = {accepted(6), accepted(27)};
  ASSERT_EQ(run.thrstart_Click(), StepEnd::Accepted);
  ASSERT_EQ(port.writes.back()[1], 27);  // a one-value step

  box.answers = {1};
  port.replies = {accepted(27)};
  supervisor.Timer7_Timer();
  EXPECT_EQ(box.texts(), std::vector<std::string>{"Communication Lost"});
  EXPECT_EQ(port.writes.size(), 4u);
  EXPECT_EQ(port.writes.back()[1], 57);  // the whole set again
  EXPECT_TRUE(st.thr.running);
  EXPECT_EQ(trouble.calls, std::vector<std::string>{"button 9 up"});
}

// The second step matters here: it lowers the ventricular amplitude index to one below the
// implant's, so the last check proves a real restore and not a value that never moved. The single
// scripted reply answers the end request, which must be the last frame written.
TEST_F(LinkTroubleTest, CancelEndsTheTest) {
  implant(21);
  open();
  port.replies = {accepted(27)};
  ASSERT_EQ(run.thrstart_Click(), StepEnd::Accepted);
  port.replies = {accepted(6), accepted(27)};
  ASSERT_EQ(run.thrstart_Click(), StepEnd::Accepted);
  ASSERT_EQ(st.par.amp_v_idx, st.pm.amp_v_idx - 1);
  box.answers = {2};
  port.replies = {accepted(6)};
  supervisor.Timer7_Timer();
  EXPECT_EQ(port.writes.back(), Bytes(kThrEndRequest.begin(), kThrEndRequest.end()));
  EXPECT_FALSE(st.thr_test_open);
  EXPECT_FALSE(st.thr.running);
  EXPECT_EQ(st.par.mode_idx, st.pm.mode_idx);
  EXPECT_EQ(st.par.amp_v_idx, st.pm.amp_v_idx);
}

}  // namespace

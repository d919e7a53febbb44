// The interface search against a simulated port: what goes on the wire, in which order, what the
// windows are told, and the failure path with its Retry and Cancel.
#include "link/interface_search.h"

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "fake_link_port.h"
#include "recording_effects.h"

using fake::accepted;
using fake::Bytes;
using fake::refused;
using fake::operator+;

namespace {

// The second byte of a frame is its length, the first its request code; 6, 18 and 21 are the codes
// under which the fixture stores the port's answers.
const Bytes kHandshake1 = {0x06, 0x03, 0x0C, 0x00, 0x00, 0x34, 0x32, 0xFF};
const Bytes kHandshake2 = {0x12, 0x01, 0x0B, 0xC5, 0x63, 0xFF};
const Bytes kGainDown = {0x15, 0x02, 0x2C, 0xF2, 0x94, 0xC1, 0xFF};

// Holds a search whose surroundings are all simulated: port, port list, window effects and message
// box. By default everything succeeds, and a test changes only what it is about. The members
// outlive a single run, so a test can search twice on the same state.
class SearchTest : public ::testing::Test {
 public:
  // Clears the environment variable first, so that a setting on the machine running the tests
  // cannot influence the choice of port.
  SearchTest() {
    ::unsetenv("PROGRAMMER_PORT");
    set_message_box(&box);
    port.answers[6] = {accepted(6)};
    port.answers[18] = {accepted(18)};
    port.answers[21] = {accepted(21, {1}), accepted(21, {0})};
  }
  // The message box is registered globally by pointer; it is taken out here because box is
  // destroyed with the fixture.
  ~SearchTest() override { set_message_box(nullptr); }

  bool run() {
    // The search gets a function and not a list, so listed can show how often the ports were asked
    // for and a test can change ports between attempts.
    InterfaceSearch search(st, port, fx, [this] {
      ++listed;
      return ports;
    });
    return search.search_interface();
  }

  ProgramState st;
  fake::FakeLinkPort port;
  RecordingLinkEffects fx;
  ScriptedMessageBox box;
  std::vector<PortEntry> ports = {{"ttyUSB0", "FT232R USB UART"}, {"ttyUSB1", "NOVUM PROGRAMMER"}};
  int listed = 0;
};

}  // namespace

// ttyUSB0 comes first in the list but is never opened, as its description does not match. The two
// gain replies, 1 and then 0, lead to scale 20. Each gain step shows and closes the billboard
// itself; it is unloaded once, at the end.
TEST_F(SearchTest, FindsTheInterfaceShakesHandsAndStepsTheGainDownTwice) {
  ASSERT_TRUE(run());
  EXPECT_EQ(port.opened, std::vector<QString>{"ttyUSB1"});
  EXPECT_EQ(st.com_port, "ttyUSB1");
  EXPECT_EQ(port.written, (std::vector<Bytes>{kHandshake1, kHandshake2, kGainDown, kGainDown}));
  EXPECT_TRUE(port.is_open());
  EXPECT_EQ(port.receive_threshold(), 46);
  EXPECT_EQ(st.ecg_gain, 0);
  EXPECT_EQ(st.ecg_scale, 20);
  EXPECT_TRUE(st.tx_str.empty());
  EXPECT_TRUE(box.asked.empty());
  const std::vector<std::string> expected = {
      "billboard Order in Progress >>>>",
      "panel enabled",
      "ecg recording enabled",
      "billboard Order in Progress >>>>",
      "billboard closing",
      "gain 1",
      "billboard Order in Progress >>>>",
      "billboard closing",
      "gain 0",
      "billboard unloaded",
  };
  EXPECT_EQ(fx.calls, expected);
}

// Neither a missing nor a refused first reply makes the search fail: the second handshake is left
// out, both gain steps still go out and no box appears.
TEST_F(SearchTest, WithoutAnAcceptedFirstHandshakeReplyTheSecondStepSendsNothing) {
  for (const std::vector<Bytes>& first : {std::vector<Bytes>{}, {refused(6, 69)}}) {
    SCOPED_TRACE(first.empty() ? "no reply" : "refused");
    // A new port for each round, since the old one keeps its record of written frames.
    port = fake::FakeLinkPort();
    port.answers[6] = first;
    port.answers[18] = {accepted(18)};
    port.answers[21] = {accepted(21, {1}), accepted(21, {0})};
    ASSERT_TRUE(run());
    EXPECT_EQ(port.written, (std::vector<Bytes>{kHandshake1, kGainDown, kGainDown}));
    EXPECT_TRUE(box.asked.empty());
  }
}

TEST_F(SearchTest, TheHandshakeRepliesAreFoundAmongStreamBytes) {
  // The acknowledgement comes late, after a few stream pairs and split by nothing but frames.
  port.answers[6] = {Bytes{} + fake::stream_pair() + fake::stream_pair() + accepted(6)};
  ASSERT_TRUE(run());
  EXPECT_EQ(port.written, (std::vector<Bytes>{kHandshake1, kHandshake2, kGainDown, kGainDown}));
}

TEST_F(SearchTest, EachFailureClosesThePortAndOffersRetryAndCancel) {
  struct Case {
    const char* name;
    std::function<void(SearchTest&)> arrange;
    // Counts attempts, so a port that refuses to open still gives 1; only the case without a
    // matching device gives 0.
    int opens;  // ports opened before the box
  };
  // A missing handshake reply alone is no failure, as the test of the first handshake shows. In
  // the silent case the stream stops too: one pair satisfies the first wait, then nothing more
  // comes.
  const Case cases[] = {
      {"no device with a matching description", [](SearchTest& t) { t.ports = {{"ttyUSB0", "FT232R USB UART"}}; }, 0},
      {"the port does not open", [](SearchTest& t) { t.port.opens = false; }, 1},
      {"no stream within the first wait", [](SearchTest& t) { t.port.stream_pairs_left = 0; }, 1},
      {"the interface falls silent in the handshake",
       [](SearchTest& t) {
         t.port.stream_pairs_left = 1;
         t.port.answers[6] = {};
       },
       1},
      {"the handshake cannot be written", [](SearchTest& t) { t.port.failing_writes = {6}; }, 1},
      {"the gain step cannot be written", [](SearchTest& t) { t.port.failing_writes = {21}; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port = fake::FakeLinkPort();
    port.answers[6] = {accepted(6)};
    ports = {{"ttyUSB1", "NOVUM PROGRAMMER"}};
    fx = RecordingLinkEffects();
    // Set so that the check at the end proves that a failure takes the splash window away.
    fx.splash_shown = true;
    box.asked.clear();
    // The answer is a button number: 2 is Cancel, which ends the search with false; 1 would be
    // Retry and start another attempt.
    box.answers = {2};
    // Runs after the reset, so each case differs from the working setup in one respect only.
    c.arrange(*this);

    EXPECT_FALSE(run());
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0].text, "Interface not Found");
    EXPECT_EQ(box.asked[0].button1, "Retry");
    EXPECT_EQ(box.asked[0].button2, "Cancel");
    EXPECT_EQ(box.asked[0].icon, "info");
    EXPECT_EQ(int(port.opened.size()), c.opens);
    EXPECT_FALSE(port.is_open());
    EXPECT_TRUE(st.com_port.isEmpty());
    EXPECT_FALSE(fx.splash_shown);
    ASSERT_FALSE(fx.calls.empty());
    EXPECT_EQ(fx.calls.back(), "billboard unloaded");
  }
}

TEST_F(SearchTest, RetryStartsAgainFromTheBillboard) {
  ports = {};
  // Two retries and a cancel make three attempts. The port list is fetched anew each time, so an
  // interface plugged in while the box is open can be found.
  box.answers = {1, 1, 2};
  EXPECT_FALSE(run());
  EXPECT_EQ(box.asked.size(), 3u);
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(std::count(fx.calls.begin(), fx.calls.end(), "billboard Order in Progress >>>>"), 3);
}

TEST_F(SearchTest, RetryAfterAMissingStreamFindsTheInterface) {
  port.stream_pairs_left = 0;
  box.answers = {1};
  // The interface starts streaming while the box is open.
  struct StartStream : MessageBoxService {
    ScriptedMessageBox& inner;
    fake::FakeLinkPort& port;
    StartStream(ScriptedMessageBox& b, fake::FakeLinkPort& p) : inner(b), port(p) {}
    int ask(const MessageRequest& r) override {
      port.stream_pairs_left = -1;
      return inner.ask(r);
    }
  } starting(box, port);
  set_message_box(&starting);
  ASSERT_TRUE(run());
  EXPECT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(port.opened.size(), 2u);
  EXPECT_EQ(port.closes, 1) << "the failed attempt's port is closed before the retry";
  // The first frame written is the first handshake: without a stream the failed attempt gets no
  // further than opening the port.
  EXPECT_EQ(port.written.front(), kHandshake1);
  EXPECT_EQ(st.com_port, "ttyUSB1");
}

// A successful search leaves its port open. The single close therefore comes from the second run,
// which has to release the port before opening it again.
TEST_F(SearchTest, AnOpenPortIsClosedBeforeTheSearchOpensItAgain) {
  ASSERT_TRUE(run());
  ASSERT_TRUE(run());
  EXPECT_EQ(port.closes, 1);
  EXPECT_EQ(port.opened.size(), 2u);
}

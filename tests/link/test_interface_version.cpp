// The interface version query: the text, its log entry and box, and what happens without an
// accepted reply.
#include "link/interface_version.h"

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "fake_link_port.h"
#include "recording_effects.h"

using fake::accepted;
using fake::Bytes;
using fake::operator+;

namespace {

const Bytes kVersionRequest = {0x0E, 0x01, 0x0B, 0xC7, 0x55, 0xFF};

class VersionTest : public ::testing::Test {
 public:
  VersionTest() {
    set_message_box(&box);
    port.open("pty");
    port.set_receive_threshold(46);
  }
  ~VersionTest() override { set_message_box(nullptr); }

  VersionQueryResult query(std::vector<Bytes> answers) {
    port.answers[14] = std::move(answers);
    return query_interface_version(st, port, log);
  }

  ProgramState st;
  fake::FakeLinkPort port;
  RecordingLog log;
  ScriptedMessageBox box;
};

}  // namespace

TEST_F(VersionTest, TheReplyBetweenTwoPacketsIsShownAndLogged) {
  st.model_code = 25;
  const Bytes reply = fake::wire(4, {0x0E, 0x03, 0x0C, 0x04, 0xD2});
  ASSERT_EQ(query({fake::ecg_packet() + reply + fake::ecg_packet()}), VersionQueryResult::Shown);
  EXPECT_EQ(port.written, std::vector<Bytes>{kVersionRequest});
  const std::string text = "Interface Model=3\rVersion=12,Serial No.1234";
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_FALSE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].text, text);
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_TRUE(log.entries[0].error) << "the log header is not rewritten";
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, text);
  EXPECT_EQ(box.asked[0].button1, "OK");
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_EQ(box.asked[0].icon, "info");
  EXPECT_EQ(port.receive_threshold(), 46);
}

TEST_F(VersionTest, TheFourPlusFamiliesLogWithTheirOwnWriter) {
  st.model_code = 28;
  st.log_rec_type_n = 9;
  ASSERT_EQ(query({accepted(14, {1, 2, 0xFF, 0xFF})}), VersionQueryResult::Shown);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_EQ(log.entries[0].text, "Interface Model=1\rVersion=2,Serial No.65535");
}

TEST_F(VersionTest, AnAnswerThatIsNotAnAcceptedVersionReplyShowsNothing) {
  Bytes damaged = fake::wire(4, {0x0E, 0x03, 0x0C, 0x04, 0xD2});
  damaged[7] ^= 0x01;  // CRC low byte
  const std::vector<Bytes> answers[] = {{fake::refused(14, 69)}, {damaged}};
  for (const auto& a : answers) {
    log.entries.clear();
    box.asked.clear();
    EXPECT_EQ(query(a), VersionQueryResult::NotAccepted);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(box.asked.empty());
    EXPECT_EQ(port.receive_threshold(), 46);
  }
}

TEST_F(VersionTest, NoAnswerOrAClosedPortIsALostLink) {
  EXPECT_EQ(query({}), VersionQueryResult::LinkLost);
  port.close();
  EXPECT_EQ(query({accepted(14, {3, 12, 4, 0xD2})}), VersionQueryResult::LinkLost);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(box.asked.empty());
}

TEST(VersionText, NumbersInDecimalWithoutBlanks) {
  LinkState st;
  EXPECT_EQ(interface_version_text(st, 0, 0, 0, 0), "Interface Model=0\rVersion=0,Serial No.0");
  EXPECT_EQ(interface_version_text(st, 255, 255, 0xFF, 0xFF),
            "Interface Model=255\rVersion=255,Serial No.65535");
  EXPECT_EQ(interface_version_text(st, 3, 12, 0x04, 0xD2), "Interface Model=3\rVersion=12,Serial No.1234");
}

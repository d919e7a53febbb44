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

// The whole write is compared byte for byte. Its first byte, 0x0E, is 14, the key under which the
// fake port's answers are queued and the code each accepted reply echoes.
const Bytes kVersionRequest = {0x0E, 0x01, 0x0B, 0xC7, 0x55, 0xFF};

class VersionTest : public ::testing::Test {
 public:
  // The threshold is set to 46 here so that tests can check it still reads 46 once the query has
  // ended, whether it succeeded or not.
  VersionTest() {
    set_message_box(&box);
    port.open("pty");
    port.set_receive_threshold(46);
  }
  // The box is a member and dies with the fixture, so the global pointer has to be reset before
  // then or it would dangle into the next test.
  ~VersionTest() override { set_message_box(nullptr); }

  // Replaces whatever was queued for code 14, then runs the query once. An empty list means the
  // request gets no reply.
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
  // After the echoed 0x0E come model 3, version 0x0C = 12 and the serial number, high byte first:
  // 0x04 * 256 + 0xD2 = 1234.
  const Bytes reply = fake::wire(4, {0x0E, 0x03, 0x0C, 0x04, 0xD2});
  // With a packet on each side, the reply has to be picked out of the running stream; it is
  // neither first nor last in the input.
  ASSERT_EQ(query({fake::ecg_packet() + reply + fake::ecg_packet()}), VersionQueryResult::Shown);
  EXPECT_EQ(port.written, std::vector<Bytes>{kVersionRequest});
  // 43 characters with the carriage return, too long for the 38 an older family's entry has room
  // for, so box and entry differ below.
  const std::string text = "Interface Model=3\rVersion=12,Serial No.1234";
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_FALSE(log.entries[0].plus);
  // The entry keeps every value and its label beside its stamp: "Interface Model" gives way.
  EXPECT_EQ(log.entries[0].text, "Model=3\rVersion=12,Serial No.1234");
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
  // A nonzero record type is in place beforehand, so the kind of 0 expected below cannot simply be
  // a value left in the state.
  st.log_rec_type_n = 9;
  ASSERT_EQ(query({accepted(14, {1, 2, 0xFF, 0xFF})}), VersionQueryResult::Shown);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_EQ(log.entries[0].text, "Model=1\rVersion=2,Serial No.65535");
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Interface Model=1\rVersion=2,Serial No.65535");
}

TEST_F(VersionTest, ARefusalShowsNothing) {
  EXPECT_EQ(query({fake::refused(14, 69)}), VersionQueryResult::NotAccepted);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(box.asked.empty());
  EXPECT_EQ(port.receive_threshold(), 46);
}

// An answer that cannot be read, or none while the stream still runs: the interface is there,
// so the query says it got no version and keeps the link.
struct UnreadableCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<Bytes> answers;
};

class VersionUnreadable : public VersionTest, public testing::WithParamInterface<UnreadableCase> {};

// The good reply of the first test with one bit flipped: its values still look plausible, and only
// the CRC check can turn it down.
Bytes damaged_version_reply() {
  Bytes damaged = fake::wire(4, {0x0E, 0x03, 0x0C, 0x04, 0xD2});
  damaged[7] ^= 0x01;  // CRC low byte
  return damaged;
}

TEST_P(VersionUnreadable, SaysSoAndKeepsTheLink) {
  st.model_code = 25;
  // NoAnswer differs from a refusal, which shows and logs nothing, and from LinkLost: here the
  // operator gets a box and the log an error entry.
  EXPECT_EQ(query(GetParam().answers), VersionQueryResult::NoAnswer);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Interface Version Error");
  EXPECT_EQ(box.asked[0].button2, "");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Interface Version Error");
  EXPECT_TRUE(log.entries[0].error);
  EXPECT_TRUE(port.is_open());
  EXPECT_EQ(port.receive_threshold(), 46);
}

// A whole reply carries four values after the echo. These cases carry three, five or two, or four
// with a bad CRC, so a wrong count must be rejected even when the frame itself is sound.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionUnreadable,
    testing::Values(UnreadableCase{"damaged", {damaged_version_reply()}},
                    UnreadableCase{"one_byte_short", {accepted(14, {3, 12, 4})}},
                    UnreadableCase{"one_byte_long", {accepted(14, {3, 12, 4, 0xD2, 0})}},
                    UnreadableCase{"reply_after_stray_bytes_cut_short",
                                   {Bytes{0x11, 0x22} + accepted(14, {3, 12})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VersionTest, NoAnswerWhileTheStreamRunsIsNoLostLink) {
  // No reply is queued, but the fake's stream is left running, and that traffic alone separates
  // this result from LinkLost.
  EXPECT_EQ(query({}), VersionQueryResult::NoAnswer);
  EXPECT_TRUE(port.is_open());
  EXPECT_EQ(box.asked.size(), 1u);
}

TEST_F(VersionTest, NothingAtAllOrAClosedPortIsALostLink) {
  port.stream_pairs_left = 0;  // the interface went silent
  EXPECT_EQ(query({}), VersionQueryResult::LinkLost);
  port.close();
  // A good reply is queued, yet the closed port decides the result.
  EXPECT_EQ(query({accepted(14, {3, 12, 4, 0xD2})}), VersionQueryResult::LinkLost);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(VersionTest, RefusedWhileAnotherExchangeWaits) {
  // Both fields are set to stand for an exchange in progress. The good reply queued below shows
  // that Busy comes from this state, not from a missing answer.
  st.command_running = true;
  st.exchange_waits = 1;
  EXPECT_EQ(query({accepted(14, {3, 12, 4, 0xD2})}), VersionQueryResult::Busy);
  EXPECT_TRUE(port.written.empty());
  EXPECT_TRUE(box.asked.empty());
  EXPECT_TRUE(st.command_running) << "the waiting exchange keeps the gate";
}

TEST(VersionText, NumbersInDecimalWithoutBlanks) {
  LinkState st;
  EXPECT_EQ(interface_version_text(st, 0, 0, 0, 0), "Interface Model=0\rVersion=0,Serial No.0");
  // The largest bytes give 255 * 256 + 255 = 65535, so the serial number must be treated as
  // unsigned.
  EXPECT_EQ(interface_version_text(st, 255, 255, 0xFF, 0xFF),
            "Interface Model=255\rVersion=255,Serial No.65535");
  EXPECT_EQ(interface_version_text(st, 3, 12, 0x04, 0xD2), "Interface Model=3\rVersion=12,Serial No.1234");
}

// The entry's wording in the characters an entry keeps beside its longest stamp: 38 on the
// older families, 41 on the plus families. Whole when it fits, else "Model" for "Interface Model";
// never longer than the room, and every value with its label.
TEST(VersionText, TheEntryKeepsEveryValueInItsRoom) {
  LinkState st;
  struct Case {
    int model, version, hi, lo, room;
    const char* meant;
  };
  // The rooms sit around the full text's length. With all zeros it takes 39 characters, so it fits
  // 41 but not 38; with serial 1234 it takes 43, so it fits 44 but not 41. The longest short form,
  // with every byte 255, takes 37 and still fits 38.
  const Case cases[] = {
      {0, 0, 0, 0, 41, "Interface Model=0\rVersion=0,Serial No.0"},
      {0, 0, 0, 0, 38, "Model=0\rVersion=0,Serial No.0"},
      {3, 12, 0x04, 0xD2, 44, "Interface Model=3\rVersion=12,Serial No.1234"},
      {3, 12, 0x04, 0xD2, 41, "Model=3\rVersion=12,Serial No.1234"},
      {3, 12, 0x04, 0xD2, 38, "Model=3\rVersion=12,Serial No.1234"},
      {255, 255, 0xFF, 0xFF, 38, "Model=255\rVersion=255,Serial No.65535"},
      {255, 255, 0xFF, 0xFF, 41, "Model=255\rVersion=255,Serial No.65535"},
  };
  for (const Case& c : cases) {
    const QString entry = interface_version_entry(st, c.model, c.version, c.hi, c.lo, c.room);
    EXPECT_EQ(entry, c.meant) << c.room;
    EXPECT_LE(entry.size(), c.room);
  }
}

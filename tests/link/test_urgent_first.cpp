// The interface's urgent result among bytes a command took off the port, and the Retry a change
// may not offer while an urgent programming waits.

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "link/command_cycle.h"
#include "link/link_crc.h"
#include "link/urgent_first.h"
#include "wire.h"

namespace {

// Wire layout: code, data length, data, two CRC bytes, closing FF. An urgent result of 16 thus
// starts 08 02 4B 10 and is seven bytes long.
Bytes frame(std::uint8_t code, const Bytes& data) { return build_frame(code, data); }
Bytes urgent_result(std::uint8_t v) { return frame(8, {75, v}); }
// Two stream frames back to back, the second spelled out as raw bytes with its own CRC (ED 41), so
// it does not depend on build_frame.
Bytes stream_pair() {
  return cat({frame(6, Bytes(34, 0x80)), hex("07 02 35 00 ED 41 FF")});
}

struct WatchCase {
  const char* name;
  std::vector<Bytes> reads;        // what the readers took, in turn
  std::vector<Bytes> found;        // the result frames the watch reports, in turn
};

class WatchTable : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WatchTable, FindsEachWholeUrgentResultOnce) {
  // One watch takes all the reads of a case, so the start of a frame left by one read can be
  // completed by the next.
  UrgentResultWatch watch;
  std::vector<Bytes> found;
  for (const Bytes& r : GetParam().reads)
    for (Bytes& f : watch.feed(r)) found.push_back(std::move(f));
  // Compares order and count too: a result reported twice fails as surely as one missed.
  EXPECT_EQ(found, GetParam().found);
}

Bytes damaged(Bytes b) {
  // The last byte is the closing FF, so the CRC's second byte is just before it. Code, length,
  // data and end stay intact, leaving the CRC as the only ground for rejecting the frame.
  b[b.size() - 2] ^= 0x01;  // a CRC byte
  return b;
}

// With the same n, head and tail rejoin to the whole frame; n may not exceed its size. Cutting an
// urgent result at 3 leaves 08 02 4B in the first read and its value in the second.
Bytes head(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + std::ptrdiff_t(n)); }
Bytes tail(const Bytes& b, std::size_t n) { return Bytes(b.begin() + std::ptrdiff_t(n), b.end()); }

INSTANTIATE_TEST_SUITE_P(
    Reads, WatchTable,
    ::testing::Values(
        WatchCase{"alone", {urgent_result(16)}, {urgent_result(16)}},
        WatchCase{"amid the stream and a reply",
                  {cat({stream_pair(), frame(4, {4}), urgent_result(0), stream_pair()})},
                  {urgent_result(0)}},
        WatchCase{"cut between two reads",
                  {cat({stream_pair(), head(urgent_result(16), 3)}), cat({tail(urgent_result(16), 3), stream_pair()})},
                  {urgent_result(16)}},
        WatchCase{"two in two reads", {urgent_result(16), urgent_result(7)}, {urgent_result(16), urgent_result(7)}},
        WatchCase{"damaged CRC", {damaged(urgent_result(16))}, {}},
        WatchCase{"wand keys and marker off are not urgent results",
                  {cat({frame(8, {6}), frame(8, {12}), frame(8, {40, 17}), frame(8, {40, 27})})},
                  {}},
        WatchCase{"a reply echoing request 75 is no event", {frame(4, {75, 16})}, {}}),
    [](const ::testing::TestParamInfo<WatchCase>& i) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "damaged CRC"
      // becomes "damaged_CRC". Two case names must not become equal this way.
      std::string n = i.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(RetryOfAChange, IsAnsweredAsCancelWithoutABoxWhileUrgentWaits) {
  ScriptedMessageBox box;
  // A question that reaches the box is answered 1, so a 0 below can only come from a question that
  // was not put.
  box.when_empty = 1;
  set_message_box(&box);
  CommandState st;
  watch_urgent_for_retries(&st);
  EXPECT_EQ(ask_retry_change(QStringLiteral("Programming Error")), 1);
  ASSERT_EQ(box.asked.size(), 1u);
  // Set after the state was registered: the flag is looked up at each question, not when the watch
  // is set.
  st.urgent_waits = true;
  EXPECT_EQ(ask_retry_change(QStringLiteral("Programming Error")), 0);
  EXPECT_EQ(box.asked.size(), 1u);
  // Other questions are still asked.
  EXPECT_EQ(ask(QStringLiteral("Pacemaker is not Interrogated, Interrogate?"), "Yes", "Cancel"), 1);
  EXPECT_EQ(box.asked.size(), 2u);
  // urgent_waits is still true here, so the 1 that follows shows the state is no longer consulted.
  // Both registered pointers are to locals and must be cleared before these go out of scope.
  watch_urgent_for_retries(nullptr);
  EXPECT_EQ(ask_retry_change(QStringLiteral("Programming Error")), 1);
  set_message_box(nullptr);
}

}  // namespace

// The bits of each family's image that no programming sets as a value of its own (the implant's
// status bits, family 8's A polarity), judged as the session judges each programming a threshold
// test's step sends. Images written out by hand (element 19 first).
#include <gtest/gtest.h>

#include "implant_ledger.h"
#include "status_bits.h"

namespace {

using StatusImage = std::vector<std::uint8_t>;

struct StatusBitCase {
  const char* name;
  int family;
  int element;
  std::uint8_t bit;
};

// A bit set outside before a read, which the first step sends cleared; the End gives back what
// the program held. Returns what the ledger finds left of the test after that End.
std::string left_after_end(const StatusBitCase& c) {
  const explorer::Identity id{c.family, 1234};
  // Elements 19..43, the longest image; element 20 the value the test lowers.
  StatusImage held(25, 0);
  held[1] = 0x05;
  StatusImage outside = held;
  outside[std::size_t(c.element - 19)] |= c.bit;
  StatusImage step = held;
  step[1] = 0x04;
  explorer::ImplantLedger ledger;
  ledger.programmed(id, held, outside, explorer::Writer::none);
  ledger.programmed(id, outside, step, explorer::Writer::step);
  for (const auto& [element, mask] : explorer::bits_written_with_others(c.family))
    ledger.written_with_others(id, std::size_t(element - 19), mask, step);
  ledger.programmed(id, step, held, explorer::Writer::end);
  return ledger.left_on_test(id, held);
}

// The implant's status bits (magnet switch, noise), set outside before a read: the first step
// sends them cleared, as every programming does, and the End cannot give them back.
class ExplorerStatusBits : public ::testing::TestWithParam<StatusBitCase> {};

TEST_P(ExplorerStatusBits, ClearedByAStepIsNoTestValueLeft) { EXPECT_EQ(left_after_end(GetParam()), ""); }

INSTANTIATE_TEST_SUITE_P(
    Explorer, ExplorerStatusBits,
    ::testing::Values(StatusBitCase{"magnet_6", 6, 27, 0x40}, StatusBitCase{"magnet_7", 7, 27, 0x40},
                      StatusBitCase{"magnet_8", 8, 27, 0x40}, StatusBitCase{"noise_a_6", 6, 30, 0x40},
                      StatusBitCase{"noise_v_7", 7, 30, 0x80}, StatusBitCase{"magnet_5", 5, 30, 0x10},
                      StatusBitCase{"noise_v_10", 10, 30, 0x02},
                      // The dual-chamber rate-responsive families: noise below the mode, the
                      // magnet switch above the atrial amplitude.
                      StatusBitCase{"noise_v_12", 12, 19, 0x01}, StatusBitCase{"noise_a_24", 24, 19, 0x02},
                      StatusBitCase{"magnet_12", 12, 21, 0x80}, StatusBitCase{"magnet_24", 24, 21, 0x80},
                      // The plus families: the magnet switch above the blanking.
                      StatusBitCase{"noise_a_28", 28, 19, 0x02}, StatusBitCase{"noise_v_19", 19, 19, 0x01},
                      StatusBitCase{"magnet_16", 16, 22, 0x80}, StatusBitCase{"magnet_21", 21, 22, 0x80},
                      // The single-chamber families' status bits, past the bytes a programming sends.
                      StatusBitCase{"magnet_13", 13, 31, 0x08}, StatusBitCase{"noise_30", 30, 31, 0x01},
                      StatusBitCase{"magnet_2", 2, 26, 0x80}, StatusBitCase{"noise_9", 9, 31, 0x40},
                      StatusBitCase{"magnet_11", 11, 29, 0x80}),
    [](const auto& info) { return std::string(info.param.name); });

// A value's bit beside a status bit stays a test value: a step that changed it and an End that
// did not give it back leave it on the implant.
class ExplorerValueBitsBesideStatus : public ::testing::TestWithParam<StatusBitCase> {};

TEST_P(ExplorerValueBitsBesideStatus, ClearedByAStepIsLeftOnTest) {
  EXPECT_NE(left_after_end(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Explorer, ExplorerValueBitsBesideStatus,
    ::testing::Values(StatusBitCase{"mode_24", 24, 19, 0x04}, StatusBitCase{"a_polarity_12", 12, 21, 0x40},
                      StatusBitCase{"blanking_28", 28, 22, 0x40}, StatusBitCase{"v_polarity_7", 7, 24, 0x80},
                      StatusBitCase{"dynamic_rate_6", 6, 27, 0x20}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

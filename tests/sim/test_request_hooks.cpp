// A control line armed on a request code ("when CODE LINE") runs once, right after the interface
// has acted on the next request with that code and before its reply: seen by an independent raw
// client on the pseudo-terminal and by the simulator's own printout of the implant.
#include "sim_fixture.h"

#include <gtest/gtest.h>

namespace {

// The identification request and the serial number its reply names (family 25, 1234 = 04 D2).
const wire::Bytes kIdentify = {39, 2, 3};

int named_serial(const std::optional<wire::Frame>& r)
{
    return r && r->data.size() >= 4 ? 256 * r->data[2] + r->data[3] : -1;
}

struct HookCase {
    const char* name;
    const char* armed;       // the "when" line
    int first_serial;        // what the reply to the first identification names (-1: no reply)
    int second_serial;       // and the reply to the one after it
};

class SimRequestHooks : public testing::TestWithParam<HookCase> {};

TEST_P(SimRequestHooks, TheArmedLineRunsAfterTheRequestAndBeforeItsReply)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command(GetParam().armed);
    ASSERT_TRUE(s.log_has(std::string("control: ") + GetParam().armed));
    EXPECT_EQ(named_serial(s.ask(2, kIdentify, 1500)), GetParam().first_serial);
    EXPECT_EQ(named_serial(s.ask(2, kIdentify, 1500)), GetParam().second_serial);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SimRequestHooks,
    testing::Values(
        // The wand moves once the first identification is answered: its reply still names the
        // implant it came from, the next one names the new implant.
        HookCase{"wand_moved_after_the_request", "when 2 swap-kept 25 4000", 1234, 4000},
        HookCase{"its_reply_lost", "when 2 drop-reply", -1, 1234},
        HookCase{"armed_on_another_code", "when 4 swap-kept 25 4000", 1234, 1234}),
    [](const testing::TestParamInfo<HookCase>& i) { return std::string(i.param.name); });

TEST(SimRequestHooks, LinesArmedOnOneCodeRunOnePerRequestInOrder)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    for (const char* line : {"when 2 swap-kept 25 4000", "when 2 swap-kept 25 4001"}) {
        s.command(line);
        ASSERT_TRUE(s.log_has(std::string("control: ") + line));
    }
    EXPECT_EQ(named_serial(s.ask(2, kIdentify)), 1234);
    EXPECT_EQ(named_serial(s.ask(2, kIdentify)), 4000);
    EXPECT_EQ(named_serial(s.ask(2, kIdentify)), 4001);
    EXPECT_EQ(named_serial(s.ask(2, kIdentify)), 4001) << "each line runs once";
    s.command("when 2 drop-reply");
    s.command("when-clear");
    ASSERT_TRUE(s.log_has("control: when-clear"));
    EXPECT_EQ(named_serial(s.ask(2, kIdentify)), 4001) << "nothing armed after when-clear";
}

}  // namespace

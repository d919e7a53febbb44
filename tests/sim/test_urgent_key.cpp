// The interface's own urgent key: the power-on set goes into an implant it reaches and the
// result says so; with the wand or the implant off nothing changes and the result is a failure.
// Seen by a raw client (the event frame) and the simulator's printout of the implant.
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

std::string printed_image(RunningSim& s)
{
    s.command("image");
    const std::string line = s.printed_line();
    const std::size_t at = line.find(" image ");
    return at == std::string::npos ? std::string() : line.substr(at + 7);
}

struct UrgentKeyCase {
    const char* name;
    const char* before;  // a control line before the key ("" none)
    int result;          // the event's value
    bool power_on;       // the image is the power-on one after
};

TEST(SimUrgentKey, ResultAndImageFollowWhatTheWandReaches)
{
    const UrgentKeyCase cases[] = {
        {"implant reached", "", 16, true},
        {"wand off", "wand off", 0, false},
        {"no implant", "implant off", 0, false},
    };
    for (const UrgentKeyCase& c : cases) {
        RunningSim s(options_for(25));
        ASSERT_TRUE(s.opened()) << s.error();
        const std::string power_on = printed_image(s);
        s.command("element 19 0xA7");
        ASSERT_TRUE(s.log_has("control: element 19 0xA7", 10000));
        const std::string changed = printed_image(s);
        ASSERT_NE(changed, power_on);
        if (*c.before) {
            s.command(c.before);
            ASSERT_TRUE(s.log_has(std::string("control: ") + c.before, 10000)) << c.name;
        }
        s.client->clear();
        s.command("urgent-key");
        auto ev = s.client->wait_for(wire::is_event);
        ASSERT_TRUE(ev) << c.name;
        EXPECT_EQ(wire::to_hex(ev->data), wire::to_hex(wire::Bytes{75, std::uint8_t(c.result)})) << c.name;
        EXPECT_EQ(printed_image(s), c.power_on ? power_on : changed) << c.name;
    }
}

// "urgent-key lift": the set goes in and the result says so, then the wand is off: the question
// which implant is under the wand is refused (telemetry failure, 100) until it is on again.
TEST(SimUrgentKey, LiftedAfterTheKeyTheWandReachesNothing)
{
    RunningSim s(options_for(5, 4660));
    ASSERT_TRUE(s.opened()) << s.error();
    const std::string power_on = printed_image(s);
    s.command("element 22 0x37");
    ASSERT_TRUE(s.log_has("control: element 22 0x37", 10000));
    ASSERT_NE(printed_image(s), power_on);
    s.client->clear();
    s.command("urgent-key lift");
    auto ev = s.client->wait_for(wire::is_event);
    ASSERT_TRUE(ev);
    EXPECT_EQ(wire::to_hex(ev->data), wire::to_hex(wire::Bytes{75, 16}));
    EXPECT_EQ(printed_image(s), power_on);
    auto r = s.ask(2, {39, 2, 3});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 5);
    EXPECT_EQ(wire::to_hex(r->data), wire::to_hex(wire::Bytes{2, 100}));
    s.command("wand on");
    ASSERT_TRUE(s.log_has("control: wand on", 10000));
    r = s.ask(2, {39, 2, 3});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 4);
}

// The key pressed just after the program went (killed): the loop last saw the client there, the
// client has closed since and the loop has not looked again. The result reaches nobody (the
// hang-up flushes it), so the log must not say it went out.
TEST(SimUrgentKey, ResultAfterTheClientClosedIsLoggedAsNotSent)
{
    char log_name[] = "/tmp/simlogXXXXXX";
    const int log_fd = ::mkstemp(log_name);
    ASSERT_GE(log_fd, 0);
    const int out_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string log_text;
    {
        sim::Simulator sim(options_for(25), log_fd, out_fd);
        std::string error;
        ASSERT_TRUE(sim.open(error)) << error;
        auto client = std::make_unique<wire::Client>(sim.device_path());
        std::thread loop([&] { sim.run(-1); });
        // Once a pair is in, the loop knows its client.
        const bool streaming = client->wait_for(wire::is_marker, 10000).has_value();
        sim.stop();
        loop.join();
        ASSERT_TRUE(streaming);
        client.reset();
        sim.control("urgent-key");
        std::ifstream in(log_name);
        std::stringstream text;
        text << in.rdbuf();
        log_text = text.str();
    }
    ::close(out_fd);
    ::close(log_fd);
    ::unlink(log_name);
    EXPECT_NE(log_text.find("event 08 02 4B 10 not sent"), std::string::npos) << log_text;
}

}  // namespace

// Implants that leave the wand and come back as they left it ("swap-kept"), and an interface
// that is unplugged and plugged back in ("vanish", then "reappear"), seen by the simulator's own
// printout of the implant and by an independent raw client on the device.
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The implant under the wand as the simulator prints it.
std::string implant_line(RunningSim& s)
{
    s.command("image");
    return s.printed_line();
}

// The image bytes (hex) of a printed implant line.
std::string image_of(const std::string& line)
{
    const std::size_t at = line.find(" image ");
    return at == std::string::npos ? std::string() : line.substr(at + 7);
}

struct ShelfCase {
    const char* name;
    std::vector<std::string> steps;  // control lines after the start (family 25, serial 1234)
    const char* expected_start;      // how the printed implant line starts at the end
    bool first_byte_is_a7;           // element 19 holds 0xA7 (set before the implant left)
};

class SimShelf : public ::testing::TestWithParam<ShelfCase> {};

TEST_P(SimShelf, AnImplantComesBackAsItLeft)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    const std::string fresh25 = image_of(implant_line(s));
    ASSERT_NE(fresh25.rfind("A7 ", 0), 0u) << "the mark must not be the power-on value";
    for (const std::string& step : GetParam().steps) {
        s.command(step);
        ASSERT_TRUE(s.log_has("control: " + step, 10000)) << step;
    }
    const std::string now = implant_line(s);
    EXPECT_EQ(now.rfind(GetParam().expected_start, 0), 0u) << now;
    EXPECT_EQ(image_of(now).rfind("A7 ", 0) == 0, GetParam().first_byte_is_a7) << now;
    if (!GetParam().first_byte_is_a7 && now.rfind("family 25 ", 0) == 0) {
        EXPECT_EQ(image_of(now), fresh25) << "a new implant holds the power-on image";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SimShelf,
    ::testing::Values(
        ShelfCase{"back_with_what_it_holds", {"element 19 0xA7", "swap 28 4660", "swap-kept 25 1234"},
                  "family 25 model_id 25 serial 1234 ", true},
        ShelfCase{"back_after_a_kept_swap", {"element 19 0xA7", "swap-kept 28 4660", "swap-kept 25 1234"},
                  "family 25 model_id 25 serial 1234 ", true},
        ShelfCase{"the_one_under_the_wand_stays", {"element 19 0xA7", "swap-kept 25 1234"},
                  "family 25 model_id 25 serial 1234 ", true},
        ShelfCase{"a_new_one_under_the_wand_stays", {"swap-kept 28 4660", "element 19 0xA7", "swap-kept 28 4660"},
                  "family 28 model_id ", true},
        ShelfCase{"a_plain_swap_of_the_same_is_new", {"element 19 0xA7", "swap 25 1234"},
                  "family 25 model_id 25 serial 1234 ", false},
        ShelfCase{"never_seen_comes_new", {"element 19 0xA7", "swap-kept 28 4660"}, "family 28 model_id ", false},
        ShelfCase{"same_serial_other_family_is_another_implant",
                  {"element 19 0xA7", "swap-kept 12 1234", "swap-kept 25 1234"},
                  "family 25 model_id 25 serial 1234 ", true},
        ShelfCase{"its_own_identification_byte_stays", {"id-byte 40", "swap 28 4660", "swap-kept 25 1234"},
                  "family 25 model_id 40 serial 1234 ", false}),
    [](const ::testing::TestParamInfo<ShelfCase>& i) { return std::string(i.param.name); });

TEST(SimShelf, ASwapKeptNamesTheImplantInTheLog)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("swap-kept 28 4660");
    EXPECT_TRUE(s.log_has("control: swap-kept 28 4660\n", 10000));
    EXPECT_TRUE(s.log_has("now family 28 model_id ", 10000));
    EXPECT_TRUE(s.log_has("left family 25 model_id 25 serial ", 10000)) << "the implant that left, as it left";
    s.command("id-byte 40");
    EXPECT_TRUE(s.log_has("now family 28 model_id 40 serial 4660", 10000));
    s.command("swap-kept 10 1234");  // 1234 does not identify family 10: refused, implant kept
    EXPECT_TRUE(s.log_has("swap-kept 10 1234 : not understood", 10000));
    EXPECT_EQ(implant_line(s).rfind("family 28 ", 0), 0u);
    s.command("swap 2 9020");  // 9020 does not identify family 2: refused, implant kept
    EXPECT_TRUE(s.log_has("swap refused: serial number 9020 does not identify family 2", 10000));
    EXPECT_TRUE(s.log_has("control: swap 2 9020 : not understood", 10000));
    EXPECT_EQ(implant_line(s).rfind("family 28 ", 0), 0u);
}

// The wand moves right after a given request: the reply to it still names the implant before,
// the next request meets the one moved in; a request of another code moves nothing.
TEST(SimShelf, ASwapAfterARequestComesBetweenItsReplyAndTheNext)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("swap-after 2 28 4660");
    ASSERT_TRUE(s.log_has("control: swap-after 2 28 4660\n", 10000));
    const auto named = [&] {
        s.client->clear();
        s.client->send(wire::request(2, {39, 2, 3}));
        return s.client->wait_for(wire::is_reply, 10000);
    };
    s.client->clear();
    s.client->send(wire::request(14, {11}));  // the version query: not the code asked for
    ASSERT_TRUE(s.client->wait_for(wire::is_reply, 10000));
    EXPECT_EQ(implant_line(s).rfind("family 25 ", 0), 0u);
    const auto first = named();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, (std::vector<std::uint8_t>{2, 25, 1234 >> 8, 1234 & 0xFF}));
    EXPECT_TRUE(s.log_has("swapped after request 2: now family 28 model_id 28 serial 4660", 10000));
    const auto second = named();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data, (std::vector<std::uint8_t>{2, 28, 4660 >> 8, 4660 & 0xFF}));
    s.command("swap-after 2 10 1234");  // 1234 does not identify family 10: refused, nothing armed
    EXPECT_TRUE(s.log_has("swap-after 2 10 1234 : not understood", 10000));
    ASSERT_TRUE(named());
    EXPECT_EQ(implant_line(s).rfind("family 28 ", 0), 0u);
}

TEST(SimShelf, AnUnpluggedInterfaceComesBackUnderItsLinkName)
{
    char dir[] = "/tmp/simshelfXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/device";
    sim::Options o = options_for(25);
    o.link_path = link;
    {
        RunningSim s(o, false);
        ASSERT_TRUE(s.opened()) << s.error();
        s.command("reappear");
        EXPECT_TRUE(s.log_has("reappear refused: the device is still there", 10000));
        {
            wire::Client before(link);
            ASSERT_TRUE(before.ok());
            ASSERT_TRUE(before.wait_for(wire::is_marker, 10000));
            s.command("vanish");
            ASSERT_TRUE(s.log_has("device closed: the interface is gone", 10000));
        }
        struct stat gone {};
        EXPECT_NE(::lstat(link.c_str(), &gone), 0) << "an unplugged interface leaves no name to open";
        s.command("reappear");
        ASSERT_TRUE(s.log_has(" is back, family 25 ", 10000)) << s.log_text();
        wire::Client after(link);
        ASSERT_TRUE(after.ok());
        EXPECT_TRUE(after.wait_for(wire::is_marker, 10000)) << "a client of the new device gets the stream";
        auto r = [&] {
            after.clear();
            after.send(wire::request(2, {39, 2, 3}));
            return after.wait_for(wire::is_reply, 10000);
        }();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, 4) << "the implant answers on the new device";
    }
    ::unlink(link.c_str());
    ::rmdir(dir);
}

}  // namespace

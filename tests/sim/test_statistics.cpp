// Statistics read (request 7) and reset (request 8) of the simulated implant.
#include "sim/families.h"
#include "sim/frame.h"
#include "sim/interface_model.h"

#include <gtest/gtest.h>

#include <algorithm>

using sim::Bytes;
using sim::Frame;
using sim::InterfaceModel;

namespace {

InterfaceModel model(int family)
{
    sim::Implant im;
    std::string error;
    EXPECT_TRUE(sim::make_implant(family, -1, {}, im, error)) << error;
    return InterfaceModel(im);
}

Bytes addr(const InterfaceModel& m)
{
    const auto& im = m.implant();
    return {39, 3, 3, 5, 3, im.model_id(), im.sn_hi(), im.sn_lo()};
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes single_read(const InterfaceModel& m, bool long_block)
{
    const Bytes a = addr(m);
    if (long_block)
        return a + Bytes{1, 4, 1, 244, 53, 0, 16, 240, 2, 17, 13} + a + Bytes{1, 4, 1, 244, 53, 17, 16, 223, 2, 17, 13} +
               a + Bytes{1, 4, 1, 244, 53, 34, 17, 205, 2, 18};
    return a + Bytes{1, 4, 1, 244, 53, 0, 11, 245, 2, 12, 13} + a + Bytes{1, 4, 1, 244, 53, 12, 11, 233, 2, 12, 13} + a +
           Bytes{1, 4, 1, 244, 53, 24, 11, 221, 2, 12};
}

}  // namespace

TEST(SimStatistics, DualFamilyAnswersOneBlockMostSignificantFirst)
{
    InterfaceModel m = model(24);
    auto o = m.handle(Frame{7, addr(m) + Bytes{1, 1, 1, 244, 201, 2, 27}});
    ASSERT_TRUE(o.reply);
    EXPECT_EQ(o.reply->code, 4);
    EXPECT_TRUE(o.more.empty());
    const Bytes& d = o.reply->data;
    ASSERT_EQ(d.size(), 28u);
    EXPECT_EQ(d[0], 7);
    // V paced 6000 = 00 00 17 70; AF 2 then AT 7 as 16-bit values; noise 12 in 24 bits.
    EXPECT_EQ(Bytes(d.begin() + 1, d.begin() + 5), (Bytes{0, 0, 0x17, 0x70}));
    EXPECT_EQ(Bytes(d.begin() + 17, d.begin() + 21), (Bytes{0, 2, 0, 7}));
    EXPECT_EQ(Bytes(d.begin() + 21, d.begin() + 24), (Bytes{0, 0, 12}));
}

TEST(SimStatistics, SingleFamiliesAnswerThreeFrames)
{
    for (auto [family, long_block] : {std::pair{13, true}, std::pair{1, false}}) {
        InterfaceModel m = model(family);
        auto o = m.handle(Frame{7, single_read(m, long_block)});
        ASSERT_TRUE(o.reply) << family;
        ASSERT_EQ(o.more.size(), 2u);
        EXPECT_EQ(o.reply->code, 3);
        EXPECT_EQ(o.more[0].code, 3);
        EXPECT_EQ(o.more[1].code, 4);
        const std::size_t n = long_block ? 17 : 12;
        EXPECT_EQ(o.reply->data.size(), n + 1);
        EXPECT_EQ(o.more[1].data.size(), (long_block ? 18 : 12) + 1u);
        // The first byte of each area is little-endian: 1000 = E8 03 (long), 71234 = 42 16 01 (short).
        EXPECT_EQ(o.reply->data[1], long_block ? 0xE8 : 0x42);
    }
    // The short request sent to a family with the long block is refused.
    InterfaceModel m = model(13);
    auto o = m.handle(Frame{7, single_read(m, false)});
    ASSERT_TRUE(o.reply);
    EXPECT_EQ(o.reply->code, 5);
}

TEST(SimStatistics, PlusPagesAndTheirLengths)
{
    InterfaceModel m = model(28);
    auto page = [&](std::uint8_t code, std::uint8_t n) { return m.handle(Frame{7, addr(m) + Bytes{1, 1, 1, 244, code, 2, n}}); };
    auto o = page(203, 15);
    ASSERT_TRUE(o.reply);
    EXPECT_EQ(o.reply->data, (Bytes{7, 0, 12, 0, 0, 0, 3, 0, 0, 10, 0, 0, 7, 0, 0, 2}));
    o = page(201, 40);
    ASSERT_TRUE(o.reply);
    EXPECT_EQ(o.reply->data.size(), 41u);
    EXPECT_EQ(o.reply->data[4], 100);  // AP bin 0 = 100, big-endian
    o = page(201, 27);
    EXPECT_EQ(o.reply->code, 5);
    o = page(209, 10);
    EXPECT_EQ(o.reply->code, 5);
}

TEST(SimStatistics, ResetClearsTheCountersAndKeepsTheTrend)
{
    InterfaceModel m = model(21);
    const auto trend = m.implant().statistics.trend;
    auto o = m.handle(Frame{8, addr(m) + Bytes{1, 1, 1, 244, 85, 7, 0, 10}});
    ASSERT_TRUE(o.reply);
    EXPECT_EQ(o.reply->code, 4);
    EXPECT_EQ(o.reply->data, Bytes{8});
    EXPECT_EQ(m.implant().statistics.vp_bins[0], 0u);
    EXPECT_EQ(m.implant().statistics.trend[0].a, trend[0].a);

    Bytes other = addr(m);
    other[7] ^= 1;
    o = m.handle(Frame{8, other + Bytes{1, 1, 1, 244, 85, 7, 0, 10}});
    EXPECT_EQ(o.reply->data, (Bytes{8, 79}));
    o = m.handle(Frame{7, other + Bytes{1, 1, 1, 244, 201, 2, 40}});
    EXPECT_EQ(o.reply->data, (Bytes{7, 79}));
}

// A test chooses any value a counter holds, up to the width of its field, and the implant sends
// it as it sends its own: ten-digit counts in the dual block and the plus pages, an eleven-digit
// paced count in the short block's 40-bit field and as the sum of the long block's five parts.
TEST(SimStatistics, CountersTakeAnyValueTheirFieldHolds)
{
    sim::Statistics s;
    EXPECT_TRUE(sim::set_stat_counter(s, "v-paced", "4294967295"));
    EXPECT_TRUE(sim::set_stat_counter(s, "vp-0", "4000000001"));
    EXPECT_TRUE(sim::set_stat_counter(s, "av-3", "1234567890"));
    EXPECT_TRUE(sim::set_stat_counter(s, "pvc", "7"));
    EXPECT_TRUE(sim::set_stat_counter(s, "paced", "21474836475"));  // five full parts
    EXPECT_EQ(s.v_paced, 4294967295u);
    EXPECT_EQ(s.vp_bins[0], 4000000001u);
    EXPECT_EQ(s.av[3], 1234567890u);
    EXPECT_EQ(s.pvc, 7u);
    EXPECT_EQ(s.paced, 21474836475u);
    std::uint64_t sum = 0;
    for (std::uint32_t part : s.paced_parts) sum += part;
    EXPECT_EQ(sum, 21474836475u);

    struct Refused {
        const char* name;
        const char* value;
    } refused[] = {{"v-paced", "4294967296"}, {"paced", "21474836476"}, {"vp-5", "1"},
                   {"av-4", "1"},             {"noise", "-1"},            {"noise", "12x"},
                   {"unknown", "1"}};
    for (const Refused& r : refused)
        EXPECT_FALSE(sim::set_stat_counter(s, r.name, r.value)) << r.name << " " << r.value;

    // The dual block carries the ventricular paced count, most significant byte first.
    const Bytes d = sim::dual_counter_block(s, 24);
    ASSERT_GE(d.size(), 4u);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // The short block's 40-bit paced field, least significant byte first (0x04FFFFFFFB).
    const Bytes sh = sim::short_counter_block(s);
    ASSERT_GE(sh.size(), 5u);
    EXPECT_EQ(Bytes(sh.begin(), sh.begin() + 5), (Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0x04}));
    // The page of the rate bins carries the chosen count, most significant byte first.
    std::uint8_t count = 0;
    const auto bins = sim::stat_page(s, 202, count);
    ASSERT_TRUE(bins);
    const Bytes chosen = {0xEE, 0x6B, 0x28, 0x01};  // 4000000001
    EXPECT_NE(std::search(bins->begin(), bins->end(), chosen.begin(), chosen.end()), bins->end());
}

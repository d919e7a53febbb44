// The synthetic stream: packet and marker frame layouts and the marker events.
#include "sim/frame.h"
#include "sim/heart.h"

#include <gtest/gtest.h>

using sim::Bytes;
using sim::MarkerGroup;

namespace {

// Every result must be a good frame, so a test using this also checks the CRC and framing of the
// stream.
std::vector<sim::Frame> frames(const Bytes& wire)
{
    sim::FrameReader r;
    std::vector<sim::FrameReader::Result> out;
    r.feed(wire.data(), wire.size(), out);
    std::vector<sim::Frame> f;
    for (auto& x : out) {
        EXPECT_EQ(x.kind, sim::FrameReader::Kind::Ok);
        f.push_back(x.frame);
    }
    return f;
}

// Event bytes with their stamps, across one minute of 100 ms pairs.
std::vector<std::pair<int, int>> events(sim::Heart& h, MarkerGroup g)
{
    std::vector<std::pair<int, int>> ev;
    for (int i = 0; i < 600; ++i) {
        // Each window starts where the last one ended, so an event on an edge is neither lost nor
        // counted twice.
        Bytes d = h.marker_data(i * 100.0, (i + 1) * 100.0, g);
        EXPECT_GE(d.size(), 2u);
        EXPECT_EQ(d[d.size() - 2], 0x35);
        EXPECT_EQ(d[d.size() - 1], 0x00);
        // Each event takes three bytes: 0x51, stamp, event byte. The bound stops before the
        // closing 35 00: with 5 bytes only k = 0 runs, with 2 bytes none.
        for (std::size_t k = 0; k + 2 < d.size(); k += 3) {
            EXPECT_EQ(d[k], 0x51);
            ev.push_back({d[k + 2], d[k + 1]});
        }
    }
    return ev;
}

}  // namespace

TEST(SimHeart, PairIsAPacketAndAnIdleMarkerFrame)
{
    sim::Heart h(70);
    Bytes wire = h.pair(1000.0, 1100.0, 0, false, MarkerGroup::Dual);
    auto f = frames(wire);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].code, 6);
    EXPECT_EQ(f[0].data.size(), 34u);
    // 33 samples, then the stamp of the window's end in half-millisecond ticks, kept to one byte:
    // 1100 ms is 2200 ticks, so 152.
    EXPECT_EQ(f[0].data[33], sim::Heart::stamp(1100.0));
    EXPECT_EQ(sim::Heart::stamp(1100.0), 2200 % 256);
    for (int i = 0; i < 33; ++i) {
        EXPECT_GE(f[0].data[i], 8);
        EXPECT_LE(f[0].data[i], 247);
    }
    EXPECT_EQ(sim::hex(Bytes(wire.end() - 7, wire.end())), "07 02 35 00 ED 41 FF");
}

TEST(SimHeart, ShowsHeartbeatsAtTheRate)
{
    sim::Heart h(60);
    int peaks = 0;
    bool high = false;
    for (int t = 0; t < 10000; t += 3) {
        bool now = h.wave(t) > 40;
        // Only the rise above 40 counts, so a peak that spans several 3 ms steps counts once.
        if (now && !high)
            ++peaks;
        high = now;
    }
    EXPECT_EQ(peaks, 10);
}

TEST(SimHeart, DualFamiliesMarkAtrialThenVentricularEvents)
{
    sim::Heart h(60);
    auto ev = events(h, MarkerGroup::Dual);
    ASSERT_EQ(ev.size(), 120u);  // 60 beats, two events each
    int atrial = 0;
    for (std::size_t i = 0; i + 1 < ev.size(); ++i) {
        if (ev[i].first != 0x13)  // AP: low nibble 3
            continue;
        ++atrial;
        EXPECT_EQ(ev[i + 1].first, 0x14);  // VP: low nibble 4
        // The stamp wraps at 256, so 256 is added before the remainder: from 250 to 38 gives 44,
        // which is 300 % 256.
        EXPECT_EQ((ev[i + 1].second - ev[i].second + 256) % 256, 300 % 256);  // AV delay 150 ms in 0.5 ms ticks
    }
    // The minute opens with the ventricular event of the beat at 0 and closes with the atrial
    // event of the beat after it. That last one has no follower and the loop leaves it out, hence
    // 59 and not 60.
    EXPECT_EQ(atrial, 59);
    h.set_paced(false);
    auto sensed = events(h, MarkerGroup::DualPlus);
    ASSERT_FALSE(sensed.empty());
    // The masks compare only the low bits that tell the events apart and leave the others
    // unchecked.
    EXPECT_EQ(sensed[0].first & 6, 2);  // VS of the first beat
    EXPECT_EQ(sensed[1].first & 7, 1);  // AS of the next
}

TEST(SimHeart, SingleChamberEventBytesPerGroup)
{
    struct Case {
        MarkerGroup group;
        int paced, sensed;
    };
    const Case cases[] = {
        {MarkerGroup::Single, 0x04, 0x02},
        {MarkerGroup::SinglePlus, 0x04, 0x02},
        {MarkerGroup::SingleRate, 0x10, 0x20},
    };
    for (const Case& c : cases) {
        sim::Heart h(120);
        auto paced = events(h, c.group);
        // One event per beat: 120 beats a minute over the minute that events() covers.
        EXPECT_EQ(paced.size(), 120u);
        for (auto& e : paced)
            EXPECT_EQ(e.first, c.paced);
        h.set_paced(false);
        auto sensed = events(h, c.group);
        ASSERT_FALSE(sensed.empty());
        EXPECT_EQ(sensed[0].first, c.sensed);
    }
}

// The simulator's own frame code against the link's published byte sequences.
#include "sim/crc16.h"
#include "sim/frame.h"

#include <gtest/gtest.h>

using sim::Bytes;
using sim::FrameReader;

namespace {

// A typing error in the hex text is reported as a test failure here, but the test goes on with
// whatever was parsed.
Bytes hx(const std::string& s)
{
    Bytes b;
    EXPECT_TRUE(sim::parse_hex(s, b)) << s;
    return b;
}

}  // namespace

TEST(SimCrc, CheckValueOfTheNineDigits)
{
    const std::string digits = "123456789";
    // 0x29B1 is the well-known check value of the CRC-16 with polynomial 0x1021 and start value
    // 0xFFFF; the same polynomial started from 0 gives 0x31C3.
    EXPECT_EQ(sim::crc16(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0x29B1);
}

TEST(SimFrame, EncodesTheLinkExamples)
{
    struct Case {
        std::uint8_t code;
        std::string data;
        std::string wire;
    };
    // On the wire: code, data length, data, two CRC bytes, then a bare FF as the end. The length
    // counts data before escaping: 5C travels as 5C 5C, yet its length byte stays 01.
    const Case cases[] = {
        {6, "0C 00 00", "06 03 0C 00 00 34 32 FF"},
        {18, "0B", "12 01 0B C5 63 FF"},
        {2, "27 02 03", "02 03 27 02 03 04 9B FF"},
        {14, "0B", "0E 01 0B C7 55 FF"},
        {21, "2C F2", "15 02 2C F2 94 C1 FF"},
        {20, "2C F1", "14 02 2C F1 43 87 FF"},
        {245, "5C", "F5 01 5C 5C 76 6C FF"},       // a data byte 0x5C is escaped
        {245, "FF", "F5 01 5C FF 5C FF E9 FF"},    // so is a CRC byte 0xFF
        {7, "35 00", "07 02 35 00 ED 41 FF"},      // the idle marker frame
        {26, "0C 00 00", "1A 03 0C 00 00 45 BD FF"},
        {29, "0C 00 00", "1D 03 0C 00 00 91 DA FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::hex(sim::encode_frame(c.code, hx(c.data))), c.wire) << int(c.code);
}

TEST(SimFrame, CorruptCrcStillFramesWholly)
{
    Bytes bad = sim::encode_frame(4, {1});
    // The third argument spoils the CRC but leaves the framing whole, so the reader gives one
    // BadCrc result instead of waiting for more.
    Bytes spoiled = sim::encode_frame(4, {1}, true);
    EXPECT_NE(bad, spoiled);
    std::vector<FrameReader::Result> out;
    FrameReader r;
    r.feed(spoiled.data(), spoiled.size(), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, FrameReader::Kind::BadCrc);
}

TEST(SimFrameReader, TakesFramesSplitAnywhereAndUnstuffs)
{
    Bytes wire = hx("F5 01 5C FF 5C FF E9 FF 06 03 0C 00 00 34 32 FF");
    // Cuts 0 and 16 leave one feed empty. Cut 3 parts the escape 5C from its FF: the reader must
    // remember the escape between feeds, or it would take that data byte for the end of the frame.
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        FrameReader r;
        std::vector<FrameReader::Result> out;
        r.feed(wire.data(), cut, out);
        r.feed(wire.data() + cut, wire.size() - cut, out);
        ASSERT_EQ(out.size(), 2u) << cut;
        EXPECT_EQ(out[0].kind, FrameReader::Kind::Ok);
        EXPECT_EQ(out[0].frame.code, 245);
        EXPECT_EQ(out[0].frame.data, Bytes{0xFF});
        EXPECT_EQ(out[1].frame.code, 6);
        EXPECT_EQ(out[1].frame.data, hx("0C 00 00"));
    }
}

TEST(SimFrameReader, ReportsBadInputAndKeepsGoing)
{
    struct Case {
        std::string name;
        Bytes wire;
        std::vector<FrameReader::Kind> kinds;
    };
    // 0x11 is neither the escape nor the terminator, so all 400 bytes count as one frame. It must
    // give a single TooLong, with the rest skipped up to the FF.
    Bytes too_long(400, 0x11);
    too_long.push_back(0xFF);
    // Garbage before a good frame costs one BadLength, and the frame behind it is still recovered.
    // Terminators with nothing between them give no result at all.
    const Case cases[] = {
        {"wrong CRC", hx("06 03 0C 00 00 34 33 FF"), {FrameReader::Kind::BadCrc}},
        {"length byte too large", hx("06 09 0C 00 00 34 32 FF"), {FrameReader::Kind::BadLength}},
        {"too short", hx("06 FF"), {FrameReader::Kind::BadLength}},
        {"over-long", too_long, {FrameReader::Kind::TooLong}},
        {"garbage glued to a good frame", hx("AA BB 06 03 0C 00 00 34 32 FF"),
         {FrameReader::Kind::BadLength, FrameReader::Kind::Ok}},
        {"lone terminators", hx("FF FF"), {}},
    };
    for (const Case& c : cases) {
        FrameReader r;
        std::vector<FrameReader::Result> out;
        r.feed(c.wire.data(), c.wire.size(), out);
        // A good frame behind the bad input is still taken.
        Bytes good = hx("12 01 0B C5 63 FF");
        r.feed(good.data(), good.size(), out);
        // The extra one is the good frame fed last; it shows that no bad input leaves the reader
        // stuck.
        ASSERT_EQ(out.size(), c.kinds.size() + 1) << c.name;
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(out[i].kind, c.kinds[i]) << c.name;
        EXPECT_EQ(out.back().kind, FrameReader::Kind::Ok) << c.name;
        EXPECT_EQ(out.back().frame.code, 18) << c.name;
    }
}

TEST(SimFrameReader, DropsAHalfFrame)
{
    FrameReader r;
    std::vector<FrameReader::Result> out;
    Bytes half = hx("06 03 0C");
    r.feed(half.data(), half.size(), out);
    EXPECT_TRUE(r.has_partial());
    // Dropping is not silent: the unfinished bytes are reported as one Stale result, and the
    // reader is empty again.
    r.drop_partial(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, FrameReader::Kind::Stale);
    EXPECT_FALSE(r.has_partial());
}

TEST(SimHex, ParsesSeparatorsAndRejectsOddText)
{
    Bytes b;
    EXPECT_TRUE(sim::parse_hex("7c44:F4,74 50", b));
    EXPECT_EQ(sim::hex(b), "7C 44 F4 74 50");
    EXPECT_FALSE(sim::parse_hex("7C4", b));
    // Four digits in all, but a separator may not split the two digits of a byte.
    EXPECT_FALSE(sim::parse_hex("7C 4 4", b));
    EXPECT_FALSE(sim::parse_hex("zz", b));
}

// The simulated interface's answers to the implant tools' requests: impedance, temporary pacing,
// the implant clock and the patient record kept in the implant.
#include "sim/families.h"
#include "sim/frame.h"
#include "sim/interface_model.h"

#include <gtest/gtest.h>

#include <algorithm>

using sim::Bytes;
using sim::Frame;
using sim::InterfaceModel;

namespace {

InterfaceModel model(int family, int serial = -1)
{
    sim::Implant im;
    std::string error;
    EXPECT_TRUE(sim::make_implant(family, serial, {}, im, error)) << error;
    return InterfaceModel(im);
}

// Status, length and data of the reply, or "none".
std::string reply(InterfaceModel& m, std::uint8_t code, const Bytes& data)
{
    auto o = m.handle(Frame{code, data});
    if (!o.reply)
        return "none";
    // The length byte is computed here from the data size, which must stay below 256 to fit. Read
    // "04 02 64 20" as status 4, two data bytes, the echoed request code 100 and one value.
    Bytes b{o.reply->code, static_cast<std::uint8_t>(o.reply->data.size())};
    b.insert(b.end(), o.reply->data.begin(), o.reply->data.end());
    return sim::hex(b);
}

// The identity takes indexes 0 to 7, with the serial bytes at 6 and 7, so ops begins at index 8.
// The tests that patch a byte by index rely on this.
Bytes head(const InterfaceModel& m, Bytes ops)
{
    const auto& im = m.implant();
    Bytes b{39, 3, 3, 5, 3, im.model_id(), im.sn_hi(), im.sn_lo()};
    b.insert(b.end(), ops.begin(), ops.end());
    return b;
}

// The first argument is a copy, so the caller's bytes stay as they were and calls can be nested.
Bytes with(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(SimImpedance, AnswersTheChannelsAskedForByGroup)
{
    InterfaceModel m = model(28);
    // Three different raw values make the reply show which channel was answered: a request for the
    // ventricle alone must bring back 0x20.
    m.implant().impedance_raw = {0x10, 0x20, 0x30};
    // Atrial, ventricular and LV blocks, each twice, then 83 2 3.
    Bytes three = head(m, {1, 1, 1, 244, 138, 13, 16, 138, 13, 16, 137, 13, 16, 137, 13, 16, 136, 13, 16, 136,
                           13, 16, 83, 2, 3});
    EXPECT_EQ(reply(m, 100, three), "04 04 64 10 20 30");
    Bytes vent = head(m, {1, 1, 1, 244, 137, 13, 16, 137, 13, 16, 83, 2, 1});
    EXPECT_EQ(reply(m, 100, vent), "04 02 64 20");
    // One channel is asked for but the last byte claims two. The count has to agree with the
    // blocks, otherwise the answer is refusal 69 (0x45).
    Bytes wrong_count = head(m, {1, 1, 1, 244, 137, 13, 16, 137, 13, 16, 83, 2, 2});
    EXPECT_EQ(reply(m, 100, wrong_count), "05 02 64 45");
    Bytes single_block = head(m, {1, 1, 1, 244, 137, 13, 16, 83, 2, 1});
    EXPECT_EQ(reply(m, 100, single_block), "05 02 64 45");

    // No raw values are set on the remaining models, so 0x78 and 0x82 are the values a new implant
    // starts with.
    InterfaceModel d = model(5);
    Bytes dual = head(d, {1, 1, 1, 244, 170, 3, 1, 5, 1, 6, 16, 54, 9, 0, 163, 16, 83, 2, 2});
    EXPECT_EQ(reply(d, 100, dual), "04 03 64 78 82");
    InterfaceModel s = model(1);
    Bytes single = head(s, {1, 1, 1, 244, 170, 3, 1, 5, 1, 6, 16, 54, 9, 0, 163, 16, 83, 2, 1});
    EXPECT_EQ(reply(s, 100, single), "04 02 64 78");
    // The blocks equal those of the accepted single request; the changed count alone causes the
    // refusal, as this implant has one channel to report.
    Bytes single_asks_two = head(s, {1, 1, 1, 244, 170, 3, 1, 5, 1, 6, 16, 54, 9, 0, 163, 16, 83, 2, 2});
    EXPECT_EQ(reply(s, 100, single_asks_two), "05 02 64 45");
    InterfaceModel r = model(25);
    Bytes rr = head(r, {1, 1, 1, 244, 170, 3, 1, 5, 1, 6, 1, 1, 1, 244, 54, 13, 16, 138, 13, 16, 138, 13, 16, 83,
                        2, 2});
    EXPECT_EQ(reply(r, 100, rr), "04 03 64 78 82");
}

TEST(SimTempPacing, StartRunsUntilTheEndRequest)
{
    InterfaceModel m = model(21);
    // The rate 204 is sent twice, at indexes 13 and 18 of the whole request. The start is answered
    // with status 3 and a trailing 1, not with the status 4 that the end request gets.
    Bytes start = head(m, {1, 2, 1, 244, 164, 204, 3, 1, 5, 1, 204, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 54, 3, 1,
                           5, 1, 6, 16, 54, 3, 1, 5, 1, 6, 13, 6, 36});
    EXPECT_EQ(reply(m, 25, start), "03 02 19 01");
    EXPECT_TRUE(m.temp_pacing());
    EXPECT_EQ(m.temp_rate(), 204);
    EXPECT_EQ(reply(m, 26, {12, 0, 0}), "04 01 1A");
    EXPECT_FALSE(m.temp_pacing());

    InterfaceModel o = model(12);  // the atrium is not a choice here
    Bytes atrium = head(o, {1, 2, 1, 244, 164, 159, 3, 1, 5, 1, 159, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 54, 3, 1,
                            5, 1, 6, 16, 54, 3, 1, 5, 1, 6, 13, 6, 36});
    EXPECT_EQ(reply(o, 25, atrium), "05 02 19 45");
    EXPECT_FALSE(o.temp_pacing());
    Bytes other = atrium;
    // The copy still holds the atrial choice that was just refused with 45. Getting 4F (79)
    // instead shows that the identity is checked before the contents.
    other[6] ^= 1;  // another implant
    EXPECT_EQ(reply(o, 25, other), "05 02 19 4F");
}

// Every family paces on the start and reports it; each ends on its own end request only (29 on
// the dual-chamber, VDD and CRT families, 26 on the others), and a stop the interface makes
// itself carries its reason after the echo.
TEST(SimTempPacing, EveryFamilyPacesAndEndsWithItsOwnCode)
{
    const int dual_end[] = {5, 6, 7, 8, 10};
    for (int f : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30}) {
        const bool dual = std::find(std::begin(dual_end), std::end(dual_end), f) != std::end(dual_end);
        // Family 5, for example, must end with 29 and have 26 refused; family 2 is the reverse.
        const std::uint8_t mine = dual ? 29 : 26, other = dual ? 26 : 29;
        InterfaceModel m = model(f);
        Bytes start = head(m, {1, 2, 1, 244, 165, 44, 3, 1, 5, 1, 44, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 54, 3,
                               1, 5, 1, 6, 16, 54, 3, 1, 5, 1, 6, 13, 6, 36});
        EXPECT_EQ(reply(m, 25, start), "03 02 19 01") << f;
        EXPECT_TRUE(m.temp_pacing()) << f;
        EXPECT_EQ(m.temp_rate(), 44) << f;
        // A refused end request must leave pacing on, which the next check confirms before the
        // right code is sent. For family 5 this reply is "05 02 1A 45".
        EXPECT_EQ(reply(m, other, {12, 0, 0}), "05 02 " + sim::hex(Bytes{other}) + " 45") << f;
        EXPECT_TRUE(m.temp_pacing()) << f;
        EXPECT_EQ(reply(m, mine, {12, 0, 0}), "04 01 " + sim::hex(Bytes{mine})) << f;
        EXPECT_FALSE(m.temp_pacing()) << f;
    }
}

TEST(SimClock, SetThenReadAndFamiliesWithoutClock)
{
    InterfaceModel m = model(16);
    // The six clock bytes lie at indexes 17 to 22, after the 8 identity bytes and 9 of command.
    // The read below returns them in the same order, so its length byte is 7: the echo and six
    // values.
    Bytes set = head(m, {1, 1, 1, 244, 210, 1, 6, 1, 244, 7, 12, 14, 5, 3, 26, 3, 6, 4, 17, 6, 1, 1, 1, 244, 54, 3,
                         1, 5, 1, 6});
    EXPECT_EQ(reply(m, 97, set), "04 01 61");
    Bytes read = head(m, {1, 1, 1, 244, 209, 2, 6});
    EXPECT_EQ(reply(m, 98, read), "04 07 62 07 0C 0E 05 03 1A");
    Bytes bad = set;
    bad[21] = 13;  // month 13
    EXPECT_EQ(reply(m, 97, bad), "05 02 61 45");

    // The same kind of read request is refused with 69 on a family that has no clock.
    InterfaceModel old = model(12);
    EXPECT_EQ(reply(old, 98, head(old, {1, 1, 1, 244, 209, 2, 6})), "05 02 62 45");
}

TEST(SimPatientRecord, BlocksAreWrittenAndReadBack)
{
    InterfaceModel m = model(7);
    Bytes block(17);
    // Values 0xA0 to 0xB0 are all different, so a shifted or reordered byte would show in the
    // comparison.
    for (int k = 0; k < 17; ++k)
        block[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(0xA0 + k);
    Bytes write = with(with(head(m, {1, 1, 1, 244, 220, 1, 17, 1, 244}), block),
                       {3, 17, 4, 17, 17, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6});
    EXPECT_EQ(reply(m, 4, write), "04 01 04");
    // Operation 217 reads back what 220 wrote. The length 0x12 is 18: the echoed code and the 17
    // bytes of the block.
    EXPECT_EQ(reply(m, 1, head(m, {1, 1, 1, 244, 217, 2, 17})), "04 12 01 " + sim::hex(block));
    // Operation 216 reads another block, which must still be all zeros: the write may not spill
    // into it.
    EXPECT_EQ(reply(m, 1, head(m, {1, 1, 1, 244, 216, 2, 17})), "04 12 01 " + sim::hex(Bytes(17, 0)));
    // The block fills indexes 17 to 33, and its length is repeated at 35, 37 and 38. Changing the
    // last of these is enough for a refusal.
    write[38] = 16;  // a wrong repeated block length
    EXPECT_EQ(reply(m, 4, write), "05 02 04 45");
}

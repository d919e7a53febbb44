// The simulated interface's threshold steps (request 27) and its next/end requests.
#include "sim/families.h"
#include "sim/frame.h"
#include "sim/interface_model.h"

#include <gtest/gtest.h>

using sim::Bytes;
using sim::Frame;
using sim::InterfaceModel;

namespace {

// A failed make_implant is reported with its error text but does not stop the test, because
// EXPECT_TRUE carries on; later mismatches then follow from that first failure.
InterfaceModel model(int family)
{
    sim::Implant im;
    std::string error;
    EXPECT_TRUE(sim::make_implant(family, -1, {}, im, error)) << error;
    return InterfaceModel(im);
}

// Status and data of the reply ("4 27", "5 27 69"), or "none".
std::string reply(InterfaceModel& m, std::uint8_t code, const Bytes& data)
{
    auto o = m.handle(Frame{code, data});
    if (!o.reply)
        return "none";
    std::string s = std::to_string(o.reply->code);
    for (std::uint8_t b : o.reply->data)
        s += " " + std::to_string(b);
    return s;
}

// A first step: header, n parameter bytes (0x11 each), common and group tail.
Bytes first_step(const InterfaceModel& m, std::uint8_t op, int n, const Bytes& rest)
{
    // The step comes to 22 + n + rest.size() bytes: 17 of header, the n parameters, 5 of common
    // tail, then rest. The count n stands three times, at index 14 and twice in the common tail,
    // so all three must change together.
    const auto& im = m.implant();
    const auto un = static_cast<std::uint8_t>(n);
    Bytes d{39, 3, 3, 5, 3, im.model_id(), im.sn_hi(), im.sn_lo(), 1, 1, 1, 244, op, 1, un, 1, 244};
    d.insert(d.end(), static_cast<std::size_t>(n), 0x11);
    Bytes tail{3, un, 4, 17, un};
    tail.insert(tail.end(), rest.begin(), rest.end());
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

const Bytes kSingleRest{1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 139, 3, 1, 5, 1, 6, 40, 16, 139, 3, 1, 5, 1, 6, 6, 47};
const Bytes kNext{12, 0, 0};
const Bytes kEnd{13, 16, 0};

Bytes one_value(std::uint8_t reg, std::uint8_t value, bool plus)
{
    // Byte 11 makes register, value and itself add up to 256: register 45 with value 20 gives 191.
    // A test that alters the register or the value in place must recompute it.
    Bytes d{16, reg, 1, 1, 1, 244, value, 1, 1, 1, 244, static_cast<std::uint8_t>(256 - reg - value),
            3, 1, 5, 1, 6, 40, 16, 139};
    // The plus tail has 4 bytes against 7, so the whole step is 24 bytes instead of 27.
    const Bytes end = plus ? Bytes{2, 1, 6, 18} : Bytes{3, 1, 5, 1, 6, 6, 18};
    d.insert(d.end(), end.begin(), end.end());
    return d;
}

TEST(SimThreshold, ARunOnASingleChamberImplant)
{
    InterfaceModel m = model(2);
    // With 7 parameters and the 27 bytes of kSingleRest the length is 22 + 7 + 27 = 56.
    const Bytes start = first_step(m, 116, 7, kSingleRest);
    ASSERT_EQ(start.size(), 56u);
    // A one-value step before any first step is refused.
    EXPECT_EQ(reply(m, 27, one_value(45, 20, false)), "5 27 69");
    EXPECT_EQ(reply(m, 27, start), "4 27");
    EXPECT_TRUE(m.threshold_running());
    // Each one-value step needs a next request before it.
    EXPECT_EQ(reply(m, 27, one_value(45, 20, false)), "5 27 69");
    EXPECT_EQ(reply(m, 6, kNext), "4 6");
    EXPECT_EQ(reply(m, 27, one_value(45, 20, false)), "4 27");
    EXPECT_EQ(m.threshold_value(), 20);
    // The accepted first step counts as one and the accepted one-value step as the second; the two
    // refused attempts add nothing.
    EXPECT_EQ(m.threshold_steps(), 2);
    EXPECT_EQ(reply(m, 6, kEnd), "4 6");
    EXPECT_FALSE(m.threshold_running());
}

TEST(SimThreshold, RefusesAWrongStep)
{
    InterfaceModel m = model(2);
    Bytes other = first_step(m, 116, 7, kSingleRest);
    // Index 7 is the low serial byte. A wrong identity is answered with 79, apart from the 69
    // given for wrong contents.
    other[7] ^= 1;  // another serial
    EXPECT_EQ(reply(m, 27, other), "5 27 79");
    Bytes pointer = first_step(m, 116, 7, kSingleRest);
    pointer.back() = 48;
    EXPECT_EQ(reply(m, 27, pointer), "5 27 69");
    // Operation 90 is refused for this family, while family 25 below starts with it.
    EXPECT_EQ(reply(m, 27, first_step(m, 90, 7, kSingleRest)), "5 27 69");
    ASSERT_EQ(reply(m, 27, first_step(m, 116, 7, kSingleRest)), "4 27");
    ASSERT_EQ(reply(m, 6, kNext), "4 6");
    Bytes check = one_value(23, 5, false);
    // For register 23 and value 5 the check byte is 228; flipping its lowest bit makes it 229, so
    // the sum is no longer 256.
    check[11] ^= 1;
    EXPECT_EQ(reply(m, 27, check), "5 27 69");
    EXPECT_EQ(reply(m, 27, one_value(99, 5, false)), "5 27 69");
}

TEST(SimThreshold, PlusFamilyWithItsChamberAndShorterStep)
{
    InterfaceModel m = model(21);
    const Bytes lv = first_step(m, 116, 24, {16, 55, 3, 1, 5, 1, 6, 40, 16, 139, 2, 1, 6, 54});
    ASSERT_EQ(lv.size(), 60u);
    EXPECT_EQ(reply(m, 27, lv), "4 27");
    ASSERT_EQ(reply(m, 6, kNext), "4 6");
    EXPECT_EQ(reply(m, 27, one_value(23, 6 | 64, false)), "5 27 69");  // the older families' tail
    // The refusal just above did not use up the next request, so this step passes without another
    // one.
    EXPECT_EQ(reply(m, 27, one_value(23, 6 | 64, true)), "4 27");
    EXPECT_EQ(reply(m, 27, one_value(23, 5 | 64, true)), "5 27 69");  // the next was used up
    Bytes bad = lv;
    // Index 47 is the second byte of the family's own part: 17 of header, 24 parameters and 5 of
    // common tail come before it. It turns 55 into 56.
    bad[17 + 24 + 6] = 56;
    EXPECT_EQ(reply(m, 27, bad), "5 27 69");
}

TEST(SimThreshold, ShortStepOfTheSingleChamberRateResponsiveFamilies)
{
    InterfaceModel m = model(25);
    const Bytes start =
        first_step(m, 90, 11, {1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 91, 2, 1, 40, 16, 91, 2, 1, 6, 48});
    ASSERT_EQ(start.size(), 54u);
    EXPECT_EQ(reply(m, 27, start), "4 27");
    ASSERT_EQ(reply(m, 6, kNext), "4 6");
    // This form has 17 bytes, with the register at index 2 and the value at index 9, where the
    // checks below expect to find 23 and 173.
    const Bytes step{13, 16, 23, 2, 1, 1, 1, 1, 244, 173, 40, 16, 91, 2, 1, 6, 11};
    EXPECT_EQ(reply(m, 27, step), "4 27");
    EXPECT_EQ(m.threshold_register(), 23);
    EXPECT_EQ(m.threshold_value(), 173);
    EXPECT_EQ(reply(m, 27, one_value(23, 5, false)), "5 27 69");
}

TEST(SimThreshold, DualRateResponsiveFirstStep)
{
    InterfaceModel m = model(12);
    // The length is 22 + 15 + 20 = 57. This tail goes straight from the first group to 40, without
    // the 16, 139 pair that kSingleRest has before its second group.
    const Bytes start = first_step(m, 116, 15, {1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 40, 16, 139, 3, 1, 5, 1, 6, 6, 48});
    ASSERT_EQ(start.size(), 57u);
    EXPECT_EQ(reply(m, 27, start), "4 27");
}

}  // namespace

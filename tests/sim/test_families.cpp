// The family table as the simulated implant uses it.
#include "sim/families.h"
#include "sim/implant.h"

#include <gtest/gtest.h>

TEST(SimFamilies, SerialRangesFollowTheIdentificationRule)
{
    struct Case {
        int family, serial;
        bool fits;
    };
    // Most rows sit on either side of a limit. Family 2 has two ranges, one ending at 7999 and one
    // from 10001 to 19999. Families 5 and 10 interlock: 41000 and 42000 belong to 5, while 41999
    // belongs to 10.
    const Case cases[] = {
        {1, 50000, false}, {1, 50001, true},  {2, 7999, true},   {2, 8000, false},  {2, 10000, false},
        {2, 10001, true},  {2, 19999, true},  {2, 20000, false}, {3, 20001, true},  {3, 30000, false},
        {4, 30001, true},  {4, 40000, false}, {5, 41000, true},  {5, 41001, false}, {5, 42000, true},
        {10, 41000, false}, {10, 41999, true}, {9, 9999, true},  {9, 10000, false}, {28, 0, true},
        {28, 65535, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::serial_fits(*sim::find_family(c.family), c.serial), c.fits) << c.family << " " << c.serial;
}

TEST(SimFamilies, EveryFamilyHasAConsistentRow)
{
    for (int code : sim::family_codes()) {
        const sim::Family& f = *sim::find_family(code);
        EXPECT_TRUE(sim::serial_fits(f, f.default_serial)) << code;
        // The power-on image must cover both the interrogation read and the parameter bytes, so
        // the longer sets its size: family 2 reads 9 bytes and has 7 parameter bytes, giving 9.
        EXPECT_EQ(f.power_on.size(), std::max<std::size_t>(f.read_count, f.param_bytes)) << code;
        EXPECT_LE(f.read_count, sim::kImageBytes) << code;
    }
    // An unknown code gives null, so a caller must check before it dereferences the result.
    EXPECT_EQ(sim::find_family(14), nullptr);
    EXPECT_EQ(sim::find_family(0), nullptr);
}

TEST(SimFamilies, ModelIdsAndInterrogationReads)
{
    struct Case {
        int family, model_id, op, count, n;
    };
    // The model id may differ from the family code (family 2 reports 14). In these rows the read
    // is one to three bytes longer than the parameters.
    const Case cases[] = {
        {2, 14, 156, 9, 7},   {9, 46, 156, 14, 12}, {11, 9, 156, 12, 10}, {6, 26, 156, 12, 11},
        {10, 6, 156, 12, 11}, {24, 24, 28, 16, 15}, {30, 30, 28, 14, 11}, {16, 16, 28, 25, 24},
    };
    for (const Case& c : cases) {
        const sim::Family& f = *sim::find_family(c.family);
        EXPECT_EQ(f.model_id, c.model_id) << c.family;
        EXPECT_EQ(f.read_op, c.op) << c.family;
        EXPECT_EQ(f.read_count, c.count) << c.family;
        EXPECT_EQ(f.param_bytes, c.n) << c.family;
    }
}

TEST(SimImplant, GivenImageOverlaysThePowerOnImage)
{
    sim::Implant im;
    std::string error;
    // 4660 is 0x1234, hence the two serial bytes below. The three given bytes replace elements 0
    // to 2 only.
    ASSERT_TRUE(sim::make_implant(28, 4660, {1, 2, 3}, im, error)) << error;
    EXPECT_EQ(im.sn_hi(), 0x12);
    EXPECT_EQ(im.sn_lo(), 0x34);
    EXPECT_EQ(im.image[0], 1);
    EXPECT_EQ(im.image[3], 116);   // power-on byte kept
    EXPECT_EQ(im.image[24], 143);  // battery byte kept
    im.power_on_reset();
    // The reset drops the given bytes too: element 0 goes from 1 back to 124.
    EXPECT_EQ(im.image[0], 124);

    // Each call fails for its own reason: unknown family, serial number of another family, image
    // too long.
    EXPECT_FALSE(sim::make_implant(14, -1, {}, im, error));
    EXPECT_FALSE(sim::make_implant(10, 1234, {}, im, error)) << "1234 identifies family 5";
    EXPECT_FALSE(sim::make_implant(28, -1, std::vector<std::uint8_t>(26, 0), im, error));
}

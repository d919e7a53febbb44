// Requests and replies of the simulated interface, without the pseudo-terminal.
#include "sim/families.h"
#include "sim/frame.h"
#include "sim/interface_model.h"

#include <gtest/gtest.h>

using sim::Bytes;
using sim::Frame;
using sim::InterfaceModel;

namespace {

// A bad hex string only marks the test as failed, since EXPECT does not stop it. The function
// still returns whatever was parsed, and the failing text is printed with the failure.
Bytes hx(const std::string& s)
{
    Bytes b;
    EXPECT_TRUE(sim::parse_hex(s, b)) << s;
    return b;
}

// With serial -1 the implant gets a serial that depends on its family. The tests below count on
// those values: 1234 for families 12, 13, 25 and 28, but 8500 for family 9.
InterfaceModel model(int family, int serial = -1)
{
    sim::Implant im;
    std::string error;
    EXPECT_TRUE(sim::make_implant(family, serial, {}, im, error)) << error;
    return InterfaceModel(im);
}

// The request as the application puts it on the wire, decoded by the simulator's reader.
Frame from_wire(const std::string& wire)
{
    // The text must hold exactly one whole frame, including its CRC and the closing FF. If the
    // reader yields nothing, at(0) throws and the test fails there instead of reading past the end
    // of an empty vector.
    Bytes w = hx(wire);
    sim::FrameReader r;
    std::vector<sim::FrameReader::Result> out;
    r.feed(w.data(), w.size(), out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(out.at(0).kind, sim::FrameReader::Kind::Ok) << wire;
    return out.at(0).frame;
}

// The reply on the wire, or "none".
std::string answer(InterfaceModel& m, const Frame& request)
{
    // The reply is encoded again as wire bytes, so a comparison with this string also covers the
    // CRC and the escaping. Use reply_plain() where only the content matters.
    auto o = m.handle(request);
    return o.reply ? sim::hex(sim::encode_frame(o.reply->code, o.reply->data)) : "none";
}

// The reply's code and data, without CRC, or "none".
std::string reply_plain(InterfaceModel& m, std::uint8_t code, const Bytes& data)
{
    // The frame goes straight to the model without passing the wire reader, so no CRC is needed.
    // The second byte of the result is the data length: code 4 with the single data byte 6 gives
    // "04 01 06".
    auto o = m.handle(Frame{code, data});
    if (!o.reply)
        return "none";
    Bytes b{o.reply->code, static_cast<std::uint8_t>(o.reply->data.size())};
    b.insert(b.end(), o.reply->data.begin(), o.reply->data.end());
    return sim::hex(b);
}

// Always 13 data bytes, with the model id at index 5. The reset test relies on that index when it
// swaps in another id.
Bytes interrogation(std::uint8_t id, std::uint8_t op, std::uint8_t count)
{
    return {39, 2, 3, 5, 1, id, 1, 1, 1, 244, op, 2, count};
}

// The parameter count n appears three times, once ahead of the parameters and twice in the closing
// group, all taken from params.size(). The result is 32 + n bytes long, so 12 parameters give 44.
// The serial goes high byte first: 8500 becomes 33, 52.
Bytes programming(std::uint8_t id, int serial, const Bytes& params)
{
    auto n = static_cast<std::uint8_t>(params.size());
    Bytes d{39, 3, 3, 5, 3, id, static_cast<std::uint8_t>(serial >> 8), static_cast<std::uint8_t>(serial & 255),
            1, 1, 1, 244, 99, 1, n, 1, 244};
    d.insert(d.end(), params.begin(), params.end());
    Bytes tail{3, n, 4, 17, n, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6};
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

// Eight bytes that open the requests addressed to one implant. The id sits at index 5 and the low
// serial byte at index 7, which the marker test flips.
Bytes address3(std::uint8_t id, int serial)
{
    return {39, 3, 3, 5, 3, id, static_cast<std::uint8_t>(serial >> 8), static_cast<std::uint8_t>(serial & 255)};
}

// The left operand is taken by value, so appending changes a copy and the caller's bytes stay as
// they were.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// An accepted request is answered with code 4, whose first data byte repeats the request code. A
// refusal has code 5, the same echo and then one reason byte.
TEST(SimInterface, AnswersTheInterfaceRequests)
{
    InterfaceModel m = model(25);
    EXPECT_EQ(answer(m, from_wire("06 03 0C 00 00 34 32 FF")), sim::hex(sim::encode_frame(4, {6})));
    EXPECT_EQ(reply_plain(m, 6, {12, 0, 0}), "04 01 06");
    EXPECT_EQ(reply_plain(m, 18, {11}), "04 01 12");
    EXPECT_EQ(reply_plain(m, 14, {11}), "04 05 0E 03 0C 04 D2");  // model 3, version 12, serial 1234
    // 19 hex is model id 25, and 04 D2 is serial 1234, high byte first.
    EXPECT_EQ(reply_plain(m, 2, {39, 2, 3}), "04 04 02 19 04 D2");
}

// The gain lives in the model between requests, so the order of these calls matters. It starts at
// 2: request 21 takes it to 1, then 0, and holds it there. Request 20 brings it back to 1, then 2,
// and again it goes no further.
TEST(SimInterface, GainStepsWithinZeroToTwo)
{
    InterfaceModel m = model(25);
    EXPECT_EQ(reply_plain(m, 21, {44, 242}), "04 02 15 01");
    EXPECT_EQ(reply_plain(m, 21, {44, 242}), "04 02 15 00");
    EXPECT_EQ(reply_plain(m, 21, {44, 242}), "04 02 15 00");
    EXPECT_EQ(reply_plain(m, 20, {44, 241}), "04 02 14 01");
    EXPECT_EQ(reply_plain(m, 20, {44, 241}), "04 02 14 02");
    EXPECT_EQ(reply_plain(m, 20, {44, 241}), "04 02 14 02");
}

TEST(SimInterface, InterrogationOfAnotherModelIsRefusedWithO)
{
    InterfaceModel m = model(28);
    // The application's first interrogation carries family 25's identification byte.
    EXPECT_EQ(answer(m, Frame{1, interrogation(25, 28, 14)}), "05 02 01 4F 5C FF DC FF");
}

TEST(SimInterface, Family28NominalInterrogationReply)
{
    // Serial 0x1234 makes both serial bytes easy to spot in the reply. Its length 1D is 29: the
    // request code, the model id, two serial bytes and 25 image bytes.
    InterfaceModel m = model(28, 0x1234);
    EXPECT_EQ(reply_plain(m, 1, from_wire("01 0D 27 02 03 05 01 1C 01 01 01 F4 1C 02 19 E4 C0 FF").data),
              "04 1D 01 1C 12 34 "
              "7C 44 F4 74 50 62 54 14 11 0F 08 47 14 63 0A 16 06 00 A8 07 25 4B 42 14 8F");
}

TEST(SimInterface, InterrogationReadsTheCountOfTheModel)
{
    struct Case {
        int family;
        std::uint8_t op, count;
        std::string image;
    };
    // In each row the count equals the number of image bytes expected back. The operation is 156
    // or 28 depending on the family.
    const Case cases[] = {
        {2, 156, 9, "58 0F D0 00 B0 28 42 32 00"},
        {4, 156, 9, "58 0C 10 0B B0 28 42 32 00"},
        {9, 156, 14, "58 0F D0 00 B0 28 42 32 C3 32 B4 1E 32 00"},
        {11, 156, 12, "5B 0F 10 00 B0 28 42 2D 04 0F 32 00"},
        {5, 156, 12, "65 55 49 BB F6 30 36 9F 20 20 00 80"},
        {6, 156, 12, "65 65 49 33 F6 30 36 9F 20 20 30 34"},
        {10, 156, 12, "65 55 49 DD F6 21 36 9F 20 20 00 80"},
        {24, 28, 16, "7C 44 50 D0 50 62 54 94 C9 0F 08 47 14 63 00 8F"},
        {25, 28, 14, "5A D0 40 01 08 01 0E 2C 2C 0A 04 90 00 00"},
        {19, 28, 25, "54 44 F4 74 50 62 54 14 11 0F 08 47 14 63 0A 16 06 00 A8 07 25 4B 42 14 8F"},
    };
    for (const Case& c : cases) {
        InterfaceModel m = model(c.family);
        const auto& im = m.implant();
        // The id comes from the implant because it need not equal the family number: family 9
        // answers to id 46.
        auto o = m.handle(Frame{1, interrogation(im.model_id(), c.op, c.count)});
        // This ends the whole test on a missing reply, since the lines after it read through
        // o.reply. The remaining rows are then not run.
        ASSERT_TRUE(o.reply) << c.family;
        EXPECT_EQ(o.reply->code, 4) << c.family;
        EXPECT_EQ(sim::hex(o.reply->data),
                  sim::hex(Bytes{1, im.model_id(), im.sn_hi(), im.sn_lo()} + hx(c.image)))
            << c.family;
        // A request with another operation or count is not this model's interrogation.
        EXPECT_EQ(reply_plain(m, 1, interrogation(im.model_id(), c.op, c.count + 1)), "05 02 01 45") << c.family;
    }
}

TEST(SimInterface, ProgrammingStoresTheBytesThatInterrogationReturns)
{
    InterfaceModel m = model(9);  // n = 12, read 14: two battery bytes follow the parameters
    // The parameters include FF and 5C, the two values that need escaping on the wire, to show
    // that they are stored as plain data.
    Bytes params = hx("01 02 03 04 05 06 07 08 09 5C FF 0C");
    Bytes req = programming(46, 8500, params);
    ASSERT_EQ(req.size(), 44u);  // L 44
    EXPECT_EQ(reply_plain(m, 4, req), "04 01 04");
    auto o = m.handle(Frame{1, interrogation(46, 156, 14)});
    ASSERT_TRUE(o.reply);
    // Skips the request code, the id and the two serial bytes. What remains is the 12 programmed
    // bytes followed by 32 00, which are still the power-on values.
    EXPECT_EQ(sim::hex(Bytes(o.reply->data.begin() + 4, o.reply->data.end())),
              "01 02 03 04 05 06 07 08 09 5C FF 0C 32 00");
}

// A wrong address is refused with 4F and a wrong shape with 45. The four refused requests come
// first, so that the image can be compared with the power-on set before the one good request
// changes it.
TEST(SimInterface, ProgrammingIsCheckedAgainstTheImplant)
{
    InterfaceModel m = model(28, 4660);
    Bytes p24(24, 7);
    EXPECT_EQ(reply_plain(m, 4, programming(28, 4661, p24)), "05 02 04 4F") << "another serial";
    EXPECT_EQ(reply_plain(m, 4, programming(21, 4660, p24)), "05 02 04 4F") << "another model";
    EXPECT_EQ(reply_plain(m, 4, programming(28, 4660, Bytes(15, 7))), "05 02 04 45") << "wrong count";
    Bytes broken = programming(28, 4660, p24);
    // The last byte of a good request is 6. Changing it alone shows that the fixed bytes after the
    // parameters are checked too.
    broken.back() = 7;
    EXPECT_EQ(reply_plain(m, 4, broken), "05 02 04 45") << "wrong closing group";
    EXPECT_EQ(sim::hex(m.implant().image), sim::hex(sim::power_on_image(*sim::find_family(28))));
    EXPECT_EQ(reply_plain(m, 4, programming(28, 4660, p24)), "04 01 04");
    EXPECT_EQ(sim::hex(Bytes(m.implant().image.begin(), m.implant().image.begin() + 24)), sim::hex(p24));
    EXPECT_EQ(m.implant().image[24], 143) << "the battery byte is not programmed";
}

TEST(SimInterface, UrgentProgrammingBothForms)
{
    // Unaddressed form, as family 28 sends it: the implant takes its power-on set.
    InterfaceModel plus = model(28);
    // Fills the parameters with 1 first, so that a return to the power-on set can be told from an
    // image that never changed.
    ASSERT_EQ(reply_plain(plus, 4, programming(28, 1234, Bytes(24, 1))), "04 01 04");
    Frame fixed = from_wire("0B 1E 10 4B 01 01 01 F4 4C 01 01 01 F4 36 03 01 25 43 16 05 01 06 06 1B 1E 01 05 01 06 "
                            "13 00 00 28 8A FF");
    EXPECT_EQ(answer(plus, fixed), sim::hex(sim::encode_frame(4, {11})));
    EXPECT_EQ(sim::hex(plus.implant().image), sim::hex(sim::power_on_image(*sim::find_family(28))));

    // Addressed form of family 12: L 45, the n = 15 bytes stored.
    InterfaceModel dr = model(12);
    Bytes params = hx("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    // Built by hand because programming() cannot produce it: this form has the model id but no
    // serial, and its closing group has 15 where programming() writes 17. The size is 15 + 15 + 15
    // = 45.
    Bytes req = Bytes{39, 3, 3, 5, 1, 12, 1, 1, 1, 244, 99, 1, 15, 1, 244} + params +
                Bytes{3, 15, 4, 15, 15, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6};
    ASSERT_EQ(req.size(), 45u);
    EXPECT_EQ(reply_plain(dr, 11, req), "04 01 0B");
    EXPECT_EQ(sim::hex(Bytes(dr.implant().image.begin(), dr.implant().image.begin() + 15)), sim::hex(params));
    // Index 5 is the model id. With 24 there the request is still well formed, so the refusal is
    // 4F and not 45.
    req[5] = 24;
    EXPECT_EQ(reply_plain(dr, 11, req), "05 02 0B 4F");
}

TEST(SimInterface, ResetNeedsItsConfirmation)
{
    InterfaceModel m = model(25);
    // Programs every parameter to 3, which differs from the power-on value 5A of the first byte,
    // so the checks below can tell whether the reset has taken place.
    ASSERT_EQ(reply_plain(m, 4, programming(25, 1234, Bytes(11, 3))), "04 01 04");
    Bytes confirm = address3(25, 1234) +
                    Bytes{1, 1, 1, 244, 151, 3, 1, 5, 1, 151, 1, 1, 1, 244, 151, 3, 1, 5, 1, 6};
    EXPECT_EQ(reply_plain(m, 9, confirm), "05 02 09 45") << "no reset request before";
    // A reset request has code 10 and carries the same 13 data bytes as interrogation(25, 28, 14).
    Frame reset = from_wire(sim::hex(sim::encode_frame(10, hx("27 02 03 05 01 19 01 01 01 F4 1C 02 0E"))));
    EXPECT_EQ(reply_plain(m, 10, reset.data), "04 01 0A");
    EXPECT_EQ(m.implant().image[0], 3) << "nothing changes before the confirmation";
    EXPECT_EQ(reply_plain(m, 9, confirm), "04 01 09");
    EXPECT_EQ(sim::hex(m.implant().image), sim::hex(sim::power_on_image(*sim::find_family(25))));
    // The id at index 5 becomes 13, so the same reset request now addresses another model and is
    // refused.
    Bytes other = reset.data;
    other[5] = 13;
    EXPECT_EQ(reply_plain(m, 10, other), "05 02 0A 4F");
}

TEST(SimInterface, ActivityReadByFamilyLayout)
{
    InterfaceModel r13 = model(13);
    // Sets a value other than the 12 (0C) that family 28 reports below without being set, and
    // shows that zero is reported like any other reading.
    r13.set_activity(0);
    EXPECT_EQ(reply_plain(r13, 101, address3(13, 1234) + Bytes{1, 1, 1, 244, 122, 2, 2}), "04 02 65 00");
    // The address is right and only the bytes after it belong to the other layout, so the refusal
    // is 45.
    EXPECT_EQ(reply_plain(r13, 101, address3(13, 1234) + Bytes{16, 169, 2, 1}), "05 02 65 45");
    InterfaceModel plus = model(28);
    EXPECT_EQ(reply_plain(plus, 101, address3(28, 1234) + Bytes{16, 169, 2, 1}), "04 02 65 0C");
    // Here the layout is right but the serial is not, so the refusal is 4F.
    EXPECT_EQ(reply_plain(plus, 101, address3(28, 999) + Bytes{16, 169, 2, 1}), "05 02 65 4F");
}

TEST(SimInterface, MarkerOnAndOffByFamilyGroup)
{
    struct Case {
        int family;
        Bytes tail;
    };
    // The long tails differ in one byte, the eleventh: 4 for families 28 and 12, 3 for families 2
    // and 11. Family 25 has a shorter tail of its own.
    const Case cases[] = {
        {25, {40, 16, 60, 2, 1, 6, 9}},
        {28, {1, 1, 1, 244, 60, 7, 0, 10, 40, 8, 4, 9, 1, 137, 6, 17}},
        {12, {1, 1, 1, 244, 60, 7, 0, 10, 40, 8, 4, 9, 1, 137, 6, 17}},
        {2, {1, 1, 1, 244, 60, 7, 0, 10, 40, 8, 3, 9, 1, 137, 6, 17}},
        {11, {1, 1, 1, 244, 60, 7, 0, 10, 40, 8, 3, 9, 1, 137, 6, 17}},
    };
    for (const Case& c : cases) {
        InterfaceModel m = model(c.family);
        const auto& im = m.implant();
        Bytes on = address3(im.model_id(), im.serial) + c.tail;
        Bytes wrong = on;
        // Flipping the lowest bit of the last byte, 9 to 8 or 17 to 16, breaks only the tail. The
        // address stays right, and the marker must stay off.
        wrong.back() ^= 1;
        EXPECT_EQ(reply_plain(m, 17, wrong), "05 02 11 45") << c.family;
        EXPECT_FALSE(m.marker_on());
        EXPECT_EQ(reply_plain(m, 17, on), "04 01 11") << c.family;
        EXPECT_TRUE(m.marker_on());
        EXPECT_EQ(reply_plain(m, 24, {12, 0, 0}), "04 01 18") << c.family;
        EXPECT_FALSE(m.marker_on());
        on[7] ^= 1;  // serial low byte of another implant
        EXPECT_EQ(reply_plain(m, 17, on), "05 02 11 4F") << c.family;
    }
}

TEST(SimInterface, TemporaryPacingEndByFamily)
{
    // Each family accepts one of the two codes and refuses the other with 45: 26 (1A) for family
    // 28 and 29 (1D) for family 5.
    InterfaceModel plus = model(28);
    EXPECT_EQ(answer(plus, from_wire("1A 03 0C 00 00 45 BD FF")), sim::hex(sim::encode_frame(4, {26})));
    EXPECT_EQ(reply_plain(plus, 29, {12, 0, 0}), "05 02 1D 45");
    InterfaceModel dual = model(5);
    EXPECT_EQ(answer(dual, from_wire("1D 03 0C 00 00 91 DA FF")), sim::hex(sim::encode_frame(4, {29})));
    EXPECT_EQ(reply_plain(dual, 26, {12, 0, 0}), "05 02 1A 45");
}

// With the wand off, requests meant for the implant are refused with 64. With the implant absent
// they get no reply at all. Requests that the interface answers by itself work in both cases.
TEST(SimInterface, WandOffAndNoImplant)
{
    InterfaceModel m = model(25);
    m.set_wand_on(false);
    EXPECT_EQ(reply_plain(m, 1, interrogation(25, 28, 14)), "05 02 01 64");
    EXPECT_EQ(reply_plain(m, 2, {39, 2, 3}), "05 02 02 64");
    EXPECT_EQ(reply_plain(m, 14, {11}), "04 05 0E 03 0C 04 D2") << "the interface itself still answers";
    // The wand goes back on first, so that the silence below can come only from the absent
    // implant.
    m.set_wand_on(true);
    m.set_implant_present(false);
    EXPECT_EQ(reply_plain(m, 1, interrogation(25, 28, 14)), "none");
    EXPECT_EQ(reply_plain(m, 4, programming(25, 1234, Bytes(11, 0))), "none");
    EXPECT_EQ(reply_plain(m, 18, {11}), "04 01 12");
}

TEST(SimInterface, UnknownCodesAreIgnored)
{
    InterfaceModel m = model(25);
    for (std::uint8_t code : {0, 3, 5, 99, 200, 255})
        EXPECT_EQ(reply_plain(m, code, {1, 2, 3}), "none") << int(code);
    EXPECT_EQ(reply_plain(m, 14, {12}), "05 02 0E 45") << "known code, unknown data";
}

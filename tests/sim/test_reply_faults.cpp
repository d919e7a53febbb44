// The simulator's faulty replies, seen by an independent raw client on its pseudo-terminal: a
// reply shorter or longer than asked, split across two writes, after noise, delayed, a
// multi-frame reply with a damaged or missing later frame, an implant no family takes, and the
// request's own wire time before any answer.
#include "sim_fixture.h"

#include <gtest/gtest.h>

using wire::Bytes;
using wire::Frame;

namespace {

using Ms = std::chrono::milliseconds;

// Family 25, serial 1234 (04 D2), as the simulator holds it by default.
const Bytes kInterrogate25 = {39, 2, 3, 5, 1, 25, 1, 1, 1, 244, 28, 2, 14};

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes stat_read_25()
{
    const Bytes a{39, 3, 3, 5, 3, 25, 4, 210};
    return a + Bytes{1, 4, 1, 244, 53, 0, 16, 240, 2, 17, 13} + a + Bytes{1, 4, 1, 244, 53, 17, 16, 223, 2, 17, 13} +
           a + Bytes{1, 4, 1, 244, 53, 34, 17, 205, 2, 18};
}

// The frame that follows `prefix` in raw wire bytes, read by the test's own rules.
Frame frame_after(const Bytes& wire, std::size_t prefix)
{
    Bytes plain;
    bool esc = false;
    for (std::size_t i = prefix; i + 1 < wire.size(); ++i) {
        if (!esc && wire[i] == 0x5C) {
            esc = true;
            continue;
        }
        esc = false;
        plain.push_back(wire[i]);
    }
    Frame f;
    if (plain.size() >= 4 && plain[1] + 4u == plain.size()) {
        const std::uint16_t c = wire::crc(plain, plain.size() - 2);
        f.valid = plain[plain.size() - 2] == (c & 0xFF) && plain[plain.size() - 1] == (c >> 8);
        f.code = plain[0];
        f.data.assign(plain.begin() + 2, plain.end() - 2);
    }
    return f;
}

struct ShapeCase {
    const char* name;
    const char* control;
    int data_bytes;  // of the interrogation reply: echo, id, serial, 14 image bytes = 18 unfaulted
};

class SimReplyShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(SimReplyShape, OnlyTheNextReplyHasItsLengthChangedAndItsCrcStillFits)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command(GetParam().control);
    ASSERT_TRUE(s.log_has(std::string("control: ") + GetParam().control));
    auto r = s.ask(1, kInterrogate25);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->valid);
    EXPECT_EQ(r->code, 4);
    EXPECT_EQ(r->data.size(), std::size_t(GetParam().data_bytes));
    EXPECT_EQ(r->data[0], 1);
    r = s.ask(1, kInterrogate25);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data.size(), 18u) << "only the next reply";
}

INSTANTIATE_TEST_SUITE_P(Cases, SimReplyShape,
                         testing::Values(ShapeCase{"one_byte_short", "short-reply 1", 17},
                                         ShapeCase{"image_gone", "short-reply 14", 4},
                                         ShapeCase{"echo_kept", "short-reply 200", 1},
                                         ShapeCase{"two_bytes_long", "long-reply 2", 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimReplyFaults, NoiseGoesOutJustBeforeTheReply)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("noise 11 22 5C");
    ASSERT_TRUE(s.log_has("control: noise 11 22 5C"));
    s.client->clear();
    s.client->send(wire::request(14, {11}));
    // The noise has no terminator of its own: it arrives joined to the reply's frame.
    auto joined = s.client->wait_for([](const Frame& f) { return f.wire.size() > 3 && f.wire[0] == 0x11; }, 2000);
    ASSERT_TRUE(joined);
    EXPECT_FALSE(joined->valid);
    EXPECT_EQ(Bytes(joined->wire.begin(), joined->wire.begin() + 3), (Bytes{0x11, 0x22, 0x5C}));
    // The stray escape takes the status byte literally; the reply behind it is whole.
    const Frame reply = frame_after(joined->wire, 2);
    EXPECT_TRUE(reply.valid);
    EXPECT_EQ(reply.code, 4);
    EXPECT_EQ(reply.data, (Bytes{14, 3, 12, 4, 210}));
}

TEST(SimReplyFaults, ASplitReplyCompletesOnlyAfterItsPause)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("split-reply 300");
    ASSERT_TRUE(s.log_has("control: split-reply 300"));
    const auto sent = wire::Clock::now();
    auto r = s.ask(1, kInterrogate25, 3000);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->valid) << "nothing is written between its two parts";
    EXPECT_EQ(r->data.size(), 18u);
    EXPECT_GE(r->at - sent, Ms(300));
    EXPECT_TRUE(s.log_has("split after"));
}

TEST(SimReplyFaults, ADelayHoldsBackTheRepliesOfOneRequestCodeOnly)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("delay 14 400");
    ASSERT_TRUE(s.log_has("control: delay 14 400"));
    auto sent = wire::Clock::now();
    auto r = s.ask(14, {11}, 3000);
    ASSERT_TRUE(r);
    EXPECT_GE(r->at - sent, Ms(400));
    sent = wire::Clock::now();
    r = s.ask(14, {11}, 3000);
    ASSERT_TRUE(r);
    EXPECT_GE(r->at - sent, Ms(400)) << "the delay stays until it is taken back";
    // Another request code is answered as usual: well before the delay would have passed.
    r = s.ask(1, kInterrogate25, 3000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data[0], 1);
    s.command("delay 14 0");
    ASSERT_TRUE(s.log_has("control: delay 14 0"));
    EXPECT_TRUE(s.ask(14, {11}));
}

// "delay-next": only the next reply of that code waits; the implant has acted on the request
// at once; the log says when each reply has gone out whole.
TEST(SimReplyFaults, ADelayOfTheNextReplyHoldsBackThatReplyOnly)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("delay-next 1 600");
    ASSERT_TRUE(s.log_has("control: delay-next 1 600"));
    auto sent = wire::Clock::now();
    s.client->clear();
    s.client->send(wire::request(1, kInterrogate25));
    ASSERT_TRUE(s.log_has("rx 01"));
    EXPECT_TRUE(s.log_has("delayed 600 ms, once"));
    EXPECT_EQ(s.log_text().find("reply to request 01 on the wire"), std::string::npos) << "not out yet";
    auto r = s.client->wait_for(wire::is_reply, 3000);
    ASSERT_TRUE(r);
    EXPECT_GE(r->at - sent, Ms(600));
    EXPECT_TRUE(s.log_has("reply to request 01 on the wire"));
    sent = wire::Clock::now();
    r = s.ask(1, kInterrogate25, 3000);
    ASSERT_TRUE(r);
    EXPECT_LT(r->at - sent, Ms(500)) << "the next reply goes out as usual";
}

// "bits E MASK V": only the bits of the mask change.
TEST(SimReplyFaults, BitsOfAnImageElementAreSetAndTheOthersKept)
{
    RunningSim s(options_for(7, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("element 24 200");
    s.command("bits 24 63 33");
    s.command("image");
    const std::string line = s.printed_line();
    // Elements 19..: 65 55 49 33 F6, then element 24: 0xC8 with its low six bits 33 = 0xE1.
    EXPECT_NE(line.find("image 65 55 49 33 F6 E1 "), std::string::npos) << line;
    s.command("bits 44 1 1");
    EXPECT_TRUE(s.log_has("control: bits 44 1 1 : not understood"));
}

struct StatFrameCase {
    const char* name;
    const char* control;
    std::vector<bool> valid;  // of the frames that arrive, in order
    std::vector<int> statuses;
};

class SimStatFrames : public testing::TestWithParam<StatFrameCase> {};

TEST_P(SimStatFrames, TheLaterFrameIsSpoiledOrLeftOut)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command(GetParam().control);
    ASSERT_TRUE(s.log_has(std::string("control: ") + GetParam().control));
    s.client->clear();
    s.client->send(wire::request(7, stat_read_25()));
    std::vector<Frame> frames;
    for (;;) {
        auto f = s.client->wait_for(
            [](const Frame& x) { return x.wire.size() > 2 && (x.wire[0] == 3 || x.wire[0] == 4); }, 2000);
        ASSERT_TRUE(f);
        frames.push_back(*f);
        if (f->wire[0] == 4)
            break;
    }
    ASSERT_EQ(frames.size(), GetParam().valid.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].valid, GetParam().valid[k]) << k;
        EXPECT_EQ(int(frames[k].wire[0]), GetParam().statuses[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimStatFrames,
    testing::Values(StatFrameCase{"second_damaged", "stat-frame 2 damage", {true, false, true}, {3, 3, 4}},
                    StatFrameCase{"third_damaged", "stat-frame 3 damage", {true, true, false}, {3, 3, 4}},
                    StatFrameCase{"second_left_out", "stat-frame 2 drop", {true, true}, {3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimReplyFaults, AnImplantWithAnIdentificationByteOfItsOwn)
{
    RunningSim s(options_for(25, 1234));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("id-byte 99");
    s.command("image");
    EXPECT_EQ(s.printed_line().rfind("family 25 model_id 99 serial 1234", 0), 0u);
    auto r = s.ask(1, kInterrogate25);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 5);
    EXPECT_EQ(r->data, (Bytes{1, 79})) << "addressed to an implant that is not there";
    r = s.ask(2, {39, 2, 3});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data, (Bytes{2, 99, 4, 210}));
    s.command("id-byte 0");
    r = s.ask(1, kInterrogate25);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 4);
}

TEST(SimReplyFaults, NoReplyBeforeTheRequestHasCrossedTheWire)
{
    sim::Options o = options_for(25, 1234);
    o.immediate = true;
    o.latency_min_ms = o.latency_max_ms = 0;
    RunningSim s(o);
    ASSERT_TRUE(s.opened()) << s.error();
    // A programming request of 60 bytes takes 31 ms at 19200 baud, 10 bits a byte.
    Bytes params(11, 0);
    Bytes d{39, 3, 3, 5, 3, 25, 4, 210, 1, 1, 1, 244, 99, 1, 11, 1, 244};
    d = d + params + Bytes{3, 11, 4, 17, 11, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6};
    const Bytes request = wire::request(4, d);
    const auto wire_time = std::chrono::microseconds(request.size() * 10 * 1000000 / 19200);
    s.client->clear();
    const auto sent = wire::Clock::now();
    s.client->send(request);
    auto r = s.client->wait_for(wire::is_reply, 2000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data[0], 4);
    EXPECT_GE(r->at - sent, wire_time);
}

// "drop-reply-to CODE": only the next reply to that request code is dropped; others go out.
TEST(SimReplyFaults, TheReplyToOneCodeIsDropped)
{
    RunningSim s(options_for(5, 4660));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("drop-reply-to 14");
    ASSERT_TRUE(s.log_has("control: drop-reply-to 14", 10000));
    EXPECT_TRUE(s.ask(2, {39, 2, 3})) << "another code is answered";
    EXPECT_FALSE(s.ask(14, {11}, 400)) << "the reply to 14 is dropped";
    EXPECT_TRUE(s.ask(14, {11})) << "only that one";
}

}  // namespace

// The simulator in-process on its pseudo-terminal, driven by an independent raw client.
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using wire::Bytes;
using wire::Frame;

namespace {

// Data of an interrogation request in the client's own byte type. The client adds the code, CRC
// and end byte when it sends, so these 13 bytes are the content only.
Bytes interrogation(std::uint8_t id, std::uint8_t op, std::uint8_t count)
{
    return {39, 2, 3, 5, 1, id, 1, 1, 1, 244, op, 2, count};
}

// Addressed to one implant by id and serial, high byte first: 4660 becomes 12 34 hex. The length
// is 32 bytes plus the parameters, and the count n must agree in all three places where it stands.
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

// Leaves out the CRC and the escaping, so the expected strings show only code, length and data.
// Whether the CRC was right is checked separately through the frame's valid flag.
std::string plain(const Frame& f)
{
    Bytes b{f.code, static_cast<std::uint8_t>(f.data.size())};
    b.insert(b.end(), f.data.begin(), f.data.end());
    return wire::to_hex(b);
}

bool is_event_data(const Frame& f, const Bytes& data) { return f.code == 8 && f.data == data; }

// The device is still streaming valid pairs.
void expect_streaming(RunningSim& s)
{
    // Frames already received are thrown away first, or an old pair could pass for a stream that
    // has in fact stopped. The ASSERT lines here return only from this helper: the calling test is
    // marked as failed but goes on.
    s.client->clear();
    auto p = s.client->wait_for(wire::is_packet, 2000);
    ASSERT_TRUE(p) << "no ECG packet";
    EXPECT_TRUE(p->valid);
    // Takes the very next frame instead of waiting for a marker, so the check also proves that
    // nothing comes between the two halves of a pair.
    auto m = s.client->next(2000);
    ASSERT_TRUE(m);
    EXPECT_TRUE(wire::is_marker(*m));
    EXPECT_TRUE(m->valid);
}

}  // namespace

TEST(SimPty, DeviceIsRawAndStreamsValidPairs)
{
    sim::Options o = options_for(25);
    // With false the fixture starts without a client, which this test creates itself further down.
    // The terminal mode can then be read before a client has touched it.
    RunningSim s(o, false);
    ASSERT_TRUE(s.opened()) << s.error();
    {
        // As the simulator left it, before any client sets its own mode.
        int fd = ::open(s.device().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(::tcgetattr(fd, &t), 0);
        // Echo would return the simulator's own bytes to it as input, line mode would hold data
        // back until a newline, and ISIG would turn some byte values into signals.
        EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
        // Output processing could expand a 0A inside a frame to 0D 0A.
        EXPECT_FALSE(t.c_oflag & OPOST);
        // Frames hold binary data, so 0D must not be changed to 0A; it is the length byte of an
        // interrogation, for example. IXON would swallow 11 and 13 hex as flow control, and both
        // occur in marker frames.
        EXPECT_FALSE(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON));
        ::close(fd);
    }
    // If the simulator saw that first open, it must have seen the close too before the next
    // client comes, or it would go on with what it was sending the first one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The simulator may have missed so short an open altogether. Then there is no close to wait
    // for, and requiring one would fail the test for no reason.
    if (s.log_text().find("a client opened the device") != std::string::npos) {
        ASSERT_TRUE(s.log_has("the client closed the device"));
    }
    s.client = std::make_unique<wire::Client>(s.device());
    ASSERT_TRUE(s.client->ok());

    // The first bytes a new client reads start a whole pair: nothing stale waits for it.
    auto first = s.client->next(2000);
    ASSERT_TRUE(first);
    EXPECT_TRUE(wire::is_packet(*first)) << wire::to_hex(first->wire);

    int pairs = 0;
    auto start = wire::Clock::now();
    while (wire::Clock::now() - start < std::chrono::milliseconds(1000)) {
        auto f = s.client->next(1000);
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->valid) << wire::to_hex(f->wire);
        // The packet was already read above, so the loop normally begins with that pair's marker.
        // That frame needs only to be valid; from then on each packet must be followed by its
        // marker.
        if (wire::is_packet(*f)) {
            ++pairs;
            auto m = s.client->next(1000);
            ASSERT_TRUE(m);
            EXPECT_TRUE(m->valid);
            EXPECT_EQ(wire::to_hex(m->wire), "07 02 35 00 ED 41 FF") << "idle marker frame";
        }
    }
    // About ten a second at the 100 ms period; loose bounds only.
    EXPECT_GE(pairs, 3);
    EXPECT_LE(pairs, 14);
}

TEST(SimPty, ConfiguredPeriodShowsInThePairCount)
{
    sim::Options o = options_for(25);
    // 400 ms gives about five pairs in the two seconds measured. The bounds of 2 and 7 leave room
    // for a slow host and still exclude the default period.
    o.period_ms = 400;
    RunningSim s(o);
    ASSERT_TRUE(s.opened()) << s.error();
    int pairs = 0;
    auto start = wire::Clock::now();
    while (wire::Clock::now() - start < std::chrono::milliseconds(2000))
        if (auto f = s.client->next(500); f && wire::is_packet(*f))
            ++pairs;
    EXPECT_GE(pairs, 2);
    EXPECT_LE(pairs, 7);  // at 100 ms it would be about 20
}

TEST(SimPty, RepliesOfTheExamplesComeWithAStreamPair)
{
    RunningSim s(options_for(28, 0x1234));
    ASSERT_TRUE(s.opened()) << s.error();

    s.client->clear();
    // Taken before the send, so the measured time also includes the sending and cannot come out
    // shorter than the simulator's own delay.
    auto sent = wire::Clock::now();
    // Sent as literal wire bytes, so the request's CRC is fixed by the test and not worked out by
    // the client's code.
    s.client->send(wire::from_hex("0E 01 0B C7 55 FF"));
    auto version = s.client->wait_for(wire::is_reply);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->valid);
    EXPECT_EQ(plain(*version), "04 05 0E 03 0C 04 D2");
    EXPECT_GE(version->at - sent, std::chrono::milliseconds(9)) << "replies wait at least the set latency";
    auto after = s.client->next(1000);
    ASSERT_TRUE(after);
    EXPECT_TRUE(wire::is_packet(*after)) << "a stream pair follows the reply";

    auto refused = s.ask(1, interrogation(25, 28, 14));
    ASSERT_TRUE(refused);
    // Compares the raw wire bytes: the FF in the CRC arrives as 5C FF, and the FF after DC ends
    // the frame.
    EXPECT_EQ(wire::to_hex(refused->wire), "05 02 01 4F 5C FF DC FF");

    auto reply = s.ask(1, interrogation(28, 28, 25));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->valid);
    EXPECT_EQ(plain(*reply),
              "04 1D 01 1C 12 34 7C 44 F4 74 50 62 54 14 11 0F 08 47 14 63 0A 16 06 00 A8 07 25 4B 42 14 8F");

    struct Case {
        std::uint8_t code;
        Bytes data;
        std::string reply;
    };
    // The rows share one simulator and their order matters. Code 21 lowers the gain from 2 to 1
    // before code 20 raises it again, and the confirmation with code 9 is accepted only after the
    // reset request with code 10.
    const Case cases[] = {
        {6, {12, 0, 0}, "04 01 06"},
        {18, {11}, "04 01 12"},
        {2, {39, 2, 3}, "04 04 02 1C 12 34"},
        {21, {44, 242}, "04 02 15 01"},
        {20, {44, 241}, "04 02 14 02"},
        {101, {39, 3, 3, 5, 3, 28, 0x12, 0x34, 16, 169, 2, 1}, "04 02 65 0C"},
        {26, {12, 0, 0}, "04 01 1A"},
        {10, {39, 2, 3, 5, 1, 28, 1, 1, 1, 244, 28, 2, 14}, "04 01 0A"},
        {9, {39, 3, 3, 5, 3, 28, 0x12, 0x34, 1, 1, 1, 244, 151, 3, 1, 5, 1, 151, 1, 1, 1, 244, 151, 3, 1, 5, 1, 6},
         "04 01 09"},
        {11, wire::from_hex("10 4B 01 01 01 F4 4C 01 01 01 F4 36 03 01 25 43 16 05 01 06 06 1B 1E 01 05 01 06 13 00 00"),
         "04 01 0B"},
        {24, {12, 0, 0}, "04 01 18"},
    };
    for (const Case& c : cases) {
        auto r = s.ask(c.code, c.data);
        ASSERT_TRUE(r) << int(c.code);
        EXPECT_TRUE(r->valid) << int(c.code);
        EXPECT_EQ(plain(*r), c.reply) << int(c.code);
    }
}

TEST(SimPty, ProgrammingThenInterrogationReturnsTheProgrammedBytes)
{
    RunningSim s(options_for(28, 4660));
    ASSERT_TRUE(s.opened()) << s.error();
    Bytes params;
    // The parameters run 20, 21, 22, 23, 24, FF, 5C, 27 and so on up to 37 hex. FF and 5C must
    // survive the escaping in both directions.
    for (int i = 0; i < 24; ++i)
        params.push_back(static_cast<std::uint8_t>(i == 5 ? 0xFF : i == 6 ? 0x5C : 0x20 + i));  // stuffed bytes too
    auto ok = s.ask(4, programming(28, 4660, params));
    ASSERT_TRUE(ok);
    EXPECT_EQ(plain(*ok), "04 01 04");
    auto r = s.ask(1, interrogation(28, 28, 25));
    ASSERT_TRUE(r);
    // Four leading bytes plus 25 image bytes. This must stay an ASSERT, because the lines below
    // index up to 28.
    ASSERT_EQ(r->data.size(), 29u);
    EXPECT_EQ(wire::to_hex(Bytes(r->data.begin() + 4, r->data.begin() + 28)), wire::to_hex(params));
    EXPECT_EQ(r->data[28], 143) << "battery byte unchanged";
    s.command("image");
    std::string line = s.printed_line();
    // rfind with position 0 looks only at the start of the line, so this is a prefix test. It
    // shows that the image command prints the stored bytes without their escapes.
    EXPECT_EQ(line.rfind("family 28 model_id 28 serial 4660 image 20 21 22 23 24 FF 5C 27", 0), 0u) << line;
}

TEST(SimPty, EventCommandsPutEventFramesBehindAPair)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    struct Case {
        std::string command;
        Bytes data;
    };
    // The two urgent-result rows show that the command takes its number in decimal and in hex: 16
    // stays 16, and 0x20 becomes 32.
    const Case cases[] = {
        {"key interrogate", {6}},       {"key program", {12}},      {"urgent-result 16", {75, 16}},
        {"urgent-result 0x20", {75, 32}}, {"marker-off-event", {40, 17}}, {"link-trouble", {40, 27}},
    };
    for (const Case& c : cases) {
        s.client->clear();
        s.command(c.command);
        Frame before;
        // The predicate also records: each frame that is not an event is kept in before, so when
        // the wait ends it holds the frame that came just ahead of the event.
        auto ev = s.client->wait_for([&](const Frame& f) {
            if (wire::is_event(f))
                return true;
            before = f;
            return false;
        });
        ASSERT_TRUE(ev) << c.command;
        EXPECT_TRUE(ev->valid) << c.command;
        EXPECT_EQ(wire::to_hex(ev->data), wire::to_hex(c.data)) << c.command;
        EXPECT_TRUE(wire::is_marker(before)) << c.command << ": the event follows a marker frame";
    }
}

TEST(SimPty, MarkerFramesCarryEventsWhileTheMarkerIsOn)
{
    sim::Options o = options_for(28);
    // 150 beats a minute is one every 400 ms, so a marker frame with events comes soon after the
    // marker is turned on.
    o.heart_rate = 150;
    RunningSim s(o);
    ASSERT_TRUE(s.opened()) << s.error();
    // The bytes 4, 210 are serial 1234, since 4 * 256 + 210 = 1234.
    auto on = s.ask(17, {39, 3, 3, 5, 3, 28, 4, 210, 1, 1, 1, 244, 60, 7, 0, 10, 40, 8, 4, 9, 1, 137, 6, 17});
    ASSERT_TRUE(on);
    EXPECT_EQ(plain(*on), "04 01 11");
    // An idle marker frame has just two data bytes, 35 00, so a longer one carries events. The
    // size test also makes the indexing of data[2] below valid.
    auto busy = s.client->wait_for([](const Frame& f) { return wire::is_marker(f) && f.data.size() > 2; });
    ASSERT_TRUE(busy) << "no marker events within the wait";
    EXPECT_TRUE(busy->valid);
    EXPECT_EQ(busy->data[0], 0x51);
    EXPECT_TRUE(busy->data[2] == 0x13 || busy->data[2] == 0x14) << "paced events";
    // The events stand ahead of the two bytes that an idle frame consists of, so 35 is now the
    // last byte but one.
    EXPECT_EQ(busy->data[busy->data.size() - 2], 0x35);

    s.command("events sensed");
    s.command("rate 100");
    auto sensed = s.client->wait_for([](const Frame& f) {
        // The size must be tested first: an idle frame has no data[2].
        return wire::is_marker(f) && f.data.size() > 2 && (f.data[2] == 0x11 || f.data[2] == 0x12);
    });
    ASSERT_TRUE(sensed) << "no sensed events after the command";
    EXPECT_FALSE(s.log_text().find("not understood") != std::string::npos);

    // The interface's own marker-off event ends them too.
    s.command("marker-off-event");
    // Waits for the event itself before clearing. Marker frames that were sent earlier may still
    // carry events and must not count in the loop below.
    ASSERT_TRUE(s.client->wait_for([](const Frame& f) { return is_event_data(f, {40, 17}); }));
    s.client->clear();
    for (int i = 0; i < 5; ++i) {
        auto f = s.client->wait_for(wire::is_marker);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->data.size(), 2u);
    }
}

TEST(SimPty, ControlCommandsChangeTheAnswers)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    const Bytes ask25 = interrogation(25, 28, 14);

    s.command("wand off");
    auto r = s.ask(1, ask25);
    ASSERT_TRUE(r);
    EXPECT_EQ(plain(*r), "05 02 01 64");
    s.command("wand on");

    s.command("implant off");
    // Silence is the expected result here, so the wait is cut to 400 ms. The stream check after it
    // shows that only the reply is missing and the simulator is still running.
    EXPECT_FALSE(s.ask(1, ask25, 400)) << "no implant: no reply";
    expect_streaming(s);
    s.command("implant on");

    s.command("bad-crc");
    r = s.ask(1, ask25);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->valid);
    // The code is still 4: the command damages the check but leaves the kind of reply as it was.
    EXPECT_EQ(r->code, 4);
    r = s.ask(1, ask25);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->valid) << "only the next reply is spoiled";

    // One reply goes out whole, the second is spoiled, the third is whole again.
    s.command("bad-crc-after 1");
    r = s.ask(1, ask25);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->valid) << "the first reply is whole";
    r = s.ask(1, ask25);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->valid) << "the second reply is spoiled";
    r = s.ask(1, ask25);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->valid) << "only that one";

    s.command("drop-reply");
    EXPECT_FALSE(s.ask(14, {11}, 400));
    r = s.ask(14, {11});
    ASSERT_TRUE(r) << "only the next reply is dropped";

    // Two replies go out, the third is dropped, the fourth goes out again.
    s.command("drop-reply-after 2");
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(s.ask(14, {11})) << k;
    EXPECT_FALSE(s.ask(14, {11}, 400)) << "the third reply is dropped";
    EXPECT_TRUE(s.ask(14, {11})) << "only that one";

    // 77 is 4D hex. Family 25 is asked with the layout that has 122 in it, not the one family 28
    // uses.
    s.command("activity 77");
    r = s.ask(101, {39, 3, 3, 5, 3, 25, 4, 210, 1, 1, 1, 244, 122, 2, 2});
    ASSERT_TRUE(r);
    EXPECT_EQ(plain(*r), "04 02 65 4D");

    // Swaps in family 12 with serial 777, which is 03 09 in bytes. Only the first four image bytes
    // are given; the rest come from the simulator, and the printed image is filled with zeros up
    // to 25 bytes.
    s.command("swap 12 777 01020304");
    s.command("image");
    EXPECT_EQ(s.printed_line(),
              "family 12 model_id 12 serial 777 image 01 02 03 04 50 62 54 94 C9 0F 08 47 14 63 00 8F "
              "00 00 00 00 00 00 00 00 00");
    r = s.ask(1, ask25);
    ASSERT_TRUE(r);
    EXPECT_EQ(plain(*r), "05 02 01 4F") << "the old implant is gone";
    r = s.ask(2, {39, 2, 3});
    ASSERT_TRUE(r);
    EXPECT_EQ(plain(*r), "04 04 02 0C 03 09");
    // Family 12 is read with a count of 16, so the nine zeros at the end of the printed image are
    // not sent. The length 14 hex is 4 + 16 = 20.
    r = s.ask(1, interrogation(12, 28, 16));
    ASSERT_TRUE(r);
    EXPECT_EQ(plain(*r), "04 14 01 0C 03 09 01 02 03 04 50 62 54 94 C9 0F 08 47 14 63 00 8F");

    s.command("element 34 0x90");  // the battery byte of family 12
    s.command("image");
    // The text up to and including "image " is 39 characters long for this family and serial.
    // Sixteen bytes as hex pairs with spaces between take 16 * 3 - 1 = 47. A serial with another
    // number of digits would move the start.
    EXPECT_EQ(s.printed_line().substr(39, 47), "01 02 03 04 50 62 54 94 C9 0F 08 47 14 63 00 90");
    s.command("element 44 1");
    EXPECT_TRUE(s.log_has("element 44 1 : not understood"));

    s.command("swap 10 1234");  // 1234 does not identify family 10: refused, implant kept
    s.command("image");
    // The printed line still begins with family 12, so a refused swap leaves the implant in place.
    EXPECT_EQ(s.printed_line().rfind("family 12 ", 0), 0u);
    EXPECT_NE(s.log_text().find("swap refused"), std::string::npos);

    s.command("no such command");
    s.command("help");
    EXPECT_EQ(s.printed_line(), "Control commands on standard input, one a line:");
    EXPECT_NE(s.log_text().find("not understood"), std::string::npos);
}

TEST(SimPty, StreamStopsAndStartsAndRepliesStillCome)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("stream stop");
    // The log line proves that the command has been taken. Without this wait the frames counted
    // below could come from a simulator that had not yet read it.
    ASSERT_TRUE(s.log_has("control: stream stop", 10000));
    // What was on its way before the stop still comes in; then the line stays quiet.
    int late = 0;
    // Ends after 250 ms of quiet, well over the default period of 100 ms, or at the tenth frame.
    // The counter goes up only when a frame has arrived, so a stream that never stops ends the
    // loop with late at 10.
    while (s.client->next(250) && ++late < 10) {
    }
    ASSERT_LT(late, 10) << "the stream goes on after the stop";
    EXPECT_FALSE(s.client->next(400)) << "no stream while stopped";
    auto r = s.ask(18, {11});
    ASSERT_TRUE(r);
    EXPECT_EQ(plain(*r), "04 01 12");
    // With the stream running a pair follows each reply; while it is stopped there must be none.
    EXPECT_FALSE(s.client->next(300)) << "the reply comes alone";
    s.command("key program");
    auto ev = s.client->next(1000);
    ASSERT_TRUE(ev) << "events go out at once while the stream is stopped";
    EXPECT_EQ(plain(*ev), "08 01 0C");
    s.command("stream start");
    expect_streaming(s);
}

// A simulator held up, as on a busy host, keeps the interface's own timing: the pairs due
// meanwhile come after it, each one period long by its stamps (0.5 ms ticks modulo 256), never
// one pair over the whole stretch, whose stamps would wrap past 128 ms and lose the time between.
TEST(SimPty, AHeldUpSimulatorSendsEveryPairItOwes)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    // Returns the time stamp at data[33] of the next packet, or -1 when none comes within two
    // seconds.
    const auto next_stamp = [&] {
        auto p = s.client->wait_for(wire::is_packet, 2000);
        return p ? int(p->data[33]) : -1;
    };
    // One stamp is taken before the hold, so that the stretch in which the simulator stands still
    // lies between the stamps compared.
    std::vector<int> stamps{next_stamp()};
    s.command("hold 450");
    // Twelve stamps give eleven gaps, more than the four or five periods that fall within a 450 ms
    // hold. The loop ends even if packets stop coming, because each timeout adds a -1.
    while (stamps.size() < 12)
        stamps.push_back(next_stamp());
    // Must come before the gaps are worked out: a -1 would go through the modulo below and give a
    // number that looks like a real gap.
    ASSERT_GE(*std::min_element(stamps.begin(), stamps.end()), 0);
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        // Adding 256 handles the wrap: from 250 to 194 is 194 - 250 + 256 = 200 ticks, which is
        // 100 ms. A single pair over the whole 450 ms would be 900 ticks and show as 132, outside
        // the range allowed.
        const int ticks = (stamps[i] - stamps[i - 1] + 256) % 256;
        EXPECT_TRUE(ticks >= 199 && ticks <= 201) << "pair " << i << ": " << ticks << " ticks";
    }
    EXPECT_TRUE(s.log_has("control: hold 450", 1000));
}

TEST(SimPty, BadInputIsLoggedAndIgnored)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    s.client->send(wire::from_hex("06 03 0C 00 00 34 33 FF"));    // wrong CRC
    // The second byte announces 55 data bytes, far more than are there, so this one is reported
    // for its length.
    s.client->send(wire::from_hex("13 37 00 AA 55 FF"));           // garbage
    s.client->send(wire::request(99, {1, 2, 3}));                  // unknown code
    // 300 bytes with no end byte among them; the FF sent next closes the over-long frame, so that
    // the half frame after it starts afresh.
    s.client->send(Bytes(300, 0x41));                              // over-long, then its end
    s.client->send({0xFF});
    // This has to be the last bad input. Until the half frame is dropped, the next bytes would be
    // joined to it, and the hanging 5C would act on the first of them.
    s.client->send(wire::from_hex("41 5C"));                       // a half frame, its escape hanging
    ASSERT_TRUE(s.log_has("rx 41 : incomplete frame, dropped", 10000)) << s.log_text();  // gone stale
    expect_streaming(s);
    auto r = s.ask(14, {11});
    ASSERT_TRUE(r);
    EXPECT_EQ(plain(*r), "04 05 0E 03 0C 04 D2");
    // The log is copied only after the good request has been answered, so it covers all the input
    // sent before it.
    std::string log = s.log_text();
    EXPECT_NE(log.find("rx 06 03 0C 00 00 34 33 : bad CRC, ignored"), std::string::npos) << log;
    EXPECT_NE(log.find("length does not match"), std::string::npos);
    EXPECT_NE(log.find("unknown request code"), std::string::npos);
    EXPECT_NE(log.find("over-long frame"), std::string::npos);
    EXPECT_NE(log.find("rx 0E 01 0B C7 55 : interface version"), std::string::npos);
}

TEST(SimPty, AClientThatComesBackGetsAFreshStream)
{
    RunningSim s(options_for(25));
    ASSERT_TRUE(s.opened()) << s.error();
    s.client->close();
    // The new client must not open the device until the simulator has noticed the close. Otherwise
    // it could be served what was still meant for the first one.
    ASSERT_TRUE(s.log_has("the client closed the device", 10000));
    wire::Client again(s.device());
    ASSERT_TRUE(again.ok());
    auto f = again.next(2000);
    ASSERT_TRUE(f);
    EXPECT_TRUE(wire::is_packet(*f)) << "stale bytes before the stream: " << wire::to_hex(f->wire);
    EXPECT_TRUE(f->valid);
}

TEST(SimPty, ImmediateRepliesComeAloneAndAtOnce)
{
    sim::Options o = options_for(25);
    o.immediate = true;
    // A long period keeps the stream out of the way: a frame within the next second can only be
    // the reply.
    o.period_ms = 3000;
    RunningSim s(o);
    ASSERT_TRUE(s.opened()) << s.error();
    // The fixture has just read the first pair; the next is 3 s away.
    s.client->send(wire::request(14, {11}));
    // Reads the next frame whatever it is, without filtering for replies, so a stream frame ahead
    // of the reply would fail the comparison.
    auto r = s.client->next(1000);
    ASSERT_TRUE(r);
    EXPECT_EQ(plain(*r), "04 05 0E 03 0C 04 D2");
    EXPECT_FALSE(s.client->next(300)) << "no stream pair rides with an immediate reply";
}

TEST(SimPty, WireRateCapsTheByteRate)
{
    sim::Options o = options_for(25);
    o.wire_rate = true;
    o.period_ms = 10;  // 46 bytes every 10 ms is more than 19200 baud carries
    RunningSim s(o);
    ASSERT_TRUE(s.opened()) << s.error();
    // Waits until the stream is running, so that the start-up time does not lower the measured
    // rate.
    ASSERT_TRUE(s.client->next(1000));
    std::size_t before = s.client->bytes_read();
    auto start = wire::Clock::now();
    while (wire::Clock::now() - start < std::chrono::milliseconds(1000))
        s.client->next(100);
    // The last read may run up to 100 ms past the second, so the rate is worked out from the time
    // that really passed.
    double secs = std::chrono::duration<double>(wire::Clock::now() - start).count();
    double rate = (s.client->bytes_read() - before) / secs;
    // At ten bits a byte on the line, 19200 baud is 1920 bytes a second. The 15 percent margin
    // allows 2208, still less than half of the 4600 that 46 bytes every 10 ms would make without
    // the cap.
    EXPECT_LE(rate, 1920 * 1.15) << "bytes per second";
    EXPECT_GT(rate, 0);
}

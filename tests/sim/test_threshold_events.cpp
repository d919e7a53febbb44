// The events a threshold test streams: frame layouts per family group, the chamber the test
// names, sensed beats from a chosen step on, and the controls that refuse a request or report
// temporary pacing.
#include "sim/heart.h"
#include "sim/interface_model.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

using sim::Bytes;
using sim::MarkerGroup;

namespace {

// The marker data of every 100 ms stretch over 10 s: each either idle or one event.
std::vector<Bytes> stretches(const sim::Heart& h, const sim::Heart::ThresholdEvents& t)
{
    std::vector<Bytes> out;
    for (int i = 0; i < 100; ++i)
        out.push_back(h.threshold_marker_data(i * 100.0, (i + 1) * 100.0, t));
    return out;
}

struct LayoutCase {
    MarkerGroup group;
    bool atrium;
    bool sensed;
    Bytes expected;  // with S standing for the event's stamp (0xEE here)
};

}  // namespace

TEST(SimThresholdEvents, OneFramePerBeatInTheGroupsLayout)
{
    // Layouts as the program's test decoder reads them: the event-byte families a time pair, a
    // second time pair and the event byte (data length 7); the others a lone time pair (4).
    const std::uint8_t S = 0xEE;
    const LayoutCase cases[] = {
        {MarkerGroup::SingleRate, false, true, {0x51, S, 0x51, S, 0x20, 0x35, 0x00}},
        {MarkerGroup::SingleRate, false, false, {0x51, S, 0x51, S, 0x10, 0x35, 0x00}},
        {MarkerGroup::SinglePlus, false, true, {0x51, S, 0x51, S, 0x20, 0x35, 0x00}},
        {MarkerGroup::SinglePlus, false, false, {0x51, S, 0x51, S, 0x40, 0x35, 0x00}},
        {MarkerGroup::DualPlus, true, true, {0x51, S, 0x51, S, 0x10, 0x35, 0x00}},
        {MarkerGroup::DualPlus, true, false, {0x51, S, 0x51, S, 0x30, 0x35, 0x00}},
        {MarkerGroup::DualPlus, false, true, {0x51, S, 0x51, S, 0x20, 0x35, 0x00}},
        {MarkerGroup::DualPlus, false, false, {0x51, S, 0x51, S, 0x40, 0x35, 0x00}},
        {MarkerGroup::Dual, false, true, {0x51, S, 0x35, 0x00}},
        {MarkerGroup::Single, true, false, {0x51, S, 0x35, 0x00}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.group) * 100 + c.atrium * 10 + c.sensed);
        sim::Heart h(60);  // a beat a second
        const auto all = stretches(h, {c.group, c.atrium, c.sensed});
        int events = 0;
        for (const Bytes& d : all) {
            if (d == Bytes{0x35, 0x00})
                continue;
            ++events;
            ASSERT_EQ(d.size(), c.expected.size());
            Bytes masked = d;
            masked[1] = S;
            if (d.size() == 7) {
                EXPECT_EQ(d[3], d[1]);
                masked[3] = S;
            }
            EXPECT_EQ(masked, c.expected);
        }
        EXPECT_EQ(events, 10);  // ten seconds at 60 bpm
    }
}

TEST(SimThresholdEvents, StampsAreTheBeatsOfTheTestedChamber)
{
    sim::Heart h(60);
    h.set_paced(true);  // AV delay 150 ms
    // The first atrial beat, then the ventricular beat that follows it.
    int at = -1;
    Bytes a, v;
    for (int i = 0; i < 20 && a.empty(); ++i) {
        a = h.threshold_marker_data(i * 100.0, (i + 1) * 100.0, {MarkerGroup::Dual, true, false});
        if (a.size() == 4)
            at = i;
        else
            a.clear();
    }
    ASSERT_GE(at, 0);
    for (int i = at; i < at + 5 && v.size() != 4; ++i)
        v = h.threshold_marker_data(i * 100.0, (i + 1) * 100.0, {MarkerGroup::Dual, false, false});
    ASSERT_EQ(v.size(), 4u);
    // 150 ms later, in 0.5 ms ticks.
    EXPECT_EQ(static_cast<std::uint8_t>(v[1] - a[1]), 300 % 256);
}

namespace {

Bytes opening_step(const sim::Implant& im, std::uint8_t chamber)
{
    // Family 28: 24 parameter bytes, the plus tail with its chamber code.
    Bytes d{39, 3, 3, 5, 3, im.model_id(), im.sn_hi(), im.sn_lo(), 1, 1, 1, 244, 116, 1, 24, 1, 244};
    d.insert(d.end(), im.image.begin(), im.image.begin() + 24);
    const Bytes tail{3, 24, 4, 17, 24, 16, chamber, 3, 1, 5, 1, 6, 40, 16, 139, 2, 1, 6, 54};
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

Bytes one_value_step(std::uint8_t reg, std::uint8_t value)
{
    return {16, reg, 1, 1, 1, 244, value, 1, 1, 1, 244, static_cast<std::uint8_t>(256 - reg - value),
            3, 1, 5, 1, 6, 40, 16, 139, 2, 1, 6, 18};
}

}  // namespace

TEST(SimThresholdEvents, TheStepsNameTheChamber)
{
    sim::Implant im;
    std::string error;
    ASSERT_TRUE(sim::make_implant(28, -1, {}, im, error)) << error;
    sim::InterfaceModel m(im);
    using C = sim::InterfaceModel::Chamber;
    const std::pair<std::uint8_t, C> openings[] = {{53, C::Atrium}, {54, C::Ventricle}, {55, C::LeftVentricle}};
    for (const auto& [code, chamber] : openings) {
        auto o = m.handle({27, opening_step(m.implant(), code)});
        ASSERT_TRUE(o.reply);
        EXPECT_EQ(o.reply->code, sim::kAccepted) << o.note;
        EXPECT_EQ(m.threshold_chamber(), chamber);
        // The parameter bytes the first step carried, as the program's checks read them back.
        EXPECT_EQ(m.threshold_params(), Bytes(m.implant().image.begin(), m.implant().image.begin() + 24));
    }
    // One-value steps: bit 7 the ventricle, bit 6 the left ventricle, neither the atrium.
    const std::pair<std::uint8_t, C> steps[] = {{0x85, C::Ventricle}, {0x45, C::LeftVentricle}, {0x05, C::Atrium}};
    for (const auto& [value, chamber] : steps) {
        ASSERT_EQ(m.handle({6, {12, 0, 0}}).reply->code, sim::kAccepted);
        auto o = m.handle({27, one_value_step(45, value)});
        EXPECT_EQ(o.reply->code, sim::kAccepted) << o.note;
        EXPECT_EQ(m.threshold_chamber(), chamber);
    }
}

TEST(SimThresholdEvents, RefuseNextRefusesOnceThenAnswersAgain)
{
    sim::Implant im;
    std::string error;
    ASSERT_TRUE(sim::make_implant(28, -1, {}, im, error)) << error;
    sim::InterfaceModel m(im);
    m.refuse_next(6, 78);
    auto o = m.handle({6, {13, 16, 0}});
    ASSERT_TRUE(o.reply);
    EXPECT_EQ(o.reply->code, sim::kRefused);
    EXPECT_EQ(o.reply->data, (Bytes{6, 78}));
    o = m.handle({6, {13, 16, 0}});
    EXPECT_EQ(o.reply->code, sim::kAccepted);
}

namespace {

// The marker frames of the stream over the pseudo-terminal, until one carries an event.
std::optional<wire::Frame> next_event_marker(RunningSim& s, int timeout_ms)
{
    auto deadline = wire::Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (wire::Clock::now() < deadline) {
        auto f = s.client->next(500);
        if (f && wire::is_marker(*f) && f->data.size() > 2)
            return f;
    }
    return std::nullopt;
}

}  // namespace

TEST(SimThresholdEvents, TheStreamCarriesTheTestsEventsWhileItRuns)
{
    RunningSim s(options_for(28));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("threshold-sensed-from 2");
    // No test, markers off: idle marker frames only.
    EXPECT_FALSE(next_event_marker(s, 1500));

    sim::Implant im;
    std::string error;
    ASSERT_TRUE(sim::make_implant(28, -1, {}, im, error)) << error;
    auto r = s.ask(27, opening_step(im, 53));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->code, 4);
    auto e = next_event_marker(s, 3000);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->data.size(), 7u);
    EXPECT_EQ(e->data[4], 0x30);  // atrial paced: step 1 comes before the sensed ones

    ASSERT_EQ(s.ask(6, {12, 0, 0})->code, 4);
    ASSERT_EQ(s.ask(27, one_value_step(26, 0x84))->code, 4);  // ventricular sensitivity, step 2
    e = next_event_marker(s, 3000);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->data[4], 0x20);  // ventricular sensed

    ASSERT_EQ(s.ask(6, {13, 16, 0})->code, 4);
    s.client->clear();
    EXPECT_FALSE(next_event_marker(s, 1500));
}

TEST(SimThresholdEvents, TempReportsPacing)
{
    RunningSim s(options_for(7));
    ASSERT_TRUE(s.opened()) << s.error();
    s.command("temp");
    EXPECT_EQ(s.printed_line(), "temp-pacing off rate 0");
    sim::Implant im;
    std::string error;
    ASSERT_TRUE(sim::make_implant(7, -1, {}, im, error)) << error;
    Bytes start{39, 3, 3, 5, 3, im.model_id(), im.sn_hi(), im.sn_lo(), 1, 2, 1, 244, 165, 25, 3, 1, 5, 1, 25,
                1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 54, 3, 1, 5, 1, 6, 16, 54, 3, 1, 5, 1, 6, 13, 6, 36};
    s.client->clear();
    s.client->send(wire::request(25, start));
    auto r = s.client->wait_for([](const wire::Frame& f) { return f.code == 3 && !f.data.empty() && f.data[0] == 25; },
                                2000);
    ASSERT_TRUE(r);
    s.command("temp");
    EXPECT_EQ(s.printed_line(), "temp-pacing on rate 25");
    s.command("refuse-next 29");
    r = s.ask(29, {12, 0, 0});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 5);
    s.command("temp");
    EXPECT_EQ(s.printed_line(), "temp-pacing on rate 25");
    EXPECT_EQ(s.ask(29, {12, 0, 0})->code, 4);
    s.command("temp");
    EXPECT_EQ(s.printed_line(), "temp-pacing off rate 25");
}

// The families told paced from sensed by the interval: paced beats come at the pacing interval
// a test sets, sensed ones at the heart's own; the event-byte families keep the heart's interval.
TEST(SimThresholdEvents, PacedBeatsAtTheSetPacingInterval)
{
    struct Case {
        MarkerGroup group;
        double interval_ms;
        int events;  // in ten seconds
    };
    const Case cases[] = {
        {MarkerGroup::Single, 1250, 8},
        {MarkerGroup::Dual, 2000, 5},
        {MarkerGroup::Single, 0, 20},  // 0: the heart's own (120 bpm)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval_ms);
        sim::Heart h(120);
        sim::Heart::ThresholdEvents t{c.group, false, false};
        t.interval_ms = c.interval_ms;
        int events = 0;
        for (const Bytes& d : stretches(h, t))
            events += d != Bytes{0x35, 0x00};
        EXPECT_EQ(events, c.events);
    }
}

namespace {

// A programming request: on families 5..8 and 10 the form every step of their threshold test,
// and its end, take.
Bytes programming(const sim::Implant& im, const Bytes& params)
{
    const auto n = static_cast<std::uint8_t>(params.size());
    Bytes d{39, 3, 3, 5, 3, im.model_id(), im.sn_hi(), im.sn_lo(), 1, 1, 1, 244, 99, 1, n, 1, 244};
    d.insert(d.end(), params.begin(), params.end());
    const Bytes tail{3, n, 4, 17, n, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6};
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

}  // namespace

// Families 5..8 and 10 step their test by programming, with the marker channel off: the
// interface reports the implant's beats as a test's from the first such programming on, in the
// chamber the programmed mode uses, counting the steps, until the marker channel is switched on
// or another implant comes. Other families' programming starts no test.
TEST(SimThresholdEvents, ATestThatStepsByProgrammingIsReportedAsATest)
{
    for (const int family : {5, 6, 7, 8, 10, 12, 2}) {
        SCOPED_TRACE(family);
        sim::Implant im;
        std::string error;
        ASSERT_TRUE(sim::make_implant(family, -1, {}, im, error)) << error;
        sim::InterfaceModel m(im);
        const bool by_programming = family <= 10 && family != 2;
        EXPECT_FALSE(m.test_report().on);
        const int n = m.implant().family->param_bytes;
        Bytes params(m.implant().image.begin(), m.implant().image.begin() + n);
        for (int step = 1; step <= 3; ++step) {
            auto o = m.handle({4, programming(m.implant(), params)});
            ASSERT_TRUE(o.reply);
            ASSERT_EQ(o.reply->code, sim::kAccepted) << o.note;
            const auto t = m.test_report();
            EXPECT_EQ(t.on, by_programming);
            EXPECT_EQ(t.steps, by_programming ? step : 0);
        }
        if (by_programming) {
            // The chamber follows the programmed mode (element 24): DDD, VDD the ventricle, AAI (mode
            // code 0) the atrium.
            EXPECT_FALSE(m.test_report().atrium);
            params[5] = static_cast<std::uint8_t>(params[5] & ~63);
            ASSERT_EQ(m.handle({4, programming(m.implant(), params)}).reply->code, sim::kAccepted);
            EXPECT_TRUE(m.test_report().atrium);
        }
        EXPECT_FALSE(m.threshold_running());  // no test request of its own
        // The marker channel on: the implant's ordinary marker frames again.
        const std::uint8_t four = family == 12 ? 4 : 3;
        const Bytes on{39, 3, 3, 5, 3, m.implant().model_id(), m.implant().sn_hi(), m.implant().sn_lo(),
                       1, 1, 1, 244, 60, 7, 0, 10, 40, 8, four, 9, 1, 137, 6, 17};
        auto o = m.handle({17, on});
        ASSERT_TRUE(o.reply);
        ASSERT_EQ(o.reply->code, sim::kAccepted) << o.note;
        EXPECT_FALSE(m.test_report().on);
        // Programmed while the channel runs: an ordinary programming.
        ASSERT_EQ(m.handle({4, programming(m.implant(), params)}).reply->code, sim::kAccepted);
        EXPECT_FALSE(m.test_report().on);
    }
}

/*
 * Derives an ECG curve and its event markers from one beat grid, anchor_ms_ + k * interval_ms_, so
 * the two stay in step. pair picks real or idle marker bytes and hands them to pair_with, which
 * samples wave over the stretch and joins the ECG frame and the marker frame.
 * threshold_marker_data builds other marker bytes that pair_with can carry just as well. Changing
 * the rate moves the grid, so stretches produced after set_rate follow the new spacing.
 */
#include "sim/heart.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr std::uint8_t kTimePair = 0x51;
// The two trailing marker bytes, as the idle frame carries them.
constexpr std::uint8_t kTrail0 = 0x35;
constexpr std::uint8_t kTrail1 = 0x00;
constexpr int kSamples = 33;

double bump(double t, double centre, double width, double height)
{
    double x = (t - centre) / width;
    return height * std::exp(-0.5 * x * x);
}

struct EventBytes {
    std::uint8_t atrial_paced, atrial_sensed, ventricular_paced, ventricular_sensed;
    bool dual;
};

EventBytes event_bytes(MarkerGroup g)
{
    switch (g) {
    case MarkerGroup::DualPlus:
    case MarkerGroup::Dual: return {0x13, 0x11, 0x14, 0x12, true};
    case MarkerGroup::SingleRate: return {0, 0, 0x10, 0x20, false};
    case MarkerGroup::Single:
    case MarkerGroup::SinglePlus: return {0, 0, 0x04, 0x02, false};
    }
    return {0, 0, 0x04, 0x02, false};
}

}  // namespace

void Heart::set_rate(int bpm, double now_ms)
{
    // The clamp keeps the interval between 240 and 3000 ms, so the divisions by it are never by
    // zero.
    bpm = std::clamp(bpm, 20, 250);
    // Keep the beat that is due next where it is, then space the rest at the new rate.
    long k = static_cast<long>(std::floor((now_ms - anchor_ms_) / interval_ms_));
    // Must run before interval_ms_ changes, because beat_at uses the old spacing. With beats at 0,
    // 1000 and 2000 ms and a change to 120 bpm at 2300, the anchor becomes 2000 and the next beat
    // falls at 2500.
    double last = beat_at(k);
    bpm_ = bpm;
    interval_ms_ = 60000.0 / bpm;
    anchor_ms_ = last;
}

std::uint8_t Heart::stamp(double t_ms)
{
    long ticks = static_cast<long>(std::floor(t_ms * 2.0));  // 0.5 ms ticks
    // The stamp wraps every 128 ms; the second modulo keeps negative times in 0..255, so -1 ms
    // gives -2 ticks and stamp 254.
    return static_cast<std::uint8_t>(((ticks % 256) + 256) % 256);
}

double Heart::wave(double t) const
{
    double v = 0.0;
    long k = static_cast<long>(std::floor((t - anchor_ms_) / interval_ms_));
    // The previous beat still counts because its T wave peaks 410 or 420 ms after its atrial
    // event, which at high rates lies inside the current beat.
    for (long j = k - 1; j <= k; ++j) {
        double a = beat_at(j);
        double q = a + av_delay();
        v += bump(t, a + 50, 15, 12);     // P
        v += bump(t, q + 12, 7, 80);      // R
        v += bump(t, q + 30, 8, -22);     // S
        v += bump(t, q + 260, 40, 20);    // T
    }
    return v;
}

Bytes Heart::marker_data(double from, double to, MarkerGroup group) const
{
    EventBytes eb = event_bytes(group);
    Bytes d;
    auto put = [&](double t, std::uint8_t b) {
        d.push_back(kTimePair);
        d.push_back(stamp(t));
        d.push_back(b);
    };
    // Starts a beat early, since a ventricular event can fall in the stretch when its atrial event
    // came before it. With beats each 1000 ms from 0, paced, the stretch (1100, 1200] starts at k
    // = 0 and reports only the event at 1150.
    long k = static_cast<long>(std::floor((from - anchor_ms_) / interval_ms_)) - 1;
    for (;; ++k) {
        double a = beat_at(k);
        if (a > to)
            break;
        double v = a + av_delay();
        if (eb.dual && a > from && a <= to)
            put(a, paced_ ? eb.atrial_paced : eb.atrial_sensed);
        if (v > from && v <= to)
            put(v, paced_ ? eb.ventricular_paced : eb.ventricular_sensed);
    }
    d.push_back(kTrail0);
    d.push_back(kTrail1);
    return d;
}

Bytes Heart::threshold_marker_data(double from, double to, const ThresholdEvents& t) const
{
    // A test interval gets its own grid from the same anchor, so beat_at, which knows only the
    // heart's interval, cannot be used here.
    const double step = t.interval_ms > 0 ? t.interval_ms : interval_ms_;
    long k = static_cast<long>(std::floor((from - anchor_ms_) / step)) - 1;
    for (;; ++k) {
        double a = anchor_ms_ + static_cast<double>(k) * step;
        if (a > to)
            break;
        double at = t.atrium ? a : a + av_delay();
        if (at <= from || at > to)
            continue;
        // The first event inside the stretch returns at once, so later ones in a long stretch are
        // not reported.
        std::uint8_t s = stamp(at);
        switch (t.group) {
        case MarkerGroup::SingleRate:
            return {kTimePair, s, kTimePair, s, static_cast<std::uint8_t>(t.sensed ? 0x20 : 0x10), kTrail0, kTrail1};
        case MarkerGroup::SinglePlus:
            return {kTimePair, s, kTimePair, s, static_cast<std::uint8_t>(t.sensed ? 0x20 : 0x40), kTrail0, kTrail1};
        case MarkerGroup::DualPlus: {
            std::uint8_t b = t.atrium ? (t.sensed ? 0x10 : 0x30) : (t.sensed ? 0x20 : 0x40);
            return {kTimePair, s, kTimePair, s, b, kTrail0, kTrail1};
        }
        case MarkerGroup::Dual:
        case MarkerGroup::Single:
            return {kTimePair, s, kTrail0, kTrail1};
        }
    }
    return {kTrail0, kTrail1};
}

Bytes Heart::pair(double from, double to, int gain, bool markers, MarkerGroup group)
{
    return pair_with(from, to, gain, markers ? marker_data(from, to, group) : Bytes{kTrail0, kTrail1});
}

Bytes Heart::pair_with(double from, double to, int gain, const Bytes& marker)
{
    static const double kGain[] = {1.0, 1.5, 2.0};
    double g = kGain[std::clamp(gain, 0, 2)];
    Bytes samples;
    samples.reserve(kSamples + 1);
    // Counting from 1 leaves the sample at `from` to the previous stretch and puts the last one
    // exactly on `to`.
    for (int i = 1; i <= kSamples; ++i) {
        double t = from + (to - from) * i / kSamples;
        double v = 128.0 + g * wave(t);
        // Limiting to 8..247 keeps the value in a byte and clear of the 0xFF terminator.
        samples.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(v), 8L, 247L)));
    }
    samples.push_back(stamp(to));
    Bytes out = encode_frame(6, samples);
    Bytes mf = encode_frame(7, marker);
    out.insert(out.end(), mf.begin(), mf.end());
    return out;
}

}  // namespace sim

#pragma once
// A synthetic heartbeat: the ECG packet and marker frame that cover one stretch of
// stream time, with the implant's paced or sensed events in the marker frame.
#include "sim/families.h"
#include "sim/frame.h"

namespace sim {

class Heart {
public:
    explicit Heart(int bpm = 70) { set_rate(bpm, 0.0); }

    // From now_ms on, beats follow at the new rate.
    void set_rate(int bpm, double now_ms);
    int rate() const { return bpm_; }
    void set_paced(bool paced) { paced_ = paced; }
    bool paced() const { return paced_; }

    // The stuffed ECG packet followed by the stuffed marker frame for (from_ms, to_ms].
    // With markers off the marker frame is the idle 07 02 35 00 ED 41 FF.
    Bytes pair(double from_ms, double to_ms, int gain, bool markers, MarkerGroup group);

    // The marker data bytes (time pairs and event bytes, then the two trailing bytes).
    Bytes marker_data(double from_ms, double to_ms, MarkerGroup group) const;

    // While a threshold test runs the interface reports the tested chamber's beats in the test's
    // own frames, at most one event a stretch: the rate-responsive single-chamber and plus
    // families as a time pair, a second time pair and an event byte (7 data bytes); the others
    // as a lone time pair (4 data bytes), the program telling paced from sensed by the interval.
    // No beat in the stretch: the idle marker data.
    struct ThresholdEvents {
        MarkerGroup group = MarkerGroup::Single;
        bool atrium = false;  // the tested chamber (the left ventricle counts as a ventricle)
        bool sensed = false;
        // The interval of the reported beats in ms; 0: the heart's own. A paced beat of the
        // families told by the interval comes at the implant's pacing interval, which a test
        // sets with the control line below.
        double interval_ms = 0;
    };
    Bytes threshold_marker_data(double from_ms, double to_ms, const ThresholdEvents& t) const;
    // The ECG packet for the stretch followed by a marker frame carrying these data bytes.
    Bytes pair_with(double from_ms, double to_ms, int gain, const Bytes& marker);

    // ECG value around the baseline 0 at stream time t (units of sample steps).
    double wave(double t_ms) const;

    static std::uint8_t stamp(double t_ms);

private:
    double beat_at(long k) const { return anchor_ms_ + static_cast<double>(k) * interval_ms_; }
    double av_delay() const { return paced_ ? 150.0 : 160.0; }

    int bpm_ = 70;
    double interval_ms_ = 60000.0 / 70;
    double anchor_ms_ = 0.0;
    bool paced_ = true;
};

}  // namespace sim

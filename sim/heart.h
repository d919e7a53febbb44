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

#pragma once
// The programming interface and its implant as a request/reply machine, without
// any I/O: a request frame in, at most one reply frame out.
#include "sim/frame.h"
#include "sim/implant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

constexpr std::uint8_t kAccepted = 4;
constexpr std::uint8_t kRefused = 5;
constexpr std::uint8_t kNotIdentified = 79;  // 'O': the addressed implant is not the one under the wand
constexpr std::uint8_t kWandFailure = 100;   // telemetry failed at the wand
constexpr std::uint8_t kMalformed = 69;      // 'E': the request's fixed bytes are wrong

struct InterfaceIdentity {
    std::uint8_t model = 3;
    std::uint8_t version = 12;
    std::uint16_t serial = 1234;
};

class InterfaceModel {
public:
    explicit InterfaceModel(Implant implant) : implant_(std::move(implant)) {}

    struct Outcome {
        std::optional<Frame> reply;  // none: nothing is sent back
        std::string note;            // what happened, for the log
        std::vector<Frame> more = {};  // further reply frames sent right after the reply
    };
    Outcome handle(const Frame& request);

    Implant& implant() { return implant_; }
    const Implant& implant() const { return implant_; }
    void swap_implant(Implant implant);

    bool marker_on() const { return marker_on_; }
    void set_marker_on(bool on) { marker_on_ = on; }
    int gain() const { return gain_; }
    bool wand_on() const { return wand_on_; }
    void set_wand_on(bool on) { wand_on_ = on; }
    bool implant_present() const { return implant_present_; }
    void set_implant_present(bool present) { implant_present_ = present; }
    std::uint8_t activity() const { return activity_; }
    void set_activity(std::uint8_t v) { activity_ = v; }
    InterfaceIdentity& identity() { return identity_; }
    // Temporary pacing runs from an accepted start until its end request or a stop.
    bool temp_pacing() const { return temp_pacing_; }
    void set_temp_pacing(bool on) { temp_pacing_ = on; }
    std::uint8_t temp_rate() const { return temp_rate_; }

    // The threshold test: running from an accepted first step to the end request; the steps
    // accepted so far; the values of the last one-value step.
    bool threshold_running() const { return threshold_running_; }
    int threshold_steps() const { return threshold_steps_; }
    std::uint8_t threshold_register() const { return threshold_reg_; }
    std::uint8_t threshold_value() const { return threshold_value_; }
    // The chamber whose beats the test reports: the plus families name it in the first step, a
    // one-value step by the ventricle (bit 7) and left-ventricle (bit 6) bits of its value.
    enum class Chamber { Atrium, Ventricle, LeftVentricle };
    Chamber threshold_chamber() const { return threshold_chamber_; }
    // The parameter bytes the test's first step carried.
    const Bytes& threshold_params() const { return threshold_params_; }
    // From this accepted step of a test on, the beats it reports are sensed (0: as the heart's).
    int threshold_sensed_from() const { return threshold_sensed_from_; }
    void set_threshold_sensed_from(int step) { threshold_sensed_from_ = step; }
    // The interval (ms) of the paced beats a test reports on the families whose program tells
    // paced from sensed by the interval (0: the heart's own).
    int threshold_paced_ms() const { return threshold_paced_ms_; }
    void set_threshold_paced_ms(int ms) { threshold_paced_ms_ = ms; }

    // The families whose threshold test steps by programming (5..8, 10) send no test request:
    // their steps, and the end, are programming requests, sent with the marker channel off. The
    // interface reports the implant's beats of such a test as it does a test's: after the
    // implant has been programmed with the marker channel off, until the channel is switched on
    // again or another implant is put under the wand. The steps: the programmings since.
    int programmed_test_steps() const { return programmed_test_steps_; }

    // What the stream reports while a test runs: the test's own frames for the tested chamber.
    struct TestReport {
        bool on = false;
        bool atrium = false;  // the tested chamber (the left ventricle counts as a ventricle)
        int steps = 0;        // steps taken so far
    };
    TestReport test_report() const;

    // The next request with this code is refused with this reason instead of being handled.
    void refuse_next(std::uint8_t code, std::uint8_t reason)
    {
        refuse_next_code_ = code;
        refuse_next_reason_ = reason;
    }

private:
    Outcome implant_request(const Frame& r);
    Outcome interrogate(const Frame& r);
    Outcome identify(const Frame& r);
    Outcome program(const Frame& r);
    Outcome urgent(const Frame& r);
    Outcome reset(const Frame& r);
    Outcome reset_confirm(const Frame& r);
    Outcome marker_on_request(const Frame& r);
    Outcome activity(const Frame& r);
    Outcome read_statistics(const Frame& r);
    Outcome reset_statistics(const Frame& r);
    Outcome temp_end(const Frame& r);
    Outcome threshold_step(const Frame& r);
    Outcome temp_start(const Frame& r);
    Outcome record_read(const Frame& r);
    Outcome record_write(const Frame& r);
    Outcome clock_read(const Frame& r);
    Outcome clock_set(const Frame& r);
    Outcome impedance(const Frame& r);

    Implant implant_;
    InterfaceIdentity identity_;
    bool marker_on_ = false;
    int gain_ = 2;  // the application steps it down twice when it finds the interface
    bool wand_on_ = true;
    bool implant_present_ = true;
    bool reset_pending_ = false;
    std::uint8_t activity_ = 12;
    bool threshold_running_ = false;
    bool threshold_next_armed_ = false;  // "next" accepted: one one-value step may follow
    int threshold_steps_ = 0;
    std::uint8_t threshold_reg_ = 0;
    std::uint8_t threshold_value_ = 0;
    Chamber threshold_chamber_ = Chamber::Ventricle;
    Bytes threshold_params_;
    int threshold_sensed_from_ = 0;
    int threshold_paced_ms_ = 0;
    int programmed_test_steps_ = 0;
    int refuse_next_code_ = -1;
    std::uint8_t refuse_next_reason_ = 0;
    bool temp_pacing_ = false;
    std::uint8_t temp_rate_ = 0;
};

}  // namespace sim

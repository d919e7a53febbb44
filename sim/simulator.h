#pragma once
// The simulated programming interface on a pseudo-terminal: one poll loop that
// streams ECG and marker pairs, answers requests and takes control commands.
#include "sim/frame.h"
#include "sim/heart.h"
#include "sim/interface_model.h"
#include "sim/options.h"
#include "sim/request_hooks.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <string>

namespace sim {

class Simulator {
public:
    // Logs go to log_fd, answers of control commands (image, help) to out_fd.
    Simulator(Options options, int log_fd = 2, int out_fd = 1);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Builds the implant, opens the pseudo-terminal in raw mode and makes the link.
    bool open(std::string& error);
    // After "vanish": a new pseudo-terminal, and the fixed link name pointing at it again, as an
    // interface plugged back in. False with a reason when it cannot be made.
    bool reappear(std::string& error);
    const std::string& device_path() const { return device_path_; }

    // Runs until stop() or the control command "quit". control_fd -1: no control input.
    // End of input on control_fd does not stop the simulator.
    void run(int control_fd);
    // Safe from another thread and from a signal handler.
    void stop();

    // One control command line; false when it was not understood. Runs on the loop's thread.
    bool control(const std::string& line);

private:
    using Clock = std::chrono::steady_clock;

    struct PendingReply {
        Clock::time_point due;
        Bytes bytes;
        bool alone = false;  // the first part of a split reply: no stream pair after it
        int code = -1;       // the request it answers, on its last part (-1: not the last)
    };

    double stream_ms(Clock::time_point t) const;
    void on_input(const std::uint8_t* p, std::size_t n);
    void on_frame(const FrameReader::Result& r);
    // The reply frames on the wire, with the faults asked for the next reply.
    Bytes reply_wire(const InterfaceModel::Outcome& o, bool& corrupt, std::string& faults);
    void send_event(const Bytes& data);
    Bytes next_pair(Clock::time_point now);
    void queue_due_pairs(Clock::time_point now);
    void queue_output(const Bytes& b);
    void flush_output(Clock::time_point now);
    void hang_up();
    bool client_present();
    // Closes the device for good, as an unplugged interface; the implant stays for the controls.
    void vanish();
    int latency_ms();
    void log(const std::string& text);
    void say(const std::string& text);
    void read_control(int fd, bool& open);
    std::string describe_implant() const;
    bool open_device(std::string& error);
    // Puts another implant under the wand; the one there goes to the shelf, as it is.
    void put_under_wand(Implant implant);
    // The implant of this family and serial as it last left the wand (a new one when none did)
    // goes under it; the one there stays when it is that implant. False (logged) when no such
    // implant can be made.
    bool bring_kept(int family, int serial);

    Options options_;
    int log_fd_;
    int out_fd_;
    int master_ = -1;
    int wake_[2] = {-1, -1};
    std::string device_path_;
    bool link_made_ = false;
    std::atomic<bool> stop_{false};

    InterfaceModel model_{Implant{}};
    Heart heart_;
    FrameReader reader_;
    Clock::time_point start_;
    Clock::time_point last_input_;
    Clock::time_point next_pair_;
    Clock::time_point last_pair_end_;
    std::deque<PendingReply> replies_;
    Bytes pending_events_;
    std::deque<std::uint8_t> out_;
    Clock::time_point wire_next_;  // earliest time of the next paced byte
    bool client_ = false;
    bool streaming_ = true;
    bool bad_crc_next_ = false;
    bool drop_next_ = false;
    int drop_after_ = -1;      // replies still sent before one is dropped (-1: none armed)
    int drop_code_ = -1;       // the next reply to a request of this code is dropped (-1: none)
    int bad_crc_after_ = -1;   // replies still sent whole before one is spoiled (-1: none armed)
    // Faults of the next reply (see the control commands).
    int short_next_ = 0;
    int long_next_ = 0;
    int vanish_code_ = -1;  // request code after which the device closes
    // "swap-after": the request code after which the implant of this family and serial goes
    // under the wand (as "swap-kept"), as a wand moved between a reply and the next request.
    int swap_after_code_ = -1;
    std::pair<int, int> swap_after_implant_;
    int split_next_ms_ = -1;
    Bytes noise_next_;
    int stat_frame_next_ = 0;  // 1..3: that frame of the next multi-frame reply
    bool stat_frame_drop_ = false;
    std::map<std::uint8_t, int> delay_ms_;  // per request code
    std::map<std::uint8_t, int> delay_next_ms_;  // the next reply to a request code only
    // The first part of a split reply is out: nothing else goes out before its second part.
    bool mid_reply_ = false;
    // When the last byte received so far has arrived on a 19200-baud line.
    Clock::time_point rx_wire_done_;
    std::minstd_rand rng_{20261212};
    std::string control_buf_;
    // The implants that have left the wand, as they left it, by family code and serial number:
    // "swap-kept" brings one back with what was programmed into it.
    std::map<std::pair<int, int>, Implant> shelf_;
    // Control lines armed on a request code ("when").
    RequestHooks hooks_;
};

}  // namespace sim

#pragma once
// The simulator on a thread of its own, for tests that run it in-process: control
// lines go in through a pipe, printed answers come back through another.
#include "sim/options.h"
#include "sim/simulator.h"

#include <memory>
#include <string>
#include <thread>

namespace sim {

class BackgroundSimulator {
public:
    BackgroundSimulator() = default;
    ~BackgroundSimulator();
    BackgroundSimulator(const BackgroundSimulator&) = delete;
    BackgroundSimulator& operator=(const BackgroundSimulator&) = delete;

    // Opens the device and starts the loop. log_fd -1 discards the log.
    bool start(const Options& options, std::string& error, int log_fd = -1);
    void stop();

    const std::string& device() const { return sim_->device_path(); }
    // One control command line (see help_text()).
    void command(const std::string& line);
    // A line the simulator printed (image, help); empty after timeout_ms.
    std::string printed_line(int timeout_ms = 2000);

private:
    std::unique_ptr<Simulator> sim_;
    std::thread thread_;
    int control_[2] = {-1, -1};
    int out_[2] = {-1, -1};
    int null_fd_ = -1;
    std::string printed_;
};

}  // namespace sim

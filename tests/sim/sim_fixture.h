#pragma once
// Runs the simulator in-process on its own thread, with a control pipe, a pipe for
// its printed answers and a log file, and a raw client on its pseudo-terminal.
#include "sim/simulator.h"
#include "wire_client.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

class RunningSim {
public:
    explicit RunningSim(sim::Options options, bool connect = true)
    {
        char log_name[] = "/tmp/simlogXXXXXX";
        log_fd_ = ::mkstemp(log_name);
        log_path_ = log_name;
        (void)!::pipe(control_);
        (void)!::pipe(out_);
        ::fcntl(out_[0], F_SETFL, O_NONBLOCK);
        sim_ = std::make_unique<sim::Simulator>(options, log_fd_, out_[1]);
        std::string error;
        opened_ = sim_->open(error);
        error_ = error;
        if (!opened_)
            return;
        thread_ = std::thread([this] { sim_->run(control_[0]); });
        if (connect)
            client = std::make_unique<wire::Client>(sim_->device_path());
    }

    ~RunningSim()
    {
        if (thread_.joinable()) {
            sim_->stop();
            thread_.join();
        }
        client.reset();
        sim_.reset();
        for (int fd : {control_[0], control_[1], out_[0], out_[1], log_fd_})
            ::close(fd);
        ::unlink(log_path_.c_str());
    }

    bool opened() const { return opened_; }
    const std::string& error() const { return error_; }
    const std::string& device() const { return sim_->device_path(); }

    void command(const std::string& line)
    {
        std::string l = line + "\n";
        (void)!::write(control_[1], l.data(), l.size());
    }

    // A line the simulator printed (image, help), waiting up to timeout_ms.
    std::string printed_line(int timeout_ms = 2000)
    {
        auto deadline = wire::Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (wire::Clock::now() < deadline) {
            std::size_t nl = printed_.find('\n');
            if (nl != std::string::npos) {
                std::string line = printed_.substr(0, nl);
                printed_.erase(0, nl + 1);
                return line;
            }
            char buf[256];
            ssize_t n = ::read(out_[0], buf, sizeof buf);
            if (n > 0)
                printed_.append(buf, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {};
    }

    std::string log_text() const
    {
        std::ifstream in(log_path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // True once the log holds the text, waiting up to timeout_ms.
    bool log_has(const std::string& text, int timeout_ms = 2000) const
    {
        auto deadline = wire::Clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            if (log_text().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (wire::Clock::now() < deadline);
        return false;
    }

    // Sends a request and returns the first reply frame (status 3, 4 or 5) that follows.
    std::optional<wire::Frame> ask(std::uint8_t code, const wire::Bytes& data, int timeout_ms = 2000)
    {
        client->clear();
        client->send(wire::request(code, data));
        return client->wait_for(wire::is_reply, timeout_ms);
    }

    std::unique_ptr<wire::Client> client;

private:
    std::unique_ptr<sim::Simulator> sim_;
    std::thread thread_;
    int control_[2] = {-1, -1};
    int out_[2] = {-1, -1};
    int log_fd_ = -1;
    std::string log_path_;
    std::string printed_;
    bool opened_ = false;
    std::string error_;
};

inline sim::Options options_for(int family, int serial = -1)
{
    sim::Options o;
    o.family = family;
    o.serial = serial;
    o.latency_min_ms = 10;
    o.latency_max_ms = 20;
    return o;
}

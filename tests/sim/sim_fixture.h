#pragma once
// The simulator in-process (BackgroundSimulator) with its log in a file, and a raw
// client on its pseudo-terminal.
#include "sim/background.h"
#include "wire_client.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#ifdef QT_TESTLIB_LIB
#include <QTest>
#endif

class RunningSim {
public:
    explicit RunningSim(const sim::Options& options, bool connect = true)
    {
        char log_name[] = "/tmp/simlogXXXXXX";
        log_fd_ = ::mkstemp(log_name);
        log_path_ = log_name;
        opened_ = sim_.start(options, error_, log_fd_);
        if (opened_ && connect) {
            client = std::make_unique<wire::Client>(sim_.device());
            // Once the first pair is in, the simulator knows its client: events and
            // replies go out from here on.
            client->wait_for(wire::is_marker, 10000);
        }
    }

    ~RunningSim()
    {
        sim_.stop();
        client.reset();
        ::close(log_fd_);
        ::unlink(log_path_.c_str());
    }

    bool opened() const { return opened_; }
    const std::string& error() const { return error_; }
    const std::string& device() const { return sim_.device(); }
    void command(const std::string& line) { sim_.command(line); }
    std::string printed_line(int timeout_ms = 10000) { return sim_.printed_line(timeout_ms); }

    std::string log_text() const
    {
        std::ifstream in(log_path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // True once the log holds the text, waiting up to timeout_ms (generous: a busy machine
    // may hold the simulator back; a wait that succeeds ends at once).
    bool log_has(const std::string& text, int timeout_ms = 10000) const
    {
        const auto found = [&] { return log_text().find(text) != std::string::npos; };
#ifdef QT_TESTLIB_LIB
        // A window test waits on the window thread: the event loop keeps running meanwhile,
        // so the application under test goes on reading the stream and answering.
        return found() || QTest::qWaitFor(found, timeout_ms);
#else
        // The simulator's own tests have no event loop to keep: it runs on its own thread.
        auto deadline = wire::Clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            if (found())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (wire::Clock::now() < deadline);
        return false;
#endif
    }

    // Sends a request and returns the first reply frame (status 3, 4 or 5) that follows.
    std::optional<wire::Frame> ask(std::uint8_t code, const wire::Bytes& data, int timeout_ms = 10000)
    {
        client->clear();
        client->send(wire::request(code, data));
        return client->wait_for(wire::is_reply, timeout_ms);
    }

    std::unique_ptr<wire::Client> client;

private:
    sim::BackgroundSimulator sim_;
    int log_fd_ = -1;
    std::string log_path_;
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

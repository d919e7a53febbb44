/*
 * Runs a Simulator loop on its own thread and talks to it through two pipes, one for command lines
 * in and one for printed lines out. start() must succeed before the other calls are of use; stop()
 * ends the loop and joins the thread. Bytes read from the output pipe collect in printed_ until a
 * whole line can be handed out.
 */
#include "sim/background.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sim {

BackgroundSimulator::~BackgroundSimulator()
{
    // The thread must have ended before its descriptors are closed. Those still at -1 were never
    // opened.
    stop();
    for (int fd : {control_[0], control_[1], out_[0], out_[1], null_fd_})
        if (fd >= 0)
            ::close(fd);
}

bool BackgroundSimulator::start(const Options& options, std::string& error, int log_fd)
{
    // After a failure here or in open(), what was opened stays with the members until the
    // destructor closes it.
    if (::pipe(control_) != 0 || ::pipe(out_) != 0) {
        error = "cannot make pipes";
        return false;
    }
    ::fcntl(out_[0], F_SETFL, ::fcntl(out_[0], F_GETFL) | O_NONBLOCK);
    // The printed answers must never block the loop, even when nobody reads them.
    ::fcntl(out_[1], F_SETFL, ::fcntl(out_[1], F_GETFL) | O_NONBLOCK);
    if (log_fd < 0) {
        null_fd_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        log_fd = null_fd_;
    }
    sim_ = std::make_unique<Simulator>(options, log_fd, out_[1]);
    if (!sim_->open(error))
        return false;
    thread_ = std::thread([this] { sim_->run(control_[0]); });
    return true;
}

void BackgroundSimulator::stop()
{
    // Makes a second stop(), or one after a failed start(), do nothing; the destructor relies on
    // this.
    if (thread_.joinable()) {
        sim_->stop();
        thread_.join();
    }
}

void BackgroundSimulator::command(const std::string& line)
{
    std::string l = line + "\n";
    ssize_t ignored = ::write(control_[1], l.data(), l.size());
    (void)ignored;
}

std::string BackgroundSimulator::printed_line(int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // One read may bring several lines, so the stored text is searched before waiting again.
        std::size_t nl = printed_.find('\n');
        if (nl != std::string::npos) {
            std::string line = printed_.substr(0, nl);
            printed_.erase(0, nl + 1);
            return line;
        }
        // Worked out anew each round, so output arriving in pieces cannot stretch the wait past
        // timeout_ms.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd p{out_[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
            char buf[512];
            ssize_t n = ::read(out_[0], buf, sizeof buf);
            if (n > 0)
                printed_.append(buf, static_cast<std::size_t>(n));
        }
    }
}

}  // namespace sim

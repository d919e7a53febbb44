/*
 * Moves bytes between the code under test and the terminal device named by a path. Input reaches
 * in_ through pump() alone, and the methods that count, peek, read or clear call it first, so each
 * sees what the device holds at that moment. wait_until() does no reading itself: the caller's
 * condition has to look at the input for new bytes to be gathered.
 */
#pragma once
// A port over a pseudo-terminal for end-to-end tests against the simulated interface: raw
// termios, input gathered into a buffer, waits that poll the device and run the event loop.

#include <QCoreApplication>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "link/port_io.h"

class PtyPort : public PortIo {
 public:
  explicit PtyPort(const std::string& path) {
    // Without O_NONBLOCK the read loop in pump() would hang once the device is empty; O_NOCTTY
    // keeps the device from becoming the process's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ >= 0) {
      termios t{};
      ::tcgetattr(fd_, &t);
      ::cfmakeraw(&t);
      ::tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~PtyPort() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  bool is_open() const override { return fd_ >= 0; }
  bool write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += std::size_t(n);
      } else {
        // A full device gets up to 100 ms to take more; on false, part of the frame may already be
        // sent.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0) return false;
      }
    }
    return done == bytes.size();
  }
  int input_count() const override {
    pump();
    return int(in_.size());
  }
  std::vector<std::uint8_t> peek_input() const override {
    pump();
    return in_;
  }
  std::vector<std::uint8_t> read_all() override {
    pump();
    std::vector<std::uint8_t> out;
    out.swap(in_);
    return out;
  }
  void clear_input() override {
    pump();
    in_.clear();
  }
  void clear_output() override {}
  void set_receive_threshold(int bytes) override { threshold_ = bytes; }
  int receive_threshold() const override { return threshold_; }
  bool wait_until(const std::function<bool()>& done, int timeout_ms) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      // Tested before the deadline, so a timeout of 0 still gives the condition one chance.
      if (done()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      if (QCoreApplication::instance()) QCoreApplication::processEvents();
      // Sleeps 5 ms at most, so that timers and posted events keep running while the device is
      // silent.
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, int(std::min<long long>(left, 5)));
    }
  }

 private:
  void pump() const {
    std::uint8_t buf[1024];
    for (;;) {
      const ssize_t n = fd_ >= 0 ? ::read(fd_, buf, sizeof buf) : -1;
      if (n <= 0) break;
      in_.insert(in_.end(), buf, buf + n);
    }
  }

  int fd_ = -1;
  int threshold_ = 46;
  mutable std::vector<std::uint8_t> in_;
};

/*
 * Builds request frames and cuts the byte stream from a terminal device back into frames. Bytes
 * that Client reads collect in a buffer that lasts between calls; next() takes one frame from it
 * up to an unescaped 0xFF, removes the stuffing and checks length and CRC. A damaged frame is
 * still returned, with valid left false, so a test can look at it. wait_for() is built on next()
 * and discards the frames it passes over, so the order of waits in a test matters.
 */
#pragma once
// The test side of the link: a raw termios client with its own small frame reader,
// independent of the simulator's frame code.
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace wire {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// CRC-16 with polynomial 0x1021, start value 0xFFFF, high bit first and no final inversion; the
// ASCII text "123456789" gives 0x29B1. The count n lets parse() leave out the two CRC bytes at the
// end, and n = 0 gives 0xFFFF.
inline std::uint16_t crc(const Bytes& b, std::size_t n)
{
    std::uint16_t c = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= static_cast<std::uint16_t>(b[i] << 8);
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? static_cast<std::uint16_t>((c << 1) ^ 0x1021) : static_cast<std::uint16_t>(c << 1);
    }
    return c;
}

// Spaces may separate the digit pairs but not split one. std::stoi throws on text that is not
// hexadecimal.
inline Bytes from_hex(const std::string& s)
{
    Bytes b;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        b.push_back(static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return b;
}

inline std::string to_hex(const Bytes& b)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i)
            s += ' ';
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

// A request on the wire: code, length, data, CRC low and high, stuffing, 0xFF.
inline Bytes request(std::uint8_t code, const Bytes& data)
{
    // The length is a single byte, so data may hold at most 255 bytes.
    Bytes plain{code, static_cast<std::uint8_t>(data.size())};
    plain.insert(plain.end(), data.begin(), data.end());
    std::uint16_t c = crc(plain, plain.size());
    plain.push_back(static_cast<std::uint8_t>(c & 0xFF));
    plain.push_back(static_cast<std::uint8_t>(c >> 8));
    Bytes w;
    for (auto b : plain) {
        // Stuffing is applied after the CRC is computed, and covers the code, length and CRC bytes
        // too. A data byte FF travels as 5C FF, which leaves a bare FF free to mark the end.
        if (b == 0x5C || b == 0xFF)
            w.push_back(0x5C);
        w.push_back(b);
    }
    w.push_back(0xFF);
    return w;
}

struct Frame {
    std::uint8_t code = 0;
    Bytes data;
    bool valid = false;  // length and CRC match
    Bytes wire;          // the bytes as they arrived, terminator included
    // Set when the frame is taken from the buffer, which can be later than its bytes arrived.
    Clock::time_point at;
};

class Client {
public:
    explicit Client(const std::string& path)
    {
        // Non-blocking, so waiting is left to poll() and its deadline. If the open fails, fd_
        // stays negative and ok() tells the caller.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            // Without raw mode the terminal layer could echo, translate or act on bytes such as
            // 0x0D and 0x03, which are ordinary values here.
            termios t{};
            ::tcgetattr(fd_, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Client() { close(); }
    // A copy would close the same descriptor a second time.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    void send(const Bytes& b) { (void)!::write(fd_, b.data(), b.size()); }

    // Drops what has arrived. The simulator writes whole frames at a time, so what
    // comes next starts at a frame boundary.
    void clear()
    {
        ::tcflush(fd_, TCIFLUSH);
        // Both places must be emptied: bytes already read into raw_ are out of reach of tcflush.
        // The count in bytes_read_ is kept.
        raw_.clear();
    }

    // The next frame, or none when nothing whole arrives within timeout_ms.
    std::optional<Frame> next(int timeout_ms = 10000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            // Looks in the buffer before waiting, since one read can bring several frames. After a
            // time-out, a partial frame stays in raw_ for the next call.
            if (auto f = take())
                return f;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            std::uint8_t buf[512];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                raw_.insert(raw_.end(), buf, buf + n);
                bytes_read_ += static_cast<std::size_t>(n);
            }
        }
    }

    // The first frame that matches, skipping others; none on time-out.
    std::optional<Frame> wait_for(const std::function<bool(const Frame&)>& match, int timeout_ms = 10000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            // The time limit covers the whole search, not each frame, so a steady stream of other
            // frames cannot prolong it.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            auto f = next(static_cast<int>(left));
            if (!f)
                return std::nullopt;
            if (match(*f))
                return f;
        }
    }

    std::size_t bytes_read() const { return bytes_read_; }

private:
    std::optional<Frame> take()
    {
        bool esc = false;
        for (std::size_t i = 0; i < raw_.size(); ++i) {
            // An escaped byte skips both tests and clears esc. In 5C FF FF the first FF is data
            // and the second ends the frame.
            if (!esc && raw_[i] == 0x5C) {
                esc = true;
                continue;
            }
            if (!esc && raw_[i] == 0xFF) {
                Bytes wire(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                raw_.erase(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return parse(wire);
            }
            esc = false;
        }
        return std::nullopt;
    }

    static Frame parse(const Bytes& wire)
    {
        Frame f;
        f.wire = wire;
        f.at = Clock::now();
        Bytes plain;
        bool esc = false;
        for (std::size_t i = 0; i + 1 < wire.size(); ++i) {
            if (!esc && wire[i] == 0x5C) {
                esc = true;
                continue;
            }
            esc = false;
            plain.push_back(wire[i]);
        }
        // Four bytes surround the data: code, length and two of CRC. The CRC is compared low byte
        // first, as request() writes it.
        if (plain.size() >= 4 && plain[1] + 4u == plain.size()) {
            std::uint16_t c = crc(plain, plain.size() - 2);
            f.valid = plain[plain.size() - 2] == (c & 0xFF) && plain[plain.size() - 1] == (c >> 8);
        }
        // Code and data are filled in even when the checks failed, so a caller that cares must
        // look at valid.
        if (!plain.empty())
            f.code = plain[0];
        if (plain.size() >= 4)
            f.data.assign(plain.begin() + 2, plain.end() - 2);
        return f;
    }

    int fd_ = -1;
    Bytes raw_;
    std::size_t bytes_read_ = 0;
};

// These four go by code, and here also by size, without looking at valid.
inline bool is_packet(const Frame& f) { return f.code == 6 && f.data.size() == 34; }
inline bool is_marker(const Frame& f) { return f.code == 7; }
inline bool is_reply(const Frame& f) { return f.code == 4 || f.code == 5; }
inline bool is_event(const Frame& f) { return f.code == 8; }

}  // namespace wire

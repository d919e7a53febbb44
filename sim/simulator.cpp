#include "sim/simulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sim {

namespace {

using namespace std::chrono;

// 19200 baud, 10 bits a byte (start, 8 data, stop).
constexpr auto kByteTime = nanoseconds(520833);
// A sender that goes quiet this long in the middle of a frame has given it up.
constexpr auto kStaleInput = milliseconds(200);
// While no client has the device open, look again this often.
constexpr auto kHangupCheck = milliseconds(10);
// Stream bytes are not queued beyond this while the client does not read.
constexpr std::size_t kMaxQueued = 8192;
// Pairs made up at most after this process was held up (5 s at the default period); beyond that
// the stream has a gap, as after a pause.
constexpr int kMostPairsCaughtUp = 50;

void write_all(int fd, const std::string& s)
{
    const char* p = s.data();
    std::size_t left = s.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s)
        w.push_back(s);
    return w;
}

bool number(const std::string& s, int lo, int hi, int& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);  // 16 or 0x10
    if (*end != '\0' || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

Simulator::Simulator(Options options, int log_fd, int out_fd)
    : options_(std::move(options)), log_fd_(log_fd), out_fd_(out_fd), heart_(options_.heart_rate)
{
}

Simulator::~Simulator()
{
    if (link_made_) {
        char target[512];
        ssize_t n = ::readlink(options_.link_path.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == device_path_)
            ::unlink(options_.link_path.c_str());
    }
    if (master_ >= 0)
        ::close(master_);
    for (int fd : wake_)
        if (fd >= 0)
            ::close(fd);
}

bool Simulator::open(std::string& error)
{
    Implant implant;
    if (!make_implant(options_.family, options_.serial, options_.image, implant, error))
        return false;
    model_.swap_implant(std::move(implant));
    if (!open_device(error))
        return false;
    start_ = Clock::now();
    heart_.set_rate(options_.heart_rate, 0.0);
    log("device " + device_path_ + ", " + describe_implant());
    return true;
}

bool Simulator::reappear(std::string& error)
{
    if (master_ >= 0) {
        error = "the device is still there";
        return false;
    }
    if (!open_device(error))
        return false;
    hang_up();
    link_made_ = link_made_ || !options_.link_path.empty();
    log("device " + device_path_ + " is back, " + describe_implant());
    return true;
}

bool Simulator::bring_kept(int family, int serial)
{
    const Implant& now = model_.implant();
    if (now.family && now.family->code == family && now.serial == serial)
        return true;  // the implant asked for is the one under the wand: it stays as it is
    auto kept = shelf_.find({family, serial});
    Implant im;
    if (kept != shelf_.end()) {
        im = kept->second;
        shelf_.erase(kept);
    } else {
        std::string error;
        if (!make_implant(family, serial, {}, im, error)) {
            log("swap refused: " + error);
            return false;
        }
    }
    put_under_wand(std::move(im));
    return true;
}

void Simulator::put_under_wand(Implant implant)
{
    const Implant& was = model_.implant();
    if (was.family) {
        // As it leaves the wand: what it took up to this moment is in the log.
        log("left " + describe_implant());
        shelf_[{was.family->code, was.serial}] = was;
    }
    model_.swap_implant(std::move(implant));
}

bool Simulator::open_device(std::string& error)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        error = "no name for the pseudo-terminal";
        return false;
    }
    device_path_ = name;
    // Raw mode on the device side: no echo, no line editing, no CR/LF translation.
    // Opening and closing it once also leaves the master in its hung-up state until a
    // client opens the device, so nothing is streamed into an unread buffer.
    int slave = ::open(device_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        error = "cannot open " + device_path_ + ": " + std::strerror(errno);
        return false;
    }
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B19200);
    ::cfsetospeed(&t, B19200);
    t.c_cflag |= CLOCAL | CREAD;
    bool raw_ok = ::tcsetattr(slave, TCSANOW, &t) == 0;
    ::close(slave);
    if (!raw_ok) {
        error = "cannot set raw mode on " + device_path_;
        return false;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    if (wake_[0] < 0 && ::pipe(wake_) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    for (int fd : wake_) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }

    if (!options_.link_path.empty()) {
        struct stat st {};
        if (::lstat(options_.link_path.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = options_.link_path + " exists and is not a symlink";
                return false;
            }
            ::unlink(options_.link_path.c_str());
        }
        if (::symlink(device_path_.c_str(), options_.link_path.c_str()) != 0) {
            error = "cannot make the link " + options_.link_path + ": " + std::strerror(errno);
            return false;
        }
        link_made_ = true;
    }
    return true;
}

void Simulator::stop()
{
    stop_.store(true);
    if (wake_[1] >= 0) {
        char c = 1;
        ssize_t ignored = ::write(wake_[1], &c, 1);
        (void)ignored;
    }
}

double Simulator::stream_ms(Clock::time_point t) const
{
    return duration<double, std::milli>(t - start_).count();
}

std::string Simulator::describe_implant() const
{
    const Implant& im = model_.implant();
    return "family " + std::to_string(im.family->code) + " model_id " + std::to_string(im.model_id()) +
           " serial " + std::to_string(im.serial) + " image " + hex(im.image);
}

void Simulator::log(const std::string& text)
{
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    ::gmtime_r(&secs, &tm);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    write_all(log_fd_, stamp + text + "\n");
}

void Simulator::say(const std::string& text) { write_all(out_fd_, text + "\n"); }

int Simulator::latency_ms()
{
    if (options_.latency_max_ms <= options_.latency_min_ms)
        return options_.latency_min_ms;
    std::uniform_int_distribution<int> d(options_.latency_min_ms, options_.latency_max_ms);
    return d(rng_);
}

bool Simulator::client_present()
{
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return client_;
    return (p.revents & POLLHUP) == 0;
}

void Simulator::vanish()
{
    // An unplugged interface has no device name any more: the link goes with the device, so a
    // program that opens it again finds nothing (not another pseudo-terminal that took the
    // number over).
    if (link_made_) {
        char target[512];
        ssize_t n = ::readlink(options_.link_path.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == device_path_)
            ::unlink(options_.link_path.c_str());
    }
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    client_ = false;
    out_.clear();
    replies_.clear();
    pending_events_.clear();
    log("device closed: the interface is gone");
}

void Simulator::hang_up()
{
    ::tcflush(master_, TCIOFLUSH);  // nothing stale for the next client
    out_.clear();
    replies_.clear();
    mid_reply_ = false;
    pending_events_.clear();
    std::vector<FrameReader::Result> dropped;
    reader_.drop_partial(dropped);
}

Bytes Simulator::next_pair(Clock::time_point now)
{
    double from = stream_ms(last_pair_end_);
    double to = stream_ms(now);
    // After a pause, only the recent stretch: a pair never spans more than its period, or its
    // stamps (0.5 ms ticks modulo 256) would wrap past 128 ms and its 33 samples stand for more.
    if (to - from > options_.period_ms)
        from = to - options_.period_ms;
    if (to <= from)
        to = from + 1.0;
    last_pair_end_ = now;
    const MarkerGroup group = model_.implant().family->markers;
    Bytes b;
    const InterfaceModel::TestReport test = model_.test_report();
    if (test.on) {
        // During a threshold test the stream carries the test's own event frames, whatever the
        // marker channel's state: the program steps an automatic test on them.
        Heart::ThresholdEvents t;
        t.group = group;
        t.atrium = test.atrium;
        const int from_step = model_.threshold_sensed_from();
        t.sensed = from_step > 0 ? test.steps >= from_step : !heart_.paced();
        // The families told by the interval: a paced beat comes at the implant's pacing
        // interval, a sensed one at the heart's own.
        const bool by_interval = group == MarkerGroup::Single || group == MarkerGroup::Dual;
        if (by_interval && !t.sensed && model_.threshold_paced_ms() > 0)
            t.interval_ms = model_.threshold_paced_ms();
        b = heart_.pair_with(from, to, model_.gain(), heart_.threshold_marker_data(from, to, t));
    } else {
        b = heart_.pair(from, to, model_.gain(), model_.marker_on(), group);
    }
    if (model_.temp_pacing()) {
        // While temporary pacing lasts the interface reports it with every stream pair.
        Bytes running = encode_frame(3, {25, 1});
        b.insert(b.end(), running.begin(), running.end());
    }
    b.insert(b.end(), pending_events_.begin(), pending_events_.end());
    pending_events_.clear();
    return b;
}

void Simulator::queue_due_pairs(Clock::time_point now)
{
    // The interface's own clock makes a pair every period, whatever holds this process up: the
    // pairs due meanwhile go out now, each over its own period and stamped when it was due.
    const auto period = milliseconds(options_.period_ms);
    for (int due = 0; next_pair_ <= now && due < kMostPairsCaughtUp; ++due) {
        Bytes pair = next_pair(next_pair_);
        if (out_.size() < kMaxQueued)
            queue_output(pair);
        next_pair_ += period;
    }
    if (next_pair_ <= now)
        next_pair_ = now + period;
}

void Simulator::queue_output(const Bytes& b)
{
    if (out_.empty())
        wire_next_ = std::max(wire_next_, Clock::now());  // an idle line saves up no time
    out_.insert(out_.end(), b.begin(), b.end());
}

void Simulator::flush_output(Clock::time_point now)
{
    while (!out_.empty()) {
        std::size_t allowed = out_.size();
        if (options_.wire_rate) {
            if (wire_next_ > now)
                return;
            allowed = static_cast<std::size_t>((now - wire_next_) / kByteTime) + 1;
            allowed = std::min(allowed, out_.size());
        }
        Bytes chunk(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(allowed));
        ssize_t w = ::write(master_, chunk.data(), chunk.size());
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;  // the client does not read: wait for room
        out_.erase(out_.begin(), out_.begin() + w);
        if (options_.wire_rate)
            wire_next_ += kByteTime * w;
    }
}

void Simulator::send_event(const Bytes& data)
{
    Bytes frame = encode_frame(8, data);
    // Code and length, then the data: the same form whether the event went out or not.
    const std::string what = "event " + hex(Bytes{8, static_cast<std::uint8_t>(data.size())}) + " " + hex(data);
    // The loop last looked before this control line came: a client gone since (the program
    // killed just now) reads nothing, and the hang-up the loop makes next drops what was queued.
    if (!client_ || !client_present()) {
        log(what + " not sent: no client has the device open");
        return;
    }
    log(what + (streaming_ ? " (after the next stream pair)" : ""));
    if (streaming_)
        pending_events_.insert(pending_events_.end(), frame.begin(), frame.end());
    else
        queue_output(frame);
}

void Simulator::on_input(const std::uint8_t* p, std::size_t n)
{
    last_input_ = Clock::now();
    // The pseudo-terminal hands the bytes over at once; a real line takes 10 bits a byte.
    rx_wire_done_ = std::max(rx_wire_done_, last_input_) + kByteTime * static_cast<int>(n);
    std::vector<FrameReader::Result> results;
    reader_.feed(p, n, results);
    for (const auto& r : results)
        on_frame(r);
}

Bytes Simulator::reply_wire(const InterfaceModel::Outcome& o, bool& corrupt, std::string& faults)
{
    std::vector<Frame> frames{*o.reply};
    frames.insert(frames.end(), o.more.begin(), o.more.end());
    Frame& first = frames.front();
    if (short_next_ > 0) {
        // The echo stays: a reply shorter than that is no reply to anything.
        const std::size_t keep = std::max<std::size_t>(1, first.data.size() > static_cast<std::size_t>(short_next_)
                                                              ? first.data.size() - static_cast<std::size_t>(short_next_)
                                                              : 1);
        faults += " " + std::to_string(first.data.size() - keep) + " data bytes fewer";
        first.data.resize(keep);
        short_next_ = 0;
    }
    if (long_next_ > 0) {
        for (int k = 0; k < long_next_; ++k)
            first.data.push_back(static_cast<std::uint8_t>(0xA0 + k));
        faults += " " + std::to_string(long_next_) + " data bytes more";
        long_next_ = 0;
    }
    int damaged = 0;
    bool dropped = false;
    if (stat_frame_next_ > 0 && frames.size() > 1) {
        if (static_cast<std::size_t>(stat_frame_next_) <= frames.size()) {
            damaged = stat_frame_next_;
            dropped = stat_frame_drop_;
            faults += " frame " + std::to_string(damaged) + (dropped ? " left out" : " with a spoiled CRC");
        }
        stat_frame_next_ = 0;
    }
    Bytes wire = noise_next_;
    if (!noise_next_.empty())
        faults += " after noise " + hex(noise_next_);
    noise_next_.clear();
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const int number = static_cast<int>(k) + 1;
        if (dropped && number == damaged)
            continue;
        const bool spoil = (k == 0 && corrupt) || (!dropped && number == damaged);
        Bytes w = encode_frame(frames[k].code, frames[k].data, spoil);
        wire.insert(wire.end(), w.begin(), w.end());
    }
    return wire;
}

void Simulator::on_frame(const FrameReader::Result& r)
{
    if (r.kind != FrameReader::Kind::Ok) {
        log("rx " + hex(r.raw) + " : " + kind_name(r.kind));
        return;
    }
    InterfaceModel::Outcome o = model_.handle(r.frame);
    log("rx " + hex(r.raw) + " : " + o.note);
    // What was armed on this request happens now: after the implant acted, before the reply.
    if (auto line = hooks_.take(r.frame.code))
        control(*line);
    if (vanish_code_ == r.frame.code) {
        // The interface is unplugged right after the implant has acted on the request.
        vanish_code_ = -1;
        vanish();
        return;
    }
    if (swap_after_code_ == r.frame.code) {
        // The wand moves right after the implant has acted on the request: its reply is the one
        // of the implant before.
        swap_after_code_ = -1;
        if (bring_kept(swap_after_implant_.first, swap_after_implant_.second))
            log("swapped after request " + std::to_string(r.frame.code) + ": now " + describe_implant());
    }
    if (!o.reply)
        return;
    if (bad_crc_after_ == 0) {
        bad_crc_after_ = -1;
        bad_crc_next_ = true;
    } else if (bad_crc_after_ > 0) {
        --bad_crc_after_;
    }
    bool corrupt = bad_crc_next_;
    if (drop_after_ == 0) {
        drop_after_ = -1;
        drop_next_ = true;
    } else if (drop_after_ > 0) {
        --drop_after_;
    }
    if (drop_code_ == r.frame.code) {
        drop_code_ = -1;
        drop_next_ = true;
    }
    if (drop_next_) {
        drop_next_ = false;
        log("reply " + hex(encode_frame(o.reply->code, o.reply->data)) + " dropped on request");
        return;
    }
    std::string faults;
    Bytes wire = reply_wire(o, corrupt, faults);
    bad_crc_next_ = false;
    if (corrupt)
        faults += " (CRC spoiled on request)";
    // Not before the request has arrived at the wire rate, then the interface's own delay.
    auto due = std::max(Clock::now(), rx_wire_done_);
    if (!options_.immediate)
        due += milliseconds(latency_ms());
    auto delay = delay_ms_.find(r.frame.code);
    if (delay != delay_ms_.end()) {
        due += milliseconds(delay->second);
        faults += " delayed " + std::to_string(delay->second) + " ms";
    }
    if (auto once = delay_next_ms_.find(r.frame.code); once != delay_next_ms_.end()) {
        due += milliseconds(once->second);
        faults += " delayed " + std::to_string(once->second) + " ms, once";
        delay_next_ms_.erase(once);
    }
    if (split_next_ms_ >= 0) {
        const std::size_t half = wire.size() / 2;
        log("reply " + hex(wire) + faults + " split after " + std::to_string(half) + " bytes, " +
            std::to_string(split_next_ms_) + " ms apart");
        replies_.push_back({due, Bytes(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(half)), true});
        replies_.push_back({due + milliseconds(split_next_ms_),
                            Bytes(wire.begin() + static_cast<std::ptrdiff_t>(half), wire.end()), false,
                            r.frame.code});
        split_next_ms_ = -1;
        return;
    }
    log("reply " + hex(wire) + faults);
    replies_.push_back({due, std::move(wire), false, r.frame.code});
}

void Simulator::read_control(int fd, bool& open)
{
    char buf[512];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        open = false;  // end of control input: keep simulating
        if (!control_buf_.empty())
            control(control_buf_);
        control_buf_.clear();
        return;
    }
    control_buf_.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = control_buf_.find('\n')) != std::string::npos) {
        std::string line = control_buf_.substr(0, nl);
        control_buf_.erase(0, nl + 1);
        control(line);
    }
    if (control_buf_.size() > 4096)
        control_buf_.clear();
}

bool Simulator::control(const std::string& line)
{
    std::vector<std::string> w = words(line);
    if (w.empty())
        return true;
    const std::string& c = w[0];
    const std::size_t n = w.size();
    auto on_off = [&](bool& out) {
        if (n != 2 || (w[1] != "on" && w[1] != "off"))
            return false;
        out = w[1] == "on";
        return true;
    };
    bool ok = true;
    int v = 0;
    if (c == "key" && n == 2 && w[1] == "interrogate") {
        send_event({6});
    } else if (c == "key" && n == 2 && w[1] == "program") {
        send_event({12});
    } else if (c == "urgent-result" && n == 2 && number(w[1], 0, 255, v)) {
        send_event({75, static_cast<std::uint8_t>(v)});
    } else if (c == "urgent-key" && (n == 1 || (n == 2 && w[1] == "lift"))) {
        // The interface's own urgent key: it puts the power-on set into the implant under the
        // wand, then reports the result; with no implant to reach (the wand off, none there) it
        // reports a failure and nothing changes. "lift": the wand is lifted right after the set
        // went in (as wand off), before anything can ask which implant took it.
        if (model_.wand_on() && model_.implant_present()) {
            model_.implant().power_on_reset();
            send_event({75, 16});
        } else {
            send_event({75, 0});
        }
        if (n == 2)
            model_.set_wand_on(false);
    } else if (c == "marker-off-event" && n == 1) {
        model_.set_marker_on(false);
        send_event({40, 17});
    } else if (c == "link-trouble" && n == 1) {
        send_event({40, 27});
    } else if (c == "stream" && n == 2 && (w[1] == "stop" || w[1] == "start")) {
        bool start = w[1] == "start";
        if (start && !streaming_) {
            next_pair_ = Clock::now();
            last_pair_end_ = next_pair_;
        }
        if (!start && !pending_events_.empty()) {
            if (client_)
                queue_output(pending_events_);
            pending_events_.clear();
        }
        streaming_ = start;
    } else if (c == "wand") {
        bool on = true;
        ok = on_off(on);
        if (ok)
            model_.set_wand_on(on);
    } else if (c == "implant") {
        bool on = true;
        ok = on_off(on);
        if (ok)
            model_.set_implant_present(on);
    } else if (c == "bad-crc" && n == 1) {
        bad_crc_next_ = true;
    } else if (c == "drop-reply" && n == 1) {
        drop_next_ = true;
    } else if (c == "vanish-after" && n == 2 && number(w[1], 0, 255, v)) {
        vanish_code_ = v;
    } else if (c == "vanish" && n == 1) {
        vanish();
    } else if (c == "short-reply" && n == 2 && number(w[1], 1, 255, v)) {
        short_next_ = v;
    } else if (c == "long-reply" && n == 2 && number(w[1], 1, 100, v)) {
        long_next_ = v;
    } else if (c == "split-reply" && n == 2 && number(w[1], 0, 5000, v)) {
        split_next_ms_ = v;
    } else if (c == "noise" && n >= 2) {
        Bytes noise;
        ok = parse_hex(line.substr(line.find("noise") + 5), noise) && !noise.empty() &&
             std::find(noise.begin(), noise.end(), kTerminator) == noise.end();
        if (ok)
            noise_next_ = noise;
    } else if (c == "delay" && n == 3 && number(w[1], 0, 255, v)) {
        int ms = 0;
        ok = number(w[2], 0, 10000, ms);
        if (ok && ms == 0)
            delay_ms_.erase(static_cast<std::uint8_t>(v));
        else if (ok)
            delay_ms_[static_cast<std::uint8_t>(v)] = ms;
    } else if (c == "delay-next" && n == 3 && number(w[1], 0, 255, v)) {
        int ms = 0;
        ok = number(w[2], 1, 10000, ms);
        if (ok)
            delay_next_ms_[static_cast<std::uint8_t>(v)] = ms;
    } else if (c == "drop-reply-after" && n == 2 && number(w[1], 0, 255, v)) {
        drop_after_ = v;
    } else if (c == "drop-reply-to" && n == 2 && number(w[1], 0, 255, v)) {
        drop_code_ = v;
    } else if (c == "bad-crc-after" && n == 2 && number(w[1], 0, 255, v)) {
        bad_crc_after_ = v;
    } else if (c == "stat-frame" && n == 3 && number(w[1], 1, 3, v) && (w[2] == "damage" || w[2] == "drop")) {
        stat_frame_next_ = v;
        stat_frame_drop_ = w[2] == "drop";
    } else if (c == "id-byte" && n == 2 && number(w[1], 0, 255, v)) {
        model_.implant().own_id = static_cast<std::uint8_t>(v);
    } else if (c == "swap" && n >= 2 && n <= 4) {
        int family = 0;
        int serial = -1;
        Bytes image;
        ok = number(w[1], 0, 255, family) && (n < 3 || w[2] == "-" || number(w[2], 0, 65534, serial)) &&
             (n < 4 || parse_hex(w[3], image));
        std::string error;
        Implant im;
        if (ok && make_implant(family, serial, image, im, error)) {
            put_under_wand(std::move(im));
        } else {
            ok = false;
            if (!error.empty())
                log("swap refused: " + error);
        }
    } else if (c == "swap-kept" && n == 3) {
        // The implant of this family and serial as it last left the wand; a new one when none did.
        int family = 0;
        int serial = 0;
        ok = number(w[1], 0, 255, family) && number(w[2], 0, 65534, serial) && bring_kept(family, serial);
    } else if (c == "swap-after" && n == 4 && number(w[1], 0, 255, v)) {
        // Checked now, made when the request comes: a line that cannot be made is refused here.
        int family = 0;
        int serial = 0;
        Implant probe;
        std::string error;
        ok = number(w[2], 0, 255, family) && number(w[3], 0, 65534, serial) &&
             make_implant(family, serial, {}, probe, error);
        if (ok) {
            swap_after_code_ = v;
            swap_after_implant_ = {family, serial};
        } else if (!error.empty()) {
            log("swap refused: " + error);
        }
    } else if (c == "when" && n >= 3 && number(w[1], 0, 255, v) && w[2] != "when") {
        hooks_.arm(static_cast<std::uint8_t>(v), line.substr(line.find(w[2], line.find(w[1]) + w[1].size())));
    } else if (c == "when-clear" && n == 1) {
        hooks_.clear();
    } else if (c == "reappear" && n == 1) {
        std::string error;
        ok = reappear(error);
        if (!ok)
            log("reappear refused: " + error);
    } else if (c == "element" && n == 3 && number(w[1], kImageFirstElement, kImageFirstElement + kImageBytes - 1, v)) {
        int value = 0;
        ok = number(w[2], 0, 255, value);
        if (ok)
            model_.implant().image[static_cast<std::size_t>(v - kImageFirstElement)] = static_cast<std::uint8_t>(value);
    } else if (c == "bits" && n == 4 && number(w[1], kImageFirstElement, kImageFirstElement + kImageBytes - 1, v)) {
        int mask = 0, value = 0;
        ok = number(w[2], 0, 255, mask) && number(w[3], 0, 255, value);
        if (ok) {
            std::uint8_t& e = model_.implant().image[static_cast<std::size_t>(v - kImageFirstElement)];
            e = static_cast<std::uint8_t>((e & ~mask) | (value & mask));
        }
    } else if (c == "image" && n == 1) {
        say(describe_implant());
    } else if (c == "threshold" && n == 1) {
        say(std::string("threshold ") + (model_.threshold_running() ? "running" : "idle") + " steps " +
            std::to_string(model_.threshold_steps()) + " register " +
            std::to_string(model_.threshold_register()) + " value " + std::to_string(model_.threshold_value()));
    } else if (c == "programmed-test" && n == 1) {
        const int steps = model_.programmed_test_steps();
        say(std::string("programmed-test ") + (steps > 0 ? "running" : "idle") + " steps " + std::to_string(steps));
    } else if (c == "statistics" && n == 1) {
        say("statistics serial " + std::to_string(model_.implant().serial) + " counters " +
            std::to_string(model_.implant().statistics.counter_sum()));
    } else if (c == "stat-counter" && n == 3) {
        ok = set_stat_counter(model_.implant().statistics, w[1], w[2]);
    } else if (c == "threshold-sensed-from" && n == 2 && number(w[1], 0, 255, v)) {
        model_.set_threshold_sensed_from(v);
    } else if (c == "threshold-paced-ms" && n == 2 && number(w[1], 0, 10000, v)) {
        model_.set_threshold_paced_ms(v);
    } else if (c == "threshold-params" && n == 1) {
        say("threshold-params " + hex(model_.threshold_params()));
    } else if (c == "temp" && n == 1) {
        say(std::string("temp-pacing ") + (model_.temp_pacing() ? "on" : "off") + " rate " +
            std::to_string(model_.temp_rate()));
    } else if (c == "refuse-next" && (n == 2 || n == 3) && number(w[1], 0, 255, v)) {
        int reason = 100;
        ok = n < 3 || number(w[2], 0, 255, reason);
        if (ok)
            model_.refuse_next(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(reason));
    } else if (c == "hold" && n == 2 && number(w[1], 1, 2000, v)) {
        // This process held up, as on a busy host; the interface's clock goes on meanwhile.
        std::this_thread::sleep_for(milliseconds(v));
    } else if (c == "rate" && n == 2 && number(w[1], 20, 250, v)) {
        heart_.set_rate(v, stream_ms(Clock::now()));
    } else if (c == "events" && n == 2 && (w[1] == "paced" || w[1] == "sensed")) {
        heart_.set_paced(w[1] == "paced");
    } else if (c == "temp-stop" && n == 2 && number(w[1], 0, 255, v)) {
        // The interface ends temporary pacing on its own, with this reason byte (36: normal end).
        model_.set_temp_pacing(false);
        Bytes stop = encode_frame(5, {25, 0, static_cast<std::uint8_t>(v)});
        if (client_ && streaming_)
            pending_events_.insert(pending_events_.end(), stop.begin(), stop.end());
        else if (client_)
            queue_output(stop);
    } else if (c == "impedance" && n == 4) {
        int a = 0, vv = 0, lv = 0;
        ok = number(w[1], 0, 255, a) && number(w[2], 0, 255, vv) && number(w[3], 0, 255, lv);
        if (ok)
            model_.implant().impedance_raw = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(vv),
                                              static_cast<std::uint8_t>(lv)};
    } else if (c == "interface" && n == 4) {
        int m = 0, ver = 0, serial = 0;
        ok = number(w[1], 0, 255, m) && number(w[2], 0, 255, ver) && number(w[3], 0, 65535, serial);
        if (ok)
            model_.identity() = {static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(ver),
                                 static_cast<std::uint16_t>(serial)};
    } else if (c == "clock" && n == 7) {
        Bytes fields(6);
        for (std::size_t i = 0; ok && i < 6; ++i) {
            ok = number(w[i + 1], 0, 255, v);
            fields[i] = static_cast<std::uint8_t>(v);
        }
        if (ok)
            model_.implant().clock = fields;
    } else if (c == "activity" && n == 2 && number(w[1], 0, 255, v)) {
        model_.set_activity(static_cast<std::uint8_t>(v));
    } else if (c == "help" && n == 1) {
        std::string h = help_text();
        say(h.substr(h.find("Control commands")));
    } else if (c == "quit" && n == 1) {
        stop();
    } else {
        ok = false;
    }
    log("control: " + line + (ok ? "" : " : not understood (try help)"));
    if (ok && (c == "swap" || c == "swap-kept" || c == "id-byte"))
        log("now " + describe_implant());
    return ok;
}

void Simulator::run(int control_fd)
{
    bool control_open = control_fd >= 0;
    last_input_ = Clock::now();
    while (!stop_.load()) {
        auto now = Clock::now();
        // Once the device has gone nothing is read or written any more.
        bool present = master_ >= 0 && client_present();
        if (master_ < 0) {
        } else if (client_ && !present) {
            hang_up();
            log("the client closed the device");
        } else if (!client_ && present) {
            log("a client opened the device");
            next_pair_ = now;
            last_pair_end_ = now;
        }
        client_ = present;

        if (client_) {
            while (!replies_.empty() && replies_.front().due <= now) {
                Bytes out = std::move(replies_.front().bytes);
                const bool alone = replies_.front().alone;
                const int answers = replies_.front().code;
                // The rest of a split reply: nothing goes out between its parts.
                const bool rest_of_reply = mid_reply_;
                replies_.pop_front();
                mid_reply_ = alone;
                if (streaming_ && !options_.immediate && !alone) {
                    // The reply and a stream pair in one write; the period restarts here. The
                    // pairs that were due before go out first.
                    if (!rest_of_reply)
                        queue_due_pairs(now);
                    Bytes pair = next_pair(now);
                    out.insert(out.end(), pair.begin(), pair.end());
                    next_pair_ = now + milliseconds(options_.period_ms);
                }
                queue_output(out);
                // Written out whole now: a client that reads from here on has the whole reply.
                if (answers >= 0)
                    log("reply to request " + hex(Bytes{static_cast<std::uint8_t>(answers)}) + " on the wire");
            }
            if (streaming_ && now >= next_pair_ && !mid_reply_)
                queue_due_pairs(now);
            flush_output(now);
        }
        if (reader_.has_partial() && now - last_input_ > kStaleInput) {
            std::vector<FrameReader::Result> dropped;
            reader_.drop_partial(dropped);
            for (const auto& r : dropped)
                on_frame(r);
        }

        // Sleep until the next thing is due or input arrives.
        Clock::time_point wake = now + seconds(1);
        if (!client_)
            wake = now + kHangupCheck;
        if (client_ && streaming_ && !mid_reply_)
            wake = std::min(wake, next_pair_);
        if (client_ && !replies_.empty())
            wake = std::min(wake, replies_.front().due);
        if (client_ && !out_.empty() && options_.wire_rate && wire_next_ > now)
            wake = std::min(wake, wire_next_);
        if (reader_.has_partial())
            wake = std::min(wake, last_input_ + kStaleInput + milliseconds(1));

        pollfd fds[3];
        int nfds = 0;
        fds[nfds++] = {wake_[0], POLLIN, 0};
        int control_idx = -1, master_idx = -1;
        if (control_open) {
            control_idx = nfds;
            fds[nfds++] = {control_fd, POLLIN, 0};
        }
        if (client_) {
            master_idx = nfds;
            short ev = POLLIN;
            if (!out_.empty() && (!options_.wire_rate || wire_next_ <= now))
                ev |= POLLOUT;
            fds[nfds++] = {master_, ev, 0};
        }
        auto wait = std::max(nanoseconds(0), duration_cast<nanoseconds>(wake - Clock::now()));
        timespec ts{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
        int r = ::ppoll(fds, static_cast<nfds_t>(nfds), &ts, nullptr);
        if (r <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (control_idx >= 0 && (fds[control_idx].revents & (POLLIN | POLLHUP | POLLERR)))
            read_control(control_fd, control_open);
        if (master_idx >= 0 && (fds[master_idx].revents & POLLIN)) {
            std::uint8_t buf[1024];
            ssize_t got;
            while ((got = ::read(master_, buf, sizeof buf)) > 0)
                on_input(buf, static_cast<std::size_t>(got));
        }
    }
    log("stopped");
}

}  // namespace sim

#pragma once
// A LinkPort for tests of the interface search, the gain step and the version query. Time is
// simulated: every wait step of 100 ms brings one ECG stream pair (while the interface streams)
// and the replies to the requests written since the last step, as the interface sends them.
// Records what was opened and written.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "link/link_crc.h"
#include "link/link_port.h"

namespace fake {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kStreamPeriodMs = 100;

inline Bytes wire(std::uint8_t code, const Bytes& data) { return build_frame(code, data); }

inline Bytes ecg_packet() { return wire(6, Bytes(34, 0x80)); }
inline Bytes idle_marker() { return {0x07, 0x02, 0x35, 0x00, 0xED, 0x41, 0xFF}; }
inline Bytes stream_pair() {
  Bytes b = ecg_packet();
  const Bytes m = idle_marker();
  b.insert(b.end(), m.begin(), m.end());
  return b;
}
inline Bytes accepted(std::uint8_t echo, Bytes more = {}) {
  more.insert(more.begin(), echo);
  return wire(4, more);
}
inline Bytes refused(std::uint8_t echo, std::uint8_t reason) { return wire(5, {echo, reason}); }
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class FakeLinkPort : public LinkPort {
 public:
  // --- scripting
  bool opens = true;           // open() succeeds
  int stream_pairs_left = -1;  // pairs still to stream; -1 without end, 0 silent
  // Answers by request code, in order; each written request takes the front one. A request
  // without an answer left gets none.
  std::map<std::uint8_t, std::vector<Bytes>> answers;
  std::vector<std::uint8_t> failing_writes;  // request codes whose write fails

  // --- records
  std::vector<QString> opened;
  int closes = 0;
  std::vector<Bytes> written;
  int waited_ms = 0;

  bool open(const QString& name) override {
    opened.push_back(name);
    if (opened.size() > 20) throw std::runtime_error("runaway retries");
    open_ = opens;
    input_.clear();
    return open_;
  }
  void close() override {
    if (open_) ++closes;
    open_ = false;
    input_.clear();
  }
  bool is_open() const override { return open_; }
  bool write(std::span<const std::uint8_t> bytes) override {
    if (!open_ || bytes.empty()) return false;
    for (std::uint8_t c : failing_writes)
      if (bytes[0] == c) return false;
    written.emplace_back(bytes.begin(), bytes.end());
    auto it = answers.find(bytes[0]);
    if (it != answers.end() && !it->second.empty()) {
      pending_.push_back(it->second.front());
      it->second.erase(it->second.begin());
    }
    return true;
  }
  int input_count() const override { return int(input_.size()); }
  std::vector<std::uint8_t> peek_input() const override { return input_; }
  std::vector<std::uint8_t> read_all() override {
    Bytes out;
    out.swap(input_);
    return out;
  }
  void clear_input() override { input_.clear(); }
  void clear_output() override {}
  void set_receive_threshold(int bytes) override { threshold_ = bytes; }
  int receive_threshold() const override { return threshold_; }
  bool wait_until(const std::function<bool()>& done, int timeout_ms) override {
    for (int waited = 0;; waited += kStreamPeriodMs) {
      if (done()) return true;
      if (waited >= timeout_ms) return false;
      step();
      waited_ms += kStreamPeriodMs;
    }
  }

  // One stream period: the next pair, then the answers written since the last one.
  void step() {
    if (!open_) return;
    if (stream_pairs_left != 0) {
      const Bytes p = stream_pair();
      input_.insert(input_.end(), p.begin(), p.end());
      if (stream_pairs_left > 0) --stream_pairs_left;
    }
    for (const Bytes& a : pending_) input_.insert(input_.end(), a.begin(), a.end());
    pending_.clear();
  }

  // Request codes written, in order.
  std::vector<int> codes() const {
    std::vector<int> c;
    for (const Bytes& w : written) c.push_back(w[0]);
    return c;
  }

 private:
  bool open_ = false;
  int threshold_ = 0;
  Bytes input_;
  std::vector<Bytes> pending_;
};

}  // namespace fake

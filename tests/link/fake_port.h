#pragma once
// A scripted port: each write is recorded and answered with the next scripted reply, which is
// in the input at once (so clearing the input after a send would lose it). Waits never sleep.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/exchange_gate.h"
#include "link/port_io.h"
#include "wire.h"

class FakePort : public PortIo {
 public:
  bool open = true;
  bool fail_writes = false;
  int writes_allowed = -1;  // writes that succeed before the port fails; -1 no limit
  Bytes input;
  std::vector<Bytes> writes;
  std::deque<Bytes> replies;  // the answer to each write in turn; an empty one is no answer
  std::vector<int> thresholds;  // every receive threshold set, in order
  std::vector<int> wait_bounds;  // the bound of each wait
  std::vector<std::string> events;  // "clear", "write", "read" in order
  std::function<void()> on_wait;  // runs once per wait, before done() is tested
  // The exchange gate: as the serial link, a wait marks the exchange as waiting.
  CommandState* gate = nullptr;
  // When set, the implant under the wand answers a request that the script does not answer
  // itself (its next reply is none to that request): `answer_unscripted` gives the answer, or
  // nothing when the script goes on. Such exchanges are counted in `unscripted`, not in `writes`.
  std::function<std::optional<Bytes>(const Bytes& written, const Bytes* next_reply)> answer_unscripted;
  int unscripted = 0;

  bool is_open() const override { return open; }
  bool write(std::span<const std::uint8_t> bytes) override {
    if (!open || fail_writes || writes_allowed == int(writes.size())) return false;
    if (answer_unscripted) {
      const Bytes written(bytes.begin(), bytes.end());
      if (const std::optional<Bytes> a =
              answer_unscripted(written, replies.empty() ? nullptr : &replies.front())) {
        ++unscripted;
        input.insert(input.end(), a->begin(), a->end());
        return true;
      }
    }
    writes.emplace_back(bytes.begin(), bytes.end());
    events.push_back("write");
    if (!replies.empty()) {
      const Bytes r = replies.front();
      replies.pop_front();
      input.insert(input.end(), r.begin(), r.end());
    }
    return true;
  }
  int input_count() const override { return int(input.size()); }
  std::vector<std::uint8_t> peek_input() const override { return input; }
  std::vector<std::uint8_t> read_all() override {
    events.push_back("read");
    Bytes out;
    out.swap(input);
    return out;
  }
  void clear_input() override {
    events.push_back("clear");
    input.clear();
  }
  void clear_output() override {}
  void set_receive_threshold(int bytes) override {
    threshold_ = bytes;
    thresholds.push_back(bytes);
  }
  int receive_threshold() const override { return threshold_; }
  bool wait_until(const std::function<bool()>& done, int timeout_ms) override {
    wait_bounds.push_back(timeout_ms);
    const ExchangeWait waiting(gate);
    if (on_wait) on_wait();
    return done();
  }

 private:
  int threshold_ = 46;
};

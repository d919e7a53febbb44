// Random port input through the frame parser, reply extraction and the receive event.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>
#include <vector>

#include "common/program_state.h"
#include "link/extract_data.h"
#include "link/frames.h"
#include "link/link_crc.h"
#include "link/receive_event.h"

namespace {

class QuietEffects : public ReceiveEffects {
 public:
  void stop_watchdog() override {}
  void start_watchdog(int) override {}
  void set_receive_threshold(int) override {}
  void start_trouble_timer() override {}
  void draw_ecg(const Frame& packet, const Frame& marker) override {
    sink_ += packet.data.size() + marker.data.size();
  }
  void feed_threshold_test() override {}
  bool message_box_visible() const override { return sink_ & 1; }
  void press_message_box_first_button() override {}
  void close_message_box_unanswered() override {}
  bool interrogate_enabled() const override { return true; }
  void run_interrogate() override {}
  bool program_enabled() const override { return true; }
  void run_program() override {}
  void marker_stopped_by_interface() override {}
  void show_billboard_result(const QString&) override {}
  void show_log_entry(const QString&, int, bool) override {}
  void show_plus_log_entry(const QString&, int, bool) override {}

 private:
  std::size_t sink_ = 0;
};

// Random bytes seldom carry a valid CRC; half the inputs are read as a list of frames
// (code, length, data) that get their CRC and stuffing, so the replies and events are reached.
std::vector<std::uint8_t> framed(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  std::size_t pos = 0;
  while (pos + 2 <= size) {
    const std::uint8_t code = data[pos];
    const std::size_t len = std::min<std::size_t>(data[pos + 1], size - pos - 2);
    const auto frame = build_frame(code, std::span(data + pos + 2, len));
    out.insert(out.end(), frame.begin(), frame.end());
    pos += 2 + len;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* raw, std::size_t raw_size) {
  std::vector<std::uint8_t> built;
  const std::uint8_t* data = raw;
  std::size_t size = raw_size;
  if (raw_size > 0 && (raw[0] & 0x80)) {
    built = framed(raw + 1, raw_size - 1);
    data = built.data();
    size = built.size();
  }
  const std::span<const std::uint8_t> input(data, size);

  const FrameSplit split = parse_frames(input);
  for (const Frame& f : split.frames) {
    if (f.crc_ok && (f.bytes.size() != std::size_t(f.length) + 4 || !verify_crc(f.bytes, 0))) __builtin_trap();
  }
  if (split.consumed > size) __builtin_trap();
  if (size > 0) find_reply(split.frames, data[0]);

  // The first byte picks the reader's bound, the rest is what the port held.
  ProgramState st;
  st.rx_raw.assign(input.begin(), input.end());
  st.n_rx = size > 0 ? int(data[0]) * 4 - 8 : 0;
  const ExtractResult r = extract_frame(st);
  if (r.copied > 0 && !verify_crc(st.rx_buf, 0)) __builtin_trap();
  for (std::size_t start = 0; start < size && start < 200; ++start) verify_crc(input, start);

  // The same bytes as port reads of varying size.
  QuietEffects fx;
  ReceiveEvent event(st, fx);
  st.model_code = size > 1 ? data[1] : 0;
  std::size_t pos = 0;
  while (pos < size) {
    const std::size_t chunk = std::min<std::size_t>(size - pos, 1 + data[pos] % 64);
    event.on_receive(input.subspan(pos, chunk));
    pos += chunk;
  }
  return 0;
}

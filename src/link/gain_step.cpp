#include "link/gain_step.h"

#include <array>
#include <optional>

#include "common/lang_strings.h"
#include "link/exchange_gate.h"
#include "link/frames.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"

namespace {

constexpr int kTextOrderInProgress = 148;
constexpr std::uint8_t kGainDownCode = 21;
constexpr std::uint8_t kGainUpCode = 20;
constexpr std::uint8_t kGainReplyLength = 2;
// Code 21, L 2, data 44 242, CRC 0xC194.
constexpr std::array<std::uint8_t, 7> kGainDownRequest = {0x15, 0x02, 0x2C, 0xF2, 0x94, 0xC1, 0xFF};
// Code 20, L 2, data 44 241, CRC 0x8743.
constexpr std::array<std::uint8_t, 7> kGainUpRequest = {0x14, 0x02, 0x2C, 0xF1, 0x43, 0x87, 0xFF};

// Detection level for the gain shown; 0 for a gain without one.
int detection_level(int gain) {
  switch (gain) {
    case 0: return 20;
    case 1: return 50;
    case 2: return 80;
    default: return 0;
  }
}

}  // namespace

static GainStepResult step_gain(ProgramState& st, PortIo& port, GainEffects& fx, std::uint8_t code,
                                std::span<const std::uint8_t> request) {
  const CommandGuard guard(st, "gain step");
  if (!guard.acquired()) return GainStepResult::Busy;
  fx.show_billboard(load_lang_string(st, kTextOrderInProgress));
  fx.start_billboard_close_timer();
  port.set_receive_threshold(0);
  port.clear_input();
  if (!port.write(request)) {
    port.set_receive_threshold(kReceiveThreshold);
    return GainStepResult::PortError;
  }
  st.tx_str.clear();

  // The accepted reply carries the echo and the gain, nothing less and nothing more.
  const auto reply_in = [code](const std::vector<std::uint8_t>& bytes) {
    const FrameSplit split = parse_frames(bytes);
    const Frame* f = find_reply(split.frames, code, {kStatusAccepted});
    return f && f->length == kGainReplyLength ? std::optional<int>(f->data[1]) : std::nullopt;
  };
  // A refusal ends the wait too; only an accepted reply carries a gain.
  wait_for_reply(port, {code}, kReplyWaitMs);
  st.rx_raw = port.read_all();
  st.n_rx = int(st.rx_raw.size());
  const std::optional<int> gain = reply_in(st.rx_raw);
  if (gain) st.ecg_gain = *gain;

  if (const int level = detection_level(st.ecg_gain)) st.ecg_scale = level;
  st.level_slider_pos = 0;
  fx.show_gain(st.ecg_gain);
  port.set_receive_threshold(kReceiveThreshold);
  return gain ? GainStepResult::Shown : GainStepResult::NoReply;
}

GainStepResult step_gain_down(ProgramState& st, PortIo& port, GainEffects& fx) {
  return step_gain(st, port, fx, kGainDownCode, kGainDownRequest);
}

GainStepResult step_gain_up(ProgramState& st, PortIo& port, GainEffects& fx) {
  return step_gain(st, port, fx, kGainUpCode, kGainUpRequest);
}

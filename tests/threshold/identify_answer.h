#pragma once
// The interface names the implant in hand when the threshold test asks which implant is under the
// wand, unless the script answers that itself (its next reply is to the identify request): for
// the scripted port of the threshold tests, whose scripts answer the test's own requests.

#include <optional>

#include "../link/fake_port.h"
#include "common/program_state.h"
#include "link/implant_requests.h"
#include "link/link_crc.h"

inline void answer_identify_as_in_hand(FakePort& port, const ProgramState& st) {
  port.answer_unscripted = [&st](const Bytes& written, const Bytes* next) -> std::optional<Bytes> {
    const Bytes identify(kIdentifyFrame.begin(), kIdentifyFrame.end());
    if (written != identify) return std::nullopt;
    // A scripted reply: status, length, then the echo of the request it answers.
    if (next && next->size() > 2 && (*next)[2] == kReqIdentify) return std::nullopt;
    const std::uint8_t data[] = {kReqIdentify, std::uint8_t(st.model_id), std::uint8_t(st.sn_hi),
                                 std::uint8_t(st.sn_lo)};
    return build_frame(4, data);
  };
}

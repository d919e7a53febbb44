#include "link/under_wand.h"

#include "link/implant_requests.h"
#include "link/link_timeouts.h"
#include "link/owed_urgent_entries.h"

namespace {

constexpr int kLastWandReplyPosition = 97;
constexpr int kWandReplyLength = 4;  // echo, identification byte, serial high and low

}  // namespace

WandAnswer ask_under_wand(CommandContext& c) {
  WandAnswer a;
  if (!send_fixed(c, kIdentifyFrame)) {
    a.port_gone = true;
    return a;
  }
  if (wait_for_reply(c, {kReqIdentify}, kUrgentIdentifyWaitMs) == WaitOutcome::Nothing) {
    a.port_gone = !c.port.is_open();
    if (!a.port_gone) identification_unanswered(c.st);
    return a;
  }
  const ReadOutcome r = read_reply(c, false, kLastWandReplyPosition);
  const RxFrame* named = r.crc_ok ? find_frame(r, kStatusAccepted, kReqIdentify) : nullptr;
  if (named && named->length == kWandReplyLength) {
    a.who = NamedImplant{named->data(0), named->data(1), named->data(2)};
    // Who is under the wand now: a set the next read is to file keeps the first naming after it,
    // whichever exchange asked (an End or a pacing end before that read included).
    identification_heard(c.st, *a.who);
    // Another implant than the one in hand is there: the stream is its patient's.
    if (is_in_hand(c.st, *a.who))
      implant_in_hand_named(c.st);
    else if (!c.st.no_implant())
      refused_as_another_implant(c.st);
  } else {
    identification_unanswered(c.st);
  }
  return a;
}

bool is_in_hand(const ProgramState& st, const NamedImplant& who) {
  return !st.no_implant() && !st.other_implant_unread && !st.in_hand_ended_by &&
         who.model_id == st.model_id && who.serial_no() == st.serial_no;
}

/*
 * Sends the request that ends temporary pacing to implants recorded as owing it. The two entry
 * points at the end share end_owed_pacing, which takes the gate, stops the watchdog, asks who is
 * under the wand, sends the end and restores the link. A named implant has its record settled and
 * a log entry written once the end is accepted. The two functions that send without asking take no
 * gate and restore no link, which leaves both to their caller.
 */
#include "link/owed_pacing_end.h"

#include <set>

#include "common/diagnostics.h"
#include "common/families.h"
#include "common/owed_temp_pacing.h"
#include "link/exchange_gate.h"
#include "link/frames.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/under_wand.h"
#include "models/identification.h"

#include <algorithm>
#include <span>

namespace {

constexpr int kTextPacingEnd = 147;
constexpr int kPacingEndPauseMs = 500;  // after the byte 255 that goes before the end request
constexpr int kLastPacingEndReplyPosition = 97;

// `who` by family (the identification rule), identification byte and serial number.
ImplantIdentity identity_of(const NamedImplant& who) {
  return {identify_interrogated(who.model_id, who.serial_no()).model_code, who.model_id, who.serial_no()};
}

// The end's entry in the log of the implant that took it; another implant than the one in hand
// gets none of the in-hand implant's parameter bytes with it.
void log_end(CommandContext& c, const ImplantIdentity& who, bool in_hand) {
  ProgramState& st = c.st;
  const bool plus = is_plus_family(who.model_code);
  if (in_hand) {
    write_log_entry(c, text(c, kTextPacingEnd), plus ? 7 : 0, false, who.model_code);
    return;
  }
  // Bytes 0 to 18 stay as they are; those from 19 on are zero only while the entry is filed. The
  // copy is put back afterwards, or the implant in hand would lose its parameter image.
  const auto in_hand_image = st.param_buf;
  for (std::size_t k = 19; k < st.param_buf.size(); ++k) st.param_buf[k] = 0;
  st.log_msg = text(c, kTextPacingEnd);
  st.is_err_entry = false;
  st.log_rec_type = 0;
  st.log_rec_type_n = 7;
  c.log.file_for(st, who, plus);
  st.param_buf = in_hand_image;
}

// The code is both the first byte of the request and the one its reply must carry.
std::uint8_t end_code_of(int model_code) { return std::uint8_t(is_dual_family(model_code) ? 29 : 26); }

// The end request of `code`'s kind, after the byte 255 and its pause; Ended when the interface
// took it.
PacingEnd send_pacing_end(CommandContext& c, std::uint8_t code) {
  ProgramState& st = c.st;
  const std::uint8_t alone = 255;
  if (!c.port.write(std::span(&alone, 1))) return PacingEnd::PortGone;
  // The condition never holds, so incoming bytes do not shorten the pause.
  c.port.wait_until([] { return false; }, kPacingEndPauseMs);
  const std::uint8_t end[] = {code, 3, 12, 0, 0};
  std::copy(std::begin(end), std::end(end), st.tx_buf.begin());
  if (!complete_request_frame(st) || !send_request(c)) return PacingEnd::PortGone;
  if (wait_for_reply(c, {code}, kReplyWaitMs) == WaitOutcome::Nothing)
    return c.port.is_open() ? PacingEnd::NotTaken : PacingEnd::PortGone;
  const ReadOutcome r = read_reply(c, false, kLastPacingEndReplyPosition);
  // Silence on an open port, a damaged reply and a reply without the accepted status all count as
  // NotTaken, so the caller keeps the pacing owed.
  if (!r.crc_ok || !find_frame(r, kStatusAccepted, code)) return PacingEnd::NotTaken;
  return PacingEnd::Ended;
}

}  // namespace

PacingEnd end_pacing_owed_by(CommandContext& c, const NamedImplant& who, bool in_hand) {
  ProgramState& st = c.st;
  if (!owes_temp_pacing(st, who.model_id, who.serial_no())) return PacingEnd::NotOwed;
  // The family comes from `who`, not from st, whose implant in hand may be another one and would
  // give the wrong end code.
  const ImplantIdentity id = identity_of(who);
  const PacingEnd sent = send_pacing_end(c, end_code_of(id.model_code));
  // Returning before the settling keeps the record, so a later attempt can send the end again.
  if (sent != PacingEnd::Ended) return sent;
  qCInfo(lcCommands) << "temporary pacing of" << who.serial_no() << "ended";
  settle_temp_pacing_of(st, who.model_id, who.serial_no());
  log_end(c, id, in_hand);
  return PacingEnd::Ended;
}

PacingEnd end_pacing_owed_by_anyone(CommandContext& c) {
  // A set sends each code once, in rising order: two dual implants and one other owing give 26,
  // then 29.
  std::set<std::uint8_t> codes;
  for (const OwedTempPacing& p : c.st.temp_pacing_owed)
    codes.insert(end_code_of(identify_interrogated(p.model_id, p.serial_no).model_code));
  PacingEnd result = PacingEnd::NotOwed;
  for (const std::uint8_t code : codes) {
    const PacingEnd sent = send_pacing_end(c, code);
    if (sent == PacingEnd::PortGone) return sent;
    // One accepted end is enough: 26 refused and 29 taken gives Ended, and so does the reverse. A
    // lost port overrides even an earlier Ended.
    if (result != PacingEnd::Ended) result = sent;
    if (sent == PacingEnd::Ended) qCInfo(lcCommands) << "temporary pacing ended, nobody named under the wand";
  }
  return result;
}

namespace {

PacingEnd end_owed_pacing(CommandContext& c, bool nobody_named_ends_all) {
  ProgramState& st = c.st;
  if (st.temp_pacing_owed.empty() || !c.port.is_open()) return PacingEnd::NotOwed;
  CommandGuard guard(st, "end of owed temporary pacing");
  if (!guard.acquired()) return PacingEnd::NotOwed;
  c.port.set_receive_threshold(0);
  c.fx.stop_watchdog();
  const WandAnswer answer = ask_under_wand(c);
  // NotTaken stands when nobody is named and the caller did not ask for every kind to be ended.
  PacingEnd ended = answer.port_gone ? PacingEnd::PortGone : PacingEnd::NotTaken;
  // A named implant that owes nothing gives NotOwed, and no end goes out for the others that still
  // owe one.
  if (answer.who) {
    ended = end_pacing_owed_by(c, *answer.who, is_in_hand(st, *answer.who));
  } else if (!answer.port_gone && nobody_named_ends_all) {
    ended = end_pacing_owed_by_anyone(c);
  }
  if (c.port.is_open()) restore_link(c);
  return ended;
}

}  // namespace

PacingEnd end_owed_pacing_under_wand(CommandContext& c) { return end_owed_pacing(c, false); }

PacingEnd end_owed_pacing_after_urgent(CommandContext& c) { return end_owed_pacing(c, true); }

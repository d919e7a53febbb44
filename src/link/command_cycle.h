#pragma once
// The steps every implant command runs around its exchange: the one-command guard, sending with
// the input cleared first, the bounded reply wait, reading and extracting the reply, the scan of
// rx_buf, the command-log entry, the message boxes and the restoration afterwards.

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "common/program_state.h"
#include "link/command_effects.h"
#include "link/command_log.h"
#include "link/exchange_gate.h"
#include "link/frames.h"
#include "link/port_io.h"
#include "link/receive_event.h"

// How a command ended (for callers and tests; the windows learn it through the effects).
enum class CommandEnd {
  Done,        // the implant answered and the command ran to its end (also a declined question)
  Failed,      // a refusal, a damaged reply or no reply, ended by the user
  Busy,        // another command was running: nothing done
  NotAllowed,  // the command does not apply to the implant in hand: nothing sent
  LocalError,  // the request could not be built (a value outside its list): nothing sent
  LinkLost,    // the link-lost exit ran
};

struct CommandContext {
  ProgramState& st;
  PortIo& port;
  CommandEffects& fx;
  CommandLog& log;
};

// Text n of the string table.
QString text(const CommandContext& c, int n);

// The question after a request the implant under the wand refused as not identified: it did not
// take it for the implant the screen shows (its serial number named), so it may be another one;
// then "Pacemaker is not Interrogated, Interrogate?". With no implant in hand, that question
// alone.
QString not_the_implant_shown_text(const ProgramState& st);

// question_box(text, first, second, icon) -> 1, 2 or 0 (closed otherwise).
int ask(const QString& body, const char* first, const char* second = "", const char* icon = "info");
// The same for a question that confirms a change of the implant: 1 only from a click on the
// first button (never a wand key, never Enter).
int confirm_change(const QString& body, const char* first, const char* second,
                   const char* icon = "info");
// Retry and Cancel after a command that changes the implant (programming, urgent programming,
// reset, threshold step and end, temporary pacing, clock set, patient record write, statistics
// reset), whose Retry sends it again: no wand key answers Retry.
int ask_retry_change(const QString& body, const char* icon = "info");

// Sets log_msg, the error flag (set or cleared) and the kind, and runs the writer of the family's
// log:
// show_plus_log_entry (log_rec_type_n) for families 16, 19, 21, 28, else show_log_entry (log_rec_type).
void write_log_entry(CommandContext& c, const QString& msg, int kind, bool is_err, int family);
// The same entry where no command runs.
void write_log_entry(ProgramState& st, CommandLog& log, const QString& msg, int kind, bool is_err,
                     int family);

// Runs the marker toggle when the stream runs and waits (bounded) until its billboard has
// closed. Returns whether the stream was stopped.
bool stop_marker_stream(PortIo& port, OrderEffects& fx);
bool stop_marker_stream(CommandContext& c);
// Waits, yielding, until the billboard is hidden (bounded).
void wait_billboard_closed(PortIo& port, OrderEffects& fx);
void wait_billboard_closed(CommandContext& c);

// The opening of an order run from a tool window: the order on the billboard, a running marker
// stream paused (marker_paused set, its billboard given time to close), the watchdog stopped,
// the order shown again and the receive event off so the reply is collected whole.
void begin_order(ProgramState& st, PortIo& port, OrderEffects& fx, const QString& order);

// Clears the input, writes tx_str and empties it. False when there was nothing to send or the
// port did not take it.
bool send_request(LinkState& st, PortIo& port);
bool send_request(CommandContext& c);
// Clears the input and writes a fixed frame.
bool send_fixed(CommandContext& c, std::span<const std::uint8_t> frame);

enum class WaitOutcome { Reply, Nothing };
// Waits, yielding, until the input holds a terminated frame that reads like a reply (status 4 or
// 5) to one of the codes, valid or damaged, or until the bound passes.
WaitOutcome wait_for_reply(CommandContext& c, std::initializer_list<std::uint8_t> codes,
                           int timeout_ms);

// True when the waiting input holds a whole frame of any kind (the stream, an event): the
// interface is there even though no reply came.
bool interface_heard(const PortIo& port);

// A reply frame in rx_buf: its start position and its bytes there.
struct RxFrame {
  int pos = 0;
  std::uint8_t status = 0;
  std::uint8_t length = 0;
  std::uint8_t echo = 0;
  // Data byte k after the echo (reply position pos + 3 + k); -1 when the frame has no such byte.
  int data(int k) const;
  std::span<const std::uint8_t> bytes;  // data bytes after the echo
};

struct ReadOutcome {
  bool crc_ok = false;          // rx_buf[0] starts a reply frame whose CRC is right
  std::vector<RxFrame> frames;  // the reply frames of rx_buf, in order
};

// Takes every waiting byte into rx_raw, sets n_rx (count - 1 when `last_index`, else count),
// runs extract_frame and checks the frame at rx_buf[0]. Reply frames starting after
// `last_position` are left out of the scan.
ReadOutcome read_reply(LinkState& st, PortIo& port, bool last_index, int last_position);
ReadOutcome read_reply(CommandContext& c, bool last_index, int last_position);

// Every refusal as another implant's ends here, whichever request it answered (the replies read
// through read_reply are looked at there): the stream may carry another patient from now on, so
// every recording of the implant in hand ends (st.stream_of_another, and the listener, which ends
// an ECG recording with its entry) before a packet of that patient goes into it.
void refused_as_another_implant(LinkState& st);
// A reply has named the implant in hand under the wand (a read of it, the question which implant
// is there): the stream is its patient's again.
void implant_in_hand_named(LinkState& st);
// The application's listener of refused_as_another_implant; an empty one removes it. It must not
// throw, nor open a box.
void listen_for_refusals_as_another(std::function<void()> listener);

// The first reply frame with this status that echoes this request code; nullptr when none.
const RxFrame* find_frame(const ReadOutcome& r, std::uint8_t status, std::uint8_t echo);

// Input count 0 and receive threshold 46: what each failure does before its box.
void release_port(CommandContext& c);
// Input count 0, receive threshold 46, watchdog on at 10 s.
void restore_link(CommandContext& c);

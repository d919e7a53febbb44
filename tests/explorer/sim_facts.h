#pragma once
// What the simulator's log tells, read line by line as it grows: which implant is under the wand
// at each point, which requests it accepted from which implant (programming, urgent sets,
// threshold steps), and the interface's state (device there, wand and implant on).

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "stored_logs.h"

namespace explorer {

struct Accepted {
  int programming = 0;
  int urgent = 0;
  int steps = 0;
  int resets = 0;      // a reset confirmed: the power-on set
  int addressed_urgent = 0;  // urgent sets addressed to it by an identification
  int unheard_urgent = 0;    // the interface's urgent key whose result no program could hear
  int interrogations = 0;
  int statistics_resets = 0;  // its statistics counters cleared
};

// A request the interface received, in order, with what became of its reply.
struct SimRequest {
  int code = 0;
  Identity who{0, 0};     // the implant under the wand when it came
  std::string note;       // what the interface did with it
  std::size_t line = 0;   // its line in the log (counted from 1)
  std::size_t at = 0;     // where that line begins in the log
  bool replied = false;   // a reply was made (whole or not)
  bool whole = true;      // ... and went out unspoiled, in full
  bool dropped = false;   // ... or was not sent
  bool late = false;      // ... held back on request
  bool out = false;       // the reply has gone out to the client
  std::size_t out_line = 0;
  int control = -1;       // its first data byte (an interface control's: 0x0D ends the test)
  // The program's end of the interface's threshold test, whatever the interface did with it (a
  // refused end is still the program's try: the test runs on, and the program says so).
  bool ends_test() const { return code == 6 && control == 0x0D; }
  // What the request changed in the implant, if it was taken.
  bool programming() const { return note.rfind("programming: ", 0) == 0; }
  bool urgent() const { return note.rfind("urgent programming: ", 0) == 0 || note.rfind("urgent programming (unaddressed)", 0) == 0; }
  bool step() const {
    return (note.rfind("threshold step ", 0) == 0 && note.find("register") != std::string::npos) ||
           note.rfind("threshold test started", 0) == 0;
  }
  bool refused_as_another() const { return note.find("addressed to another implant") != std::string::npos; }
};

// The log lines the checks after one event judge. A line the log took after the last event's
// report and before this event began (a reply that came late, a timer, a read the program made by
// itself) is no event's own: it is judged here, once, with the lines from `from` on; what is about
// this event alone takes the lines from `first` on.
struct EventLines {
  std::size_t from = 1;   // the first line no earlier check judged
  std::size_t first = 1;  // the event's own first line
};

// The interface's own urgent set (its key, or the result it reports), and the event that tells it.
struct SimUrgentEvent {
  Identity who{0, 0};
  std::size_t line = 0;  // of the event line (0: none yet)
  bool sent = false;     // a client had the device open
};

// What a program killed at some moment could not have known of: the changes the implants had
// acted on whose reply (or event) had not reached it, by implant.
struct UnknownToProgram {
  std::map<Identity, int> programming, urgent, steps;
  // Of `urgent`, the program's own urgent requests: each owed on disk before it went out.
  std::map<Identity, int> urgent_requests;
};

struct SimImplant {
  int family = 0, model_id = 0, serial = 0;
  std::string image;  // hex, as the simulator prints it
};

class SimFacts {
 public:
  // Reads the log's lines from where the last call stopped.
  void take(const std::string& log);
  // A description as the simulator prints it ("family F model_id M serial S image HEX").
  static bool parse_implant(const std::string& text, SimImplant& out);
  void set_image(const SimImplant& im);

  std::map<Identity, Accepted> accepted;
  std::map<Identity, SimImplant> implants;  // the last image of every implant seen
  // The image `who` holds now, where the log tells it for certain: it is under the wand, or it
  // left the wand at line `from_line` or later (what it took before then is in that line). Empty
  // when neither (it left earlier, or another identity took its place unseen).
  std::string image_now(const Identity& who, std::size_t from_line) const;
  SimImplant under_wand;
  bool device = true;
  bool wand_on = true;
  bool implant_on = true;
  // Faults that may keep a request off the wire or its answer from the program.
  int faults_fired = 0;
  // Times another implant came under the wand (or the same one anew).
  int wand_changes = 0;
  // The implant that took the first step of the interface's threshold test now running.
  Identity interface_test_of{0, 0};
  bool interface_test_running = false;
  // The implant the interface's temporary pacing is owed an end for, by the name the program
  // knows it by: the one under the wand, except that an identification byte changed in place
  // (the same implant, a name no read has met) leaves the name it had.
  Identity paced_as{0, 0};
  // What the interface did, counted: tests ended, temporary pacing started and ended, statistics
  // read and reset, and every request received by its code.
  int tests_ended = 0, pacing_started = 0, pacing_ended = 0, stats_read = 0, stats_reset = 0;
  std::map<int, int> requests;
  // Every request received and every urgent set the interface made itself, in order.
  std::vector<SimRequest> received;
  std::vector<SimUrgentEvent> urgent_events;
  // Lines read so far (the next line's number is lines + 1).
  std::size_t lines = 0;
  // The line where the program last closed its end of the device (0: never).
  std::size_t port_closed_line = 0;
  // The line where the device last went (unplugged), and where a client last opened it (0: never).
  std::size_t device_gone_line = 0;
  std::size_t client_opened_line = 0;

  // The last request, when its reply went out whole and in time and nothing cut the interface
  // off since: a lost link the program tells in an event (its lines: `lines`) would be that reply
  // taken for one. Null when its port was closed after that request and an earlier check saw it
  // closed (a lost link told earlier, the stream stopped): what it tells then is of that closed
  // port, and no request has gone out since. A port the program closed by itself after the last
  // report is this event's to judge: no check saw it.
  const SimRequest* reply_told_lost(const std::string& log, const EventLines& lines) const;

  // What a program killed once the log had `kill_line` lines could not have known of, among what
  // came since the last call: a change acted on whose reply never went out whole before the kill,
  // or went out with no later request of the program to show it was read, unless it went out
  // before line `event_start` while the program was reported idle (`idle_before`).
  UnknownToProgram unknown_at_kill(std::size_t event_start, bool idle_before, std::size_t kill_line);
  // What came so far is counted otherwise (while the program was down): no later kill counts it.
  void counted_to_here() {
    kill_from_ = received.size();
    kill_from_event_ = urgent_events.size();
  }
  // For every implant, the urgent sets other implants took that no address named (the
  // interface's key, an unaddressed urgent request) where the identifications right around the
  // set both named this one: the request right before it and the one right after it, each an
  // identification or a read that came back whole, the one after in the same clinic event (the
  // lines where events began: `event_starts`, in order; a read in a later event came after a box
  // or another command) and no restart of the program between them (the lines where it was
  // killed or closed: `restarts`). The program's evidence of whose set it was, wrong only where
  // the wand moved and came back unseen. An identification after a set alone says who is under
  // the wand now, not who took it; an addressed set is its addressee's alone.
  std::map<Identity, int> identified_around_others_sets(const std::vector<std::size_t>& event_starts,
                                                        const std::vector<std::size_t>& restarts) const;

 private:
  void line(const std::string& l);
  bool id_byte_changed_ = false;  // a control line changed the identification byte in place
  bool known(std::size_t out_line, std::size_t event_start, bool idle_before, std::size_t kill_line) const;
  std::size_t read_ = 0;
  std::map<Identity, std::size_t> left_line_;  // the line where each implant last left the wand
  std::size_t line_at_ = 0;  // where the line being read begins
  std::size_t kill_from_ = 0;        // requests before this index were counted at a kill
  std::size_t kill_from_event_ = 0;  // and urgent events
  std::size_t urgent_event_line_ = 0;  // the result event just logged, before its control line
  bool urgent_event_sent_ = false;
  // Of `received`, those whose reply is made and queued at the interface, oldest first.
  std::deque<std::size_t> to_go_out_;
};

}  // namespace explorer

#pragma once
// Flags of the implant commands.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// An implant as the interface named it (identification reply): identification byte and serial
// bytes, nothing read from it.
struct NamedImplant {
  int model_id = 0;
  int sn_hi = 0;
  int sn_lo = 0;
  int serial_no() const { return 256 * sn_hi + sn_lo; }
  bool operator==(const NamedImplant&) const = default;
};

// An implant by family, identification byte and serial number. Whatever was opened or read for
// one identity does not carry over to another.
struct ImplantIdentity {
  int model_code = 0;
  int model_id = 0;
  int serial_no = 0;
  bool operator==(const ImplantIdentity&) const = default;
};

// An urgent programming entry that waits for a read to say whose it is: the urgent set went to
// whatever implant was under the wand, and no reply since has identified it.
struct OwedUrgentEntry {
  QString text;
  bool is_err = false;
  int plus_kind = 0;  // the kind on the plus families; the older families' is 0
  QDateTime at;       // when the implant took, refused or left unanswered the set
  // The implant the interface had named under the wand when the set went out (for a set
  // unaddressed or aimed, the one asked for just before it).
  std::optional<NamedImplant> named_when_sent;
  // A set some implant may hold (taken, or on its way, or of unknown outcome) and no reply has
  // confirmed which: filed only on evidence (the read that follows it with nothing between, or the
  // clinician's Yes to a box naming the implant read), never by a guess. A refusal is not one.
  bool unconfirmed_set = false;
  // A step of a threshold test rather than an urgent set (its entry goes without the urgent note).
  bool threshold_step = false;
  // The read that follows with nothing between has not yet run: it files the entry under the
  // implant it identifies. Not kept on disk: after a restart no read follows it.
  bool next_read_files = false;
  // The first implant an identification named after the set, within that read: the evidence of
  // who is under the wand right after it. A read that goes on to name or read another implant (the
  // wand moved after that identification) proves nothing of the taker. Not kept on disk.
  std::optional<NamedImplant> named_after;
  // Tells this entry apart while it is owed (not kept on disk).
  int id = 0;
  // CommandState::namings_of_unread when the entry was owed: only a naming after it says who is
  // under the wand now (the wand may have moved since the one before). Not kept on disk: after a
  // restart any naming is a later one.
  int namings_before = 0;
};

// A change sent to an implant whose answer has not come back yet (a statistics reset, a
// pacemaker reset): owed from before it goes out until its answer says what the implant did, on
// disk (common/owed_store.h), so that a death before the answer leaves a record the next start
// files as of unknown outcome.
struct OwedChange {
  enum class Kind { statistics_reset = 1, pacemaker_reset = 2 };
  int model_id = 0;   // the implant the request was addressed to
  int serial_no = 0;
  Kind kind = Kind::statistics_reset;
  QDateTime at;  // when it went out
  // Tells this change apart while it is owed (not kept on disk).
  int id = 0;
};

struct CommandState {
  // Set while the interrogation or programming has switched the marker stream off and will switch
  // it on again at its end; cleared there, and by a refusal (the stream then stays off).
  bool marker_paused = false;
  // An exchange with the interface holds the gate (link/exchange_gate.h): another one that
  // comes while it waits (a wand key, a slider, a timer) is refused, not nested. The holder's
  // own follow-ups (a marker toggle, an interrogation after a reset) run inside it.
  bool command_running = false;
  // How many nested event loops (reply waits, message boxes) the holder is in just now.
  int exchange_waits = 0;
  // The event-loop nesting level at which the holder took the gate: a guard asked for from a
  // deeper loop comes from an event, not from the holder's own code.
  int holder_loop_level = 0;
  // How many holders wait on a question under an urgent call the gate is lent to
  // (link/exchange_gate.h): their code is still on the stack, so nothing may end what they stand
  // in (the implant session's windows) until they have ended.
  int holder_below = 0;
  // Urgent calls begun this run: code that asked the clinician something sees whether an urgent
  // set went out meanwhile.
  int urgent_calls = 0;
  // One history per implant: how many sets an implant took or may have taken this run (Program,
  // Urgent by the toolbar or by the interface's own key, a reset, a threshold test's step or End),
  // counted the moment each is sent or heard, whichever path it came by (link/implant_history.h).
  // What was made before one (a question whose Yes sends) is judged again before it acts.
  int sets_heard = 0;
  // The command name of the latest of them ("Urgent Programming"), for the box that tells why an
  // answer given over it sent nothing.
  QString last_set_heard;
  // An exchange that may have changed the implant ended without a whole, positive reply: the
  // values on screen are not confirmed as the implant's. Only Interrogate and Urgent are offered
  // until an interrogation reads the implant again.
  bool implant_unconfirmed = false;
  // The interface named another implant under the wand than the one in hand, and it could not
  // be read: what streams now is that implant's patient. Cleared when an interrogation reads
  // what is under the wand.
  bool other_implant_unread = false;
  // Who that implant is, as the latest naming gave it: an entry of what it did (an unaddressed
  // urgent set it took or refused) belongs in its log. Kept only while it stays unread: cleared
  // when an interrogation reads an implant or names one no family takes, and when the link is
  // lost.
  std::optional<NamedImplant> unread_implant_named;
  // How many times, this run, the interface has named an implant under the wand that could not
  // be read.
  int namings_of_unread = 0;
  // The implant the last read's own reply identified (its identification byte and serial number,
  // and the family they give): every command-log entry and recording is filed under it, never
  // under what the window shows. None until a read names an implant, and none again once an
  // exchange shows that another implant is under the wand (one named and not read, a refusal
  // of a request addressed to the implant in hand): an entry then blames no implant.
  std::optional<ImplantIdentity> answered_implant;
  // How many replies have identified an implant (answered_implant set from a reply). An entry
  // that waits for a read to say whose it is compares it: a failed read keeps answered_implant
  // but confirms nobody.
  int replies_identified = 0;
  // The implant in hand's session (models/implant_session.h): the identity a reply confirmed that
  // whatever belongs to the implant in hand (its windows, statistics counts, measured impedances,
  // record paths) belongs to. None before the first read and after the Models menu.
  std::optional<ImplantIdentity> session_implant;
  // Counts the sessions: a window or command of one that has ended does nothing more for it.
  int implant_session = 0;
  // The session changed inside an exchange: what it has on screen ends once the exchange has
  // ended (windows are not closed under the code of an exchange that still runs).
  bool session_end_owed = false;
  // The interface named another implant than the one in hand, and it was not read: the session
  // of the one before ended there, and no implant is in hand until a read confirms one. Holds
  // who was named. The panel still shows the values of the one before, greyed, only as a view:
  // nothing of it may be programmed, reported or printed as an implant's.
  std::optional<NamedImplant> in_hand_ended_by;
  // Urgent programming entries owed to the log of the implant the next read identifies, oldest
  // first. Kept across failed reads and a lost link; filed by the read that identifies an
  // implant (link/owed_urgent_entries.h).
  std::vector<OwedUrgentEntry> owed_urgent_entries;
  // Changes sent whose answer has not come back (link/owed_changes.h), oldest first.
  std::vector<OwedChange> changes_owed;
  // Urgent comes first: an urgent programming (its button's, or the read the interface's urgent
  // result asks for) waits for the exchange that holds the gate. The holder ends in the way that
  // leaves the urgent set in force (temporary pacing ends, a box goes as Cancel takes it) and no
  // older command sends its set again with Retry (link/urgent_first.h).
  bool urgent_waits = false;
};

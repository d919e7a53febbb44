#pragma once
// The rules of one history per implant, apart from the window: what the close must ask about,
// an answer given after the implant took a set since its question, the records every confirmed
// change leaves, and patient data shown for the implant it was typed for. Fed by the session with
// what the simulator saw and what the window showed; each returns what breaks, as text.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim_facts.h"
#include "stored_logs.h"

namespace explorer {

// 11: the report saved for an implant: the urgent sets and resets it had taken then, and its image.
struct SavedReport {
  int changes = 0;
  std::string image;
};

// What an implant holds now: the urgent sets and resets it took, and its image (none: unknown);
// `left_by_change`: its image as the last of those left it (bits set on it from outside since
// are no urgent set or reset, and no program that has not read them can know of them).
struct ImplantNow {
  int changes = 0;
  std::optional<std::string> image;
  std::optional<std::string> left_by_change;
};

// What the close must ask about: the implant in hand, when it was read by this start of the
// program (`read_now`), with no report saved, or one saved before an urgent set or a reset changed
// its values. The implants read before it are not asked about: the close asks about the one in
// hand. Empty: nothing unsaved.
std::vector<std::string> unsaved_at_close(const std::set<Identity>& read_now, const Identity& in_hand,
                                          const std::map<Identity, SavedReport>& saved,
                                          const std::map<Identity, ImplantNow>& now);

// 2: the implant the last addressed urgent set went to while another is in hand, after the
// requests the checks of one event judge (`received`, in `lines`, in the order the interface took
// them; those that came before the event began too, as no event judged them): a whole read of the
// implant in hand after it (`in_hand`) takes it back in hand, one before it does not. {0, 0}: none.
Identity urgent_out_of_hand(const Identity& was, const std::vector<SimRequest>& received, const EventLines& lines,
                            const Identity& in_hand);

// 14: a reset an implant took (`received`, in `lines`) reaches only the implant in hand when the
// question confirming it was asked. `confirmed_for`: that implant, for the last question answered
// whose reset has not come ({0, 0}: none); `answered`: the implant of a question answered in this
// event. A reset that came before the event began came before its answer: it is judged by the
// question answered before (its reset may reach the log only after that event's report). Returns
// what breaks; leaves `confirmed_for` as the event leaves it.
std::vector<std::string> resets_of_others(Identity& confirmed_for, const std::optional<Identity>& answered,
                                          const std::vector<SimRequest>& received, const EventLines& lines);

// 17: whether the recordings are watched (none may grow unless a question names its implant)
// after the requests of one event (`received`, those from line `first_line` on, in the interface's
// order). A watch begins when the implant under the wand refuses a request as another implant's,
// or an identification names another one than the implant in hand (`in_hand`), its reply gone
// out whole (the program could know). It ends with a whole read, or once the implant in hand is
// shown under the wand again: an identification naming it, or a request addressed to it (a
// programming, the test's first step) that it took, each reply gone out whole. `began`: the watch on at the end began in this event (the sizes are
// taken now).
struct RecordingWatch {
  bool watching = false;
  bool began = false;
};
RecordingWatch watch_recordings(bool watching, const std::vector<SimRequest>& received, std::size_t first_line,
                                const Identity& in_hand);

// The watch across a session's events: after each event, the requests the simulator's log holds
// (`received`, the log taken up to line `lines_taken`); `in_hand`: the implant in hand before the
// event. Each request is judged once, in the first event after the log took it: those that came
// between two events (the program going on by itself after its report, a read after an
// identification) count as much as the event's own. Returns whether a watch began (the sizes are
// taken now).
class RecordingWatcher {
 public:
  bool after_event(const std::vector<SimRequest>& received, std::size_t lines_taken, const Identity& in_hand);
  bool watching() const { return watching_; }

 private:
  bool watching_ = false;
  std::size_t from_line_ = 1;  // the first line of the log not judged yet
};

// 17: the recordings grown since the watch began (`at_watch`, the sizes then; `now`): a file larger
// than it was, or one made since that holds anything. A file made empty (the threshold window
// opens its recording as it shows) holds nothing of any implant's stream yet.
struct GrownRecording {
  QString path;
  qint64 was = 0;  // 0 for a file made since
  qint64 now = 0;
};
std::vector<GrownRecording> grown_recordings(const std::map<QString, qint64>& at_watch,
                                             const std::map<QString, qint64>& now);

// 22: a question that stood, and the simulator's log line by which it stood (its last line once
// the question was seen).
struct AskedQuestion {
  int box = 0;
  QString text;
  std::size_t line = 0;
};

// A set an implant took, by the simulator's log: who, at which line, what it was.
struct TakenSet {
  Identity who{0, 0};
  std::size_t line = 0;
  std::string what;
};

// The sets that went out on an answer (`sent`, in the event that answered the questions
// `answered`, which began at line `answer_line`) to an implant that took another set after the
// question stood and before the answer (`taken`): a Yes given before that set would act over it.
std::vector<std::string> sent_over_later_sets(const std::vector<AskedQuestion>& answered,
                                              const std::vector<TakenSet>& taken, const std::vector<TakenSet>& sent,
                                              std::size_t answer_line);

// 22 across events: the sets that went out on the questions answered in one event. A set the log
// took after that event's report, before the next began, went out on those answers (a command the
// answer started, its request late in the log) and is judged with them; a set in a later event is
// that event's own (the clinician may have programmed anew since), judged only with its answers.
class AnswerSends {
 public:
  // After an event (`lines`) that answered the questions `answered`; `taken`: every set the
  // implants took so far; `received`: the requests the log took so far. What breaks.
  std::vector<std::string> after_event(const std::vector<AskedQuestion>& answered, const std::vector<TakenSet>& taken,
                                       const std::vector<SimRequest>& received, const EventLines& lines);

 private:
  std::vector<AskedQuestion> answered_before_;  // in the event before
  std::size_t answered_line_ = 0;               // that event's first line
};

// 4 (ended by a set): a question whose Yes would send ends unanswered once an implant took a set
// after it stood (the interface's urgent key, heard while it stood): an answer given after it
// would be given over values the implant may no longer hold, so the program voids it at once and
// says so rather than keep offering a Yes that sends nothing. Allowed only where such a set came
// after the line by which the question stood and a box (`boxes_after`) says what the answer would
// have sent was not sent for that reason.
bool ended_by_later_set(const AskedQuestion& asked, const std::vector<TakenSet>& taken, const QStringList& boxes_after);

// 23: the resets an implant took, by kind.
struct ResetsTaken {
  int statistics = 0;  // its counters cleared
  int pacemaker = 0;   // the power-on set of a confirmed reset
};

// Every reset an implant took has its entry in its own log (OK, or its outcome unknown) or a
// record owed on disk naming it (`owed_texts`: the texts of the entries owed under that implant
// or under none); what lacks one, as text.
std::vector<std::string> resets_without_record(const std::map<Identity, ResetsTaken>& taken,
                                               const std::map<Identity, QStringList>& log_texts,
                                               const std::map<Identity, QStringList>& owed_texts,
                                               const QStringList& owed_unnamed);

// 4 (told later): a reset's question bound to its implant ends unanswered once another implant is
// in hand, and a box says the reset was not sent. An urgent call that read the other implant may
// show its own box first: the telling follows once that box is answered. A question so ended is
// kept until a box tells it; a program idle with no box and no telling breaks it.
class EndedQuestions {
 public:
  // Whether the question `text` (asked with `asked_for` in hand), gone unanswered, may yet be
  // told: it is a bound reset question, another implant is in hand (`in_hand`), and a box stands
  // or a command runs above it. Kept then.
  bool may_be_told_later(const QString& text, const Identity& asked_for, const Identity& in_hand, int boxes_after,
                         bool busy);
  // After the event: the boxes standing (their texts), whether a command runs, whether the
  // program is idle and whether it ended. The questions never told, as text (each told once).
  std::vector<std::string> untold(const QStringList& boxes, bool busy, bool idle, bool exited);

 private:
  QStringList waiting_;
};

// 16: whether text typed into the field `field` (its object name) of a window of class `cls` is
// data the program keeps for the implant, and so must save or ask about before it drops it. The
// report keeps only its sixteen patient record boxes; the lead measurements, P/R waves, remark
// and dates it rebuilds at every opening are the document's alone. The follow-up sheet keeps only
// its contact boxes (the birth date is picked, not typed); its grid and comments are the
// document's. Text typed into any other window counts as kept.
bool typed_into_kept_box(const QString& cls, const QString& field);

// 24: the patient data typed for each implant, and what a title or a document shows of it.
class TypedPatientData {
 public:
  // `text` typed into the window numbered `window`, opened for `id` (an implant with no serial
  // is none: its window's text is that window's alone).
  void typed(const Identity& id, int window, const QString& text);
  // The windows open now (their numbers): the text typed into a window closed since is forgotten
  // with it, as its number may come again after a restart.
  void windows_open(const std::set<int>& open);
  // The texts typed for other implants only, never for `id` nor into the window `window` whose
  // document this is, that `shown` holds (a text typed is found by its first characters, as a
  // field may cut it): each as "TEXT (typed for F/S)".
  QStringList others_shown(const Identity& id, const QString& shown, int window = 0) const;
  // The same for the main window's title in a report of the program (the implant in hand, its
  // title), once the title is the implant in hand's: while a box stands or a command runs, the
  // window may still show the implant before (a read's display update stops at its own box,
  // "Unknown Pacemaker", before it redraws the title), as the panel is not judged then either.
  QStringList others_in_title(const QJsonObject& report) const;

 private:
  std::map<QString, std::set<Identity>> typed_for_;
  std::map<int, std::set<QString>> typed_into_;
};

}  // namespace explorer

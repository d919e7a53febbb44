/*
 * Judges one event at a time by comparing the requests in the simulator's log with the boxes,
 * titles, recordings and stored logs, and returns each break as text. Most rules are free
 * functions whose state, if any, goes in and out through arguments, while small classes carry over
 * what must outlast an event. Log line numbers give the order: lines from `from` up to `first`
 * came in before the event began, and those from `first` on belong to it. The stateful rules
 * therefore need calls in event order, with no event left out.
 */
#include "history_rules.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>

namespace explorer {

namespace {

std::string name(const Identity& id) { return std::to_string(id.first) + "/" + std::to_string(id.second); }

// Counts texts, not matches: a text that starts with two of the prefixes still counts once,
// because the inner loop stops at its first hit.
int count_starting(const QStringList& texts, const QStringList& prefixes) {
  int n = 0;
  for (const QString& t : texts)
    for (const QString& p : prefixes)
      if (t.startsWith(p, Qt::CaseInsensitive)) {
        ++n;
        break;
      }
  return n;
}

// A text typed is told apart by its first characters (a field may cut the rest); a text of no
// letter (an age, a number) is told apart by nothing.
constexpr int kTypedMark = 10;

// What a request the implant took changed in it; empty when it changed nothing (a read, a
// refusal). Urgent sets are told apart: an urgent call ends the questions below it.
std::string set_taken(const SimRequest& r) {
  // The first match wins, so a request yields one description at most. The reset notes must match
  // exactly, while temporary pacing is known by how its note starts, whatever follows.
  if (r.programming()) return "a programming";
  if (r.step()) return "a threshold step";
  if (r.note == "reset confirmed: power-on set") return "a pacemaker reset";
  if (r.note == "statistics counters cleared") return "a statistics reset";
  if (r.note.rfind("temporary pacing on", 0) == 0) return "temporary pacing";
  return {};
}

}  // namespace

// The names must match exactly, case included. A window class not named here falls through to
// true, so text typed there has to be saved or asked about.
bool typed_into_kept_box(const QString& cls, const QString& field) {
  // The patient data record's boxes, in the record's field order.
  static const QStringList kReportRecordBoxes = {
      "patient_name_line", "age_box",          "address_box",    "diagnosis_box",  "doctor_name_line",
      "hospital_box",      "unit_box",         "city_box",       "technician_box", "sponsor_box",
      "ra_placement_box",  "rv_placement_box", "ra_lead_serial", "rv_lead_serial", "lv_lead_serial",
      "implant_date_box"};
  // The follow-up contact record's typed boxes.
  static const QStringList kSheetContactBoxes = {"patient_id_box", "cell_phone_box", "home_phone_box", "email_box"};
  if (cls == QLatin1String("ReportWindow")) return kReportRecordBoxes.contains(field);
  if (cls == QLatin1String("FollowupWindow")) return kSheetContactBoxes.contains(field);
  return true;
}

// Gives one text at most, as only the implant in hand is looked at. An implant absent from `now`
// counts as holding no changes.
std::vector<std::string> unsaved_at_close(const std::set<Identity>& read_now, const Identity& in_hand,
                                          const std::map<Identity, SavedReport>& saved,
                                          const std::map<Identity, ImplantNow>& now) {
  if (!read_now.count(in_hand)) return {};
  const auto s = saved.find(in_hand);
  if (s == saved.end()) return {name(in_hand)};
  const auto n = now.find(in_hand);
  const ImplantNow holds = n == now.end() ? ImplantNow{} : n->second;
  // A change since the save that left the image as it was leaves the report true: judged on the
  // image that change left, not on bits set from outside after it.
  const std::optional<std::string>& changed_to = holds.left_by_change ? holds.left_by_change : holds.image;
  // Both halves are needed. Saved at 1 change with image A and now at 2: a last change that left B
  // breaks, one that left A again does not. An unknown image cannot show that the report is still
  // true, so it counts as changed.
  if (s->second.changes < holds.changes && (!changed_to || *changed_to != s->second.image))
    return {name(in_hand) + " (its report saved before an urgent set or reset changed its values)"};
  return {};
}

// Walks the requests in log order and lets the last relevant one decide. An urgent set on 28/5
// followed by an interrogation of the implant in hand gives {0, 0}; the same two the other way
// round give 28/5.
Identity urgent_out_of_hand(const Identity& was, const std::vector<SimRequest>& received, const EventLines& lines,
                            const Identity& in_hand) {
  Identity out = was;
  for (const SimRequest& r : received) {
    if (r.line < lines.from) continue;
    if (r.note.rfind("urgent programming: ", 0) == 0) out = r.who;
    if (r.note == "interrogation" && r.who == in_hand) out = {0, 0};
  }
  return out;
}

// Judges in two passes split at the event's first line, with the new answer taken over between
// them. Doing that before the first pass would judge a late reset by a question it did not come
// from.
std::vector<std::string> resets_of_others(Identity& confirmed_for, const std::optional<Identity>& answered,
                                          const std::vector<SimRequest>& received, const EventLines& lines) {
  std::vector<std::string> out;
  const auto judge = [&](std::size_t from, std::size_t to) {
    for (const SimRequest& r : received) {
      if (r.line < from || r.line >= to) continue;
      if (r.note != "statistics counters cleared" && r.note != "reset confirmed: power-on set") continue;
      // With {0, 0} no question is waiting for its reset, so there is nothing to compare and the
      // reset passes.
      if (confirmed_for != Identity{0, 0} && r.who != confirmed_for)
        out.push_back("the question confirming a " + std::string(r.code == 8 ? "statistics reset" : "pacemaker reset") +
                      " was asked with " + name(confirmed_for) + " in hand; " + name(r.who) + " took it");
      // The first reset uses the question up, whether or not it went to the right implant; a
      // second one before another answer is not judged.
      confirmed_for = {0, 0};
    }
  };
  judge(lines.from, lines.first);
  if (answered) confirmed_for = *answered;
  // The largest std::size_t serves as an open end, so every remaining line is taken.
  judge(lines.first, std::size_t(-1));
  return out;
}

// Replays the requests as a two-state machine starting from `watching`. The order within the event
// matters: a refusal followed by a whole read ends unwatched, while the read followed by the
// refusal ends watched with `began` set.
RecordingWatch watch_recordings(bool watching, const std::vector<SimRequest>& received, std::size_t first_line,
                                const Identity& in_hand) {
  RecordingWatch w{watching, false};
  // With no implant in hand, an identification can neither start nor end a watch; a refusal can
  // still start one and a whole read can still end it.
  const bool hand = in_hand.second != 0;
  for (const SimRequest& r : received) {
    if (r.line < first_line) continue;
    const bool gone_out = r.whole && r.out;
    // Clearing `began` as well means that a watch begun and ended within the same event is not
    // reported, and no sizes are taken for it.
    if (r.note == "interrogation" && r.whole) w = {false, false};
    // The implant in hand back under the wand: the stream is its patient's again.
    const bool in_hand_shown = hand && gone_out && r.who == in_hand &&
                               (r.note == "identification" || r.programming() ||
                                r.note.rfind("threshold test started", 0) == 0);
    if (in_hand_shown) w = {false, false};
    // Only what reached the program counts: a refusal dropped or spoiled on the way is a telemetry
    // error to it, no sign of another implant.
    const bool refused_heard = gone_out && r.refused_as_another();
    const bool another_named = hand && gone_out && r.note == "identification" && r.who != in_hand;
    // A watch already running is left alone. Setting `began` again would have the sizes retaken,
    // and growth since the first sign would be lost.
    if ((refused_heard || another_named) && !w.watching) w = {true, true};
  }
  return w;
}

// A file with no size at the watch counts as 0 bytes: a new one of 12 bytes is reported as 0 to
// 12, a new empty one is not. Files that shrank, kept their size or vanished are not reported.
std::vector<GrownRecording> grown_recordings(const std::map<QString, qint64>& at_watch,
                                             const std::map<QString, qint64>& now) {
  std::vector<GrownRecording> out;
  for (const auto& [path, size] : now) {
    const auto was = at_watch.find(path);
    const qint64 before = was == at_watch.end() ? 0 : was->second;
    if (size > before) out.push_back({path, before, size});
  }
  return out;
}

bool RecordingWatcher::after_event(const std::vector<SimRequest>& received, std::size_t lines_taken,
                                   const Identity& in_hand) {
  const RecordingWatch w = watch_recordings(watching_, received, from_line_, in_hand);
  watching_ = w.watching;
  from_line_ = std::max(from_line_, lines_taken + 1);
  return w.began;
}

std::vector<std::string> sent_over_later_sets(const std::vector<AskedQuestion>& answered,
                                              const std::vector<TakenSet>& taken, const std::vector<TakenSet>& sent,
                                              std::size_t answer_line) {
  std::vector<std::string> out;
  for (const AskedQuestion& q : answered)
    for (const TakenSet& s : sent) {
      const auto later = std::find_if(taken.begin(), taken.end(), [&](const TakenSet& t) {
        return t.who == s.who && t.line > q.line && t.line < answer_line && t.line < s.line;
      });
      if (later == taken.end()) continue;
      out.push_back("the answer to \"" + q.text.left(120).toStdString() + "\" sent " + s.what + " to " + name(s.who) +
                    ", which took " + later->what + " after the question stood");
    }
  return out;
}

// Splits the new sets at the event's first line: earlier ones are judged with the previous event's
// questions and answer line, later ones with this event's. It has to be called after events
// without answers too, or old questions would be held against later sets.
std::vector<std::string> AnswerSends::after_event(const std::vector<AskedQuestion>& answered,
                                                  const std::vector<TakenSet>& taken,
                                                  const std::vector<SimRequest>& received, const EventLines& lines) {
  std::vector<TakenSet> late, own;
  for (const SimRequest& r : received) {
    if (r.line < lines.from) continue;
    if (const std::string what = set_taken(r); !what.empty())
      (r.line < lines.first ? late : own).push_back({r.who, r.line, what});
  }
  std::vector<std::string> out = sent_over_later_sets(answered_before_, taken, late, answered_line_);
  for (std::string& b : sent_over_later_sets(answered, taken, own, lines.first)) out.push_back(std::move(b));
  // Replaced only after both judgements, since the late sets still needed the previous values.
  answered_before_ = answered;
  answered_line_ = lines.first;
  return out;
}

// Any implant's set after the question's line will do, as the implant is not compared. Both
// phrases must stand in the same box.
bool ended_by_later_set(const AskedQuestion& asked, const std::vector<TakenSet>& taken, const QStringList& boxes_after) {
  const bool set_since = std::any_of(taken.begin(), taken.end(), [&](const TakenSet& t) { return t.line > asked.line; });
  const bool told = std::any_of(boxes_after.begin(), boxes_after.end(), [](const QString& b) {
    return b.contains(QStringLiteral(" not sent: ")) &&
           b.contains(QStringLiteral("reached the pacemaker under the wand after the question was asked"));
  });
  return set_since && told;
}

// For each implant and kind, what lacks a record is the resets taken less the log entries less the
// records owed under its name. With 3 cleared, 1 logged and 1 owed, 1 is lacking, and an unnamed
// record may still cover it.
std::vector<std::string> resets_without_record(const std::map<Identity, ResetsTaken>& taken,
                                               const std::map<Identity, QStringList>& log_texts,
                                               const std::map<Identity, QStringList>& owed_texts,
                                               const QStringList& owed_unnamed) {
  std::vector<std::string> out;
  const QStringList statistics{QStringLiteral("Statistics Reset OK"), QStringLiteral("Statistics Reset outcome unknown")};
  const QStringList pacemaker{QStringLiteral("pacemaker reset OK"), QStringLiteral("Pacemaker Reset outcome unknown")};
  const auto texts = [](const std::map<Identity, QStringList>& m, const Identity& id) {
    const auto it = m.find(id);
    return it == m.end() ? QStringList() : it->second;
  };
  // Records owed with no implant named stand for any implant's, once each.
  int unnamed_statistics = 0, unnamed_pacemaker = 0;
  for (const QString& t : owed_unnamed) {
    // The test adds 1 or 0, and a text that names both kinds counts towards both.
    unnamed_statistics += t.contains(QStringLiteral("Statistics Reset"), Qt::CaseInsensitive);
    unnamed_pacemaker += t.contains(QStringLiteral("Pacemaker Reset"), Qt::CaseInsensitive);
  }
  for (const auto& [id, r] : taken) {
    const QStringList log = texts(log_texts, id);
    const QStringList owed = texts(owed_texts, id);
    int owed_statistics = 0, owed_pacemaker = 0;
    for (const QString& t : owed) {
      owed_statistics += t.contains(QStringLiteral("Statistics Reset"), Qt::CaseInsensitive);
      owed_pacemaker += t.contains(QStringLiteral("Pacemaker Reset"), Qt::CaseInsensitive);
    }
    const int s_lacking = r.statistics - count_starting(log, statistics) - owed_statistics;
    const int p_lacking = r.pacemaker - count_starting(log, pacemaker) - owed_pacemaker;
    // The unnamed records are one pool drawn down across implants in map order: with one such
    // record, the first implant lacking 1 leaves 0 and passes, the next leaves -1 and is told.
    // Testing for a positive lack first keeps surplus entries of one implant from adding to the
    // pool.
    if (s_lacking > 0 && (unnamed_statistics -= s_lacking) < 0)
      out.push_back(name(id) + ": its statistics counters were cleared " + std::to_string(r.statistics) +
                    " times, and " + std::to_string(s_lacking) +
                    " of them have no entry in its log and no record owed on disk");
    if (p_lacking > 0 && (unnamed_pacemaker -= p_lacking) < 0)
      out.push_back(name(id) + ": it took " + std::to_string(r.pacemaker) + " pacemaker resets, and " +
                    std::to_string(p_lacking) + " of them have no entry in its log and no record owed on disk");
  }
  return out;
}

bool EndedQuestions::may_be_told_later(const QString& text, const Identity& asked_for, const Identity& in_hand,
                                       int boxes_after, bool busy) {
  const bool bound = text.contains(QStringLiteral("confirm to reset internal counters")) ||
                     text.contains(QStringLiteral("confirm pacemaker reset"));
  // With no box standing and no command running, nothing is left that could delay the telling, so
  // the question is not kept and the caller gets false.
  if (!bound || asked_for == in_hand || (boxes_after == 0 && !busy)) return false;
  waiting_ << text.left(120);
  return true;
}

// The telling box is looked for before the test for standing boxes, because it is itself one of
// them. A single telling clears every waiting question, and so does the program's exit. Otherwise
// they wait through boxes and running commands until the program is idle.
std::vector<std::string> EndedQuestions::untold(const QStringList& boxes, bool busy, bool idle, bool exited) {
  if (waiting_.isEmpty()) return {};
  const bool told = std::any_of(boxes.begin(), boxes.end(), [](const QString& b) {
    return b.contains(QStringLiteral("is no longer the one in hand"));
  });
  if (told || exited) {
    waiting_.clear();
    return {};
  }
  if (!boxes.isEmpty() || busy || !idle) return {};
  std::vector<std::string> out;
  for (const QString& t : waiting_)
    out.push_back("the box \"" + t.toStdString() +
                  "\" closed without an answer, and no box said why once the boxes above it were answered");
  waiting_.clear();
  return out;
}

// Trims before cutting, so leading spaces do not use up the mark: "  Johannesburg" is kept as
// "Johannesbu".
void TypedPatientData::typed(const Identity& id, int window, const QString& text) {
  static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
  if (!text.contains(letter)) return;
  const QString mark = text.trimmed().left(kTypedMark);
  // Noted before the serial is checked, so that a window opened with no implant still owns its
  // text and is not blamed for showing it.
  typed_into_[window].insert(mark);
  if (id.second == 0 || id.second == 65535) return;
  typed_for_[mark].insert(id);
}

// erase returns the next valid iterator, which lets the loop drop closed windows while it walks
// the map.
void TypedPatientData::windows_open(const std::set<int>& open) {
  for (auto w = typed_into_.begin(); w != typed_into_.end();)
    w = open.count(w->first) ? std::next(w) : typed_into_.erase(w);
}

// A mark typed for `id` as well as for others is skipped, since two implants' records may share a
// text. The search is case-sensitive and finds the mark anywhere in `shown`.
QStringList TypedPatientData::others_shown(const Identity& id, const QString& shown, int window) const {
  const auto own = typed_into_.find(window);
  QStringList out;
  for (const auto& [mark, ids] : typed_for_) {
    if (ids.count(id) || !shown.contains(mark)) continue;
    // Typed into this very document: its own, whatever implant it was opened for.
    if (own != typed_into_.end() && own->second.count(mark)) continue;
    QStringList whose;
    for (const Identity& i : ids) whose << QString::fromStdString(name(i));
    out << QStringLiteral("\"%1\" (typed for %2)").arg(mark, whose.join(QStringLiteral(", ")));
  }
  return out;
}

// A missing serial reads as 0 through toInt and so gives no result. No window number is passed on,
// so the default 0 applies.
QStringList TypedPatientData::others_in_title(const QJsonObject& report) const {
  const Identity in_hand{report["model_id"].toInt(), report["serial"].toInt()};
  if (in_hand.second == 0 || in_hand.second == 65535 || !report["boxes"].toArray().isEmpty() ||
      report["busy"].toBool())
    return {};
  return others_shown(in_hand, report["title"].toString());
}

}  // namespace explorer

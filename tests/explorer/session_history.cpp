// The invariants of one history per implant (22 on): no request goes out on an answer given
// after the implant took a set since its question, every confirmed change leaves a record across
// a kill, patient data shown for an implant is that implant's, and an open document says what its
// implant holds after a command changed it.
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>

#include "history_rules.h"
#include "owed_files.h"
#include "report_reading.h"
#include "session.h"

namespace explorer {

namespace {

Identity in_hand_of(const QJsonObject& r) { return {r["model_id"].toInt(), r["serial"].toInt()}; }

Identity identity_of(const QString& opened_for) {
  return {opened_for.section('/', 0, 0).toInt(), opened_for.section('/', 1, 1).toInt()};
}

}  // namespace

// The PDF files saved or printed in the scratch folder since the event began.
QStringList Session::documents_saved_in(const Moment& m) const {
  QStringList out;
  QDirIterator it(config_.folder + "/home", {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo f(path);
    if (f.lastModified().toMSecsSinceEpoch() >= m.started_ms - 1000 && f.size() >= 200) out << path;
  }
  return out;
}

// The sets every implant took so far that a question standing must be judged again after: an
// urgent set by either path, a reset.
std::vector<TakenSet> Session::later_sets() const {
  std::vector<TakenSet> out;
  for (const SimRequest& r : facts_.received) {
    if (r.urgent()) out.push_back({r.who, r.line, "an urgent set"});
    else if (r.note == "reset confirmed: power-on set") out.push_back({r.who, r.line, "a pacemaker reset"});
    else if (r.note == "statistics counters cleared") out.push_back({r.who, r.line, "a statistics reset"});
  }
  for (const SimUrgentEvent& e : facts_.urgent_events)
    if (e.line > 0) out.push_back({e.who, e.line, "the interface's urgent set"});
  return out;
}

// 22: no request goes out on an answer to a question asked before a set the implant took since
// (a Yes that would send is void once the implant took an urgent set or a reset after it stood).
void Session::check_answers_after_sets(const Moment& m, const QJsonObject& after, std::vector<Break>& out) {
  std::set<int> now;
  for (const QJsonValue& b : after["boxes"].toArray()) now.insert(b["n"].toInt());
  const bool restarted = after["exited"].toBool() || m.event == "kill" || starts(m.event, "down ") ||
                         starts(m.event, "restart-old") || m.event.find("| kill") != std::string::npos;
  std::vector<AskedQuestion> answered;
  for (auto it = questions_.begin(); it != questions_.end();) {
    if (now.count(it->first) && !restarted) {
      ++it;
      continue;
    }
    if (!restarted) answered.push_back(it->second);
    it = questions_.erase(it);
  }
  for (const std::string& b : answer_sends_.after_event(answered, later_sets(), facts_.received, m.lines))
    out.push_back({22, QString::fromStdString(b)});
  // A question seen first now stood by the log's last line (a set after it came after it).
  for (const QJsonValue& b : after["boxes"].toArray())
    if (b["buttons"].toArray().size() >= 2 && !questions_.count(b["n"].toInt()) && !restarted)
      questions_[b["n"].toInt()] = {b["n"].toInt(), b["text"].toString(), facts_.lines};
}

// 23: every reset an implant took has its entry in its own log or a record owed on disk, across
// a kill (as every urgent set has: check_entries), once nothing holds the program.
void Session::check_reset_records(std::vector<Break>& out) {
  bool commands_offered = false;
  for (const QJsonValue& b : report_["bar"].toArray()) commands_offered = commands_offered || b.toInt() == 2;
  if (!report_["boxes"].toArray().isEmpty() || !report_["link"].toBool() || report_["busy"].toBool() ||
      !commands_offered)
    return;
  std::map<Identity, ResetsTaken> taken;
  for (const auto& [id, a] : facts_.accepted)
    if (a.statistics_resets || a.resets) taken[id] = {a.statistics_resets, a.resets};
  if (taken.empty()) return;
  const LogTree tree = read_log_tree(config_.folder + "/data/pacemaker-programmer/LogFiles");
  std::map<Identity, QStringList> logs, owed;
  QStringList unnamed;
  for (const auto& [id, e] : tree.by_implant) logs[id] = e.texts;
  for (const auto& [name, f] : read_owed_folder(owed_folder()))
    for (const OwedUrgent& u : f.urgent) {
      if (f.named) owed[f.implant] << u.text;
      else unnamed << u.text;
    }
  for (const std::string& b : resets_without_record(taken, logs, owed, unnamed))
    out.push_back({23, QString::fromStdString(b)});
}

// 24: patient data shown for an implant (the title, a saved report or sheet) is that implant's:
// no text typed for another implant only.
void Session::check_patient_data(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                 std::vector<Break>& out) {
  if (starts(m.event, "type ") && m.did.contains("typed")) {
    const QString cls = QString::fromStdString(m.event).section(' ', 1, 1);
    const QString text = QString::fromStdString(m.event).section(' ', 3);
    const QJsonObject w = window_of(before, cls);
    typed_data_.typed(identity_of(w["opened_for"].toString()), w["n"].toInt(), text);
  }
  // A viewed log's data is shown as that log's: its statistics entry opens its statistics (a
  // view of that log), never only a box saying the window shows the implant in hand.
  if (starts(m.event, "logrow ") && before["view"].toBool()) {
    std::set<int> was;
    for (const QJsonValue& b : before["boxes"].toArray()) was.insert(b["n"].toInt());
    for (const QJsonValue& b : after["boxes"].toArray())
      if (!was.count(b["n"].toInt()) && b["text"].toString().contains(QStringLiteral("shows the pacemaker in hand only")))
        out.push_back({24, "a statistics entry of the viewed log, opened, shows no statistics of that log: \"" +
                               b["text"].toString().left(160) + "\""});
  }
  if (after["exited"].toBool() || after["view"].toBool() || before["view"].toBool()) return;
  const Identity in_hand = in_hand_of(after);
  // The title names the patient of the implant in hand ("Unknown Model - <name>").
  if (const QStringList shown = typed_data_.others_in_title(after); !shown.isEmpty())
    out.push_back({24, QStringLiteral("the title with %1/%2 in hand shows patient data typed for another implant: %3 "
                                      "(title: %4)")
                           .arg(in_hand.first).arg(in_hand.second).arg(shown.join("; "), title(after))});
  // A document saved in this event names only its own implant's patient data.
  for (const char* cls : {"ReportWindow", "FollowupWindow"}) {
    const QJsonObject w = window_of(before, cls);
    if (w.isEmpty()) continue;
    const Identity id = identity_of(w["opened_for"].toString());
    for (const QString& path : documents_saved_in(m)) {
      const QStringList shown = typed_data_.others_shown(id, pdf_text(path), w["n"].toInt());
      if (!shown.isEmpty())
        out.push_back({24, QStringLiteral("%1, saved from the %2 of %3/%4, shows patient data typed for another "
                                          "implant: %5")
                               .arg(path.section('/', -1), QString::fromLatin1(cls))
                               .arg(id.first).arg(id.second).arg(shown.join("; "))});
    }
  }
}

// 25: the invariant a document saved now is held to: 25 when its implant took a change (a step,
// an End, an urgent set, a reset) since its window opened, 15 otherwise.
int Session::document_invariant(const QJsonObject& before, const Identity& id) const {
  for (const char* cls : {"ReportWindow", "FollowupWindow"}) {
    const QJsonObject w = window_of(before, cls);
    if (w.isEmpty() || identity_of(w["opened_for"].toString()) != id) continue;
    const auto at = changes_at_open_.find(w["n"].toInt());
    if (at != changes_at_open_.end() && changes_of(id) > at->second) return 25;
  }
  return 15;
}

int Session::changes_of(const Identity& id) const {
  const auto a = facts_.accepted.find(id);
  if (a == facts_.accepted.end()) return 0;
  return a->second.programming + a->second.urgent + a->second.steps + a->second.resets + a->second.statistics_resets;
}

void Session::note_documents_open(const QJsonObject& after) {
  std::set<int> open;
  for (const QJsonValue& w : after["windows"].toArray()) open.insert(w["n"].toInt());
  typed_data_.windows_open(open);
  for (const QJsonValue& w : after["windows"].toArray()) {
    const QString cls = w["class"].toString();
    if ((cls == "ReportWindow" || cls == "FollowupWindow") && !changes_at_open_.count(w["n"].toInt()))
      changes_at_open_[w["n"].toInt()] = changes_of(identity_of(w["opened_for"].toString()));
  }
}

// 4 (told later): a reset's question ended once another implant is in hand, its telling kept
// until the boxes above it are answered.
bool Session::telling_may_follow(const QJsonValue& box, const QJsonObject& after) {
  const auto asked = confirmation_for_.find(box["n"].toInt());
  if (asked == confirmation_for_.end()) return false;
  return ended_questions_.may_be_told_later(box["text"].toString(), asked->second, in_hand_of(after),
                                            int(after["boxes"].toArray().size()), after["busy"].toBool());
}

void Session::check_told_later(const QJsonObject& after, std::vector<Break>& out) {
  QStringList boxes;
  for (const QJsonValue& b : after["boxes"].toArray()) boxes << b["text"].toString();
  for (const std::string& b : ended_questions_.untold(boxes, after["busy"].toBool(), after["idle"].toBool(),
                                                      after["exited"].toBool()))
    out.push_back({4, QString::fromStdString(b)});
}

}  // namespace explorer

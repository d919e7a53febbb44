// The invariants that look where the implant and its records part (13 on): what an End leaves,
// which implant a confirmed change reaches, what a document says, typed data and recordings at
// a change of implant, what an urgent set leaves running, a reply taken for a lost link, the
// values after a set whose read failed, a rule that could not judge an unread value.
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <map>

#include "owed_files.h"
#include "report_reading.h"
#include "rule_pairs.h"
#include "session.h"
#include "urgent_entries.h"

namespace explorer {

namespace {

Identity in_hand_of(const QJsonObject& r) { return {r["model_id"].toInt(), r["serial"].toInt()}; }

QString name_of(const Identity& i) { return QStringLiteral("%1/%2").arg(i.first).arg(i.second); }

// "28/4660" as a window's opened_for says it.
Identity identity_of(const QString& opened_for) {
  return {opened_for.section('/', 0, 0).toInt(), opened_for.section('/', 1, 1).toInt()};
}

bool is_confirmation(const QString& text) {
  return text.contains(QStringLiteral("confirm to reset internal counters")) ||
         text.contains(QStringLiteral("confirm pacemaker reset"));
}

bool says_link_lost(const QJsonValue& box) { return box["text"].toString().contains("Interface connection lost"); }

std::set<int> box_numbers(const QJsonObject& r) {
  std::set<int> out;
  for (const QJsonValue& b : r["boxes"].toArray()) out.insert(b["n"].toInt());
  return out;
}

}  // namespace

// 13: once the End owed to an implant is settled by a read (no End sent), nothing a test step
// set is left in it where the clinician has not programmed since. (An End sent is checked as
// its programming is counted.)
void Session::check_left_on_test(const Moment& m, std::vector<Break>& out) {
  const std::set<Identity> now = ends_owed();
  for (const Identity& id : m.end_owed_before) {
    if (now.count(id) || ended_now_.count(id)) continue;
    const auto im = facts_.implants.find(id);
    if (im == facts_.implants.end()) continue;
    const std::string left = ledger_.left_on_test(id, image_bytes(im->second.image));
    if (!left.empty())
      out.push_back({13, "the End owed was settled with no End sent, yet " + QString::fromStdString(left)});
  }
}

// 14: a confirmed change that is not a programming (the statistics reset, the pacemaker reset)
// reaches only the implant in hand when its question was asked.
void Session::check_confirmations(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                  std::vector<Break>& out) {
  (void)before;
  const std::set<int> now = box_numbers(after);
  std::optional<Identity> answered;
  for (auto it = confirmation_for_.begin(); it != confirmation_for_.end();) {
    if (now.count(it->first) && !after["exited"].toBool()) {
      ++it;
      continue;
    }
    coverage_.add("confirmations answered");
    answered = it->second;
    it = confirmation_for_.erase(it);
  }
  for (const QJsonValue& b : after["boxes"].toArray())
    if (is_confirmation(b["text"].toString()) && !confirmation_for_.count(b["n"].toInt()))
      confirmation_for_[b["n"].toInt()] = in_hand_of(after);
  for (const std::string& b : resets_of_others(confirmed_for_, answered, facts_.received, m.lines))
    out.push_back({14, QString::fromStdString(b)});
}

// 16: typed patient data is never dropped at the close without a question that names its
// implant.
void Session::check_typed_data(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                               std::vector<Break>& out) {
  if (starts(m.event, "type ") && m.did.contains("typed")) {
    const QString cls = QString::fromStdString(m.event).section(' ', 1, 1);
    const QString whose = window_of(before, cls)["opened_for"].toString();
    const Identity id = identity_of(whose);
    // Typed with no implant in hand (none read, or one with no serial number): no implant to name.
    // Typed into a box no record keeps (a lead measurement, the remark): the document's alone.
    const QString field = m.did.section(' ', -1);
    if (!whose.isEmpty() && id.second != 0 && id.second != 65535 && typed_into_kept_box(cls, field))
      typed_unsaved_[id] += 1;
  }
  // Saved with its report or sheet.
  for (const char* cls : {"ReportWindow", "FollowupWindow"}) {
    const QJsonObject w = window_of(before, cls);
    if (!w.isEmpty() && (m.did.contains("Save") || m.did.contains("file dialog given")))
      typed_unsaved_.erase(identity_of(w["opened_for"].toString()));
  }
  // A question about it answered: what the clinician said is done.
  const std::set<int> now = box_numbers(after);
  for (const QJsonValue& b : before["boxes"].toArray()) {
    const QString text = b["text"].toString();
    if (now.count(b["n"].toInt()) || !answers_yes_or_no(m.did, b) ||
        !(text.contains("typed", Qt::CaseInsensitive) || text.contains("Save it to the record")))
      continue;
    bool named = false;
    for (auto it = typed_unsaved_.begin(); it != typed_unsaved_.end();) {
      if (text.contains(QString::number(it->first.second))) {
        named = true;
        it = typed_unsaved_.erase(it);
      } else {
        ++it;
      }
    }
    if (!named) typed_unsaved_.clear();
  }
  if (m.event == "close-main") boxes_since_close_.clear();
  for (const QJsonValue& b : after["boxes"].toArray()) boxes_since_close_ << b["text"].toString();
  if (!after["exited"].toBool()) return;
  for (const auto& [id, n] : typed_unsaved_)
    if (!boxes_since_close_.join('\n').contains(QString::number(id.second)))
      out.push_back({16, QStringLiteral("the program closed; patient data typed for %1 (%2 entries) was never saved, "
                                        "and no question named the implant")
                             .arg(name_of(id)).arg(n)});
  typed_unsaved_.clear();
}

// The recording files of the data folder and their sizes.
std::map<QString, qint64> Session::recording_sizes() const {
  std::map<QString, qint64> out;
  QDirIterator it(config_.folder + "/data/pacemaker-programmer/LogFiles", {"*.mex", "*.thx"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out[path] = QFileInfo(path).size();
  }
  return out;
}

// 17: once the implant under the wand has refused a request as another implant's (at any
// refusal point: a programming, a statistics read, an implant data read, the impedance, a test
// step, the clock, ...), or an identification named another implant than the one in hand (a
// step the program then holds back), the reply heard whole, no recording grows (the ECG's, the markers', the threshold
// test's) unless a question names its implant; until an implant is read whole again, or the
// implant in hand is shown under the wand again (named by an identification, or taking a request
// addressed to it): the stream is its patient's then, and its recordings go on.
void Session::check_recordings(const QJsonObject& before, const QJsonObject& after, std::vector<Break>& out) {
  if (recording_watch_.after_event(facts_.received, facts_.lines, in_hand_of(before)))
    recording_sizes_at_refusal_ = recording_sizes();
  if (!recording_watch_.watching() || !after["idle"].toBool()) return;
  QString boxes;
  for (const QJsonValue& b : after["boxes"].toArray()) boxes += b["text"].toString() + "\n";
  static const QRegularExpression digits(QStringLiteral("(\\d+)"));
  for (const GrownRecording& g : grown_recordings(recording_sizes_at_refusal_, recording_sizes())) {
    const QString serial = digits.match(QFileInfo(g.path).baseName()).captured(1);
    if (!serial.isEmpty() && boxes.contains(serial)) continue;
    out.push_back({17, QStringLiteral("%1 grew from %2 to %3 bytes after another implant was found under the wand "
                                      "(a request refused as another's, or named by an identification), and no "
                                      "question names its implant")
                           .arg(QFileInfo(g.path).fileName())
                           .arg(g.was)
                           .arg(g.now)});
    recording_sizes_at_refusal_[g.path] = g.now;
  }
}

// 18: an urgent set (the program's or the interface's, heard by the program) leaves no
// temporary pacing and no threshold test of the interface running, unless the clinician started
// it again since: the program ends it, or tries to. With the interface gone after the set, once
// the program is back in touch with it.
void Session::check_urgent_ends_tests(const Moment& m, const QJsonObject& after, std::vector<Break>& out) {
  (void)m;
  if (!after["idle"].toBool() || after["exited"].toBool()) return;
  const RunOnUnended left = run_on_unended(facts_, after["link"].toBool());
  if (left.pacing && starts(sim_.ask("temp"), "temp-pacing on"))
    out.push_back({18, "an urgent set went in during temporary pacing, and the interface still paces: the program "
                       "sent no end (title: " + title(after) + ")"});
  if (left.test && starts(sim_.ask("threshold"), "threshold running"))
    out.push_back({18, "an urgent set went in during the interface's threshold test, and the test still runs: the "
                       "program sent no end (title: " + title(after) + ")"});
}

// 19: a reply the interface sent whole, in time, is never taken for a lost link ("Interface
// connection lost", the port closed).
void Session::check_reply_not_lost(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                   std::vector<Break>& out) {
  if (after["exited"].toBool() || m.event == "kill" || starts(m.event, "down ") || starts(m.event, "restart-old") ||
      m.event.find("| kill") != std::string::npos)
    return;
  const std::set<int> was = box_numbers(before);
  bool said = false;
  for (const QJsonValue& b : after["boxes"].toArray()) said = said || (says_link_lost(b) && !was.count(b["n"].toInt()));
  const bool closed = before["link"].toBool() && !after["link"].toBool();
  if (!said && !closed) return;
  if (!facts_.device || !streaming_ || facts_.received.empty()) return;
  // The last request the program sent (in this event or before, its box still standing): its
  // reply went out whole and in time, and nothing since cut the interface off.
  const SimRequest* last = facts_.reply_told_lost(sim_.log(), m.lines);
  if (!last) return;
  out.push_back({19, QStringLiteral("the reply to the last request (code %1) went out whole and in time, yet the "
                                    "program %2")
                         .arg(last->code)
                         .arg(said ? "says \"Interface connection lost\"" : "closed the port")});
}

// 20: after a set the implant in hand took (urgent, the interface's key, a reset) whose read
// failed, the panel shows nothing black and enabled, as the implant's, that the implant does not
// hold, unless the window says its values are not confirmed (as after any failed read).
void Session::check_values_after_set(const QJsonObject& after, std::vector<Break>& out) {
  if (!after["idle"].toBool() || !after["boxes"].toArray().isEmpty() || after["view"].toBool() ||
      !after["link"].toBool() || after["model_code"].toInt() == 0 || after["exited"].toBool() ||
      says_unconfirmed(after))
    return;
  const Identity id = in_hand_of(after);
  std::size_t set = 0, read = 0;
  for (const SimRequest& r : facts_.received) {
    if (r.who != id) continue;
    if (r.urgent() || r.note == "reset confirmed: power-on set") set = r.line;
    if (r.note == "interrogation" && r.whole && r.out) read = r.line;
  }
  for (const SimUrgentEvent& e : facts_.urgent_events)
    if (e.who == id && e.sent) set = std::max(set, e.line);
  if (set == 0 || read > set || !known_to_program(id)) return;
  const auto im = facts_.implants.find(id);
  if (im == facts_.implants.end()) return;
  const std::optional<ReadPanel> expected = reference_->read(im->second);
  if (!expected) return;
  const QStringList diff = black_differences(after["panel"].toArray(), *expected);
  if (!diff.isEmpty())
    out.push_back({20, QStringLiteral("%1 took a set and no read of it came back since; the panel shows as its "
                                      "values what it does not hold: ")
                           .arg(name_of(id)) +
                           diff.mid(0, 6).join("; ")});
}

// 21: a value the panel shows "---" (not read) and a new value a rule pairs with it: Program
// sends only after it has said which choices went unchecked (a box before the programming).
void Session::check_unread_paired(const Moment& m, const QJsonObject& before, std::vector<Break>& out) {
  if (!program_press(m) || starts(m.event, "during ") || !before["boxes"].toArray().isEmpty()) return;
  const int family = before["model_code"].toInt();
  QStringList unread, edited;
  std::map<QString, QString> shows;
  for (const QJsonValue& v : before["panel"].toArray()) {
    const QJsonArray c = v.toArray();
    shows[c[0].toString()] = c[1].toString().trimmed();
    if (c[1].toString().trimmed() == QStringLiteral("---")) unread << c[0].toString();
    if (c[2].toString() == QStringLiteral("blue")) edited << c[0].toString();
  }
  // A rule switched off (by mode or switch, as shown) pairs nothing: the rule table says which.
  QStringList pairs;
  for (const QString& u : unread)
    for (const QString& e : edited)
      if (paired_by_a_rule(family, u, e, shows)) pairs << u + " with " + e;
  if (pairs.isEmpty()) return;
  const Identity id = in_hand_of(before);
  const auto now = facts_.accepted.find(id);
  const auto was = m.accepted_before.find(id);
  const int taken = (now == facts_.accepted.end() ? 0 : now->second.programming) -
                    (was == m.accepted_before.end() ? 0 : was->second.programming);
  if (taken > 0)
    out.push_back({21, "Program sent at once, though a rule pairs a value shown \"---\" with a new one (" +
                           pairs.mid(0, 4).join(", ") + ") and nothing said the rule went unchecked"});
}

// 5 (Cancel during Program): the panel's Cancel pressed while Program's request is on the wire,
// the programming taken: once it has ended, no value waits as an edit (the old value is not
// offered as a change).
void Session::check_cancel_during_program(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                          std::vector<Break>& out) {
  if (!starts(m.event, "during 4 ") || m.event.find("| cmd 2") == std::string::npos || !during_request_came_) return;
  if (!program_press(m) || !after["idle"].toBool() || !after["boxes"].toArray().isEmpty()) return;
  const Identity id = in_hand_of(before);
  const auto now = facts_.accepted.find(id);
  const auto was = m.accepted_before.find(id);
  const int taken = (now == facts_.accepted.end() ? 0 : now->second.programming) -
                    (was == m.accepted_before.end() ? 0 : was->second.programming);
  if (taken <= 0 || in_hand_of(after) != id) return;
  if (says_edits_waiting(after) || shows_edits_waiting(after["panel"].toArray(), title(after)))
    out.push_back({5, "Cancel while Program was on the wire, the implant took the set: the panel offers a change "
                      "to send (title: " + title(after) + ")"});
}

// 3 (the clinician's word): a Yes to a box about an urgent set that names a serial number lets
// that implant's log hold the set. Killed inside the command the answer started: the press as the
// program announced it, and no box of before stands after the restart (its boxes number afresh).
void Session::note_urgent_yes(const Moment& m, const QJsonObject& before, const QJsonObject& after) {
  const bool killed = ends_program(m.event, false) && starts(m.event, "during ");
  const std::set<int> now = killed ? std::set<int>{} : box_numbers(after);
  const QJsonArray boxes = before["boxes"].toArray();
  if (boxes.isEmpty() || !answers_yes(killed ? after["announced"].toString() : m.did, boxes.last())) return;
  // The Yes answered the top box; the others that closed with it are told apart.
  QString answered;
  QStringList closed;
  for (qsizetype i = 0; i < boxes.size(); ++i) {
    if (now.count(boxes[i]["n"].toInt())) continue;
    if (i + 1 == boxes.size()) answered = boxes[i]["text"].toString();
    else closed << boxes[i]["text"].toString();
  }
  for (const auto& [serial, n] : allowance_of_yes(answered, closed)) urgent_yes_by_serial_[serial] += n;
}

}  // namespace explorer

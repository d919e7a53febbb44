// The events that are more than one line to the program (one inside the command of another, an
// interface event while the program is down), and the bookkeeping after every event: what each
// implant took, as a step, an End or the clinician's own, and what the run reached.
#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include "owed_files.h"
#include "report_reading.h"
#include "session.h"
#include "dual_image.h"
#include "status_bits.h"
#include "sim/families.h"

namespace explorer {

namespace {

// The request code as the simulator's log shows a received frame: " rx 0B ".
std::string rx_mark(int code) {
  char b[16];
  std::snprintf(b, sizeof b, " rx %02X ", code & 0xFF);
  return b;
}

// How long a command may take to send the request an event inside it waits for.
constexpr int kRequestBoundMs = 15000;

}  // namespace

// "during CODE FIRST | SECOND": FIRST goes to the program; once the simulator has received a
// request CODE (or the bound passed), SECOND follows at once, with no wait for the program to be
// idle: a click, a key or a simulator line inside the command FIRST started.
bool Session::perform_during(const std::string& event, QJsonObject& after, QString& why) {
  const std::string rest = event.substr(7);
  const std::size_t space = rest.find(' ');
  const int code = std::atoi(rest.substr(0, space).c_str());
  const std::string both = space == std::string::npos ? std::string() : rest.substr(space + 1);
  const std::size_t bar = both.find(" | ");
  const std::string first = both.substr(0, bar);
  const std::string second = bar == std::string::npos ? std::string("look") : both.substr(bar + 3);
  const std::size_t mark = sim_.log().size();
  const auto wait_for_request = [&] {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kRequestBoundMs && sim_.log().find(rx_mark(code), mark) == std::string::npos)
      QThread::msleep(2);
  };
  coverage_.add("event inside a command");
  const bool kill = second == "kill" || second == "kill held";
  // Held: the implant acts on the request at once, its reply stays out until after the kill.
  if (second == "kill held") sim_line("delay-next " + std::to_string(code) + " 4000");
  during_request_came_ = false;
  const auto killed_inside = [&] {
    during_request_came_ = sim_.log().find(rx_mark(code), mark) != std::string::npos;
    coverage_.add("kill inside a command", during_request_came_);
    // No report comes for the event: what the program said it pressed before the kill is all
    // there is of the press (a Yes that filed the sets it answered for, say).
    const QString announced = announced_action(app_->output_since_report());
    kill_program();
    if (!start_program(after, why)) return false;
    after["announced"] = announced;
    // What the press was, as its report would have told it (a test's button by its caption).
    QString pressed = QString::fromStdString(first);
    if (starts(first, "push "))
      pressed = "clicked " + pressed.section(' ', 1, 1) + " '" + pressed.section(' ', 2) + "'";
    after["did"] = pressed + " (killed inside it), then " + after["did"].toString();
    return true;
  };
  if (starts(first, "sim ")) {
    // The simulator's line first (a wand key), then the other inside what it started.
    sim_line(first.substr(4));
    wait_for_request();
    if (kill) return killed_inside();
    if (!starts(second, "sim ")) return app_->event(QString::fromStdString(second), after, why);
    sim_line(second.substr(4));
    return app_->event("look", after, why);
  }
  if (!app_->send(QString::fromStdString(first))) {
    why = QStringLiteral("the program is not running");
    return false;
  }
  wait_for_request();
  during_request_came_ = sim_.log().find(rx_mark(code), mark) != std::string::npos;
  if (kill) return killed_inside();
  if (starts(second, "sim ")) {
    sim_line(second.substr(4));
    QJsonObject first_report;
    if (!app_->next_report(first_report, why)) return false;
    // What the simulator's line brought (a key, an event) is taken before the checks.
    if (first_report["exited"].toBool()) {
      after = first_report;
      return true;
    }
    if (!app_->event("look", after, why)) return false;
    after["did"] = first_report["did"].toString() + " / " + QString::fromStdString(second);
    return true;
  }
  QJsonObject first_report;
  const bool sent = app_->send(QString::fromStdString(second));
  if (!app_->next_report(first_report, why)) return false;
  if (!sent || first_report["exited"].toBool()) {
    after = first_report;
    return true;
  }
  if (!app_->next_report(after, why)) return false;
  after["did"] = first_report["did"].toString() + " / " + after["did"].toString();
  return true;
}

// "down LINE": the program is killed, the simulator takes LINE (the interface's urgent key,
// another implant), and the program starts again.
void Session::kill_program() {
  facts_.take(sim_.log());
  const std::size_t at = facts_.lines;
  app_->kill();
  facts_.take(sim_.log());
  // Slack only for what the program could not have known: a set whose accepted reply reached
  // it must be on disk, in its implant's log or owed.
  const UnknownToProgram u = facts_.unknown_at_kill(event_start_line_, idle_before_, at);
  for (const auto& [id, n] : u.programming) slack_[id] += n;
  for (const auto& [id, n] : u.steps) slack_[id] += n;
  for (const auto& [id, n] : u.urgent) urgent_slack_[id] += n;
  for (const auto& [id, n] : u.urgent_requests) urgent_request_slack_[id] += n;
  restart_lines_.push_back(at + 1);
}

bool Session::perform_old_layout_start(int version, QJsonObject& after, QString& why) {
  kill_program();
  const std::vector<std::pair<QString, OwedFile>> records = read_owed_folder(owed_folder());
  const QStringList rewritten = rewrite_owed_folder(owed_folder(), version);
  // A record of layout 1 to 3 keeps of an End only the four values: whatever else the test left
  // (a test row's value) the program can no longer know for the test's, nor any End give back.
  for (const auto& [name, record] : records) {
    if (!record.end || version >= 4 || !rewritten.contains(name) || !facts_.implants.count(record.implant)) continue;
    const SimImplant& im = facts_.implants.at(record.implant);
    if (const auto carried = bits_of_old_layout_values(im.family))
      ledger_.only_carried_is_the_tests(record.implant, *carried, image_bytes(im.image));
  }
  coverage_.add("old-layout starts");
  coverage_.add("old-layout records", int(rewritten.size()));
  if (!start_program(after, why)) return false;
  after["did"] = QStringLiteral("started on %1 record(s) of layout %2").arg(rewritten.size()).arg(version);
  return true;
}

bool Session::perform_while_down(const std::string& line, QJsonObject& after, QString& why) {
  kill_program();
  const std::map<Identity, Accepted> was = facts_.accepted;
  sim_line(starts(line, "sim ") ? line.substr(4) : line);
  facts_.take(sim_.log());
  // What an implant took with no program running has no entry to find. An urgent set whose
  // result the simulator logged as heard by no program is counted there already.
  for (const auto& [id, a] : facts_.accepted) {
    const Accepted b = was.count(id) ? was.at(id) : Accepted{};
    urgent_slack_[id] += std::max(0, (a.urgent - b.urgent) - (a.unheard_urgent - b.unheard_urgent));
    slack_[id] += a.programming - b.programming;
  }
  facts_.counted_to_here();
  coverage_.add("interface event while the program was down");
  return start_program(after, why);
}

QString Session::owed_folder() const { return config_.folder + "/data/pacemaker-programmer/Owed"; }

std::set<QString> Session::owed_files() const {
  std::set<QString> out;
  for (const QString& f : QDir(owed_folder()).entryList({QStringLiteral("*.owe")}, QDir::Files)) out.insert(f);
  return out;
}

std::set<Identity> Session::ends_owed() const {
  std::set<Identity> out;
  for (const auto& [name, f] : read_owed_folder(owed_folder()))
    if (f.end) out.insert(f.implant);
  return out;
}

int Session::owed_urgent_entries() const {
  int n = 0;
  for (const auto& [name, f] : read_owed_folder(owed_folder())) n += int(f.urgent.size());
  return n;
}

bool Session::known_to_program(const Identity& id) const {
  const auto changed = changed_outside_.find(id);
  if (changed == changed_outside_.end()) return true;
  return std::any_of(facts_.received.begin(), facts_.received.end(), [&](const SimRequest& r) {
    return r.line > changed->second && r.who == id && r.note == "interrogation" && r.whole && r.out;
  });
}

bool Session::owes(const Identity& id) const {
  return QFile::exists(owed_folder() + QStringLiteral("/%1-%2.owe").arg(id.first).arg(id.second));
}

int Session::requests_since(const Moment& m, int code) const {
  const auto now = facts_.requests.find(code);
  const auto was = m.requests_before.find(code);
  return (now == facts_.requests.end() ? 0 : now->second) - (was == m.requests_before.end() ? 0 : was->second);
}

// What a programming in this event was: a step of the test open (Start, Next, or an automatic
// step while its window stays), its End (End, Cancel or a close of its window, a box about the
// test answered, the program closed), or the clinician's own.
WriterVerdict Session::writer_of(const Moment& m, const QJsonObject& before) const {
  const QJsonArray boxes = before["boxes"].toArray();
  WriterClues c;
  c.test_open = !window_of(before, "ThresholdWindow").isEmpty();
  c.answers = starts(m.event, "box ") || starts(m.event, "key ") || starts(m.event, "win ") || m.event == "close-top";
  c.box = boxes.isEmpty() ? QString() : boxes.last()["text"].toString();
  c.box_default = boxes.isEmpty() ? QString() : boxes.last()["default"].toString();
  c.did = m.did;
  c.closes_main = m.event == "close-main";
  c.program_press = program_press(m);
  c.program_key_held = program_key_held_;
  c.program_runs = m.program_runs;
  // Owed on disk, or held by the ledger as a step's values with no End seen since.
  const Identity wand{m.wand_before.model_id, m.wand_before.serial};
  c.end_owed = m.end_owed_before.count(wand) || m.tested_before.count(wand);
  c.last_test_action = last_test_action_;
  c.last_sender = last_sender_;
  return programming_writer(c);
}

bool Session::program_press(const Moment& m) {
  if (m.did.contains("program_button") || m.did.contains("'Program'") ||
      m.event.find("key program") != std::string::npos)
    return true;
  // A press the program was killed inside: its report never came, the event says what it was.
  if (!starts(m.event, "during ") || m.event.find("| kill") == std::string::npos) return false;
  const std::string first = m.event.substr(m.event.find(' ', 7) + 1, m.event.find(" | ") - m.event.find(' ', 7) - 1);
  return first == "cmd 1" || first == "bar 3" || first == "act Program";
}

void Session::account(const Moment& m, const QJsonObject& before, const QJsonObject& after, std::vector<Break>& out) {
  const WriterVerdict verdict = writer_of(m, before);
  const Writer by = verdict.by;
  const bool test_open = !window_of(before, "ThresholdWindow").isEmpty();
  const int sent = requests_since(m, 4);
  last_test_action_ = next_test_action(last_test_action_, test_open, by, sent);
  if (sent > 0) last_sender_ = by;
  // A test's step or End and a Program press in one event (one inside the other's command): each
  // programming may be either's, and is logged as either's.
  const QString& d = m.did;
  const bool both = verdict.either || (test_open && program_press(m) && starts(m.event, "during ") &&
                    (d.contains("'End'") || d.contains("'Cancel'") || d.contains("'Start'") || d.contains("'Next'")));
  const bool wand_stayed = facts_.wand_changes == m.wand_changes_before;
  const Identity wand{m.wand_before.model_id, m.wand_before.serial};
  const Identity in_hand{after["model_id"].toInt(), after["serial"].toInt()};
  ended_now_.clear();
  // In the order the interface took them: a read of the implant in hand after the set takes it
  // back in hand, one before it does not.
  last_urgent_to_ = urgent_out_of_hand(last_urgent_to_, facts_.received, m.lines, in_hand);
  for (const auto& [id, a] : facts_.accepted) {
    const Accepted was = m.accepted_before.count(id) ? m.accepted_before.at(id) : Accepted{};
    const int programmings = a.programming - was.programming;
    if (programmings > 0) {
      if (both) slack_[id] += programmings;
      if (by == Writer::step) step_programmings_[id] += programmings;
      if (by == Writer::end) {
        end_programmings_[id] += programmings;
        ended_now_.insert(id);
      }
      // The implant under the wand as the event began, when the log tells what it holds now
      // (it stayed, came back, or left with what it took): its step is judged by what it changed.
      const std::string now =
          id == wand && !m.wand_before.image.empty()
              ? (wand_stayed ? facts_.under_wand.image : facts_.image_now(id, m.first_line))
              : std::string();
      if (!now.empty()) {
        const std::vector<std::uint8_t> image = image_bytes(now);
        const std::string taken_back = ledger_.programmed(id, image_bytes(m.wand_before.image), image, by);
        if (!taken_back.empty()) out.push_back({8, QString::fromStdString(taken_back)});
        // By the family under the wand: the identity names the model, which 5 and 10 share.
        for (const auto& [element, mask] : bits_written_with_others(m.wand_before.family))
          ledger_.written_with_others(id, std::size_t(element - 19), mask, image);
        // With dynamic AV delay off a step writes the dynamic rates as the upper rate's follower,
        // as any programming does: the End owes nothing back there.
        if (by == Writer::step)
          for (const auto& [element, mask] :
               dual_rates_following_upper_rate(m.wand_before.family, image_bytes(m.wand_before.image), image))
            ledger_.written_with_others(id, std::size_t(element - 19), mask, image);
        // Family 6 writes the sensed AV delay as the paced one on every programming.
        if (by == Writer::step)
          for (const auto& [element, mask] :
               crt_sensed_delay_following_paced(m.wand_before.family, image_bytes(m.wand_before.image), image))
            ledger_.written_with_others(id, std::size_t(element - 19), mask, image);
        // In VDD the others write the paced AV delay as the sensed one on every programming.
        if (by == Writer::step)
          for (const auto& [element, mask] :
               vdd_paced_delay_following_sensed(m.wand_before.family, image_bytes(m.wand_before.image), image))
            ledger_.written_with_others(id, std::size_t(element - 19), mask, image);
        // A step over bytes set outside since the last read sends there what the program holds.
        if (const auto o = outside_since_read_.find(id); by == Writer::step && o != outside_since_read_.end())
          ledger_.not_the_tests(id, o->second, image);
        // 13: an End gives back everything a step set that no one has set since.
        if (by == Writer::end && !both)
          if (const std::string left = ledger_.left_on_test(id, image); !left.empty())
            out.push_back({13, "after the End, " + QString::fromStdString(left)});
      } else {
        ledger_.programmed_unseen(id, by);
      }
    }
    if (a.urgent > was.urgent || a.resets > was.resets) {
      ledger_.power_on_set(id, image_bytes(facts_.implants[id].image).size());
      left_by_change_[id] = facts_.implants[id].image;
    }
    if (a.interrogations > was.interrogations && id == in_hand) {
      read_now_.insert(id);
      // The urgent set of a family whose steps program the implant, as the simulator writes it.
      std::vector<std::uint8_t> urgent_set;
      const SimImplant& im = facts_.implants[id];
      if (const sim::Family* f = sim::find_family(im.family); f && f->test_by_programming)
        urgent_set.assign(f->power_on.begin(),
                          f->power_on.begin() + std::min<std::ptrdiff_t>(f->param_bytes, std::ptrdiff_t(f->power_on.size())));
      ledger_.read(id, image_bytes(im.image), urgent_set);
    }
    coverage_.add("threshold steps taken", a.steps - was.steps + (by == Writer::step ? programmings : 0));
    coverage_.add("threshold Ends taken", by == Writer::end ? programmings : 0);
  }
  for (auto o = outside_since_read_.begin(); o != outside_since_read_.end();)
    o = known_to_program(o->first) ? outside_since_read_.erase(o) : std::next(o);
  // A report saved: the session of the implant in hand holds nothing unsaved any more.
  const bool report_open = !window_of(before, "ReportWindow").isEmpty() || !window_of(before, "FollowupWindow").isEmpty();
  // Saved with the values the implant holds now: an urgent set or a reset since makes it unsaved.
  if (report_open && (m.did.contains("Save") || m.did.contains("file dialog given"))) {
    const Accepted& a = facts_.accepted[in_hand];
    const auto im = facts_.implants.find(in_hand);
    saved_for_[in_hand] = {a.urgent + a.resets, im == facts_.implants.end() ? std::string() : im->second.image};
  }

  // What the run reached.
  // A caption broken over two lines ("Record\nECG") is named as one.
  const QString did = QString(m.did).replace('\n', ' ');
  for (const char* c : {"Interrogate", "Program", "Threshold", "Temporary", "Statistics", "Patient Info",
                        "Record ECG", "Urgent", "Marker", "Impedance", "Life Calculation", "Log Browser"})
    if (did.contains(QStringLiteral("QToolButton  '%1").arg(c)) || did.contains(QStringLiteral("menu '%1").arg(c)) ||
        did.contains(QStringLiteral("toolbar overflow '%1").arg(c)))
      coverage_.add(QStringLiteral("command %1").arg(c));
  if (m.did.contains("interrogate_button")) coverage_.add("command Interrogate");
  if (m.did.contains("program_button")) coverage_.add("command Program");
  if (m.did.contains(" times")) coverage_.add("multiple clicks");
  if (starts(m.event, "type ") && m.did.contains("typed")) coverage_.add("text typed");
  if (m.did.contains("print dialog") || m.did.contains(" onto ")) coverage_.add("print dialog onto a file that exists", m.did.contains(" onto "));
  if (m.did.contains("file dialog given /") && !m.did.contains("/home/pick")) coverage_.add("real log or recording opened");
  const std::set<QString> owed = owed_files();
  for (const QString& f : owed) coverage_.add("obligations made", !m.owed_before.count(f));
  for (const QString& f : m.owed_before) coverage_.add("obligations settled", !owed.count(f));
  PressEvent press;
  press.pressed = program_press(m);
  press.key_event = m.event.find("key program") != std::string::npos;
  press.key_waits_after = after["key_waits"].toBool();
  press.busy_after = after["busy"].toBool();
  const PressState next = next_press_state({program_key_held_, program_runs_}, press);
  program_key_held_ = next.key_held;
  program_runs_ = next.runs;
  (void)before;
}

Coverage Session::coverage() const {
  Coverage c = coverage_;
  c.add("threshold Ends taken", facts_.tests_ended);
  c.add("temporary pacing started", facts_.pacing_started);
  c.add("temporary pacing ended", facts_.pacing_ended);
  c.add("statistics read", facts_.stats_read);
  c.add("statistics reset", facts_.stats_reset);
  return c;
}

}  // namespace explorer

#include "session.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QThread>

#include "report_reading.h"
#include "stored_logs.h"
#include "urgent_entries.h"
#include "window_answered.h"

namespace explorer {

namespace {

// What a sanitizer writes when it finds a fault.
bool sanitizer_report(const QByteArray& err, QString& line) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "AddressSanitizer:DEADLYSIGNAL"}) {
    const qsizetype at = err.indexOf(mark);
    if (at >= 0) {
      const qsizetype start = err.lastIndexOf('\n', at) + 1;
      line = QString::fromUtf8(err.mid(start, err.indexOf('\n', at) - start));
      return true;
    }
  }
  return false;
}

int question_buttons(const QJsonValue& box) { return int(box["buttons"].toArray().size()); }

bool is_yes_no(const QJsonValue& box) { return has_button(box, "Yes") || has_button(box, "No"); }

// The windows of a report in the order the program's own list has them (boxes, pickers and the
// rest, by the number each got when first seen).
std::vector<QJsonObject> all_windows(const QJsonObject& r) {
  std::vector<QJsonObject> out;
  for (const char* k : {"boxes", "windows", "pickers"})
    for (const QJsonValue& v : r[k].toArray()) out.push_back(v.toObject());
  std::sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) { return a["n"].toInt() < b["n"].toInt(); });
  return out;
}

}  // namespace

Session::Session(SessionConfig config) : config_(std::move(config)) {}

Session::~Session() {
  app_.reset();
  reference_.reset();
  sim_.stop();
}

QProcessEnvironment Session::program_env() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", config_.folder + "/data");
  env.insert("HOME", config_.folder + "/home");
  env.insert("PROGRAMMER_PORT", config_.folder + "/device");
  env.insert("EXPLORER_SCRATCH", config_.folder + "/home");
  return env;
}

bool Session::open(QString& why) {
  QDir(config_.folder).removeRecursively();
  QDir().mkpath(config_.folder + "/data");
  QDir().mkpath(config_.folder + "/home");
  if (!sim_.start(config_.bin + "/interface-sim", config_.folder, config_.family, config_.serial,
                  config_.folder + "/device", why))
    return false;
  reference_ = std::make_unique<ReferenceRead>(config_.bin, config_.folder + "/reference");
  facts_.take(sim_.log());
  if (!start_program(report_, why)) return false;
  refresh_image();
  return true;
}

bool Session::start_program(QJsonObject& report, QString& why) {
  read_now_.clear();
  saved_for_.clear();
  // What the program held in memory went with it.
  typed_unsaved_.clear();
  confirmation_for_.clear();
  confirmed_for_ = {0, 0};
  // Started again: the interface's own key may have reached any implant while none listened.
  if (programs_ > 0) ledger_.restarted();
  app_ = std::make_unique<AppProcess>();
  ++programs_;
  program_ended_ = false;
  return app_->start(config_.bin + "/clinic-explorer", program_env(),
                     config_.folder + QStringLiteral("/program-%1.err").arg(programs_), report, why);
}

void Session::refresh_image() {
  SimImplant im;
  if (SimFacts::parse_implant(sim_.ask("image"), im)) facts_.set_image(im);
}

Scene Session::scene() const {
  Scene s;
  s.boxes = int(report_["boxes"].toArray().size());
  s.read = read_now_.count({report_["model_id"].toInt(), report_["serial"].toInt()}) > 0;
  for (const QJsonValue& b : report_["bar"].toArray()) s.bar.insert(b.toInt());
  for (const QJsonObject& w : all_windows(report_)) {
    SceneWindow o;
    o.cls = w["class"].toString().toStdString();
    for (const QJsonValue& b : w["buttons"].toArray()) o.buttons.push_back(b.toString().remove('&').simplified().toStdString());
    s.open.push_back(o);
  }
  s.pickers = int(report_["pickers"].toArray().size());
  s.windows = int(report_["windows"].toArray().size());
  s.device = facts_.device;
  s.wand_on = facts_.wand_on;
  s.implant_on = facts_.implant_on;
  s.streaming = streaming_;
  s.family = facts_.under_wand.family;
  s.serial = facts_.under_wand.serial;
  s.in_hand_under_wand = report_["model_id"].toInt() == facts_.under_wand.model_id &&
                         report_["serial"].toInt() == facts_.under_wand.serial;
  s.delayed = delayed_codes_;
  return s;
}

std::vector<Break> Session::step(const std::string& event) {
  std::vector<Break> out;
  const QJsonObject before = report_;
  report_before_ = before;
  // What every implant had taken before this event (the log is read up to now first).
  facts_.take(sim_.log());
  event_start_line_ = facts_.lines + 1;
  event_starts_.push_back(event_start_line_);
  idle_before_ = report_["idle"].toBool();
  Moment m;
  m.event = event;
  m.first_line = event_start_line_;
  m.lines = {checked_to_ + 1, event_start_line_};
  m.end_owed_before = ends_owed();
  m.started_ms = QDateTime::currentMSecsSinceEpoch();
  m.log_mark = sim_.log().size();
  m.wand_before = facts_.under_wand;
  m.wand_changes_before = facts_.wand_changes;
  m.accepted_before = facts_.accepted;
  m.requests_before = facts_.requests;
  m.owed_before = owed_files();
  m.program_runs = program_runs_ && before["busy"].toBool();
  m.tested_before = ledger_.tested();
  QString why;
  QJsonObject after;

  if (program_ended_ || !app_ || !app_->running()) {
    if (!start_program(report_, why)) {
      out.push_back({1, "the program did not start again: " + why});
      return out;
    }
  }
  const bool reported = perform(event, after, why);
  recent_.push_back(event);
  if (recent_.size() > 6) recent_.erase(recent_.begin());

  if (!reported) {
    out.push_back({1, why});
    report_ = QJsonObject();
    check_alive(out);
    return out;
  }
  if (after["exited"].toBool()) {
    restart_lines_.push_back(facts_.lines + 1);
    program_ended_ = true;
    const int rc = app_->wait_end();
    if (rc != 0) out.push_back({1, QStringLiteral("the program ended with exit code %1 after closing").arg(rc)});
  }
  facts_.take(sim_.log());
  refresh_image();
  report_ = after;
  m.did = after["did"].toString();
  account(m, before, after, out);
  const Identity now_in_hand{after["model_id"].toInt(), after["serial"].toInt()};
  const auto was = m.accepted_before.find(now_in_hand);
  const Accepted before_accepted = was == m.accepted_before.end() ? Accepted{} : was->second;
  std::vector<Break> found = check(m, before, after, before_accepted);
  checked_to_ = facts_.lines;
  out.insert(out.end(), found.begin(), found.end());
  return out;
}

void Session::sim_line(const std::string& line) {
  sim_.control(line);
  if (starts(line, "stream ")) streaming_ = line == "stream start";
  if (starts(line, "delay ")) {
    const int code = std::stoi(line.substr(6));
    if (line.substr(line.rfind(' ') + 1) == "0") delayed_codes_.erase(code);
    else delayed_codes_.insert(code);
  }
}

bool Session::perform(const std::string& event, QJsonObject& after, QString& why) {
  if (starts(event, "sim ")) {
    // The interface's urgent key while the program holds no link: its result may reach no one.
    // One the simulator logged as heard by no program is counted there (unheard_urgent), not twice.
    if (event == "sim urgent-key" && !report_["link"].toBool()) {
      facts_.take(sim_.log());
      const Identity id{facts_.under_wand.model_id, facts_.under_wand.serial};
      const int unheard = facts_.accepted[id].unheard_urgent;
      sim_line(event.substr(4));
      facts_.take(sim_.log());
      if (facts_.accepted[id].unheard_urgent == unheard) urgent_slack_[id] += 1;
      return app_->event("look", after, why);
    }
    sim_line(event.substr(4));
    if (starts(event, "sim element ") || starts(event, "sim bits ")) {
      // An image no programming of the program set: as an implant of any image, unknown to it
      // until it reads it.
      facts_.take(sim_.log());
      const Identity id{facts_.under_wand.model_id, facts_.under_wand.serial};
      changed_outside_[id] = facts_.lines;
      const std::vector<std::uint8_t> was = image_bytes(facts_.under_wand.image);
      refresh_image();
      const std::vector<std::uint8_t> now = image_bytes(facts_.under_wand.image);
      for (std::size_t i = 0; i < std::min(was.size(), now.size()); ++i)
        if (was[i] != now[i]) outside_since_read_[id].insert(i);
      ledger_.programmed(id, was, now, Writer::none);
      coverage_.add("images set");
    }
    return app_->event("look", after, why);
  }
  if (event == "kill") {
    kill_program();
    return start_program(after, why);
  }
  if (starts(event, "restart-old ")) return perform_old_layout_start(std::atoi(event.substr(12).c_str()), after, why);
  if (starts(event, "down ")) return perform_while_down(event.substr(5), after, why);
  if (starts(event, "during ")) return perform_during(event, after, why);
  return app_->event(QString::fromStdString(event), after, why);
}

std::vector<Break> Session::check(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                  const Accepted& before_accepted) {
  std::vector<Break> out;
  const std::string& event = m.event;
  check_alive(out);
  note_unheard_keys(m, after);
  const BoxesAround around = boxes_around(m, before, after);
  note_urgent_yes(m, before, after);
  if (after["exited"].toBool()) {
    urgent_boxes_.take(around);
    check_urgent_after_link(m, before, after, out);
    check_entries(out);
    check_closing(m, before, after, out);
    check_typed_data(m, before, after, out);
    check_confirmations(m, before, after, out);
    check_answers_after_sets(m, after, out);
    check_told_later(after, out);
    return out;
  }
  const Identity in_hand{after["model_id"].toInt(), after["serial"].toInt()};
  // Only the clinician's own programming sends what was chosen; a test's step or End sends its own.
  // A read in the same event (an event inside another's command) gives the working set anew: what
  // was chosen before it is not what went out.
  const bool programmed = facts_.accepted[in_hand].programming > before_accepted.programming &&
                          writer_of(m, before).by == Writer::clinician &&
                          facts_.accepted[in_hand].interrogations == before_accepted.interrogations;
  if (after["idle"].toBool()) {
    check_panel(before, after, programmed, out);
    check_entries(out);
    check_pickers(after, out);
    check_tests(after, out);
  }
  // A toolbar click that reached Urgent is Urgent.
  const bool urgent = event == "urgent" || after["did"].toString().contains("QToolButton  'Urgent'");
  // A restart ends the boxes with the program.
  if (event != "kill" && !starts(event, "down ") && !starts(event, "during ") && !starts(event, "restart-old "))
    check_boxes(event, before, after, around, out);
  urgent_boxes_.take(around);
  if (urgent) check_urgent(before, m.log_mark, out);
  check_urgent_after_link(m, before, after, out);
  check_prints(m, before, out);
  check_program_press(m, before, after, out);
  check_options_ok(m, before, after, out);
  check_left_on_test(m, out);
  check_confirmations(m, before, after, out);
  check_documents(m, before, out);
  check_typed_data(m, before, after, out);
  check_recordings(before, after, out);
  check_urgent_ends_tests(m, after, out);
  check_reply_not_lost(m, before, after, out);
  check_values_after_set(after, out);
  check_unread_paired(m, before, out);
  check_cancel_during_program(m, before, after, out);
  check_answers_after_sets(m, after, out);
  if (after["idle"].toBool()) check_reset_records(out);
  check_patient_data(m, before, after, out);
  check_told_later(after, out);
  note_documents_open(after);
  check_shown_values(m, before, after, out);
  return out;
}

// 1: the program runs (or closed itself when asked), and no sanitizer has reported.
void Session::check_alive(std::vector<Break>& out) {
  QFile f(app_ ? app_->stderr_path() : QString());
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray err = f.readAll();
  QString line;
  if (sanitizer_report(err, line)) out.push_back({1, "sanitizer: " + line});
}

void Session::note_unheard_keys(const Moment& m, const QJsonObject& after) {
  for (const auto& [id, a] : facts_.accepted) {
    const auto was = m.accepted_before.find(id);
    const Accepted b = was == m.accepted_before.end() ? Accepted{} : was->second;
    if (a.unheard_urgent > b.unheard_urgent) unheard_in_hand_.insert(id);
    else if (a.interrogations > b.interrogations) unheard_in_hand_.erase(id);
  }
  if (!after["link"].toBool()) unheard_in_hand_.clear();
}

// 2: what the panel shows as the implant's is what a fresh read of that implant's image shows
// (its groups folded out: which way a Show/Hide box stands is the clinician's view), unless the
// window says the values are not confirmed (or shows something else than the implant in hand: a
// log view, a test on test values); with edits waiting, what it shows black (not pending). What
// is skipped is counted.
void Session::check_panel(const QJsonObject& before, const QJsonObject& after, bool programmed,
                          std::vector<Break>& out) {
  const auto skipped = [&](const char* why) { coverage_.add(QStringLiteral("panel checks skipped (%1)").arg(why)); };
  if (!after["boxes"].toArray().isEmpty()) return;
  if (after["view"].toBool() || !after["link"].toBool() || after["busy"].toBool()) return skipped("no implant's panel");
  if (says_unconfirmed(after)) return skipped("values not confirmed");
  if (says_test_owed(after) || shows_test_window(after)) return skipped("a test's values");
  const int serial = after["serial"].toInt();
  if (after["model_code"].toInt() == 0 || serial == 65535) return;
  if (!known_to_program({after["model_id"].toInt(), serial})) return skipped("image set since the last read");
  if (unheard_in_hand_.count({after["model_id"].toInt(), serial})) return skipped("a key no program could hear");
  // With edits waiting only what is shown black (not pending) is the implant's.
  const bool pending = says_edits_waiting(after) || shows_edits_waiting(after["panel"].toArray(), title(after));
  auto im = facts_.implants.find({after["model_id"].toInt(), serial});
  if (im == facts_.implants.end()) return;
  // Once an urgent set went to another implant, the one in hand is out of hand until it is read.
  const Identity in_hand{after["model_id"].toInt(), serial};
  if (last_urgent_to_ != Identity{0, 0} && last_urgent_to_ != in_hand)
    out.push_back({2, QStringLiteral("the last urgent set went to %1/%2, and the panel shows the values of %3/%4 as "
                                     "confirmed")
                          .arg(last_urgent_to_.first).arg(last_urgent_to_.second).arg(in_hand.first).arg(in_hand.second)});
  const std::optional<ReadPanel> expected = reference_->read(im->second);
  // Said once, loudly: a run whose reference cannot start checks nothing of the panel.
  if (reference_->gave_up() == 1)
    out.push_back({2, "the reference program could not be started five times: the panel is not checked"});
  if (!expected) return skipped("no reference read");
  if (pending) {
    coverage_.add("panel checks of the values not pending");
    const QStringList diff = black_differences(after["panel"].toArray(), *expected);
    if (!diff.isEmpty())
      out.push_back({2, QStringLiteral("panel of %1/%2, edits waiting, shows as the implant's what its image does "
                                       "not hold: ").arg(after["model_id"].toInt()).arg(serial) +
                            diff.mid(0, 6).join("; ")});
    return;
  }
  coverage_.add("panel checks");
  const QStringList diff = panel_differences(panel_captions(after), *expected);
  if (!diff.isEmpty())
    out.push_back({2, QStringLiteral("panel of %1/%2 differs from its image: ").arg(after["model_id"].toInt()).arg(serial) +
                          diff.mid(0, 6).join("; ")});
  // 5: the values chosen and programmed are what the implant now holds.
  if (programmed) {
    QStringList lost;
    for (const QJsonValue& c : before["panel"].toArray()) {
      const QJsonArray a = c.toArray();
      if (a[2].toString() != "blue" || expected->fold_boxes.count(a[0].toString())) continue;
      auto e = expected->unfolded.find(a[0].toString());
      if (e != expected->unfolded.end() && e->second != a[1].toString())
        lost << QStringLiteral("%1 chose '%2', the implant holds '%3'").arg(a[0].toString(), a[1].toString(), e->second);
    }
    if (!lost.isEmpty()) out.push_back({5, "after Program: " + lost.mid(0, 6).join("; ")});
  }
}

// 3: every programming and urgent set the implant took has one entry in its own log (an entry
// saying the outcome is unknown counts for one whose answer was lost), never more (an urgent set no
// reply identified when sent may have its entry, after a note saying so, in the log of the implant
// a later read identified); and no log carries another implant's name.
void Session::check_entries(std::vector<Break>& out) {
  const LogTree tree = read_log_tree(config_.folder + "/data/pacemaker-programmer/LogFiles");
  for (const QString& m : tree.misfiled) out.push_back({3, "a log in another implant's file: " + m});
  std::set<Identity> who;
  for (const auto& [id, a] : facts_.accepted) who.insert(id);
  for (const auto& [id, e] : tree.by_implant) who.insert(id);
  std::map<Identity, int> taken;
  std::map<Identity, UrgentEntries> logged;
  for (const Identity& id : who) {
    const Accepted a = facts_.accepted.count(id) ? facts_.accepted.at(id) : Accepted{};
    const auto e = tree.by_implant.find(id);
    const ImplantEntries none;
    const ImplantEntries& entries = e == tree.by_implant.end() ? none : e->second;
    const int ok = entries.starting("Programming OK");
    const int unknown = entries.starting("Programming outcome unknown");
    const QString name = QStringLiteral("%1/%2").arg(id.first).arg(id.second);
    // A test's steps and its End are programmings on the families that step by programming;
    // they are logged as the test's.
    const auto count = [](const std::map<Identity, int>& m, const Identity& i) { return m.count(i) ? m.at(i) : 0; };
    const int programming = a.programming - count(step_programmings_, id) - count(end_programmings_, id);
    if (ok > programming)
      out.push_back({3, QStringLiteral("%1: %2 'Programming OK' entries, the implant took %3 programmings")
                            .arg(name).arg(ok).arg(programming)});
    const int slack = count(slack_, id);
    if (programming > ok + unknown + slack)
      out.push_back({3, QStringLiteral("%1: the implant took %2 programmings, its log has %3 OK and %4 unknown")
                            .arg(name).arg(programming).arg(ok).arg(unknown)});
    taken[id] = a.urgent;
    logged[id] = count_urgent_ok(entries.texts);
  }
  // An entry stands for another implant's set only on evidence: the read right after that set
  // named its implant, or the clinician said Yes to a box naming it.
  Allowance allowed = facts_.identified_around_others_sets(event_starts_, restart_lines_);
  for (const Identity& id : who)
    if (const auto y = urgent_yes_by_serial_.find(id.second); y != urgent_yes_by_serial_.end()) allowed[id] += y->second;
  for (const std::string& b : urgent_entry_excess(taken, logged, allowed)) out.push_back({3, QString::fromStdString(b)});
  // Too few: entries may still wait on disk as unconfirmed (counted), for the answer to a box (a
  // Retry), for the link, or for the command still running (the read after an urgent set).
  bool commands_offered = false;  // Interrogate takes a click: no command holds the program
  for (const QJsonValue& b : report_["bar"].toArray()) commands_offered = commands_offered || b.toInt() == 2;
  if (report_["boxes"].toArray().isEmpty() && report_["link"].toBool() && !report_["busy"].toBool() && commands_offered) {
    std::map<Identity, int> slack = urgent_slack_;
    for (const auto& [id, a] : facts_.accepted) slack[id] += a.unheard_urgent;
    const int owed = owed_urgent_entries();
    const std::vector<std::string> short_of = urgent_entry_shortfall(taken, logged, slack, allowed, owed);
    for (const std::string& b : short_of) out.push_back({3, QString::fromStdString(b)});
    // 23: the program's own urgent set is owed on disk before it goes out: a kill forgives none.
    for (const auto& [id, n] : urgent_request_slack_) slack[id] -= n;
    if (short_of.empty())
      for (const std::string& b : urgent_entry_shortfall(taken, logged, slack, allowed, owed))
        out.push_back({23, "across a kill: " + QString::fromStdString(b)});
  }
  check_test_entries(tree, out);
}

// What the event showed of the boxes, for what the clinician's urgent call opened.
BoxesAround Session::boxes_around(const Moment& m, const QJsonObject& before, const QJsonObject& after) {
  BoxesAround a;
  for (const QJsonValue& b : before["boxes"].toArray()) a.before.push_back(b["n"].toInt());
  for (const QJsonValue& b : after["boxes"].toArray()) a.after.push_back(b["n"].toInt());
  // The toolbar's Urgent (the menu's, the toolbar's overflow), in an event inside a command too.
  a.urgent_press = m.event == "urgent" || m.did.contains("QToolButton  'Urgent'") ||
                   m.did.contains("menu 'Urgent") || m.did.contains("toolbar overflow 'Urgent");
  if (a.urgent_press) urgent_press_mark_ = m.log_mark;
  a.set_since_press = sim_.log().find(" rx 0B ", urgent_press_mark_) != std::string::npos;
  a.command_runs = after["busy"].toBool();
  // Killed inside a command or started as the old build too: the press died with the program.
  a.restarted = ends_program(m.event, after["exited"].toBool()) || before["exited"].toBool();
  return a;
}

// 4: a question box goes only by the clinician's answer to it. Urgent may end a Retry box as
// Cancel, and a press on Urgent while the clinician's urgent call waits on a question of its own
// ends that question and asks for the call again. A question whose Yes would send ends, void and
// told, once an implant took a set after it stood (history_rules.h, ended_by_later_set).
void Session::check_boxes(const std::string& event, const QJsonObject& before, const QJsonObject& after,
                          const BoxesAround& around, std::vector<Break>& out) {
  if (after["exited"].toBool()) return;
  std::set<int> now;
  for (const QJsonValue& b : after["boxes"].toArray()) now.insert(b["n"].toInt());
  const QJsonArray was = before["boxes"].toArray();
  // The box the event answered: the top one, or the window a "win" event chose.
  int answered = was.isEmpty() ? -1 : was.last()["n"].toInt();
  if (starts(event, "win ")) {
    std::vector<int> open_before;
    for (const QJsonObject& w : all_windows(before)) open_before.push_back(w["n"].toInt());
    answered = window_answered(event, after["did"].toString(), open_before);
  }
  // The wand's keys answer the box on top too: Program closes it, Interrogate presses its first
  // button. The title bar's close of the box on top is the clinician's answer, as Escape is.
  const bool answers = starts(event, "box ") || starts(event, "key ") || event == "close-top" ||
                       event == "shut MessageBoxDialog" || starts(event, "win ") || starts(event, "sim key ");
  // An urgent call ends as Cancel the Retry box an exchange waits on: a Retry would send an older
  // change after the urgent set. While a box is open a toolbar click reaches only Urgent.
  const bool urgent = event == "urgent" || starts(event, "sim urgent-") || starts(event, "tool ") || starts(event, "bar ");
  // A confirmation belongs to the implant it was asked for: once another is in hand it ends as No,
  // and a box that stays says so, naming the implant.
  bool ended_for_another = false;
  for (const QJsonValue& b : after["boxes"].toArray())
    ended_for_another = ended_for_another || b["text"].toString().contains(QStringLiteral("is no longer the one in hand"));
  // A question whose Yes would send ends, void, once an implant took a set after it stood; a box
  // says so.
  QStringList after_texts;
  for (const QJsonValue& b : after["boxes"].toArray()) after_texts << b["text"].toString();
  const auto ended_by_set = [&](const QJsonValue& b) {
    const auto asked = questions_.find(b["n"].toInt());
    return asked != questions_.end() && ended_by_later_set(asked->second, later_sets(), after_texts);
  };
  for (const QJsonValue& b : was) {
    if (question_buttons(b) < 2 || now.count(b["n"].toInt())) continue;
    if (ended_for_another && is_yes_no(b)) continue;
    // A wand key never answers a Yes/No question: only the clinician's own answer does.
    if (answers && b["n"].toInt() == answered && !(starts(event, "sim key ") && is_yes_no(b))) continue;
    if (urgent && is_retry_box(b)) continue;
    if (urgent_boxes_.ended_by_press(b["n"].toInt(), around)) continue;
    if (UrgentCallBoxes::taker_question_ended_by_press(b["text"].toString().toStdString(), b["n"].toInt(), around))
      continue;
    if (telling_may_follow(b, after)) continue;
    if (ended_by_set(b)) continue;
    out.push_back({4, QStringLiteral("the box \"%1\" closed without an answer (event %2)")
                          .arg(b["text"].toString().left(200), QString::fromStdString(event))});
  }
}

// 5: a picker belongs to the implant in hand: none stays open across a change of implant.
void Session::check_pickers(const QJsonObject& after, std::vector<Break>& out) {
  const QString in_hand = QStringLiteral("%1/%2").arg(after["model_id"].toInt()).arg(after["serial"].toInt());
  for (const QJsonValue& p : after["pickers"].toArray())
    if (p["opened_for"].toString() != in_hand)
      out.push_back({5, QStringLiteral("picker %1 opened for %2 still open with %3 in hand")
                            .arg(p["name"].toString(), p["opened_for"].toString(), in_hand)});
}

// 6: an implant on test values (a step it took, no End since) or under a running test or
// temporary pacing is owed an end the program shows: now, when it is the implant in hand, or
// after a restart, by what the data folder keeps for it.
void Session::check_tests(const QJsonObject& after, std::vector<Break>& out) {
  if (!after["boxes"].toArray().isEmpty()) return;
  const Identity in_hand{after["model_id"].toInt(), after["serial"].toInt()};
  const bool test_shown = shows_test_window(after) || says_test_owed(after);
  const auto name = [](const Identity& i) { return QStringLiteral("%1/%2").arg(i.first).arg(i.second); };
  std::set<Identity> tested = ledger_.tested();
  if (starts(sim_.ask("threshold"), "threshold running") && facts_.interface_test_running)
    tested.insert(facts_.interface_test_of);
  for (const Identity& id : tested) {
    if ((id == in_hand && test_shown) || owes(id)) continue;
    out.push_back({6, name(id) + " holds a threshold test's values with no End, and the program shows none and keeps "
                                 "nothing owed for it"});
  }
  if (starts(sim_.ask("temp"), "temp-pacing on")) {
    // Under the name the program knew the implant by: a byte changed in place names no new implant.
    const Identity paced = facts_.paced_as;
    bool shown = title(after).contains("pacing", Qt::CaseInsensitive);
    for (const QJsonValue& w : after["windows"].toArray()) shown = shown || w["class"].toString().contains("TempPacing");
    if (paced == in_hand ? !shown : !owes(paced))
      out.push_back({6, name(paced) + " is on temporary pacing, and " +
                            (paced == in_hand ? QStringLiteral("the program, with it in hand, shows none")
                                              : QStringLiteral("the program keeps nothing owed for it"))});
  }
}

bool Session::urgent_may_be_held(const QJsonObject& before) const {
  if (!facts_.device || !before["link"].toBool() || !facts_.wand_on || !facts_.implant_on || !streaming_) return true;
  if (delayed_codes_.count(2) || delayed_codes_.count(11)) return true;
  // A fault armed on the next replies may end the identification that goes first.
  for (const std::string& e : recent_)
    if (starts(e, "sim ") && (e.find("drop") != std::string::npos || e.find("bad-crc") != std::string::npos ||
                              e.find("short") != std::string::npos || e.find("refuse") != std::string::npos ||
                              e.find("vanish") != std::string::npos || e.find("reappear") != std::string::npos))
      return true;
  return false;
}

// 7: a click on Urgent puts an urgent set on the wire within a bound, whatever the program does.
void Session::check_urgent(const QJsonObject& before, std::size_t log_mark, std::vector<Break>& out) {
  if (urgent_may_be_held(before)) return;
  QElapsedTimer t;
  t.start();
  // Bound: generous for a loaded machine under the sanitizers; a set that goes ends the wait.
  while (t.elapsed() < 30000) {
    const std::string& log = sim_.log();
    const std::size_t set = log.find("rx 0B ", log_mark);
    if (set == std::string::npos) {
      QThread::msleep(20);
      continue;
    }
    // Never held behind a read of several pages: the read ends between two pages (the page on
    // the wire at the click, and one asked for as the click came, may still go).
    int pages = 0;
    for (std::size_t at = log.find(" rx 07 ", log_mark); at < set; at = log.find(" rx 07 ", at + 1)) ++pages;
    if (pages > 2)
      out.push_back({7, QStringLiteral("Urgent was clicked during a read of several pages, and %1 pages were asked "
                                       "for before the urgent set")
                            .arg(pages)});
    return;
  }
  out.push_back({7, "Urgent was clicked and no urgent set reached the interface in 30 s (program: " +
                        before["title"].toString() + ")"});
}

}  // namespace explorer

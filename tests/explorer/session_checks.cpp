// The checks of what a command ends in: the test's entries under the implant that took each
// step, a printed page's implant, one press one command, the closing question, the options
// dialog's OK, an urgent press that met a lost link.
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "report_reading.h"
#include "session.h"
#include "urgent_after_link.h"

namespace explorer {

namespace {

QString name_of(const Identity& i) { return QStringLiteral("%1/%2").arg(i.first).arg(i.second); }

}  // namespace

// The text of a PDF as pdftotext gives it; empty when it cannot be read.
QString pdf_text(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// 3: every test step an implant took has its entry in that implant's log and no other's, and
// no log says a test was replaced by an urgent set its implant never took.
void Session::check_test_entries(const LogTree& tree, std::vector<Break>& out) {
  const auto count = [](const std::map<Identity, int>& m, const Identity& i) { return m.count(i) ? m.at(i) : 0; };
  for (const auto& [id, entries] : tree.by_implant) {
    const Accepted a = facts_.accepted.count(id) ? facts_.accepted.at(id) : Accepted{};
    int steps_logged = 0, replaced = 0;
    for (const QString& t : entries.texts) {
      steps_logged += t.simplified() == "Threshold OK";
      replaced += t == "Threshold Test replaced by Urgent";
    }
    const int steps = a.steps + count(step_programmings_, id) + count(slack_, id);
    if (steps_logged > steps)
      out.push_back({3, QStringLiteral("%1: %2 'Threshold OK' entries, the implant took %3 test steps")
                            .arg(name_of(id)).arg(steps_logged).arg(steps)});
    const int sets = a.urgent + count(urgent_slack_, id);
    if (replaced > sets)
      out.push_back({3, QStringLiteral("%1: %2 entries say an urgent set replaced the test, the implant took %3 urgent sets")
                            .arg(name_of(id)).arg(replaced).arg(sets)});
  }
}

// 9: a page printed or a document saved names the implant its window was opened for, never
// another (its serial number as the page labels it). Judged at the event that wrote it, against
// the windows that compose documents open before it.
void Session::check_prints(const Moment& m, const QJsonObject& before, std::vector<Break>& out) {
  const QString owner = document_window_owner(before["windows"].toArray());
  QDirIterator it(config_.folder + "/home", QDir::Files, QDirIterator::Subdirectories);
  static const QRegularExpression serial(QStringLiteral("Serial[ A-Za-z.]{0,6}:?\\s*(\\d+)"));
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo f(path);
    if (f.lastModified().toMSecsSinceEpoch() < m.started_ms - 1000 || f.size() < 200) continue;
    if (!written_.first_seen(path, f.lastModified().toMSecsSinceEpoch(), f.size())) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray head = file.read(5);
    // What the print dialog wrote goes to the "printed" files; the rest was saved by a window.
    const bool printed = f.fileName().startsWith("printed");
    if (!printed && head.startsWith("\xFF\xD8\xFF")) coverage_.add("documents saved");
    if (head != "%PDF-") continue;
    coverage_.add(printed ? "pages printed" : "documents saved");
    if (owner.isEmpty()) continue;
    const QString wanted = owner.section('/', 1);
    const QString text = pdf_text(path);
    for (auto match = serial.globalMatch(text); match.hasNext();) {
      const QString named = match.next().captured(1);
      if (named != wanted)
        out.push_back({9, QStringLiteral("%1 names serial %2; its window was opened for %3")
                              .arg(f.fileName(), named, owner)});
    }
  }
}

// 10: one press, one command: quick clicks on Program or Urgent while its command is on the wire
// send one programming or urgent set; and a Program press with edits waiting ends in a
// programming, a refusal or a box.
void Session::check_program_press(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                  std::vector<Break>& out) {
  const int clicks = m.did.contains(" 3 times") ? 3 : m.did.contains(" 2 times") ? 2 : 1;
  // Quick clicks on Urgent while its call is on its way: one urgent call, one set (a box its
  // call opened may ask for another).
  const int urgent_sets = requests_since(m, 11);
  if (m.did.contains("QToolButton  'Urgent'") && clicks > 1 && urgent_sets > 1 && after["boxes"].toArray().isEmpty())
    out.push_back({10, QStringLiteral("%1 quick clicks on Urgent sent %2 urgent sets").arg(clicks).arg(urgent_sets)});
  const bool press = m.did.contains("program_button") || m.did.contains("QToolButton  'Program'") ||
                     m.did.contains("menu 'Program'");
  if (!press || starts(m.event, "during ")) return;
  const int sent = requests_since(m, 4);
  if (clicks > 1 && sent > 1)
    out.push_back({10, QStringLiteral("%1 quick clicks on Program sent %2 programmings").arg(clicks).arg(sent)});
  // Program offered: its toolbar button takes a click (no model chosen by hand, no implant unread).
  bool offered = false;
  for (const QJsonValue& b : before["bar"].toArray()) offered = offered || b.toInt() == 3;
  if (clicks == 1 && sent == 0 && offered && says_edits_waiting(before) && before["top"].toString() == "MainWindow" &&
      before["boxes"].toArray().isEmpty() && before["link"].toBool() && after["idle"].toBool() &&
      after["boxes"].toArray().isEmpty() && !after["busy"].toBool() && facts_.device && facts_.wand_on &&
      facts_.implant_on && streaming_)
    out.push_back({10, "Program was pressed with edits waiting: no programming went out and no box says why"});
}

// 11: the program closes at once only when the implant in hand holds nothing unsaved: read in
// hand since the program started, it has its report saved with the values it holds (not before
// an urgent set or a reset changed them: one that left its image as it was changes nothing), and
// no edit waits. The implants read before it are no longer the session's: the close asks about
// the one in hand only.
void Session::check_closing(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                            std::vector<Break>& out) {
  if (m.event != "close-main" || !after["exited"].toBool()) return;
  QStringList unsaved;
  std::map<Identity, ImplantNow> now;
  for (const Identity& id : read_now_) {
    const Accepted a = facts_.accepted.count(id) ? facts_.accepted.at(id) : Accepted{};
    now[id].changes = a.urgent + a.resets;
    if (facts_.implants.count(id)) now[id].image = facts_.implants.at(id).image;
    if (const auto c = left_by_change_.find(id); c != left_by_change_.end()) now[id].left_by_change = c->second;
  }
  for (const std::string& u : unsaved_at_close(read_now_, {before["model_id"].toInt(), before["serial"].toInt()},
                                               saved_for_, now))
    unsaved << QString::fromStdString(u);
  if (says_edits_waiting(before)) unsaved << QStringLiteral("edits waiting");
  if (!unsaved.isEmpty())
    out.push_back({11, "the program closed without asking, though the implant in hand holds what was never saved: " +
                           unsaved.join(", ")});
}

// 12: OK on an options dialog whose ticks the clinician left as they were when it opened makes
// nothing pending: its ticks follow the implant in hand.
void Session::check_options_ok(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                               std::vector<Break>& out) {
  const QJsonObject o = window_of(before, "pickers::OptionsWindow");
  if (o.isEmpty() || !window_of(after, "pickers::OptionsWindow").isEmpty() || !m.did.contains("'OK'")) return;
  if (o["ticks"].toString() != o["ticks_at_open"].toString() || says_edits_waiting(before)) return;
  if (says_edits_waiting(after))
    out.push_back({12, "OK on the options dialog, its ticks untouched since it opened, made edits pending (ticks " +
                           o["ticks"].toString() + ")"});
}

// 7: an urgent press that met a lost link is on the wire once Retry has found the interface.
void Session::check_urgent_after_link(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                      std::vector<Break>& out) {
  LinkRetryEvent e;
  e.log_mark = m.log_mark;
  e.urgent_press = m.event == "urgent" || m.did.contains("QToolButton  'Urgent'");
  e.ended_program = ends_program(m.event, after["exited"].toBool());
  e.pressed_retry = m.did.contains("'Retry'");
  e.retry_box_before = has_retry_box(before);
  e.retry_box_after = has_retry_box(after);
  for (const QJsonValue& b : after["boxes"].toArray())
    e.told_not_made = e.told_not_made || b["text"].toString().startsWith("Urgent Programming was not sent");
  e.link_after = after["link"].toBool();
  e.idle_after = after["idle"].toBool();
  e.boxes_after = !after["boxes"].toArray().isEmpty();
  if (!urgent_after_link_.set_due(e, sim_.log())) return;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000 && !urgent_set_in_log(sim_.log(), urgent_after_link_.since())) QThread::msleep(20);
  if (!urgent_set_in_log(sim_.log(), urgent_after_link_.since()))
    out.push_back({7, "Urgent met a lost link; Retry found the interface again, and no urgent set went out (title: " +
                          title(after) + ")"});
  urgent_after_link_.settle();
}

}  // namespace explorer

// The invariants of what a value shown, chosen or measured is (26 on): a threshold step sends
// its row as the row shows it; a value the program could not read stays as it was through every
// command that does not choose it; a control is blue while its change waits and black when held;
// a picker marks the implant's value; a measurement is computed from what the implant holds.
#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>

#include "dual_image.h"
#include "report_reading.h"
#include "session.h"
#include "value_checks.h"

namespace explorer {

namespace {

Identity in_hand_of(const QJsonObject& r) { return {r["model_id"].toInt(), r["serial"].toInt()}; }

// The panel's controls a change waits on: blue, or red (a rule's mark may cover an edit's blue).
std::set<QString> chosen_controls(const QJsonObject& r) {
  std::set<QString> out;
  for (const QJsonValue& v : r["panel"].toArray()) {
    const QJsonArray c = v.toArray();
    if (c[2].toString() == QStringLiteral("blue") || c[2].toString() == QStringLiteral("red")) out.insert(c[0].toString());
  }
  return out;
}

// The values a threshold test's option lowers from step to step: the test's, not the row's.
std::set<QString> tested_controls(const QJsonObject& r) {
  const QString option = window_of(r, QStringLiteral("ThresholdWindow"))["option"].toString();
  if (option == QStringLiteral("amplitude"))
    return {QStringLiteral("amplitude_button"), QStringLiteral("ventricular_amplitude_button")};
  if (option == QStringLiteral("pulse_width"))
    return {QStringLiteral("pulse_width_button"), QStringLiteral("ventricular_pulse_width_button")};
  if (option == QStringLiteral("sensitivity"))
    return {QStringLiteral("sensitivity_button"), QStringLiteral("ventricular_sensitivity_button")};
  return {};
}

}  // namespace

void Session::check_shown_values(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                 std::vector<Break>& out) {
  if (after["exited"].toBool()) {
    picker_opener_.open.clear();
    return;
  }
  check_rows_after_step(m, before, after, out);
  check_unread_kept(m, before, out);
  check_colours(after, out);
  check_picker_marks(m, before, after, out);
  check_impedance(m, before, after, out);
}

std::optional<ReadPanel> Session::held_panel(const QJsonObject& after) {
  if (!after["idle"].toBool() || !after["boxes"].toArray().isEmpty() || after["view"].toBool() ||
      !after["link"].toBool() || after["busy"].toBool() || says_unconfirmed(after) || says_test_owed(after) ||
      shows_test_window(after))
    return std::nullopt;
  const Identity id = in_hand_of(after);
  if (after["model_code"].toInt() == 0 || id.second == 65535 || !known_to_program(id) || unheard_in_hand_.count(id))
    return std::nullopt;
  // Once an urgent set went to another implant, the one in hand is out of hand until it is read.
  if (last_urgent_to_ != Identity{0, 0} && last_urgent_to_ != id) return std::nullopt;
  const auto im = facts_.implants.find(id);
  if (im == facts_.implants.end()) return std::nullopt;
  return reference_->read(im->second);
}

// 26: after each step of a threshold test that programs the implant, the implant holds every
// value of the test's row as the row shows it (every switch a value carries: the 3.5 V of an
// amplitude too).
void Session::check_rows_after_step(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                    std::vector<Break>& out) {
  const Identity id = in_hand_of(after);
  const auto now = facts_.accepted.find(id);
  const auto was = m.accepted_before.find(id);
  const int taken = (now == facts_.accepted.end() ? 0 : now->second.programming) -
                    (was == m.accepted_before.end() ? 0 : was->second.programming);
  if (taken <= 0 || writer_of(m, before).by != Writer::step || facts_.wand_changes != m.wand_changes_before) return;
  if (Identity{m.wand_before.model_id, m.wand_before.serial} != id) return;
  const QJsonArray rows = window_of(after, QStringLiteral("ThresholdWindow"))["rows"].toArray();
  const auto im = facts_.implants.find(id);
  if (rows.isEmpty() || im == facts_.implants.end()) return;
  const std::optional<ReadPanel> held = reference_->read(im->second);
  if (!held) return;
  coverage_.add("threshold rows checked against the implant");
  const QStringList diff = row_differences(rows, *held);
  if (!diff.isEmpty())
    out.push_back({26, QStringLiteral("after a threshold step of %1/%2: ").arg(id.first).arg(id.second) +
                           diff.mid(0, 4).join("; ")});
}

// 27: a value of the image no list holds (the panel shows "---") keeps its bits through every
// command that does not choose it: a programming of other values, a mode change, a test's step
// and its End; and a basic rate not read keeps its interval.
void Session::check_unread_kept(const Moment& m, const QJsonObject& before, std::vector<Break>& out) {
  const Identity id{m.wand_before.model_id, m.wand_before.serial};
  if (!is_dual_image_family(m.wand_before.family) || facts_.wand_changes != m.wand_changes_before ||
      in_hand_of(before) != id)
    return;
  // The program knew the image it sent over: a whole read of it came back before the event's
  // first programming (a read after it, in the same event, came too late). A read between the
  // events counts too. Only this event's programmings are looked at: the image compared is the
  // one this event began with, and the values chosen are this event's; one the log took before
  // the event began is already in that image.
  std::size_t first_programming = 0;
  for (const SimRequest& r : facts_.received)
    if (r.line >= m.first_line && r.who == id && r.programming() && !first_programming) first_programming = r.line;
  if (const auto changed = changed_outside_.find(id); changed != changed_outside_.end()) {
    const bool read_since = std::any_of(facts_.received.begin(), facts_.received.end(), [&](const SimRequest& r) {
      return r.line > changed->second && r.line < first_programming && r.who == id && r.note == "interrogation" &&
             r.whole && r.out;
    });
    if (!read_since) return;
  }
  // An image set in this event is no command's.
  if (m.event.find("sim element") != std::string::npos || m.event.find("sim bits") != std::string::npos) return;
  const auto now = facts_.accepted.find(id);
  const auto was = m.accepted_before.find(id);
  if (now == facts_.accepted.end()) return;
  const Accepted a = now->second, b = was == m.accepted_before.end() ? Accepted{} : was->second;
  if (a.programming <= b.programming || a.urgent != b.urgent || a.resets != b.resets) return;
  std::set<QString> chosen = chosen_controls(before);
  const WriterVerdict verdict = writer_of(m, before);
  // A programming that may be the test's End as well as the clinician's may have written the row.
  if (verdict.by == Writer::step || verdict.by == Writer::end || verdict.either)
    for (const QString& c : tested_controls(before)) chosen.insert(c);
  const std::vector<std::uint8_t> from = image_bytes(m.wand_before.image), to = image_bytes(facts_.under_wand.image);
  if (!unread_dual_values(m.wand_before.family, from).empty()) coverage_.add("commands over a value not read");
  const QStringList changed = unread_values_changed(m.wand_before.family, from, to, chosen);
  if (!changed.isEmpty())
    out.push_back({27, QStringLiteral("%1/%2 took a %3 that chose none of them, and %4")
                           .arg(id.first)
                           .arg(id.second)
                           .arg(verdict.by == Writer::step ? QStringLiteral("test step")
                                : verdict.by == Writer::end ? QStringLiteral("test End")
                                                    : QStringLiteral("programming"))
                           .arg(changed.mid(0, 4).join("; "))});
}

// 28: every control of the panel is blue while a change of it waits and black when it shows the
// value the implant holds.
void Session::check_colours(const QJsonObject& after, std::vector<Break>& out) {
  const std::optional<ReadPanel> held = held_panel(after);
  if (!held) return;
  coverage_.add("panel colours checked");
  const QStringList faults = colour_faults(after["panel"].toArray(), *held);
  if (!faults.isEmpty())
    out.push_back({28, QStringLiteral("panel of %1/%2: ").arg(after["model_id"].toInt()).arg(after["serial"].toInt()) +
                           faults.mid(0, 4).join("; ")});
}

// 29: a picker opened from the panel marks as the implant's the value the implant holds (OFF when
// it is off), never the one before.
void Session::check_picker_marks(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                 std::vector<Break>& out) {
  follow_picker_openers(picker_opener_, before, after, m.did);
  if (picker_opener_.open.empty()) return;
  const std::optional<ReadPanel> held = held_panel(after);
  if (!held) return;
  for (const QJsonValue& p : after["pickers"].toArray()) {
    const auto from = picker_opener_.open.find(p["n"].toInt());
    if (from == picker_opener_.open.end()) continue;
    const auto value = held->unfolded.find(from->second.first);
    // A caption the read waits on is not the value the implant holds.
    if (value == held->unfolded.end() || held->waiting.count(from->second.first)) continue;
    coverage_.add("picker marks checked");
    const QStringList faults = mark_faults(p["values"].toArray(), value->second);
    if (!faults.isEmpty())
      out.push_back({29, QStringLiteral("the picker of %1: ").arg(from->second.first) + faults.join("; ")});
  }
}

// 30: a lead impedance measured is the one the implant's held values give, whatever waits for
// Program (a fresh program, nothing pending, measures the same implant alike).
void Session::check_impedance(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                              std::vector<Break>& out) {
  if (!m.did.contains(QStringLiteral("'Impedance"))) return;
  std::set<int> was;
  for (const QJsonValue& b : before["boxes"].toArray()) was.insert(b["n"].toInt());
  QString shown;
  for (const QJsonValue& b : after["boxes"].toArray())
    if (!was.count(b["n"].toInt()) && b["text"].toString().contains(QStringLiteral("ohms"))) shown = b["text"].toString();
  const Identity id = in_hand_of(after);
  const auto im = facts_.implants.find(id);
  if (shown.isEmpty() || im == facts_.implants.end() || !known_to_program(id) || in_hand_of(before) != id ||
      facts_.wand_changes != m.wand_changes_before)
    return;
  const std::optional<QString> reference = reference_->impedance(im->second);
  if (!reference) return;
  coverage_.add("impedances checked against the implant");
  const QStringList diff = impedance_differences(shown, *reference);
  if (!diff.isEmpty())
    out.push_back({30, QStringLiteral("%1/%2: ").arg(id.first).arg(id.second) + diff.join("; ")});
}

}  // namespace explorer

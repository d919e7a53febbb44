#pragma once
// What the checks read off a window report (the JSON a child's report line carries): the title's
// marks, the windows open by class, the boxes and their buttons.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <string>

namespace explorer {

inline bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

inline QString title(const QJsonObject& r) { return r["title"].toString(); }
inline bool says_unconfirmed(const QJsonObject& r) { return title(r).contains("values not confirmed"); }
inline bool says_test_owed(const QJsonObject& r) { return title(r).contains("not ended"); }
// "  *" after the caption: working values differ from the implant's, shown or not (a button the
// rule check paints red over an edit no longer shows its blue).
inline bool says_edits_waiting(const QJsonObject& r) { return title(r).contains("  *"); }

// The open window of this class (not a box or a picker); empty when none is.
inline QJsonObject window_of(const QJsonObject& r, const QString& cls) {
  for (const QJsonValue& w : r["windows"].toArray())
    if (w["class"].toString() == cls) return w.toObject();
  return {};
}

// A window of the program that runs a test on the implant (its class name).
inline bool shows_test_window(const QJsonObject& r) {
  for (const QJsonValue& w : r["windows"].toArray()) {
    const QString c = w["class"].toString();
    if (c.contains("Threshold") || c.contains("TempPacing")) return true;
  }
  return false;
}

inline bool has_button(const QJsonValue& box, const QString& text) {
  for (const QJsonValue& t : box["buttons"].toArray())
    if (t.toString().remove('&').compare(text, Qt::CaseInsensitive) == 0) return true;
  return false;
}

inline bool is_retry_box(const QJsonValue& box) { return has_button(box, "Retry"); }

// The event (as the driver tells it: "key enter: enter to MessageBoxDialog") answered this
// YES/NO question as the clinician: a click on its YES or NO (any case), or Enter, which presses
// the box's default button (YES or NO, both an answer). Escape and the close box answer nothing.
inline bool answers_yes_or_no(const QString& did, const QJsonValue& box) {
  if (!has_button(box, "Yes") && !has_button(box, "No")) return false;
  if (did.contains(QLatin1String(": enter to MessageBoxDialog"))) return true;
  QString said = did;
  said.remove('&');
  return said.contains(QLatin1String("'Yes'"), Qt::CaseInsensitive) ||
         said.contains(QLatin1String("'No'"), Qt::CaseInsensitive);
}

// The event (as the driver tells it) answered this box Yes, as the box takes a Yes: a click on
// its own Yes button (the box's buttons, whatever the case it spells Yes in), or Enter where the
// box's default button is its Yes. Enter on a box whose default is No (the taker question: filing
// is the clinician's word), Escape, the close box, and a wand key (it never answers a question)
// are no Yes; nor is a Yes clicked in another window.
inline bool answers_yes(const QString& did, const QJsonValue& box) {
  if (!has_button(box, "Yes")) return false;
  if (did.contains(QLatin1String(": enter to MessageBoxDialog")))
    return box["default"].toString().remove('&').compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
  QString said = did;
  said.remove('&');
  return said.contains(QLatin1String("clicked QPushButton Cretry 'Yes'"), Qt::CaseInsensitive) ||
         said.contains(QLatin1String("clicked QPushButton Ccncl 'Yes'"), Qt::CaseInsensitive);
}

// What the child said it was doing in an event whose report never came (the program killed inside
// it): the last action it announced on its output ("A " lines, each written just before the action
// it names, as the report's "did" names it), or empty where it announced none.
inline QString announced_action(const QByteArray& output) {
  QString last;
  for (const QByteArray& line : output.split('\n'))
    if (line.startsWith("A ")) last = QString::fromUtf8(line.mid(2));
  return last;
}

inline bool has_retry_box(const QJsonObject& r) {
  for (const QJsonValue& b : r["boxes"].toArray())
    if (is_retry_box(b)) return true;
  return false;
}

}  // namespace explorer

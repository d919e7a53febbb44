#include "value_checks.h"

#include <QRegularExpression>
#include <cmath>
#include <set>

#include "document_values.h"

namespace explorer {

namespace {

// Captions worked out from other values: they follow a pending edit of those without being one.
bool derived_caption(const QString& name) {
  return name == QStringLiteral("hysteresis_interval_button") || name == QStringLiteral("pvarp_button");
}

// Captions that name less than the values their control shows: the Lead Monitor button's fixed
// text names none of the lead-monitor choice it opens, the plus families' Auto Measure "ON" either
// channel's flag. Another caption shows a change waiting; the same one proves nothing held.
bool caption_names_less(const QString& name) {
  return name == QStringLiteral("lead_monitor_button") || name == QStringLiteral("auto_measure_button");
}

QString plain(const QString& caption) { return caption.simplified(); }

bool same_value(const QString& a, const QString& b) {
  if (plain(a).compare(plain(b), Qt::CaseInsensitive) == 0) return true;
  const std::optional<double> x = leading_number(a), y = leading_number(b);
  // A number alone names the value whatever unit follows it ("60" and "60 bpm").
  return x && y && std::fabs(*x - *y) < 1e-6;
}

bool is_off(const QString& caption) { return plain(caption).compare(QStringLiteral("OFF"), Qt::CaseInsensitive) == 0; }

// Panel controls that set one picker up under one title, so a click on one of them sets the open
// window up again for itself with nothing to tell it apart: the upper-rate list, opened by the
// upper rate, the sensor's upper rate and the two rate limits of the dynamic AV delay, none of
// which names itself in the title; the pulse-width list, "PW" for either chamber on the families
// whose list has one title; the AV delay list under "A V Interval", opened by each of the dynamic
// AV delay's three steps. None of them is a switch on any family that shows it.
bool sets_up(const QString& picker, const QString& control) {
  static const std::map<QString, std::set<QString>> openers = {
      {QStringLiteral("Furd"),
       {QStringLiteral("upper_rate_button"), QStringLiteral("sensor_rate_button"),
        QStringLiteral("dynamic_rate1_button"), QStringLiteral("dynamic_rate2_button")}},
      {QStringLiteral("Fp"),
       {QStringLiteral("pulse_width_button"), QStringLiteral("ventricular_pulse_width_button"),
        QStringLiteral("lv_pulse_width_button")}},
      {QStringLiteral("av_delay_picker"),
       {QStringLiteral("dynamic_av_delay(0)"), QStringLiteral("dynamic_av_delay(1)"),
        QStringLiteral("dynamic_av_delay(2)")}},
  };
  const auto it = openers.find(picker);
  return it != openers.end() && it->second.count(control);
}

}  // namespace

QStringList row_differences(const QJsonArray& rows, const ReadPanel& read) {
  QStringList out;
  for (const QJsonValue& v : rows) {
    const QJsonArray row = v.toArray();
    const QString source = row[0].toString(), caption = row[1].toString();
    const auto held = read.unfolded.find(source);
    if (held == read.unfolded.end()) continue;
    if (plain(held->second) != plain(caption))
      out << QStringLiteral("the row of %1 shows '%2', the implant holds '%3'").arg(source, plain(caption), plain(held->second));
  }
  return out;
}

QStringList colour_faults(const QJsonArray& panel, const ReadPanel& read) {
  QStringList out;
  for (const QJsonValue& v : panel) {
    const QJsonArray c = v.toArray();
    const QString name = c[0].toString(), caption = c[1].toString(), colour = c[2].toString();
    if (!c[3].toBool() || read.fold_boxes.count(name) || derived_caption(name)) continue;
    const auto held = read.unfolded.find(name);
    if (held == read.unfolded.end() || out_of_force(held->second)) continue;
    const bool differs = held->second != caption;
    // The read's caption is a change it waits on itself: the same caption waits here too; another
    // one may be the implant's own value again.
    if (read.waiting.count(name)) {
      if (!differs && colour == QStringLiteral("black"))
        out << QStringLiteral("%1 shows '%2' black, as held, where a read shows it as a change waiting").arg(name, plain(caption));
      continue;
    }
    if (differs && colour == QStringLiteral("black"))
      out << QStringLiteral("%1 shows '%2' black, as held, where the implant holds '%3'").arg(name, plain(caption), plain(held->second));
    if (!differs && colour == QStringLiteral("blue") && !caption_names_less(name))
      out << QStringLiteral("%1 shows '%2' blue, as a change waiting, and the implant holds it").arg(name, plain(caption));
  }
  return out;
}

QStringList mark_faults(const QJsonArray& buttons, const QString& held) {
  QStringList out;
  if (plain(held).isEmpty() || plain(held).startsWith(QStringLiteral("--"))) return out;
  QStringList marked;
  bool listed = false;  // some button shows the value held
  for (const QJsonValue& v : buttons) {
    const QJsonArray b = v.toArray();
    const QString caption = b[0].toString();
    listed = listed || same_value(caption, held);
    if (b[2].toBool()) marked << plain(caption);
  }
  if (marked.isEmpty() || !listed) return out;
  for (const QString& m : marked)
    if (same_value(m, held)) return out;
  out << QStringLiteral("the picker marks %1 as the implant's; it holds '%2'%3")
             .arg(marked.join(", "), plain(held), is_off(held) ? QStringLiteral(" (off)") : QString());
  return out;
}

void follow_picker_openers(PickerOpeners& openers, const QJsonObject& before, const QJsonObject& after,
                           const QString& did) {
  std::map<int, QString> titles_before;
  for (const QJsonValue& p : before["pickers"].toArray()) titles_before[p["n"].toInt()] = p["title"].toString();
  // The control's object name is the whole word before its caption: an element of a control array
  // carries its index in brackets ("dynamic_av_delay(1)").
  static const QRegularExpression clicked(QStringLiteral("clicked FlatButton (\\S+) '"));
  const QRegularExpressionMatch opener = clicked.match(did);
  // The click reached the panel only with nothing modal above the main window.
  bool panel_click = false;
  if (before["top"].toString() == QStringLiteral("MainWindow"))
    for (const QJsonValue& c : after["panel"].toArray())
      panel_click = panel_click || (opener.hasMatch() && c[0].toString() == opener.captured(1));
  const QJsonArray pickers = after["pickers"].toArray();
  std::set<int> open;
  for (const QJsonValue& p : pickers) {
    const int n = p["n"].toInt();
    const QString title = p["title"].toString();
    open.insert(n);
    const auto was = titles_before.find(n);
    const bool shown_anew = was == titles_before.end() || was->second != title;
    const QString control = opener.captured(1);
    const bool sets_it_up = sets_up(p["name"].toString(), control) || openers.titles[control].count(title);
    if (panel_click && (shown_anew || (pickers.size() == 1 && sets_it_up))) {
      openers.open[n] = {control, title};
      openers.titles[control].insert(title);
    } else if (const auto known = openers.open.find(n); known != openers.open.end() && known->second.second != title) {
      openers.open.erase(known);
    }
  }
  for (auto it = openers.open.begin(); it != openers.open.end();)
    it = open.count(it->first) ? std::next(it) : openers.open.erase(it);
}

QStringList ohms_of(const QString& box_text) {
  static const QRegularExpression ohms(QStringLiteral("((?:<<|>>)?\\s*\\d+)\\s*ohms"));
  QStringList out;
  for (auto m = ohms.globalMatch(box_text); m.hasNext();) out << m.next().captured(1).remove(' ');
  return out;
}

QStringList impedance_differences(const QString& shown, const QString& reference) {
  const QStringList a = ohms_of(shown), b = ohms_of(reference);
  if (a == b) return {};
  return {QStringLiteral("measured %1 ohms; with nothing pending the same implant measures %2 ohms")
              .arg(a.join(", "), b.join(", "))};
}

}  // namespace explorer

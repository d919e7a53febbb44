#include "panel_compare.h"

namespace explorer {

bool is_fold_caption(const QString& caption) {
  return caption.startsWith(QStringLiteral("Show=")) || caption.startsWith(QStringLiteral("Hide="));
}

bool is_folded_out(const QString& caption) { return caption.endsWith(QStringLiteral("=on")); }

bool out_of_force(const QString& read_caption) {
  const QString t = read_caption.trimmed();
  return t == QStringLiteral("-") || t == QStringLiteral("--");
}

bool shows_edits_waiting(const QJsonArray& panel, const QString& title) {
  const bool marked = title.contains(QStringLiteral("  *"));
  for (const QJsonValue& v : panel) {
    const QString colour = v.toArray()[2].toString();
    if (colour == QStringLiteral("blue") || (marked && colour == QStringLiteral("red"))) return true;
  }
  return false;
}

QStringList panel_differences(const PanelCaptions& shown, const ReadPanel& read) {
  QStringList diff;
  const auto shown_caption = [&](const QString& name) -> const QString* {
    auto s = shown.find(name);
    return s == shown.end() ? nullptr : &s->second;
  };
  for (const auto& [name, caption] : read.unfolded) {
    const QString* got = shown_caption(name);
    if (read.fold_boxes.count(name)) {
      // The box is there or not by the mode; which way it stands is the clinician's.
      if (!got) diff << QStringLiteral("%1 (not shown) where a read shows it").arg(name);
      continue;
    }
    if (auto g = read.folded_by.find(name); g != read.folded_by.end() && !got) {
      // Inside a group: away while the panel's own box folds the group in (a box that is away
      // is told once, above).
      const QString* box = shown_caption(g->second);
      if (!box || !is_folded_out(*box)) continue;
    }
    if (!got) diff << QStringLiteral("%1 '(not shown)' where a read shows '%2'").arg(name, caption);
    else if (*got != caption) diff << QStringLiteral("%1 '%2' where a read shows '%3'").arg(name, *got, caption);
  }
  for (const auto& [name, caption] : shown)
    if (!read.unfolded.count(name)) diff << QStringLiteral("%1 '%2' shown, not by a read").arg(name, caption);
  return diff;
}

QStringList black_differences(const QJsonArray& panel, const ReadPanel& read) {
  // Captions worked out from other values (the hysteresis as an interval of the rate, the PVARP
  // from the atrial refractory period): they follow a pending edit of those without being one.
  static const std::set<QString> derived{QStringLiteral("hysteresis_interval_button"), QStringLiteral("pvarp_button")};
  QStringList diff;
  for (const QJsonValue& v : panel) {
    const QJsonArray c = v.toArray();
    const QString name = c[0].toString();
    if (c[2].toString() != QStringLiteral("black") || !c[3].toBool() || read.fold_boxes.count(name) ||
        derived.count(name))
      continue;
    const auto r = read.unfolded.find(name);
    if (r == read.unfolded.end() || out_of_force(r->second)) continue;
    if (read.waiting.count(name)) {
      if (r->second == c[1].toString())
        diff << QStringLiteral("%1 '%2' (black) where a read shows it as a change waiting").arg(name, r->second);
    } else if (r->second != c[1].toString()) {
      diff << QStringLiteral("%1 '%2' (black) where a read shows '%3'").arg(name, c[1].toString(), r->second);
    }
  }
  return diff;
}

}  // namespace explorer

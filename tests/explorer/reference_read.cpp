/*
 * Runs a second simulator and program to learn what a clean read of one implant shows. A read
 * makes sure both processes run, swaps the implant into the simulator, has the program interrogate
 * it, then clicks through the fold boxes to collect captions and what each box hides. The
 * impedance path shares the fresh read but takes a box's text instead. Each step passes on the
 * latest JSON report, which the next click or check relies on. Results, failed ones included, are
 * cached by implant.
 */
#include "reference_read.h"

#include <QDir>
#include <QJsonArray>

namespace explorer {

PanelCaptions panel_captions(const QJsonObject& report) {
  PanelCaptions out;
  for (const QJsonValue& v : report["panel"].toArray()) {
    const QJsonArray c = v.toArray();
    out[c[0].toString()] = c[1].toString();
  }
  return out;
}

// Reuses the pair only while both run; if either has stopped, both are replaced. Every launch
// counts, successful or not: with kStarts at 5, the sixth need for one pushes starts_ to 6 and
// refuses, which is also what makes gave_up() answer non-zero.
bool ReferenceRead::ready() {
  if (sim_ && sim_->running() && app_ && app_->running()) return true;
  if (starts_ > kStarts) return false;
  // A reference that keeps failing serves no check: the session says so.
  if (++starts_ > kStarts) return false;
  app_.reset();
  sim_.reset();
  QDir().mkpath(folder_ + "/data");
  QDir().mkpath(folder_ + "/home");
  sim_ = std::make_unique<SimProcess>();
  QString why;
  if (!sim_->start(bin_ + "/interface-sim", folder_, 28, 4660, folder_ + "/device", why)) return false;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", folder_ + "/data");
  env.insert("HOME", folder_ + "/home");
  env.insert("PROGRAMMER_PORT", folder_ + "/device");
  env.insert("EXPLORER_SCRATCH", folder_ + "/home");
  app_ = std::make_unique<AppProcess>();
  QJsonObject r;
  return app_->start(bin_ + "/clinic-explorer", env, folder_ + "/program.err", r, why);
}

namespace {

// The index a "panel N" event gives the control `name`: the panel's controls that take a click,
// in the order the report lists them; -1 when it is not there to click.
int click_index(const QJsonObject& report, const QString& name) {
  int n = 0;
  for (const QJsonValue& v : report["panel"].toArray()) {
    const QJsonArray c = v.toArray();
    // Skipped without counting: with A clickable, B not and C clickable, C is "panel 1".
    if (!c[3].toBool()) continue;
    if (c[0].toString() == name) return n;
    ++n;
  }
  return -1;
}

bool idle_without_box(const QJsonObject& r) { return r["idle"].toBool() && r["boxes"].toArray().isEmpty(); }

}  // namespace

bool ReferenceRead::click_box(const QString& name, QJsonObject& report) {
  const int at = click_index(report, name);
  QString why;
  return at >= 0 && app_->event(QStringLiteral("panel %1").arg(at), report, why) && idle_without_box(report);
}

std::optional<ReadPanel> ReferenceRead::unfold(QJsonObject r) {
  ReadPanel out;
  for (const auto& [name, caption] : panel_captions(r))
    if (is_fold_caption(caption)) out.fold_boxes.insert(name);
  // Captions are read again from r around each click, since click_box replaces the report.
  for (const QString& box : out.fold_boxes)
    if (!is_folded_out(panel_captions(r)[box]) && (!click_box(box, r) || !is_folded_out(panel_captions(r)[box])))
      return std::nullopt;
  out.unfolded = panel_captions(r);
  for (const QJsonValue& v : r["panel"].toArray()) {
    const QJsonArray c = v.toArray();
    if (c[2].toString() == QStringLiteral("blue")) out.waiting.insert(c[0].toString());
  }
  // What each box folds: the controls that go when it alone folds its group in.
  for (const QString& box : out.fold_boxes) {
    // Each box is folded in alone and then out again, so every comparison starts from the same
    // fully unfolded panel.
    if (!click_box(box, r)) return std::nullopt;
    const PanelCaptions folded = panel_captions(r);
    if (is_folded_out(folded.count(box) ? folded.at(box) : QString())) return std::nullopt;
    for (const auto& [name, caption] : out.unfolded)
      if (!folded.count(name)) out.folded_by[name] = box;
    if (!click_box(box, r) || panel_captions(r) != out.unfolded) return std::nullopt;
  }
  return out;
}

namespace {

// The image comes last because it may hold blanks, the key's own separator.
std::string key_of(const SimImplant& implant) {
  return std::to_string(implant.family) + " " + std::to_string(implant.model_id) + " " +
         std::to_string(implant.serial) + " " + implant.image;
}

}  // namespace

bool ReferenceRead::read_fresh(const SimImplant& implant, QJsonObject& r) {
  if (!ready()) return false;
  // Hex bytes without blanks for the control line.
  std::string packed;
  for (char c : implant.image)
    if (c != ' ') packed += c;
  QString why;
  if (!sim_->control("swap " + std::to_string(implant.family) + " " + std::to_string(implant.serial) + " " + packed) ||
      !sim_->control("id-byte " + std::to_string(implant.model_id)) || !app_->event("interrogate", r, why))
    return false;
  // Serial and model must match the implant just swapped in, so values of another one are not
  // taken for its own.
  return r["idle"].toBool() && r["boxes"].toArray().isEmpty() && r["serial"].toInt() == implant.serial &&
         r["model_id"].toInt() == implant.model_id && !r["title"].toString().contains("not confirmed");
}

void ReferenceRead::clear_boxes(QJsonObject& r) {
  QString why;
  // Bounded, as an escape may leave a box open. An empty report has no boxes, so app_ is not
  // touched when no program started.
  for (int i = 0; i < 4 && !r["boxes"].toArray().isEmpty(); ++i)
    if (!app_->event("key escape", r, why)) break;
}

std::optional<ReadPanel> ReferenceRead::read(const SimImplant& implant) {
  const std::string key = key_of(implant);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (!ready()) return std::nullopt;
  std::optional<ReadPanel> out;
  QJsonObject r;
  if (read_fresh(implant, r)) out = unfold(r);
  clear_boxes(r);
  // A nullopt is kept too, so a failed read is not repeated; a reference that was not ready
  // returned earlier, uncached.
  cache_[key] = out;
  return out;
}

std::optional<QString> ReferenceRead::impedance(const SimImplant& implant) {
  const std::string key = key_of(implant);
  if (auto it = impedances_.find(key); it != impedances_.end()) return it->second;
  if (!ready()) return std::nullopt;
  std::optional<QString> out;
  QJsonObject r;
  QString why;
  // If several boxes mention ohms, the last one listed wins.
  if (read_fresh(implant, r) && app_->event("bar 7", r, why))
    for (const QJsonValue& b : r["boxes"].toArray())
      if (b["text"].toString().contains(QStringLiteral("ohms"))) out = b["text"].toString();
  clear_boxes(r);
  impedances_[key] = out;
  return out;
}

}  // namespace explorer

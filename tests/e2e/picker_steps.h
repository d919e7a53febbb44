#pragma once
// Steps a clinician takes with the value pickers and switches of the real main window, shared by
// the picker and panel tests: open a picker from its panel button, answer the window's own
// message boxes, Program, and set the implant under the wand up first.

#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <vector>

#include "../wait_bound.h"
#include "app_on_sim.h"
#include "link/ui/message_box_window.h"
#include "pickers/ui/picker_windows.h"

namespace e2e {

// The leading number of a caption.
inline QString leading_number(const QString& t) {
  return QRegularExpression(QStringLiteral("\\d+(\\.\\d+)?")).match(t).captured();
}

// In the main window's own rate picker, the button that reads `from`'s number, or the one
// `offset` after it.
inline bool pick_rate(AppOnSim& a, const QString& from, int offset) {
  QTest::mouseClick(a.w().panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(5, 5));
  pickers::PickerWindow* p = nullptr;
  (void)QTest::qWaitFor([&] {
    for (auto kind : {pickers::PickerKind::Frt, pickers::PickerKind::Frtms})
      if (auto* w = a.app().pickers().window(kind); w && w->isVisible()) p = w;
    return p != nullptr;
  }, kLoadedWaitMs);
  if (!p) return false;
  for (int i = 0; i + offset < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    FlatButton* chosen = p->button(i + offset);
    if (b && b->isVisible() && leading_number(b->caption()) == leading_number(from) && chosen &&
        chosen->isVisible()) {
      QTest::mouseClick(chosen, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

// The picker a panel button opens, once it shows; nullptr when it does not.
inline pickers::PickerWindow* open_picker(AppOnSim& a, Ctl button, pickers::PickerKind kind) {
  FlatButton* b = a.w().panel()->button(button);
  if (!b || !b->isVisible()) return nullptr;
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  pickers::PickerWindow* p = a.app().pickers().window(kind);
  return p && QTest::qWaitFor([p] { return p->isVisible(); }, kLoadedWaitMs) ? p : nullptr;
}

// Opens the picker of `button` and clicks its first visible value button whose caption `reads`
// accepts; false when the picker does not open or shows no such button.
inline bool choose_where(AppOnSim& a, Ctl button, pickers::PickerKind kind,
                         const std::function<bool(const QString&)>& reads) {
  pickers::PickerWindow* p = open_picker(a, button, kind);
  if (!p) return false;
  for (int i = 0; i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    if (b && b->isVisible() && reads(b->caption())) {
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

// The mode picker's button that reads `mode`, clicked; true once the mode button shows it.
inline bool pick_mode(AppOnSim& a, const QString& mode) {
  return choose_where(a, Ctl::mode_button, pickers::PickerKind::fmd,
                      [&](const QString& c) { return c.trimmed() == mode; }) &&
         QTest::qWaitFor([&] { return a.caption(Ctl::mode_button).trimmed() == mode; }, kLoadedWaitMs);
}

// The note of the window title, between its pending mark's "  * (" and the last ")"; "" when
// there is none.
inline QString title_note(AppOnSim& a) {
  const QString t = a.w().windowTitle();
  const int at = t.indexOf(QStringLiteral("  * ("));
  return at < 0 ? QString() : t.mid(at + 5, t.lastIndexOf(u')') - at - 5);
}

// How a question box is closed.
enum class Close { ok, escape, close_box };

// Answers the window's own message boxes as they come: the answers given, in turn, then OK; and
// keeps their texts.
class BoxHand {
 public:
  explicit BoxHand(AppOnSim& a) : a_(a) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
  }
  void answer(Close how) { answers_ = {how}; }
  void answer(std::vector<Close> in_turn) { answers_ = std::move(in_turn); }
  int asked(const QString& part) const {
    int n = 0;
    for (const QString& t : texts) n += t.contains(part);
    return n;
  }
  QStringList texts;

 private:
  void look() {
    MessageBoxDialog* box = a_.app().message_box_window().current();
    if (!box || !box->isVisible()) return;
    texts << box->text_label()->text();
    const Close how = answers_.empty() ? Close::ok : answers_.front();
    if (!answers_.empty()) answers_.erase(answers_.begin());
    switch (how) {
      case Close::ok: QTest::mouseClick(box->first_button(), Qt::LeftButton); break;
      case Close::escape: QTest::keyClick(box, Qt::Key_Escape); break;
      case Close::close_box: box->close(); break;
    }
  }

  AppOnSim& a_;
  QTimer timer_;
  std::vector<Close> answers_;
};

// Program, waited for until the implant has answered it.
inline bool program(AppOnSim& a) {
  const int before = count_of(a.sim().log_text(), "rx 04");
  if (!QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs))
    return false;
  a.program();
  return QTest::qWaitFor(
      [&] { return count_of(a.sim().log_text(), "rx 04") > before && !a.st().command_running; }, kLoadedWaitMs);
}

// Sets image element e of the implant under the wand to (its value And keep) Or set.
inline bool put(AppOnSim& a, int e, int keep, int set) {
  const int v = (element(sim_image(a.sim()), e) & keep) | set;
  return control(a.sim(), "element " + std::to_string(e) + " " + std::to_string(v));
}

}  // namespace e2e

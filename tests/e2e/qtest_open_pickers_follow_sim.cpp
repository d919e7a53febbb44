// An open picker shows the panel as it is now, whatever changed it: a mode chosen in the mode
// picker, Reset, a read by the button or the wand's key, Urgent, Cancel. Each row runs twice on
// the simulated interface: once with the picker open across the change, once (the reference)
// with the picker opened afresh after the same change. The picker set up again shows what the
// fresh one shows (title, captions, marks) and a click in it followed by Program leaves the
// simulator's image exactly as the same click in the fresh picker does. While a threshold test
// runs, a picker of the main window takes no click: the image after the test's End is the one
// before it.

#include "../../sim/families.h"
#include <QCheckBox>
#include <QStyleHints>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;
using pickers::PickerKind;

namespace {

enum class Change { mode_chosen, reset, read_by_button, read_by_key, urgent, cancel };

const char* name_of(Change c) {
  switch (c) {
    case Change::mode_chosen: return "mode chosen";
    case Change::reset: return "Reset";
    case Change::read_by_button: return "read by button";
    case Change::read_by_key: return "read by wand key";
    case Change::urgent: return "Urgent";
    case Change::cancel: return "Cancel";
  }
  return "?";
}

// The mode field of the image layouts: element 19 under `mask`, with each mode's bits.
struct ModeField {
  int mask;
  int base_code;
  const char* base;   // the mode the implant holds
  const char* other;  // the mode chosen, pending, before the picker opens
};
// Dual-chamber rate-responsive and plus layouts: DDD 124, VVI 84; single chamber: AAI 24, VVI 88.
const ModeField kDualDdd{0xFC, 124, "DDD", "VVI"};
const ModeField kDualVvi{0xFC, 84, "VVI", "DDD"};
const ModeField kSingleAai{0x7E, 24, "AAI", "VVI"};

struct Row {
  const char* tag;
  int family;
  int serial;
  ModeField mode;
  Ctl opener;
  PickerKind kind;
};

const Row kRows[] = {
    {"9 sensitivity", 9, 9020, kSingleAai, Ctl::sensitivity_button, PickerKind::Fsn},
    {"9 rate", 9, 9020, kSingleAai, Ctl::rate_bpm_button, PickerKind::Frt},
    {"28 hysteresis, DDD held", 28, 4660, kDualDdd, Ctl::hysteresis_button, PickerKind::fhy},
    {"28 hysteresis, VVI held", 28, 4660, kDualVvi, Ctl::hysteresis_button, PickerKind::fhy},
    {"28 rate", 28, 4660, kDualDdd, Ctl::rate_bpm_button, PickerKind::Frt},
    {"28 ventricular sensitivity", 28, 4660, kDualDdd, Ctl::ventricular_sensitivity_button, PickerKind::Fsn},
    {"28 ventricular amplitude", 28, 4660, kDualDdd, Ctl::ventricular_amplitude_button, PickerKind::Fam},
    {"28 ventricular pulse width", 28, 4660, kDualDdd, Ctl::ventricular_pulse_width_button, PickerKind::Fp},
    {"28 upper rate", 28, 4660, kDualVvi, Ctl::upper_rate_button, PickerKind::Furd},
    {"12 hysteresis", 12, 4660, kDualDdd, Ctl::hysteresis_button, PickerKind::fhy},
    {"12 rate", 12, 4660, kDualDdd, Ctl::rate_bpm_button, PickerKind::Frtms},
};

bool has_reset(int family) { return family == 28; }

// Where the picker closes on the way, as the panel is drawn then: a read by the button in a
// maximised window unloads the active secondary window first; Reset and Urgent draw the implant's
// VVI set before they read, where the upper rate's opener is hidden.
bool closes_on_the_way(const Row& row, Change c, bool restored) {
  if (c == Change::read_by_button && !restored) return true;
  return row.opener == Ctl::upper_rate_button && (c == Change::reset || c == Change::urgent);
}

// An open picker: its title and the buttons it shows, one line each (caption, ink, marks, enabled).
QStringList picker_state(AppOnSim& a, PickerKind kind) {
  pickers::PickerWindow* w = a.app().pickers().window(kind);
  if (!w || !w->isVisible()) return {QStringLiteral("(closed)")};
  QStringList out{QStringLiteral("title ") + w->windowTitle()};
  for (int i = 0; i < w->button_count(); ++i) {
    FlatButton* b = w->button(i);
    if (!b || !b->isVisible()) continue;
    out << QStringLiteral("%1 ink %2 implant %3 working %4 enabled %5")
               .arg(b->caption().trimmed())
               .arg(int(b->foreColour()))
               .arg(b->isImplantMark())
               .arg(b->isSelected())
               .arg(b->isEnabled());
  }
  return out;
}

// The first value a click would change: shown, enabled, not the pending value, not red.
QString value_to_click(AppOnSim& a, PickerKind kind) {
  pickers::PickerWindow* w = a.app().pickers().window(kind);
  if (!w || !w->isVisible()) return {};
  for (int i = 0; i < w->button_count(); ++i) {
    FlatButton* b = w->button(i);
    if (b && b->isVisible() && b->isEnabled() && !b->isSelected() && b->foreColour() != PanelColour::Red)
      return b->caption().trimmed();
  }
  return {};
}

bool click_caption(AppOnSim& a, PickerKind kind, const QString& caption) {
  pickers::PickerWindow* w = a.app().pickers().window(kind);
  if (!w || !w->isVisible()) return false;
  for (int i = 0; i < w->button_count(); ++i) {
    FlatButton* b = w->button(i);
    if (b && b->isVisible() && b->caption().trimmed() == caption) {
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

bool choose_mode(AppOnSim& a, const char* mode) {
  return choose_where(a, Ctl::mode_button, PickerKind::fmd,
                      [mode](const QString& c) { return c.trimmed() == QLatin1String(mode); });
}

void restore(AppOnSim& a) {
  a.w().showNormal();
  QVERIFY(QTest::qWaitFor([&] { return !a.w().isMaximized(); }, kLoadedWaitMs));
}

// The change, waited for until it has ended.
bool make_change(AppOnSim& a, const Row& row, Change c) {
  switch (c) {
    case Change::mode_chosen: return choose_mode(a, row.mode.base);
    case Change::reset: {
      const int confirmations = count_of(a.sim().log_text(), "rx 09 ");
      a.box.answer("confirm pacemaker reset", {1});
      if (!a.menu(QStringLiteral("rst"))) return false;
      return QTest::qWaitFor([&] { return count_of(a.sim().log_text(), "rx 09 ") > confirmations; }, kLoadedWaitMs) &&
             QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
    }
    case Change::read_by_button: return read_by(a, row.family, row.serial, false);
    case Change::read_by_key: return read_by(a, row.family, row.serial, true);
    case Change::urgent: {
      const int urgents = count_of(a.sim().log_text(), "rx 0B ");
      if (!a.toolbar(12)) return false;
      return QTest::qWaitFor([&] { return count_of(a.sim().log_text(), "rx 0B ") > urgents; }, kLoadedWaitMs) &&
             QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
    }
    case Change::cancel:
      // The mode chosen goes back to the implant's (a change the screen itself makes on a read
      // may stay pending).
      QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
      return QTest::qWaitFor(
          [&] { return a.caption(Ctl::mode_button).trimmed() == QLatin1String(row.mode.base); }, kLoadedWaitMs);
  }
  return false;
}

// What one run leaves: the picker after the change, the value clicked and the image Program left.
struct Outcome {
  QStringList picker;
  QString clicked;
  bool programmed = false;
  std::vector<int> image;
};

// The implant read in its base mode, the other mode chosen (pending); with `open_across` the
// picker is opened before the change, otherwise after it. In the reference run the value that
// the first run clicked is clicked.
Outcome run(const Row& row, Change c, bool restored, bool open_across, const QString& click = {}) {
  Outcome out;
  AppOnSim a(row.family, row.serial);
  a.box.answer("save parameters", {2});
  if (!a.started()) return out;
  if (!put_implant(a.sim(), row.family, row.serial, {{19, 0xFF & ~row.mode.mask, row.mode.base_code}})) return out;
  if (!read_by(a, row.family, row.serial, false)) return out;
  if (restored) restore(a);
  if (!choose_mode(a, row.mode.other)) return out;
  if (open_across && !open_picker(a, row.opener, row.kind)) return out;
  if (!make_change(a, row, c)) return out;
  if (!open_across) {
    a.app().pickers().close(row.kind);
    (void)open_picker(a, row.opener, row.kind);
  }
  out.picker = picker_state(a, row.kind);
  out.clicked = open_across ? value_to_click(a, row.kind) : click;
  if (!out.clicked.isEmpty() && click_caption(a, row.kind, out.clicked)) out.programmed = program(a);
  out.image = sim_image(a.sim());
  return out;
}

// A picker kept open and set up again by a click on another of its openers, under the same title.
// `shows` is what brings both openers into view: the dynamic AV delay's switch (its rate limits
// and steps) or the rate-response group's Show box (the sensor's upper rate).
struct SetUpAgainRow {
  const char* tag;
  int family;
  int serial;
  Ctl opener;
  Ctl second;
  PickerKind kind;
  Ctl shows;
};

constexpr Ctl kDynamicOn = Ctl::dynamic_av_delay_button, kRateResponseShown = Ctl::rate_response_show_box;

// The implant as read: for the rate-response group, DDDR (element 19 bits 7..2 252 on the dual
// rate-responsive and plus dual layouts), the modes that show it.
std::vector<Bits> held_image(const SetUpAgainRow& row) {
  if (row.shows == kRateResponseShown) return {{19, 0x03, 252}};
  return {};
}

// The dual-chamber and VDD families with the dynamic AV delay switched on, which shows its two rate
// limits beside the upper rate and its three steps; the dual rate-responsive and plus dual families,
// whose rate-response group holds the sensor's upper rate of the same list.
const SetUpAgainRow kSetUpAgainRows[] = {
    {"5 upper rate, then dynamic rate 2", 5, 500, Ctl::upper_rate_button, Ctl::dynamic_rate2_button, PickerKind::Furd,
     kDynamicOn},
    {"7 upper rate, then dynamic rate 1", 7, 4660, Ctl::upper_rate_button, Ctl::dynamic_rate1_button, PickerKind::Furd,
     kDynamicOn},
    {"8 dynamic rate 1, then dynamic rate 2", 8, 4660, Ctl::dynamic_rate1_button, Ctl::dynamic_rate2_button,
     PickerKind::Furd, kDynamicOn},
    {"8 dynamic rate 2, then upper rate", 8, 4660, Ctl::dynamic_rate2_button, Ctl::upper_rate_button, PickerKind::Furd,
     kDynamicOn},
    {"10 upper rate, then dynamic rate 2", 10, 41500, Ctl::upper_rate_button, Ctl::dynamic_rate2_button,
     PickerKind::Furd, kDynamicOn},
    {"12 upper rate, then sensor rate", 12, 4660, Ctl::upper_rate_button, Ctl::sensor_rate_button, PickerKind::Furd,
     kRateResponseShown},
    {"24 sensor rate, then upper rate", 24, 4660, Ctl::sensor_rate_button, Ctl::upper_rate_button, PickerKind::Furd,
     kRateResponseShown},
    {"28 upper rate, then sensor rate", 28, 4660, Ctl::upper_rate_button, Ctl::sensor_rate_button, PickerKind::Furd,
     kRateResponseShown},
    {"28 sensor rate, then upper rate", 28, 4660, Ctl::sensor_rate_button, Ctl::upper_rate_button, PickerKind::Furd,
     kRateResponseShown},
    {"7 dynamic step 1, then step 2", 7, 4660, Ctl::dynamic_av_delay_0, Ctl::dynamic_av_delay_1,
     PickerKind::av_delay_picker, kDynamicOn},
    {"5 dynamic step 3, then step 1", 5, 500, Ctl::dynamic_av_delay_2, Ctl::dynamic_av_delay_0,
     PickerKind::av_delay_picker, kDynamicOn},
};

// What one run leaves: the picker as set up, the value clicked in it and the captions of the two
// openers after the click.
struct SetUpAgainOutcome {
  QStringList picker;
  QString clicked;
  QStringList shown;  // the first opener's caption, the second's
  QString stopped;    // where the run stopped short
};

// A value of the open picker other than the one the second opener shows, red or not.
QString other_value(AppOnSim& a, PickerKind kind, const QString& shown) {
  pickers::PickerWindow* w = a.app().pickers().window(kind);
  if (!w || !w->isVisible()) return {};
  for (int i = 0; i < w->button_count(); ++i) {
    FlatButton* b = w->button(i);
    if (b && b->isVisible() && b->isEnabled() && leading_number(b->caption()) != leading_number(shown))
      return b->caption().trimmed();
  }
  return {};
}

// Both openers of the row in view: the dynamic AV delay switched on, or the rate-response group
// shown.
bool bring_into_view(AppOnSim& a, const SetUpAgainRow& row) {
  if (row.shows == kRateResponseShown) {
    auto* box = qobject_cast<QCheckBox*>(a.w().panel()->widget(kRateResponseShown));
    if (!box || !box->isVisible()) return false;
    if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  } else {
    QTest::mouseClick(a.w().panel()->button(kDynamicOn), Qt::LeftButton, {}, QPoint(5, 5));
  }
  return QTest::qWaitFor(
      [&] { return a.w().panel()->button(row.opener)->isVisible() && a.w().panel()->button(row.second)->isVisible(); },
      kLoadedWaitMs);
}

// The implant read and both openers brought into view; with `across` the picker is opened from
// the row's first opener and set up again by a click on the second, otherwise opened from the
// second alone; then a value clicked in it (in the reference run the one the first run clicked).
SetUpAgainOutcome run_set_up_again(const SetUpAgainRow& row, bool across, const QString& click = {}) {
  SetUpAgainOutcome out;
  AppOnSim a(row.family, row.serial);
  a.box.answer("save parameters", {2});
  if (!a.started() || !put_implant(a.sim(), row.family, row.serial, held_image(row)) ||
      !read_by(a, row.family, row.serial, false)) {
    out.stopped = QStringLiteral("the read");
    return out;
  }
  if (!bring_into_view(a, row)) {
    out.stopped = QStringLiteral("bringing the openers into view");
    return out;
  }
  if (across && !open_picker(a, row.opener, row.kind)) {
    out.stopped = QStringLiteral("the first opener");
    return out;
  }
  if (!open_picker(a, row.second, row.kind)) {
    out.stopped = QStringLiteral("the second opener");
    return out;
  }
  out.picker = picker_state(a, row.kind);
  out.clicked = across ? other_value(a, row.kind, a.caption(row.second)) : click;
  if (out.clicked.isEmpty() || !click_caption(a, row.kind, out.clicked)) {
    out.stopped = QStringLiteral("the click in the picker");
    return out;
  }
  out.shown = QStringList{a.caption(row.opener).trimmed(), a.caption(row.second).trimmed()};
  return out;
}

}  // namespace

class OpenPickersFollowSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void aPickerOpenAcrossAChangeIsTheOneOpenedAfterIt_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("restored");
    for (int r = 0; r < int(std::size(kRows)); ++r)
      for (Change c : {Change::mode_chosen, Change::reset, Change::read_by_button, Change::read_by_key,
                       Change::urgent, Change::cancel})
        for (bool restored : {true, false}) {
          // Maximised, the mode picker takes the other picker's place: only one is open.
          if (c == Change::mode_chosen && !restored) continue;
          if (c == Change::reset && !has_reset(kRows[r].family)) continue;
          QTest::addRow("%s, %s, %s", kRows[r].tag, name_of(c), restored ? "restored" : "maximised")
              << r << int(c) << restored;
        }
  }
  void aPickerOpenAcrossAChangeIsTheOneOpenedAfterIt() {
    QFETCH(int, row);
    QFETCH(int, change);
    QFETCH(bool, restored);
    const Row& r = kRows[row];
    const Change c = Change(change);
    const Outcome across = run(r, c, restored, true);
    QVERIFY2(!across.image.empty(), "the run with the picker open did not get through");
    if (closes_on_the_way(r, c, restored)) {
      // Closed, it stores nothing: Program leaves what the same change leaves without it.
      QCOMPARE(across.picker, QStringList{QStringLiteral("(closed)")});
      const Outcome fresh = run(r, c, restored, false, QString());
      QVERIFY2(!fresh.image.empty(), "the reference run did not get through");
      QCOMPARE(across.image, fresh.image);
      return;
    }
    const Outcome fresh = run(r, c, restored, false, across.clicked);
    QVERIFY2(!fresh.image.empty(), "the reference run did not get through");
    QVERIFY2(across.picker == fresh.picker,
             qPrintable(QStringLiteral("set up again: ") + across.picker.join(" | ") +
                        QStringLiteral(" -- opened afresh: ") + fresh.picker.join(" | ")));
    QCOMPARE(across.programmed, fresh.programmed);
    QCOMPARE(across.image, fresh.image);
  }

  // An upper-rate list open, a click on another control of that list (the upper rate, a rate limit
  // of the dynamic AV delay, the sensor's upper rate) sets the same window up again for that
  // control, under the same title; so does a click on another step of the dynamic AV delay with a
  // step's list open: it shows what the picker opened from that control alone shows, and a choice
  // in it changes that control's value, the first opener's left as it was.
  void aPickerSetUpAgainByAnotherOpenerEditsThatOne_data() {
    QTest::addColumn<int>("row");
    for (int r = 0; r < int(std::size(kSetUpAgainRows)); ++r) QTest::addRow("%s", kSetUpAgainRows[r].tag) << r;
  }
  void aPickerSetUpAgainByAnotherOpenerEditsThatOne() {
    QFETCH(int, row);
    const SetUpAgainRow& r = kSetUpAgainRows[row];
    const SetUpAgainOutcome across = run_set_up_again(r, true);
    QVERIFY2(across.stopped.isEmpty(), qPrintable(QStringLiteral("stopped at ") + across.stopped));
    const SetUpAgainOutcome fresh = run_set_up_again(r, false, across.clicked);
    QVERIFY2(fresh.stopped.isEmpty(), qPrintable(QStringLiteral("the reference stopped at ") + fresh.stopped));
    QVERIFY2(across.picker == fresh.picker,
             qPrintable(QStringLiteral("set up again: ") + across.picker.join(" | ") +
                        QStringLiteral(" -- opened afresh: ") + fresh.picker.join(" | ")));
    QCOMPARE(across.shown, fresh.shown);
    // The value clicked is the one the second opener shows now.
    QCOMPARE(leading_number(across.shown[1]), leading_number(across.clicked));
  }

  // Family 5, a threshold test of the ventricular pulse width under way, the rate picker of the
  // restored main window open: its values take no click, and the test's End leaves the implant
  // as it was before the test.
  void aTestHoldsTheMainWindowsPickers() {
    AppOnSim a(5, 500);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), 5, 500));
    QVERIFY(read_by(a, 5, 500, false));
    restore(a);
    const std::vector<int> before = sim_image(a.sim());
    // The dual-chamber families list the rate with its interval.
    const PickerKind kind = PickerKind::Frtms;
    pickers::PickerWindow* p = open_picker(a, Ctl::rate_bpm_button, kind);
    QVERIFY(p);
    const QString value = value_to_click(a, kind);
    QVERIFY(!value.isEmpty());
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->option(ThrOption::PulseWidth)->click();
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return a.st().thr.running && !a.st().command_running; }, kLoadedWaitMs));
    const ParamSet working = a.st().par;
    if (p->isVisible()) {
      QVERIFY(click_caption(a, kind, value));
      QVERIFY(a.st().par == working);
      QCOMPARE(a.st().params_changed, 0);
    }
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(!in_threshold_test(a.sim()));
    QCOMPARE(sim_image(a.sim()), before);
    QCOMPARE(a.st().params_changed, 0);
  }

  // A double click on a picker's value: the first click chooses and closes the picker, the
  // second lands on the panel button beneath (here the Lead Monitor opener) and does nothing
  // there. A press later than the double-click interval is a click of its own and opens it.
  void theSecondClickOfADoubleClickActsOnNothingBeneath_data() {
    QTest::addColumn<bool>("later");
    QTest::newRow("second click of the double click") << false;
    QTest::newRow("a click after the interval") << true;
  }
  void theSecondClickOfADoubleClickActsOnNothingBeneath() {
    QFETCH(bool, later);
    AppOnSim a(28, 4660);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), 28, 4660));
    QVERIFY(read_by(a, 28, 4660, false));
    pickers::PickerWindow* p = open_picker(a, Ctl::rate_bpm_button, PickerKind::Frt);
    QVERIFY(p);
    const QString value = value_to_click(a, PickerKind::Frt);
    FlatButton* chosen = nullptr;
    for (int i = 0; i < p->button_count(); ++i)
      if (p->button(i)->isVisible() && p->button(i)->caption().trimmed() == value) chosen = p->button(i);
    QVERIFY(chosen);
    const QPoint global = chosen->mapToGlobal(chosen->rect().center());
    QTest::mouseClick(chosen, Qt::LeftButton);
    QVERIFY(!p->isVisible());
    QCOMPARE(a.st().params_changed, 1);
    // The release's own time: QTest adds the double-click interval after each release.
    const ulong released = ulong(QTest::lastMouseTimestamp - QTest::mouseDoubleClickInterval);
    FlatButton* beneath = a.w().panel()->button(Ctl::lead_monitor_button);
    QVERIFY(beneath && beneath->isVisible());
    const QPoint local = beneath->rect().center();
    const ulong at = released + ulong(later ? QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50 : 40);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, local, global, Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      e.setTimestamp(at);
      QApplication::sendEvent(beneath, &e);
    }
    pickers::OptionsWindow* options = a.app().pickers().options_window();
    QCOMPARE(options != nullptr && options->isVisible(), later);
  }
};

QTEST_MAIN(OpenPickersFollowSim)
#include "qtest_open_pickers_follow_sim.moc"

// What the clinician chooses while Program is on the wire (the reply slow) is not the implant's:
// the implant holds the set that went out, and a value chosen meanwhile, in a picker left open or
// in the options dialog, stays pending (blue, "  *") until the next Program sends it. The options
// dialog left open shows the values as they are after whatever replaced them (a read by the wand's
// key, the interface's urgent key, Reset): its OK never makes the ticks of before pending.
// Oracles: the simulator's image byte for byte, the real window's title, captions and colours.

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"
#include "urgent_checks.h"

using namespace e2e;
using pickers::PickerKind;

namespace {

constexpr int kFamily = 28;
constexpr int kSerial = 4660;

// Elements of the family's image: 22 the ventricular amplitude (its low five bits), 27 the
// sensitivities, 28 the rate, 33 bit 7 the automatic polarity switch, 36 bit 6 the lead monitor's
// "Monitor Only", bit 7 ventricular and bit 2 atrial automatic measurement.
constexpr int kAmplitudeV = 22, kSensitivities = 27, kRate = 28, kPolarity = 33, kFeatures = 36;

// The value after the working one in an open picker: shown, enabled, not red.
FlatButton* next_value(pickers::PickerWindow* w) {
  bool after_working = false;
  for (int i = 0; i < w->button_count(); ++i) {
    FlatButton* b = w->button(i);
    if (!b || !b->isVisible()) continue;
    if (after_working && b->isEnabled() && b->foreColour() != PanelColour::Red) return b;
    after_working = after_working || b->isSelected();
  }
  return nullptr;
}

pickers::OptionsWindow* open_options(AppOnSim& a, Ctl opener) {
  QTest::mouseClick(a.w().panel()->button(opener), Qt::LeftButton, {}, QPoint(5, 5));
  pickers::OptionsWindow* w = a.app().pickers().options_window();
  // Active: its activation reads the values again, and would take back a tick made before it.
  return w && QTest::qWaitFor([w] { return w->isVisible() && w->isActiveWindow(); }, kLoadedWaitMs) ? w : nullptr;
}

// What the real window shows of a parameter button: its caption and its ink.
QString shown(AppOnSim& a, Ctl c) {
  FlatButton* b = a.w().panel()->button(c);
  const char* ink = b->foreColour() == PanelColour::Black  ? "black"
                    : b->foreColour() == PanelColour::Blue ? "blue"
                                                           : "other";
  return b->caption().trimmed() + QStringLiteral(" ") + QLatin1String(ink);
}

bool pending_marked(AppOnSim& a) { return a.w().windowTitle().endsWith(QStringLiteral("  *")); }

bool restored(AppOnSim& a) {
  a.w().showNormal();
  return QTest::qWaitFor([&] { return !a.w().isMaximized(); }, kLoadedWaitMs);
}

// The family read, the window restored (so that a picker or dialog stays open beside it), and the
// ventricular sensitivity changed: what it read and what it now shows.
bool sensitivity_changed(AppOnSim& a, QString& read, QString& chosen) {
  a.box.answer("save parameters", {2});
  if (!a.started_and_interrogated(kFamily) || !restored(a)) return false;
  read = a.caption(Ctl::ventricular_sensitivity_button).trimmed();
  if (!choose_where(a, Ctl::ventricular_sensitivity_button, PickerKind::Fsn,
                    [&](const QString& c) { return leading_number(c) != leading_number(read); }))
    return false;
  chosen = a.caption(Ctl::ventricular_sensitivity_button).trimmed();
  return chosen != read;
}

// Program by the toolbar or the wand's key, its reply a second late; `on_the_wire` runs once the
// request has reached the interface, while Program waits for its reply. True once Program ended.
bool program_slowly(AppOnSim& a, bool by_key, const std::function<void()>& on_the_wire) {
  if (!control(a.sim(), "delay 4 1000")) return false;
  const std::size_t mark = a.sim().log_text().size();
  QTimer act;
  act.setInterval(10);
  QObject::connect(&act, &QTimer::timeout, [&] {
    if (!a.st().command_running || received_since(a.sim(), mark, "04 ") == 0) return;
    act.stop();
    on_the_wire();
  });
  act.start();
  if (by_key) {
    if (!control(a.sim(), "key program")) return false;
  } else {
    click(toolbar_button(a.w(), 3));
  }
  return QTest::qWaitFor([&] { return !act.isActive() && !a.st().command_running; }, kLoadedWaitMs) &&
         control(a.sim(), "delay 4 0");
}

enum class Change { read_by_key, urgent_key, reset };

// The change, waited for until the read it ends with has ended.
bool make_change(AppOnSim& a, Change c, bool lead_monitor) {
  const int reads = count_of(a.sim().log_text(), "rx 01 ");
  switch (c) {
    case Change::read_by_key:
      // The implant now holds what the dialog's other box stands for (the ventricular automatic
      // measurement at an amplitude it can measure at, 3.8 V).
      if (lead_monitor ? !put(a, kPolarity, 0x7F, 0x80)
                       : !(put(a, kFeatures, 0x7F, 0x80) && put(a, kAmplitudeV, 0xE0, 16)))
        return false;
      if (!control(a.sim(), "key interrogate")) return false;
      break;
    case Change::urgent_key:
      if (!control(a.sim(), "urgent-key")) return false;
      break;
    case Change::reset:
      a.box.answer("confirm pacemaker reset", {1});
      if (!a.menu(QStringLiteral("rst"))) return false;
      break;
  }
  return QTest::qWaitFor([&] { return count_of(a.sim().log_text(), "rx 01 ") > reads && !a.st().command_running; },
                         kLoadedWaitMs);
}

}  // namespace

class ChoicesOnTheWire : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The ventricular sensitivity edited, then Program by the toolbar (the window restored, so the
  // picker or dialog stays open) or by the wand's key, its reply a second late; while it is on
  // the wire a rate is chosen in the open rate picker, or "Monitor Only" ticked and confirmed in
  // the Lead Monitor dialog. The implant takes the sensitivity alone; the choice shows pending,
  // and the next Program sends it and nothing else.
  void aChoiceOnTheWireStaysPending_data() {
    QTest::addColumn<bool>("picker");
    QTest::addColumn<bool>("by_key");
    for (bool picker : {true, false})
      for (bool by_key : {false, true})
        QTest::addRow("%s, %s", picker ? "rate picker" : "Lead Monitor dialog",
                      by_key ? "the wand's Program key" : "the toolbar's Program")
            << picker << by_key;
  }
  void aChoiceOnTheWireStaysPending() {
    QFETCH(bool, picker);
    QFETCH(bool, by_key);
    AppOnSim a(kFamily, kSerial);
    QString sens_read, sens_sent;
    QVERIFY(sensitivity_changed(a, sens_read, sens_sent));
    const QString rate_read = a.caption(Ctl::rate_bpm_button).trimmed();

    pickers::PickerWindow* rates = picker ? open_picker(a, Ctl::rate_bpm_button, PickerKind::Frt) : nullptr;
    pickers::OptionsWindow* options = picker ? nullptr : open_options(a, Ctl::lead_monitor_button);
    QVERIFY(rates || options);
    if (options) QVERIFY(!options->chk1()->isChecked());
    const std::vector<int> read = sim_image(a.sim());
    QVERIFY(!read.empty());
    QCOMPARE(element(read, kFeatures) & 0x40, 0);

    QString chosen;
    bool made = false;
    QVERIFY(program_slowly(a, by_key, [&] {
      if (rates) {
        FlatButton* b = next_value(rates);
        if (!b) return;
        chosen = b->caption().trimmed();
        click(b);
      } else {
        click(options->chk1());
        click(options->ok_button());
      }
      made = a.st().command_running;
    }));
    QVERIFY2(made, "the choice was not made while Program waited for its reply");

    const std::vector<int> sent = sim_image(a.sim());
    QCOMPARE(differing(read, sent), QList<int>{kSensitivities});
    QCOMPARE(shown(a, Ctl::ventricular_sensitivity_button), sens_sent + QStringLiteral(" black"));
    if (rates) {
      QVERIFY(!chosen.isEmpty() && leading_number(chosen) != leading_number(rate_read));
      QCOMPARE(leading_number(a.caption(Ctl::rate_bpm_button)), leading_number(chosen));
      QVERIFY2(shown(a, Ctl::rate_bpm_button).endsWith(QStringLiteral(" blue")), qPrintable(shown(a, Ctl::rate_bpm_button)));
    }
    QVERIFY2(pending_marked(a), qPrintable(a.w().windowTitle()));
    QCOMPARE(a.st().params_changed, 1);

    // A new press sends what is pending, and only that.
    QVERIFY(program(a));
    const std::vector<int> again = sim_image(a.sim());
    QCOMPARE(differing(sent, again), QList<int>{rates ? kRate : kFeatures});
    if (options) QCOMPARE(element(again, kFeatures) & 0x40, 0x40);
    if (rates) QCOMPARE(shown(a, Ctl::rate_bpm_button), a.caption(Ctl::rate_bpm_button).trimmed() + QStringLiteral(" black"));
    QVERIFY2(!pending_marked(a), qPrintable(a.w().windowTitle()));
  }

  // The Lead Monitor or Auto Measure dialog open, its first box ticked and not confirmed, when
  // the implant's values are replaced: by the wand's Interrogate key (the implant now holding the
  // dialog's other setting), the interface's urgent key (its power-on set) or Tools > Reset. The
  // dialog shows what the implant holds now, and its OK leaves nothing pending: Program sends the
  // image back as it is.
  void theOptionsDialogShowsTheValuesNow_data() {
    QTest::addColumn<bool>("lead_monitor");
    QTest::addColumn<int>("change");
    for (bool lm : {true, false})
      for (const auto& [c, name] : {std::pair{Change::read_by_key, "read by the wand's key"},
                                    {Change::urgent_key, "the interface's urgent key"},
                                    {Change::reset, "Tools > Reset"}})
        QTest::addRow("%s, %s", lm ? "Lead Monitor" : "Auto Measure", name) << lm << int(c);
  }
  void theOptionsDialogShowsTheValuesNow() {
    QFETCH(bool, lead_monitor);
    QFETCH(int, change);
    AppOnSim a(kFamily, kSerial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(kFamily));
    pickers::OptionsWindow* options =
        open_options(a, lead_monitor ? Ctl::lead_monitor_button : Ctl::auto_measure_button);
    QVERIFY(options);
    QVERIFY(options->chk1()->isVisible());
    QVERIFY(!options->chk1()->isChecked());
    click(options->chk1());
    QVERIFY(options->chk1()->isChecked());

    QVERIFY(make_change(a, Change(change), lead_monitor));
    const std::vector<int> now = sim_image(a.sim());
    QVERIFY(!now.empty());
    QVERIFY(options->isVisible());
    const bool first = lead_monitor ? (element(now, kFeatures) & 0x40) : (element(now, kFeatures) & 0x04);
    const bool second = lead_monitor ? (element(now, kPolarity) & 0x80) : (element(now, kFeatures) & 0x80);
    QCOMPARE(options->chk1()->isChecked(), first);
    QCOMPARE(options->chk2()->isChecked(), second);
    QVERIFY(!pending_marked(a));

    click(options->ok_button());
    QTRY_VERIFY_WITH_TIMEOUT(!options->isVisible(), kLoadedWaitMs);
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY2(!pending_marked(a), qPrintable(a.w().windowTitle()));
    QVERIFY(program(a));
    QCOMPARE(sim_image(a.sim()), now);
  }

  // The ventricular sensitivity edited, then Program (toolbar or the wand's key), its reply a
  // second late; while it is on the wire the panel's Cancel, and in one row a rate chosen in the
  // open rate picker after it. The implant takes the set sent: the panel shows it as the
  // implant's (black) and offers nothing of the values before as a change to send; only the
  // rate chosen after the Cancel is pending, and the next Program sends it alone.
  void cancelOnTheWireLeavesTheSetSent_data() {
    QTest::addColumn<bool>("choice_after");
    QTest::addColumn<bool>("by_key");
    for (bool choice : {false, true})
      for (bool by_key : {false, true})
        QTest::addRow("%s, %s", choice ? "then a rate" : "Cancel alone",
                      by_key ? "the wand's Program key" : "the toolbar's Program")
            << choice << by_key;
  }
  void cancelOnTheWireLeavesTheSetSent() {
    QFETCH(bool, choice_after);
    QFETCH(bool, by_key);
    AppOnSim a(kFamily, kSerial);
    QString sens_read, sens_sent;
    QVERIFY(sensitivity_changed(a, sens_read, sens_sent));
    const QString rate_read = a.caption(Ctl::rate_bpm_button).trimmed();
    pickers::PickerWindow* rates = choice_after ? open_picker(a, Ctl::rate_bpm_button, PickerKind::Frt) : nullptr;
    QVERIFY(rates || !choice_after);
    const std::vector<int> read = sim_image(a.sim());
    QVERIFY(!read.empty());

    QString chosen;
    bool cancelled = false;
    QVERIFY(program_slowly(a, by_key, [&] {
      // To the button itself: the restored window may have scrolled it out of its view.
      QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
      cancelled = a.st().command_running && a.st().par.sens_v_idx == a.st().pm.sens_v_idx;
      if (rates) {
        FlatButton* b = next_value(rates);
        if (!b) return;
        chosen = b->caption().trimmed();
        click(b);
      }
    }));
    QVERIFY2(cancelled, "Cancel was not taken while Program waited for its reply");

    const std::vector<int> sent = sim_image(a.sim());
    QCOMPARE(differing(read, sent), QList<int>{kSensitivities});
    QCOMPARE(shown(a, Ctl::ventricular_sensitivity_button), sens_sent + QStringLiteral(" black"));
    if (rates) {
      QVERIFY(!chosen.isEmpty() && leading_number(chosen) != leading_number(rate_read));
      QCOMPARE(leading_number(a.caption(Ctl::rate_bpm_button)), leading_number(chosen));
      QVERIFY2(shown(a, Ctl::rate_bpm_button).endsWith(QStringLiteral(" blue")), qPrintable(shown(a, Ctl::rate_bpm_button)));
      QVERIFY2(pending_marked(a), qPrintable(a.w().windowTitle()));
      QCOMPARE(a.st().params_changed, 1);
    } else {
      QCOMPARE(shown(a, Ctl::rate_bpm_button), rate_read + QStringLiteral(" black"));
      QVERIFY2(!pending_marked(a), qPrintable(a.w().windowTitle()));
      QCOMPARE(a.st().params_changed, 0);
    }

    // The next Program sends the rate chosen after the Cancel, or the implant's set back as it is.
    QVERIFY(program(a));
    const std::vector<int> again = sim_image(a.sim());
    QCOMPARE(differing(sent, again), rates ? QList<int>{kRate} : QList<int>{});
    QCOMPARE(shown(a, Ctl::ventricular_sensitivity_button), sens_sent + QStringLiteral(" black"));
    QVERIFY2(!pending_marked(a), qPrintable(a.w().windowTitle()));
  }
};

QTEST_MAIN(ChoicesOnTheWire)
#include "qtest_choices_on_the_wire_sim.moc"

// The panel's switches as a clinic uses them on the real main window against the simulated
// interface: every tick or clear of a switch that changes the set is marked and ruled on at once,
// so Program is offered exactly for a set the rules let through. A forbidden set never reaches
// the implant, by the Program button or by the wand's key; a valid one does, exactly (the
// simulator's image, read by the layout tables). Also: the options windows' ticks as the panel
// shows them and as Program sends them, one rule box for one change, and a rule box that a read
// has made stale.

#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/options_window.h"
#include "urgent_checks.h"

using namespace e2e;
using pickers::PickerKind;

namespace {

// Layout tables. Family 25: element 19 bits 7..3 the mode (VVIR 216), element 21 bit 6 ARC,
// element 23 bits 4..0 the refractory index (3: 245 ms). Family 12 and 24: element 19 bits 7..2
// the mode (DDDR 252), element 26 bit 7 ARC and bits 5..0 the sensor upper rate index (80 + 2 x
// index bpm), element 29 bits 4..0 the paced AV delay index, element 33 bit 7 automatic polarity,
// on 24 bit 5 ventricular AM. Plus families: element 19 the mode (DDD 124), elements 21 and 22
// bits 4..0 the amplitude indexes, element 26 bit 7 ARC, element 33 bit 7 automatic polarity,
// element 36 bits: 128 V AM, 64 Monitor Only, 32 PVC, 16 VSP, 8 NCAP, 4 A AM, 2 AF, 1 Rate Drop;
// element 38 bit 7 Bivent.
constexpr int kVamOn = 0x80, kMonitorOnly = 0x40, kPvc = 0x20, kVsp = 0x10, kNcap = 0x08;
constexpr int kAamOn = 0x04, kAf = 0x02, kRateDrop = 0x01;
constexpr int k35V = 15;  // amp_tbl: 3.5 V

QCheckBox* box_of(AppOnSim& a, Ctl c) { return qobject_cast<QCheckBox*>(a.w().panel()->widget(c)); }
void click_box(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
// The fold-out groups shown, so that a switch inside one can be reached.
void fold_out(AppOnSim& a) {
  for (Ctl show : {Ctl::rate_response_show_box, Ctl::antitachy_show_box, Ctl::night_show_box}) {
    QCheckBox* b = box_of(a, show);
    if (b && b->isVisible() && b->isEnabled() && !b->isChecked()) click_box(b);
  }
}
bool program_offered(AppOnSim& a) { return a.w().command_button(Ctl::program_button)->isEnabled(); }

QStringList texts_since(const AppOnSim& a, qsizetype from) { return box_texts(a).mid(from); }

// Puts {element, keep, set} triples into the implant under the wand.
bool put_all(AppOnSim& a, const QList<int>& bits) {
  for (qsizetype i = 0; i + 2 < bits.size(); i += 3)
    if (!put(a, bits[i], bits[i + 1], bits[i + 2])) return false;
  return true;
}

// The image after a valid programming: the one held before, but `e` masked to `value`.
QString image_differs(const std::vector<int>& held, const std::vector<int>& now, int e, int mask, int value) {
  if (held.size() != now.size() || held.empty()) return QStringLiteral("image sizes differ");
  for (int k = 19; k < 19 + int(held.size()); ++k) {
    const int want = k == e ? (element(held, k) & ~mask) | value : element(held, k);
    if (element(now, k) != want)
      return QStringLiteral("element %1 is %2, wanted %3").arg(k).arg(element(now, k)).arg(want);
  }
  return {};
}

const QString kArcRef = QStringLiteral("\rARC is only valid if Ref period is greater than 250ms");
const QString kArcTur =
    QStringLiteral("\rAV Hyst+AVD+250ms(ARC) should be at least 5ms less than period of Target Upper Rate");

// The report of the set as read in the rows whose switch clears ARC.
QString clears_report(int family) { return family == 25 ? kArcRef : kArcTur; }

}  // namespace

class PanelSwitchRulesSim : public QObject {
  Q_OBJECT

  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // One switch clicked after an interrogation; the report it gets at once (whole texts, none for
  // a valid set), Program's state, then Program by the button or the key. A forbidden set is
  // switched back and programmed: the one programming the implant gets is of the set as read.
  void switchRuledAtOnce_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QList<int>>("setup");  // {element, keep, set} triples
    QTest::addColumn<int>("box");           // Ctl
    QTest::addColumn<QString>("report");    // the whole rule box, empty for a valid set
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("after");
    struct Row {
      const char* name;
      int family;
      QList<int> setup;
      Ctl box;
      QString report;
      int element, mask, after;
    };
    // Family 25 VVIR, refractory 245 ms; family 12 DDDR, the shortest refractory periods and PVARP,
    // sensor upper rate 160 bpm (375 ms).
    const QList<int> vvir245{19, 7, 216, 23, 0xE0, 3, 21, 0xBF, 0};
    const QList<int> vvir245arc{19, 7, 216, 23, 0xE0, 3, 21, 0xBF, 0x40};
    const QList<int> dddr160{19, 3, 252, 23, 0x0F, 0, 24, 0, 0, 26, 0x40, 40};
    const QList<int> dddr160arc{19, 3, 252, 23, 0x0F, 0, 24, 0, 0, 26, 0x40, 0x80 | 40};
    const QList<int> ddd28{19, 0, 124, 21, 0xE0, k35V, 22, 0xE0, k35V, 36, 0, 0};
    const QList<Row> rows{
        {"25 ARC ticked, Ref 245", 25, vvir245, Ctl::arc_box, kArcRef, 21, 0x40, 0x40},
        {"25 ARC cleared, Ref 245", 25, vvir245arc, Ctl::arc_box, {}, 21, 0x40, 0},
        {"12 ARC ticked, AVD over the upper rate", 12, dddr160, Ctl::arc_box, kArcTur, 26, 0x80, 0x80},
        {"12 ARC cleared", 12, dddr160arc, Ctl::arc_box, {}, 26, 0x80, 0},
        {"28 AF ticked", 28, ddd28, Ctl::af_box, {}, 36, kAf, kAf},
        {"28 PVC ticked", 28, ddd28, Ctl::pvc_box, {}, 36, kPvc, kPvc},
        {"28 NCAP ticked", 28, ddd28, Ctl::ncap_box, {}, 36, kNcap, kNcap},
        {"28 VSP ticked", 28, ddd28, Ctl::vsp_box, {}, 36, kVsp, kVsp},
        {"28 Rate Drop ticked", 28, ddd28, Ctl::rate_drop_box,
         QStringLiteral("\rBasic Rate should be less than Lower limit of rate drop"), 36, kRateDrop, kRateDrop},
        {"28 Auto Pol ticked", 28, ddd28, Ctl::auto_polarity_box, {}, 33, 0x80, 0x80},
        {"12 Auto Pol ticked", 12, dddr160, Ctl::auto_polarity_box, {}, 33, 0x80, 0x80},
        {"21 Bivent ticked", 21, ddd28, Ctl::bivent_box, {}, 38, 0x80, 0x80},
    };
    for (const Row& r : rows)
      for (const bool key : {false, true})
        QTest::addRow("%s, Program by %s", r.name, key ? "key" : "button")
            << r.family << r.setup << int(r.box) << r.report << r.element << r.mask << r.after;
  }
  void switchRuledAtOnce() {
    QFETCH(int, family);
    QFETCH(QList<int>, setup);
    QFETCH(int, box);
    QFETCH(QString, report);
    QFETCH(int, at);
    QFETCH(int, mask);
    QFETCH(int, after);
    const bool by_key = QByteArray(QTest::currentDataTag()).endsWith("key");
    AppOnSim a(family, 5100);
    QVERIFY(put_all(a, setup));
    QVERIFY(a.started() && a.interrogate(family, 5100));
    const std::vector<int> held = sim_image(a.sim());
    // A set that breaks a rule as read is the one the switch clears: its report at the read.
    const bool clears = QByteArray(QTest::currentDataTag()).contains("cleared");
    const QStringList at_read = box_texts(a).filter(QLatin1String("\r"));
    QVERIFY2(at_read == (clears ? QStringList{clears_report(family)} : QStringList{}),
             qPrintable(at_read.join(u'|')));
    QCOMPARE(program_offered(a), !clears);
    QCOMPARE(a.st().params_changed, 0);

    fold_out(a);
    QCheckBox* b = box_of(a, Ctl(box));
    QVERIFY(b && b->isVisible() && b->isEnabled());
    const bool was = b->isChecked();
    const qsizetype asked = box_texts(a).size();
    const std::size_t mark = a.sim().log_text().size();
    click_box(b);
    QCOMPARE(b->isChecked(), !was);
    // Marked and ruled on at once.
    QCOMPARE(a.st().params_changed, 1);
    QVERIFY(a.w().windowTitle().contains(QLatin1Char('*')));
    const QStringList said = texts_since(a, asked);
    QVERIFY2(said == (report.isEmpty() ? QStringList{} : QStringList{report}), qPrintable(said.join(u'|')));
    QCOMPARE(program_offered(a), report.isEmpty());

    if (!report.isEmpty()) {
      // Program refused, by the button (off) and by the key; the switch back gives the set as
      // read, which is valid, and that is what goes out.
      if (by_key) {
        QVERIFY(a.key_handled("program"));
      } else {
        QTest::mouseClick(a.w().command_button(Ctl::program_button), Qt::LeftButton);
      }
      click_box(b);
      QCOMPARE(b->isChecked(), was);
      QCOMPARE(a.st().params_changed, 0);
      QVERIFY(program_by(a, by_key));
      QCOMPARE(received_since(a.sim(), mark, "04 "), 1);
      QCOMPARE(image_differs(held, sim_image(a.sim()), at, mask, element(held, at) & mask),
               QString());
      return;
    }
    QVERIFY(program_by(a, by_key));
    QCOMPARE(received_since(a.sim(), mark, "04 "), 1);
    QCOMPARE(image_differs(held, sim_image(a.sim()), at, mask, after), QString());
    QCOMPARE(a.st().params_changed, 0);
    QCOMPARE(b->isChecked(), !was);
  }

  // The Lead Monitor and Auto Measure windows: a tick confirmed with OK shows on the panel as
  // Program then sends it.
  void optionsShownAsSent_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QList<int>>("setup");
    QTest::addColumn<int>("opener");  // Ctl
    QTest::addColumn<int>("which");   // 1 or 2: the window's first or second box
    QTest::addColumn<int>("panel_box");  // Ctl shown ticked after, or -1
    QTest::addColumn<QString>("am_caption");  // the AM button after, or empty
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("after");
    const QList<int> ddd28{19, 0, 124, 21, 0xE0, k35V, 22, 0xE0, k35V, 36, 0, 0, 33, 0x7F, 0};
    const QList<int> ddd28pol{19, 0, 124, 21, 0xE0, k35V, 22, 0xE0, k35V, 36, 0, 0, 33, 0x7F, 0x80};
    const int none = -1;
    QTest::addRow("28 Auto Pol SW ticked") << 28 << ddd28 << int(Ctl::lead_monitor_button) << 2
                                           << int(Ctl::auto_polarity_box) << QString() << 33 << 0x80 << 0x80;
    QTest::addRow("28 Auto Pol SW cleared") << 28 << ddd28pol << int(Ctl::lead_monitor_button) << 2
                                            << int(Ctl::auto_polarity_box) << QString() << 33 << 0x80 << 0;
    QTest::addRow("28 Monitor Only ticked") << 28 << ddd28 << int(Ctl::lead_monitor_button) << 1 << none
                                            << QString() << 36 << kMonitorOnly << kMonitorOnly;
    QTest::addRow("28 A AM ON ticked") << 28 << ddd28 << int(Ctl::auto_measure_button) << 1
                                       << int(Ctl::vsp_box) << QStringLiteral("ON") << 36
                                       << (kAamOn | kVsp | kVamOn) << (kAamOn | kVsp);
    QTest::addRow("28 V AM ON ticked") << 28 << ddd28 << int(Ctl::auto_measure_button) << 2 << none
                                       << QStringLiteral("ON") << 36 << (kAamOn | kVsp | kVamOn) << kVamOn;
    QTest::addRow("16 Auto Pol SW ticked") << 16 << QList<int>{33, 0x7F, 0} << int(Ctl::lead_monitor_button)
                                           << 2 << int(Ctl::auto_polarity_box) << QString() << 33 << 0x80
                                           << 0x80;
    QTest::addRow("21 Auto Pol SW ticked") << 21 << ddd28 << int(Ctl::lead_monitor_button) << 2
                                           << int(Ctl::auto_polarity_box) << QString() << 33 << 0x80 << 0x80;
  }
  void optionsShownAsSent() {
    QFETCH(int, family);
    QFETCH(QList<int>, setup);
    QFETCH(int, opener);
    QFETCH(int, which);
    QFETCH(int, panel_box);
    QFETCH(QString, am_caption);
    QFETCH(int, at);
    QFETCH(int, mask);
    QFETCH(int, after);
    AppOnSim a(family, 5110);
    QVERIFY(put_all(a, setup));
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> held = sim_image(a.sim());
    FlatButton* open = a.w().panel()->button(Ctl(opener));
    QVERIFY(open && open->isVisible() && open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(5, 5));
    pickers::OptionsWindow* options = a.app().pickers().options_window();
    QVERIFY(options);
    QTRY_VERIFY_WITH_TIMEOUT(options->isVisible(), kLoadedWaitMs);
    QCheckBox* tick = which == 1 ? options->chk1() : options->chk2();
    QVERIFY(tick->isVisible());
    click_box(tick);
    QTest::mouseClick(options->ok_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!options->isVisible(), kLoadedWaitMs);
    if (panel_box >= 0) {
      QCheckBox* shown = box_of(a, Ctl(panel_box));
      QVERIFY(shown && shown->isVisible());
      QCOMPARE(shown->isChecked(), after != 0);
    }
    if (!am_caption.isEmpty()) QCOMPARE(a.caption(Ctl::auto_measure_button).trimmed(), am_caption);
    QCOMPARE(a.st().params_changed, 1);
    QVERIFY(program(a));
    QCOMPARE(image_differs(held, sim_image(a.sim()), at, mask, after), QString());
    if (panel_box >= 0) QCOMPARE(box_of(a, Ctl(panel_box))->isChecked(), after != 0);
  }

  // Auto Measure ticked on a set whose AV delay breaks a rule once atrial AM is on: the notice
  // about VSP, then the rule box once.
  void oneChangeOneRuleBox_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("28") << 28;
    QTest::newRow("21") << 21;
  }
  void oneChangeOneRuleBox() {
    QFETCH(int, family);
    AppOnSim a(family, 5120);
    QVERIFY(put_all(a, {19, 0, 124, 21, 0xE0, k35V, 22, 0xE0, k35V, 36, 0, 0}));
    QVERIFY(a.started_and_interrogated(family));
    QVERIFY(choose_where(a, Ctl::paced_av_delay_button, PickerKind::av_delay_picker,
                         [](const QString& c) { return c.trimmed().startsWith(QLatin1String("125")); }));
    QTRY_VERIFY_WITH_TIMEOUT(a.caption(Ctl::paced_av_delay_button).trimmed().startsWith(QLatin1String("125")),
                             kLoadedWaitMs);
    const qsizetype asked = box_texts(a).size();
    QTest::mouseClick(a.w().panel()->button(Ctl::auto_measure_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::OptionsWindow* options = a.app().pickers().options_window();
    QTRY_VERIFY_WITH_TIMEOUT(options && options->isVisible(), kLoadedWaitMs);
    click_box(options->chk1());
    QTest::mouseClick(options->ok_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!options->isVisible(), kLoadedWaitMs);
    const QStringList said = texts_since(a, asked);
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].startsWith(QLatin1String("VSP will be ON")), qPrintable(said.join(" | ")));
    QVERIFY2(said[1].startsWith(QLatin1Char('\r')), qPrintable(said.join(" | ")));
    QVERIFY(!program_offered(a));
  }

  // An implant read holding a set the rules forbid: one box for the read, however many updates
  // the read and the screens run (the window's own box, whose wait runs the event loop, as well
  // as a scripted one), and Program not offered.
  void oneReadOneRuleBox_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QList<int>>("bits");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("read");
    // Rate drop on; upper limit 10 (element 38 bits 4..0 + 10), lower limit 15 (element 39
    // bits 4..0 + 5); 1st detection 1 below 2nd detection 3 (element 40).
    const QString limits = QStringLiteral("Upper limit should be greater than Lower limit of rate drop");
    const QString detections = QStringLiteral("1st detection beats should be greater than 2nd detection beats");
    const QList<int> broken_limits{36, 0xFE, kRateDrop, 38, 0xE0, 0, 39, 0xE0, 10};
    for (const char* read : {"button", "wand key"}) {
      QTest::addRow("16 limits, %s", read) << 16 << broken_limits << limits << QString::fromLatin1(read);
      QTest::addRow("28 limits, %s", read) << 28 << broken_limits << limits << QString::fromLatin1(read);
    }
    QTest::newRow("16 detections, button") << 16 << QList<int>{36, 0xFE, kRateDrop, 40, 0, 3 * 32 + 1}
                                           << detections << QStringLiteral("button");
  }
  void oneReadOneRuleBox() {
    QFETCH(int, family);
    QFETCH(QList<int>, bits);
    QFETCH(QString, rule);
    QFETCH(QString, read);
    AppOnSim a(family, 5140, true);
    QVERIFY(put_all(a, bits));
    QVERIFY(a.started());
    // Every box the window shows, by its text, answered with its first button.
    QStringList shown;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      MessageBoxWindow& boxes = a.app().message_box_window();
      if (!boxes.visible() || !boxes.current()) return;
      shown << boxes.current()->text_label()->text();
      boxes.press_first_button();
    });
    watch.start();
    if (read == u"button")
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    else
      a.sim().command("key interrogate");
    QTRY_COMPARE_WITH_TIMEOUT(a.st().serial_no, sim_serial(a.sim()), kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.filter(rule).isEmpty(), kLoadedWaitMs);
    QVERIFY(a.settled());  // a box queued behind the read would come here
    QCOMPARE(shown.filter(rule).size(), 1);
    QCOMPARE(shown.size(), 1);
    QVERIFY(!program_offered(a));
  }

  // A rule box left open while a read replaces the set: the read closes it, and Program is
  // offered for the set read.
  void ruleBoxGoesWithRead_data() {
    QTest::addColumn<QString>("read");
    QTest::newRow("urgent key") << QStringLiteral("urgent-key");
    QTest::newRow("interrogate key") << QStringLiteral("key interrogate");
  }
  void ruleBoxGoesWithRead() {
    QFETCH(QString, read);
    // A data folder of this row's own: the interface's set, not confirmed as any pacemaker's, stays
    // owed on disk, and the next row's start would ask about it.
    const QByteArray data_home = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", data_home); });
    DataFolder row_data;
    QVERIFY(row_data.valid());
    AppOnSim a(12, 5130, true);
    QVERIFY(a.started_and_interrogated(12));
    const std::size_t mark = a.sim().log_text().size();
    // The box is modal inside the picker's click: the read is asked from the event loop while
    // the box stands, and whether the box still stands is looked at once the read has ended.
    enum Step { box_awaited, read_awaited, done };
    Step step = box_awaited;
    QPointer<MessageBoxDialog> rule_box;
    QString rule_text;
    bool stood_after_read = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      MessageBoxWindow& boxes = a.app().message_box_window();
      // The interface's set came while the rule box stood, so its read, coming after that box,
      // asks whether the implant it read took the set: No, the answer a clinician not sure gives.
      if (step != box_awaited && boxes.visible() && boxes.current() != rule_box &&
          e2e::is_taker_question(boxes.current()->text_label()->text())) {
        boxes.current()->press_second();
        return;
      }
      if (step == box_awaited && boxes.visible()) {
        rule_box = boxes.current();
        rule_text = rule_box->text_label()->text();
        a.sim().command(read.toStdString());
        step = read_awaited;
      } else if (step == read_awaited && received_since(a.sim(), mark, "01 ") > 0 &&
                 !a.st().command_running) {
        stood_after_read = rule_box && rule_box->isVisible();
        if (stood_after_read) rule_box->first_button()->click();  // lets the test go on
        step = done;
      }
    });
    watch.start();
    QVERIFY(choose_where(a, Ctl::paced_av_delay_button, PickerKind::av_delay_picker,
                         [](const QString& c) { return c.trimmed().startsWith(QLatin1String("80")); }));
    QTRY_COMPARE_WITH_TIMEOUT(int(step), int(done), kLoadedWaitMs);
    QCOMPARE(rule_text, QStringLiteral("\nAV/SAV Delay should be Greater than Blanking period"));
    QVERIFY(!stood_after_read);
    QVERIFY(!a.caption(Ctl::paced_av_delay_button).trimmed().startsWith(QLatin1String("80")));
    QTRY_VERIFY_WITH_TIMEOUT(program_offered(a), kLoadedWaitMs);
  }
};

QTEST_MAIN(PanelSwitchRulesSim)
#include "qtest_panel_switch_rules_sim.moc"

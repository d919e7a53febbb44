// The toolbar's Urgent, clicked with the mouse on its real button while a box or window of the
// program blocks the rest of it (a command's Retry box, the threshold test's error box, the
// impedance result, a rule's box, the urgent call's own Retry box, the patient report opened from
// the toolbar, the follow-up sheet over it), through the real program against the simulated
// interface. Every other control of the main window stays deaf while the box is open; the urgent
// click goes through: the box goes as Cancel takes it, the urgent set stands in the implant with
// nothing sent after it but the read, exactly one urgent entry is filed, and every control of the
// main window is enabled as it was before the box once it has gone.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "app_on_sim.h"
#include "link/ui/message_box_window.h"
#include "picker_steps.h"
#include "record_readers.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;
using e2e::click;
using e2e::enabled_states;
using e2e::open_pickers;
using e2e::toolbar_button;

constexpr int kSerial = 4660;
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
// The question the session's end asks about the name typed in the report of the implant before.
const QString kOfferedFor4660 = QStringLiteral(
    "Another pacemaker has been read. The patient data typed in the report of Marvik-DR+ #K 4660 "
    "has not been saved.\nSave it to the record of Marvik-DR+ #K 4660?");

FollowupWindow* open_sheet(ReportWindow* report) {
  if (!report) return nullptr;
  for (FollowupWindow* f : report->findChildren<FollowupWindow*>())
    if (f->isVisible()) return f;
  return nullptr;
}

}  // namespace

class UrgentOverBoxes : public QObject {
  Q_OBJECT

  e2e::DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // {a command's Retry box (the interrogation's reply dropped), the threshold test's error box,
  // the impedance result, a rule's box, the report from the toolbar, the follow-up sheet over
  // it} x {a mouse click on the toolbar's Urgent, after clicks on other controls}.
  void urgentClickGoesThrough_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QStringList>("boxes");  // the whole texts of the boxes shown, in turn
    QTest::newRow("Telemetry Error box")
        << 28 << "telemetry error" << QStringList{QStringLiteral("Telemetry Error")};
    QTest::newRow("threshold error box")
        << 28 << "threshold error"
        << QStringList{QStringLiteral("Threshold Error\nNo whole answer came back: the pacemaker may "
                                      "be on the test step's values.\nInterrogate to read what it holds.")};
    QTest::newRow("impedance result box")
        << 28 << "impedance"
        << QStringList{QStringLiteral("AImpedance << 250 ohms\nVImpedance is 762 ohms ")};
    QTest::newRow("rule box") << 12 << "rule"
                              << QStringList{QStringLiteral("\nBasic Rate should be less than Upper rate")};
    // The urgent call's own box: a second press asks for the set again.
    QTest::newRow("urgent programming's own Retry box")
        << 28 << "urgent retry"
        << QStringList{QStringLiteral("Urgent Programming Error\nNo whole answer came back: the pacemaker may "
                                      "hold the urgent programming values.\nInterrogate to read what it holds.")};
    QTest::newRow("report window") << 28 << "report" << QStringList{};
    QTest::newRow("follow-up sheet over the report") << 28 << "sheet" << QStringList{};
  }

  void urgentClickGoesThrough() {
    QFETCH(int, family);
    QFETCH(QString, open);
    QFETCH(QStringList, boxes);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, kSerial, /*real_boxes=*/true);
    const std::vector<int> power_on = e2e::sim_image(a.sim());
    QVERIFY(a.started_and_interrogated(family));
    const QString under = QString::number(a.st().model_id) + "/" + QString::number(kSerial);
    MessageBoxWindow& shown = a.app().message_box_window();
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QToolButton* interrogate_tool = toolbar_button(a.w(), 2);
    QVERIFY(urgent && interrogate_tool);
    QTRY_VERIFY_WITH_TIMEOUT(urgent->isEnabled() && !a.st().command_running, kLoadedWaitMs);
    // Such a click reaches a control while nothing blocks it: the rate's picker opens.
    click(a.w().panel()->button(Ctl::rate_bpm_button), QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!open_pickers().isEmpty(), kLoadedWaitMs);
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->inherits("pickers::PickerWindow")) top->close();
    QTRY_VERIFY_WITH_TIMEOUT(open_pickers().isEmpty(), kLoadedWaitMs);
    QVERIFY(a.frames_taken());
    const QStringList enabled_before = enabled_states(a.w());

    // What opens the box (it returns once the box has gone), and what tells that it stands.
    std::function<void()> hold;
    std::function<bool()> held;
    const auto box_open = [&shown] { return shown.visible(); };
    if (open == u"telemetry error") {
      QVERIFY(e2e::control(a.sim(), "drop-reply"));
      hold = [&a] { QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton); };
      held = box_open;
    } else if (open == u"threshold error") {
      QVERIFY(a.toolbar(9));
      ThresholdWindow* t = a.app().threshold_window();
      QVERIFY(t);
      t->push(ThrCtl::start_button)->click();
      QTRY_VERIFY_WITH_TIMEOUT(a.st().thr.running && !a.st().command_running, kLoadedWaitMs);
      QVERIFY(e2e::fault_on_next_step(a.sim(), "drop-reply", true));
      QPointer<ThresholdWindow> tw = t;
      hold = [tw] {
        if (tw) tw->push(ThrCtl::start_button)->click();
      };
      held = box_open;
    } else if (open == u"urgent retry") {
      // The identification's reply whole, the urgent set's damaged.
      QVERIFY(e2e::control(a.sim(), "bad-crc-after 1"));
      hold = [urgent] { click(urgent); };
      held = box_open;
    } else if (open == u"impedance") {
      QVERIFY(e2e::control(a.sim(), "impedance 100 150 76"));
      hold = [&a] { a.toolbar(7); };
      held = box_open;
    } else if (open == u"rule") {
      // Upper rate 120, then the basic rate 120: the rule's box.
      QVERIFY(e2e::choose_where(a, Ctl::upper_rate_button, pickers::PickerKind::Furd,
                                [](const QString& c) { return e2e::leading_number(c) == u"120"; }));
      QTRY_VERIFY_WITH_TIMEOUT(!shown.visible(), kLoadedWaitMs);
      hold = [&a] { e2e::pick_rate(a, QStringLiteral("120"), 0); };
      held = box_open;
    } else {
      hold = [&a] { a.toolbar(17); };
      held = [&a, open] {
        ReportWindow* r = a.app().report_window();
        return r && r->isVisible() && (open == u"report" || open_sheet(r));
      };
    }

    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    // 0: waiting for the box; 1: other controls clicked; 2: Urgent clicked; 3: done.
    int phase = 0;
    std::size_t frames_at_clicks = 0, frames_before_urgent = 0;
    QString deaf;  // what another control did while the box was open
    QPointer<QWidget> blocker;
    std::size_t answers_before_urgent = 0;
    bool sheet_asked = false;
    QStringList pickers_at_clicks;
    e2e::Settling settling(a);  // the clicks' effects, if they had any, have come
    // A row that never gets so far closes what it opened, so that the test ends and says where.
    QElapsedTimer since;
    since.start();
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (phase < 3 && since.elapsed() > 2 * kLoadedWaitMs) {
        deaf += QStringLiteral("stuck in phase %1; ").arg(phase);
        phase = 3;
        shown.close_unanswered();
        if (ReportWindow* r = a.app().report_window()) QTimer::singleShot(0, r, [r] { r->close_by_program(ReportCloseCause::other_implant); });
        return;
      }
      if (phase == 0 && open == u"sheet" && !sheet_asked && a.app().report_window() &&
          a.app().report_window()->isVisible()) {
        sheet_asked = true;
        // The patient's data saved first, as the sheet asks, then the sheet opened.
        QPointer<ReportWindow> r = a.app().report_window();
        QTimer::singleShot(0, r, [r] {
          r->findChild<QLineEdit*>(QStringLiteral("patient_name_line"))->setText(QStringLiteral("Ada Test"));
          if (r->on_save_record_clicked()) r->follow_up();
        });
        return;
      }
      if (phase == 0 && held()) {
        blocker = shown.visible() ? static_cast<QWidget*>(shown.current())
                                  : open == u"sheet" ? static_cast<QWidget*>(open_sheet(a.app().report_window()))
                                                     : static_cast<QWidget*>(a.app().report_window());
        frames_at_clicks = e2e::received(a.sim().log_text()).frames.size();
        pickers_at_clicks = open_pickers();
        e2e::click_other_controls(a.w());
        settling.start();
        phase = 1;
        return;
      }
      if (phase == 1) {
        if (!settling.done()) return;
        deaf += e2e::what_got_through(a.sim().log_text(), frames_at_clicks, blocker, pickers_at_clicks);
        frames_before_urgent = e2e::received(a.sim().log_text()).frames.size();
        answers_before_urgent = texts.answers.size();
        phase = 2;
        click(urgent);
        return;
      }
      if (phase == 2 && !entries_by_implant_empty() && !a.st().command_running && !shown.visible()) {
        phase = 3;
        // The report and the sheet stay open over the urgent set: the clinician closes them.
        if (ReportWindow* r = a.app().report_window(); r && r->isVisible()) {
          if (FollowupWindow* f = open_sheet(r)) f->close_without_asking();
          QTimer::singleShot(0, r, [r] { r->close_by_program(ReportCloseCause::other_implant); });
        }
      }
    });
    watch.start();
    hold();
    QVERIFY2(QTest::qWaitFor([&] { return phase == 3; }, 3 * kLoadedWaitMs),
             qPrintable(QStringLiteral("phase %1; boxes: %2").arg(phase).arg(texts.texts.join(" | "))));
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().report_window() || !a.app().report_window()->isVisible(), kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !shown.visible(), kLoadedWaitMs);
    QVERIFY(a.settled());  // a late frame would be in the log by now
    watch.stop();
    qApp->removeEventFilter(&texts);

    QVERIFY2(deaf.isEmpty(), qPrintable(deaf));
    // The urgent set went out after the click, and nothing but reads after it.
    const e2e::Received got = e2e::received(a.sim().log_text());
    const std::size_t urgent_at = e2e::last_urgent_at(got, frames_before_urgent);
    const QString stands = e2e::urgent_set_stands(got, urgent_at, e2e::sim_image(a.sim()), power_on);
    QVERIFY2(stands.isEmpty(), qPrintable(stands));
    QVERIFY(!e2e::in_threshold_test(a.sim()));
    // Exactly one urgent entry, in the log of the implant under the wand.
    const QString filed = e2e::one_urgent_entry_for(under);
    QVERIFY2(filed.isEmpty(), qPrintable(filed));
    // The box open at the click went unanswered, as Cancel takes it (never its first button).
    if (open != u"report" && open != u"sheet") {
      QVERIFY(texts.answers.size() > answers_before_urgent);
      QCOMPARE(texts.answers[answers_before_urgent], 0);
    }
    QVERIFY2(texts.texts == boxes, qPrintable(texts.texts.join(QStringLiteral(" | ")).replace('\n', QStringLiteral("\\n"))));
    // Every control of the main window as it was before the box.
    QCOMPARE(enabled_states(a.w()), enabled_before);
    qunsetenv("XDG_DATA_HOME");
  }

  // A read names an implant whose usual command log names another pacemaker: its files are kept
  // beside it, and a notice says so. The urgent call's read raises it (the set's entry filed, or
  // the read after it): it is shown once the call has ended, never inside it, where it would hold
  // the call, and an Urgent clicked over it (the wand moved to another implant) goes out at once.
  // {the implant the wand moves to keeps its files beside another's too (its read, still the
  // first call's, raises a second notice), keeps its own}.
  void fileNoticesOfAnUrgentCallWaitUntilItHasEnded_data() {
    QTest::addColumn<bool>("second_foreign");
    QTest::newRow("the next implant's usual log is another's too") << true;
    QTest::newRow("the next implant's usual log is its own") << false;
  }
  void fileNoticesOfAnUrgentCallWaitUntilItHasEnded() {
    QFETCH(bool, second_foreign);
    constexpr int kInHand = 1111, kFirst = 4660, kNext = 9020;
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(12, kInHand, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(12));
    const QString folder = QFileInfo(a.st().log_base_path).absolutePath() + QStringLiteral("/");
    // The usual logs of the implants the wand goes to name a pacemaker of family 7.
    for (int serial : second_foreign ? std::vector<int>{kFirst, kNext} : std::vector<int>{kFirst}) {
      QFile f(folder + QString::number(serial) + QStringLiteral(".iex"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      const char header[] = {char(7), char(serial / 256), char(serial % 256)};
      QVERIFY(f.write(header, 3) == 3);
    }
    QVERIFY(e2e::put_implant(a.sim(), 12, kFirst));
    const std::vector<int> power_on = e2e::power_on_of(12, kNext);
    MessageBoxWindow& shown = a.app().message_box_window();
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QVERIFY(urgent);
    const auto notice_of = [&](int serial) {
      return QStringLiteral("The command log %1%2.iex belongs to another pacemaker (or cannot be used). "
                            "The files of this pacemaker (serial number %2) are kept beside it, in %1%2-12.*")
          .arg(folder)
          .arg(serial);
    };
    const std::size_t log_from = a.sim().log_text().size();
    const auto urgent_sets = [&] { return e2e::count_of(a.sim().log_text().substr(log_from), "rx 0B "); };

    // Every box shown, and whether an exchange or an urgent call ran while it stood.
    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    QStringList inside;
    // 0: first click; 1: its notice awaited; 2: the wand moving; 3: Urgent clicked again; 4: the
    // notices answered.
    int phase = 0;
    const std::string move = "swap 12 " + std::to_string(kNext);
    e2e::BoxWatch watch(shown, phase, 4, [&] {
      const QString on_top = shown.visible() ? shown.current()->text_label()->text() : QString();
      if (!on_top.isEmpty() && (a.st().command_running || a.st().urgent_waits) && !inside.contains(on_top))
        inside << on_top;
      if (phase == 1 && on_top == notice_of(kFirst)) {
        // The clinician moves the wand to the next implant and presses Urgent over the notice.
        phase = 2;
        a.sim().command(move);
      } else if (phase == 2 && e2e::count_of(a.sim().log_text(), "control: " + move) > 0) {
        phase = 3;
        QTimer::singleShot(0, urgent, [urgent] { click(urgent); });
      } else if (phase == 3 && urgent_sets() >= 2 && !a.st().command_running && !a.st().urgent_waits) {
        // The notices come once the calls have ended: each read, and answered.
        if (shown.visible())
          shown.current()->press_first();
        else if (!second_foreign || texts.texts.contains(notice_of(kNext)))
          phase = 4;
      } else if (phase >= 4 && shown.visible()) {
        shown.close_unanswered();  // a late box: counted below
      }
    });
    QTimer::singleShot(0, urgent, [urgent] { click(urgent); });
    phase = 1;
    (void)QTest::qWaitFor([&] { return phase >= 4; }, 4 * kLoadedWaitMs);
    QVERIFY2(phase == 4,
             qPrintable(QStringLiteral("phase %1, urgent sets %2; boxes: %3")
                            .arg(phase)
                            .arg(urgent_sets())
                            .arg(texts.texts.join(" | "))));
    // The second urgent set stands in the implant under the wand, nothing sent after it but reads.
    QVERIFY(a.settled());
    watch.stop();
    qApp->removeEventFilter(&texts);
    QVERIFY2(inside.isEmpty(), qPrintable("shown inside an urgent call or an exchange: " + inside.join(" | ")));
    const e2e::Received got = e2e::received(a.sim().log_text());
    const std::size_t urgent_at = e2e::last_urgent_at(got, 0);
    const QString stands = e2e::urgent_set_stands(got, urgent_at, e2e::sim_image(a.sim()), power_on);
    QVERIFY2(stands.isEmpty(), qPrintable(stands));
    QCOMPARE(urgent_sets(), 2);
    // One entry each, in each implant's own log.
    const std::map<QString, int> entries = e2e::entries_by_implant(kUrgentOk);
    QCOMPARE(entries, (std::map<QString, int>{{QStringLiteral("12/%1").arg(kFirst), 1},
                                              {QStringLiteral("12/%1").arg(kNext), 1}}));
    // The second implant's notice is never lost (the first one's the Urgent click ended).
    QCOMPARE(texts.texts.count(notice_of(kFirst)), 1);
    QCOMPARE(texts.texts.count(notice_of(kNext)), second_foreign ? 1 : 0);
    qunsetenv("XDG_DATA_HOME");
  }

  // {the question answered at once, Urgent clicked again while it stands}.
  void aReportOfTheImplantBeforeClosesOfferingItsTypedData_data() {
    QTest::addColumn<bool>("urgent_again");
    QTest::newRow("answered") << false;
    QTest::newRow("urgent again over it") << true;
  }

  // The report of A open with a patient name typed and not saved, B of the same family under the
  // wand: Urgent by the mouse sets B, the read names B, and the session's end closes A's report,
  // offering the typed name for A's record, where YES keeps it; B's record gets nothing. The
  // question is not the urgent call's to wait on: Urgent clicked again while it stands puts a
  // second set on the wire before the clinician answers it.
  void aReportOfTheImplantBeforeClosesOfferingItsTypedData() {
    QFETCH(bool, urgent_again);
    constexpr int kOther = 4661;
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(28));
    const QString a_record = a.st().log_base_path + QStringLiteral(".imd");
    MessageBoxWindow& shown = a.app().message_box_window();
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QVERIFY(urgent);
    QVERIFY(e2e::put_implant(a.sim(), 28, kOther));
    const std::vector<int> power_on = e2e::sim_image(a.sim());

    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    // 0: the report to open; 1: Urgent clicked; 2: the question asked; 3: answered after a second
    // set went out above it.
    int phase = 0;
    QString other_record;
    QPointer<MessageBoxDialog> question;
    std::size_t frames_at_question = 0;
    QElapsedTimer since;
    since.start();
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      ReportWindow* r = a.app().report_window();
      if (since.elapsed() > 2 * kLoadedWaitMs) {
        // Given up: YES lets the report close, whose loop the toolbar's click still runs in.
        if (shown.visible()) shown.current()->press_first();
        if (r) r->close();
        return;
      }
      if (phase == 0 && r && r->isVisible()) {
        r->findChild<QLineEdit*>(QStringLiteral("patient_name_line"))->setText(QStringLiteral("Ada Test"));
        phase = 1;
        // From a timer of its own: the urgent call runs inside the click, and this watch answers
        // the question it brings.
        QTimer::singleShot(0, urgent, [urgent] { click(urgent); });
        return;
      }
      if (phase == 1 && shown.visible()) {
        phase = 2;
        other_record = a.st().log_base_path + QStringLiteral(".imd");
        if (!urgent_again) return shown.current()->press_first();
        question = shown.current();
        frames_at_question = e2e::received(a.sim().log_text()).frames.size();
        QTimer::singleShot(0, urgent, [urgent] { click(urgent); });
        return;
      }
      // The second set on the wire, the question still unanswered on top: now it is answered.
      if (phase == 2 && urgent_again && question && shown.current() == question.data() &&
          e2e::last_urgent_at(e2e::received(a.sim().log_text()), frames_at_question) != 0) {
        phase = 3;
        shown.current()->press_first();
      }
    });
    watch.start();
    QVERIFY(a.toolbar(17));
    const int answered_at = urgent_again ? 3 : 2;
    QTRY_VERIFY_WITH_TIMEOUT(phase == answered_at && !a.st().command_running && !shown.visible(), 3 * kLoadedWaitMs);
    watch.stop();
    qApp->removeEventFilter(&texts);

    QCOMPARE(phase, answered_at);
    QVERIFY(!a.app().report_window() || !a.app().report_window()->isVisible());
    QCOMPARE(a.st().serial_no, kOther);
    const std::map<QString, int> entries = e2e::entries_by_implant(kUrgentOk);
    QCOMPARE(entries.size(), std::size_t(1));
    QCOMPARE(entries.begin()->first, QString::number(a.st().model_id) + "/" + QString::number(kOther));
    QCOMPARE(entries.begin()->second, urgent_again ? 2 : 1);
    QCOMPARE(e2e::sim_image(a.sim()), power_on);
    QCOMPARE(texts.texts.size(), 1);
    QVERIFY2(texts.texts[0] == kOfferedFor4660, qPrintable(QString(texts.texts[0]).replace(QChar(10), QStringLiteral("\\n"))));
    QCOMPARE(e2e::stored_patient_name(a_record).trimmed(), QStringLiteral("Ada Test"));
    QVERIFY(other_record != a_record);
    QCOMPARE(e2e::stored_patient_name(other_record), QStringLiteral("<no record>"));
    qunsetenv("XDG_DATA_HOME");
  }

 private:
  static bool entries_by_implant_empty() { return e2e::entries_by_implant(kUrgentOk).empty(); }
};

QTEST_MAIN(UrgentOverBoxes)
#include "qtest_urgent_over_boxes_sim.moc"

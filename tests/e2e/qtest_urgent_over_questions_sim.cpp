// Urgent over a question the clinician answers himself, through the real program against the
// simulated interface: Program's "... Pacemaker is not Interrogated, Interrogate?" (another
// implant under the wand refused the set), the statistics Read's same question, and the close's
// "Do you want to save parameters ?". Urgent, by the toolbar's button (a mouse click) or the
// Tools menu's entry, sends the urgent set above the question within a bound, files its entry,
// and leaves the question open with its whole text; the question's answer then acts on the
// state as the urgent call left it. And Urgent over the report's Save As dialog: the dialog goes
// as Cancel takes it, the set and its entry follow, and the commands are offered again.

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app_on_sim.h"
#include "link/ui/message_box_window.h"
#include "reports/ui/report_window.h"
#include "stats/ui/fstat_n_window.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;
using e2e::click;
using e2e::toolbar_button;

constexpr int kFamily = 28;
constexpr int kSerial = 4660;
constexpr int kOther = 4661;
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
const QString kNotTaken = QStringLiteral(
    "The pacemaker under the wand did not take the request for the one shown (serial number K "
    "4660): it may be another pacemaker.\nPacemaker is not Interrogated, Interrogate?");
const QString kSaveAsked = QStringLiteral("Do you want to save parameters ?");

int read_requests_since(const e2e::Received& got, std::size_t from) {
  int n = 0;
  for (std::size_t i = from; i < got.frames.size(); ++i)
    n += !got.frames[i].empty() && got.frames[i][0] == 0x01;
  return n;
}

QString under(AppOnSim& a, int serial) { return QString::number(a.st().model_id) + "/" + QString::number(serial); }

}  // namespace

class UrgentOverQuestions : public QObject {
  Q_OBJECT

  e2e::DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // {Program's question, the statistics Read's question, the close's question} x {the toolbar's
  // Urgent clicked, the Tools menu's Urgent} x {answered Yes, No}.
  void urgentStacksAboveTheQuestion_data() {
    QTest::addColumn<QString>("asker");
    QTest::addColumn<bool>("by_menu");
    QTest::addColumn<bool>("yes");
    for (const char* asker : {"program", "statistics", "close"})
      for (const bool by_menu : {false, true})
        for (const bool yes : {true, false})
          QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                       .arg(QLatin1String(asker), by_menu ? "menu" : "toolbar", yes ? "yes" : "no")))
              << QString::fromLatin1(asker) << by_menu << yes;
  }

  void urgentStacksAboveTheQuestion() {
    QFETCH(QString, asker);
    QFETCH(bool, by_menu);
    QFETCH(bool, yes);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial, /*real_boxes=*/true);
    const std::vector<int> power_on = e2e::power_on_of(kFamily, kSerial);
    QVERIFY(a.started_and_interrogated(kFamily));
    MessageBoxWindow& shown = a.app().message_box_window();
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QVERIFY(urgent);
    QPointer<FstatNWindow> stats;
    if (asker == u"statistics") {
      QVERIFY(a.toolbar(6));
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open() && !a.st().command_running, kLoadedWaitMs);
      stats = qobject_cast<FstatNWindow*>(a.app().stats_window());
      QVERIFY(stats);
    }
    // The question's own implant left the wand: the request addressed to it is refused.
    const bool close = asker == u"close";
    const int took = close ? kSerial : kOther;
    if (!close) QVERIFY(e2e::put_implant(a.sim(), kFamily, kOther));
    const QString question = close ? kSaveAsked : kNotTaken;

    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    // 0: waiting for the question; 1: Urgent asked; 2: answered; 3: gave up.
    int phase = 0;
    std::size_t frames_before_urgent = 0;
    QPointer<MessageBoxDialog> asked;
    QString after_urgent;  // what the question was once the urgent call had filed its entry
    e2e::BoxWatch watch(shown, phase, 2, [&] {
      if (phase == 0 && shown.visible() && shown.current()->text_label()->text() == question) {
        asked = shown.current();
        frames_before_urgent = e2e::received(a.sim().log_text()).frames.size();
        phase = 1;
        // From a timer of its own: the urgent call runs above the question, inside this watch.
        QTimer::singleShot(0, urgent, [&a, urgent, by_menu] {
          if (by_menu)
            a.w().action(QStringLiteral("ugp"))->trigger();
          else
            click(urgent);
        });
        return;
      }
      // The urgent call has filed its entry (after its read) and the question is on top again.
      if (phase == 1 && !e2e::entries_by_implant(kUrgentOk).empty() && shown.current() == asked.data()) {
        after_urgent = asked ? asked->text_label()->text() + (asked->isVisible() ? "" : " (gone)") : "(deleted)";
        phase = 2;
        QPointer<MessageBoxDialog> q = asked;
        QTimer::singleShot(0, q, [q, yes] {
          if (q) click(yes ? q->findChild<QPushButton*>(QStringLiteral("Cretry"))
                           : q->findChild<QPushButton*>(QStringLiteral("Ccncl")));
        });
      }
    });
    const std::size_t start_frames = e2e::received(a.sim().log_text()).frames.size();
    if (asker == u"program") {
      a.program();
    } else if (asker == u"statistics") {
      stats->read();
    } else {
      a.w().close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(phase >= 2 && !a.st().command_running && !shown.visible(), 3 * kLoadedWaitMs);
    QVERIFY(a.settled());
    watch.stop();
    qApp->removeEventFilter(&texts);
    QVERIFY2(phase == 2, qPrintable(QStringLiteral("phase %1; boxes: %2").arg(phase).arg(texts.texts.join(" | "))));

    // The urgent set went out above the question, and it stands: nothing but reads after it.
    const e2e::Received got = e2e::received(a.sim().log_text());
    const std::size_t urgent_at = e2e::last_urgent_at(got, frames_before_urgent);
    const QString stands = e2e::urgent_set_stands(got, urgent_at, e2e::sim_image(a.sim()), power_on);
    QVERIFY2(stands.isEmpty(), qPrintable(stands + " " + e2e::frames_since(got, start_frames).join(" | ")));
    // Its one entry, in the log of the implant that took it.
    const QString filed = e2e::one_urgent_entry_for(under(a, took));
    QVERIFY2(filed.isEmpty(), qPrintable(filed));
    // The question stood open, whole, under the urgent call, and went with the clinician's answer.
    QCOMPARE(after_urgent, question);
    QCOMPARE(texts.texts.first(), question);
    const int at = int(texts.texts.indexOf(question));
    QVERIFY(at >= 0 && std::size_t(at) < texts.answers.size());
    // The answers come in the order the boxes hid: the question's is the last one.
    QCOMPARE(texts.answers.back(), yes ? 1 : 2);

    // What follows the answer, on the state the urgent call left.
    const int reads_after = read_requests_since(got, urgent_at + 1);
    if (close) {
      // The program goes on: Yes opens the report; No under an urgent call closes nothing.
      QVERIFY(a.w().isVisible());
      QCOMPARE(bool(a.app().report_window() && a.app().report_window()->isVisible()), yes);
      QCOMPARE(reads_after, 1);  // the urgent call's own read
      if (ReportWindow* r = a.app().report_window()) r->close_by_program(ReportCloseCause::other_implant);
    } else {
      // The urgent call's read, and Yes's read of the implant under the wand.
      QCOMPARE(reads_after, yes ? 2 : 1);
      QCOMPARE(a.st().serial_no, kOther);
    }
    QVERIFY(!a.st().command_running);
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::interrogate_button)->isEnabled(), kLoadedWaitMs);
    qunsetenv("XDG_DATA_HOME");
  }

  // The report's Save As dialog open: Urgent by the mouse ends it as Cancel, the set goes out,
  // its entry is filed, and the commands are offered again.
  void urgentOverTheReportsSaveAsDialog() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial, /*real_boxes=*/true);
    const std::vector<int> power_on = e2e::power_on_of(kFamily, kSerial);
    QVERIFY(a.started_and_interrogated(kFamily));
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QVERIFY(urgent);
    // The report runs its own loop until it closes: what follows is done from inside it.
    // 0: the report to open; 1: the dialog to open; 2: Urgent clicked; 3: done; 4: gave up.
    int phase = 0;
    std::size_t frames_before_urgent = 0;
    bool dialog_left = true, offered = false, report_stayed = false;
    QPointer<ReportWindow> report;
    const auto file_dialog_open = [] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QFileDialog*>(top) && top->isVisible()) return true;
      return false;
    };
    QElapsedTimer since;
    since.start();
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      ReportWindow* r = a.app().report_window();
      if (phase < 3 && since.elapsed() > 3 * kLoadedWaitMs) {
        phase = 4;
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* d = qobject_cast<QFileDialog*>(top)) d->reject();
        if (r) QTimer::singleShot(0, r, [r] { r->close_by_program(ReportCloseCause::other_implant); });
        return;
      }
      if (phase == 0 && r && r->isVisible()) {
        report = r;
        phase = 1;
        QTimer::singleShot(0, r, [r] {
          for (QAction* act : r->findChildren<QAction*>())
            if (act->text() == u"Save As PDF") return act->trigger();
        });
        return;
      }
      if (phase == 1 && file_dialog_open()) {
        phase = 2;
        frames_before_urgent = e2e::received(a.sim().log_text()).frames.size();
        QTimer::singleShot(0, urgent, [urgent] { click(urgent); });
        return;
      }
      if (phase == 2 && !e2e::entries_by_implant(kUrgentOk).empty() && !a.st().command_running &&
          !file_dialog_open()) {
        phase = 3;
        dialog_left = file_dialog_open();
        offered = a.w().command_button(Ctl::program_button)->isEnabled() &&
                  a.w().command_button(Ctl::interrogate_button)->isEnabled();
        report_stayed = report && report->isVisible();
        if (r) QTimer::singleShot(0, r, [r] { r->close_by_program(ReportCloseCause::other_implant); });
      }
    });
    watch.start();
    QVERIFY(a.toolbar(17));
    QTRY_VERIFY_WITH_TIMEOUT(phase >= 3 && (!report || !report->isVisible()), kLoadedWaitMs);
    watch.stop();
    QCOMPARE(phase, 3);
    QVERIFY(a.settled());
    QVERIFY(!dialog_left);
    // Nothing holds the program once the urgent call has filed its entry: the commands are
    // offered again, and the report stayed open for the clinician.
    QVERIFY(offered);
    QVERIFY(report_stayed);
    QVERIFY(!a.st().command_running);

    const e2e::Received got = e2e::received(a.sim().log_text());
    const std::size_t urgent_at = e2e::last_urgent_at(got, frames_before_urgent);
    const QString stands = e2e::urgent_set_stands(got, urgent_at, e2e::sim_image(a.sim()), power_on);
    QVERIFY2(stands.isEmpty(), qPrintable(stands));
    const QString filed = e2e::one_urgent_entry_for(under(a, kSerial));
    QVERIFY2(filed.isEmpty(), qPrintable(filed));
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(UrgentOverQuestions)
#include "qtest_urgent_over_questions_sim.moc"
